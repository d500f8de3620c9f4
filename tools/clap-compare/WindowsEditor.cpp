/*
 * Shows a plug-in's editor inside a plain Win32 window and turns what it paints into a BMP file.
 * showEditorAndCapture creates the gui, makes a parent window whose client area has the gui's
 * size, attaches and shows the gui, and lets it run while runMessages serves both the Windows
 * queue and the host's main-thread work. capture then copies the client area into memory and
 * writeBmp stores it in the same row layout. The gui is destroyed before its parent window, and
 * failures travel back as text.
 */
#include "WindowsEditor.h"

#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <chrono>
#include <fstream>
#include <vector>

namespace ClapCompare {
namespace {

// Alternates between draining the message queue and pumping the host, as an editor may depend on
// either one to paint. The 5 ms sleep keeps the loop from taking a whole core.
void runMessages(TarvelHost::ClapInstance& instance, std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    while (std::chrono::steady_clock::now() < end) {
        MSG message;
        // A null window filter takes messages for all windows of this thread, the plug-in's own
        // child windows included.
        while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageW(&message);
        }
        instance.pumpMainThread();
        Sleep(5);
    }
}

// The client area as bottom-up 24-bit rows; false when it cannot be read.
bool capture(HWND window, int width, int height, std::vector<unsigned char>& pixels, int& stride)
{
    HDC windowDc = GetDC(window);
    HDC memoryDc = CreateCompatibleDC(windowDc);
    // The bitmap is made compatible with the window's context: a new memory context starts with a
    // monochrome bitmap, and one made to match it would lose the colours.
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, width, height);
    HGDIOBJ previous = SelectObject(memoryDc, bitmap);
    const bool copied = BitBlt(memoryDc, 0, 0, width, height, windowDc, 0, 0, SRCCOPY) != 0;
    // GetDIBits needs a bitmap that is not selected into a device context, so the old one goes
    // back first.
    SelectObject(memoryDc, previous);

    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(info.bmiHeader);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = height; // bottom-up, as BMP files store them
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    // Rows are padded to a multiple of 4 bytes: a width of 101 needs 303, and (303 + 3) & ~3 gives
    // 304.
    stride = (width * 3 + 3) & ~3;
    pixels.assign(static_cast<size_t>(stride) * static_cast<size_t>(height), 0);
    const bool read = copied && GetDIBits(memoryDc, bitmap, 0, static_cast<UINT>(height), pixels.data(), &info,
                                          DIB_RGB_COLORS) == height;
    DeleteObject(bitmap);
    DeleteDC(memoryDc);
    ReleaseDC(window, windowDc);
    return read;
}

bool writeBmp(const std::string& path, int width, int height, const std::vector<unsigned char>& pixels)
{
    BITMAPFILEHEADER file{};
    BITMAPINFOHEADER header{};
    header.biSize = sizeof(header);
    header.biWidth = width;
    header.biHeight = height;
    header.biPlanes = 1;
    header.biBitCount = 24;
    header.biCompression = BI_RGB;
    file.bfType = 0x4d42; // "BM"
    // The pixels follow both headers directly, at byte 14 + 40 = 54. Their rows must already be
    // bottom-up and padded, as capture leaves them.
    file.bfOffBits = sizeof(file) + sizeof(header);
    file.bfSize = file.bfOffBits + static_cast<DWORD>(pixels.size());
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(&file), sizeof(file));
    out.write(reinterpret_cast<const char*>(&header), sizeof(header));
    out.write(reinterpret_cast<const char*>(pixels.data()), static_cast<std::streamsize>(pixels.size()));
    return static_cast<bool>(out);
}

} // namespace

std::string showEditorAndCapture(TarvelHost::ClapInstance& instance, const std::string& bmpPath)
{
    const auto* plugin = instance.plugin();
    const auto* gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
    if (gui == nullptr)
        return "no gui extension";
    if (!gui->is_api_supported(plugin, CLAP_WINDOW_API_WIN32, false))
        return "the gui does not embed in a win32 window";
    if (!gui->create(plugin, CLAP_WINDOW_API_WIN32, false))
        return "gui.create failed";
    uint32_t width = 0, height = 0;
    // From here on the gui exists, so each early return has to destroy it.
    if (!gui->get_size(plugin, &width, &height) || width == 0 || height == 0) {
        gui->destroy(plugin);
        return "gui.get_size gave no size";
    }

    WNDCLASSW windowClass{};
    windowClass.lpfnWndProc = DefWindowProcW;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"TarvelClapCompareHost";
    // The class is not unregistered, so a second call in the same process finds it in place and
    // CreateWindowExW uses it.
    RegisterClassW(&windowClass);
    // The gui's size is meant for the client area. AdjustWindowRect adds borders and title bar and
    // can move left and top below zero, hence the differences in the call that creates the window.
    RECT frame{0, 0, static_cast<LONG>(width), static_cast<LONG>(height)};
    AdjustWindowRect(&frame, WS_OVERLAPPEDWINDOW, FALSE);
    HWND parent = CreateWindowExW(0, windowClass.lpszClassName, L"Tarvel", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0,
                                  frame.right - frame.left, frame.bottom - frame.top, nullptr, nullptr,
                                  windowClass.hInstance, nullptr);
    if (parent == nullptr) {
        gui->destroy(plugin);
        return "no top-level window (is there a display?)";
    }

    std::string failure;
    clap_window_t window{};
    window.api = CLAP_WINDOW_API_WIN32;
    window.win32 = parent;
    if (!gui->set_parent(plugin, &window))
        failure = "gui.set_parent failed";
    else if (!gui->show(plugin))
        failure = "gui.show failed";
    // The editor paints only when its messages are served, so it gets 1.5 seconds before the
    // picture is taken.
    runMessages(instance, std::chrono::milliseconds(1500));

    if (failure.empty()) {
        std::vector<unsigned char> pixels;
        int stride = 0;
        const int w = static_cast<int>(width), h = static_cast<int>(height);
        if (!capture(parent, w, h, pixels, stride))
            failure = "the window could not be captured";
        else {
            // The file is written before the colour check, so a blank editor leaves a picture to
            // look at.
            writeBmp(bmpPath, w, h, pixels);
            // A painted editor has more than one colour.
            bool varied = false;
            for (size_t i = 3; i < pixels.size() && !varied; i += 3)
                varied = pixels[i] != pixels[0] || pixels[i + 1] != pixels[1] || pixels[i + 2] != pixels[2];
            if (!varied)
                failure = "the editor painted nothing (one colour), see " + bmpPath;
        }
    }
    // The gui goes before its parent, because DestroyWindow would take the child windows along
    // while the plug-in still uses them.
    gui->hide(plugin);
    gui->destroy(plugin);
    DestroyWindow(parent);
    // A last round handles messages and callbacks that closing the editor left behind.
    runMessages(instance, std::chrono::milliseconds(100));
    return failure;
}

} // namespace ClapCompare
