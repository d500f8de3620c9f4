// The editor through the CLAP ABI, under an X server (Xvfb in CI): a host of
// our own opens the plug-in's gui in an X11 window, drives JUCE's event loop
// only through posix-fd-support and timer-support from this (main) thread,
// and looks at the embedded window: its size, a host resize, close and
// reopen. A screenshot goes to the artefacts folder for a person to look at.
#include "ClapHost.h"
#include "TemporaryUserFolders.h"
#include "tests/support/HostileFiles.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <png.h>
#include <poll.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// The host side of one plug-in instance: gui, fds, timers, main-thread callbacks.
class GuiHost {
public:
    GuiHost()
    {
        host.clap_version = CLAP_VERSION_INIT;
        // The static callbacks find their way back to this object through host_data, so it must
        // stay at its address while a plug-in holds the host pointer.
        host.host_data = this;
        host.name = "tarvel-gui-test";
        host.vendor = "Kovalt";
        host.url = "";
        host.version = "1";
        host.get_extension = getExtension;
        host.request_restart = [](const clap_host_t*) {};
        host.request_process = [](const clap_host_t*) {};
        // Only sets a flag. pumpFor makes the call later, so the plug-in is not re-entered from
        // inside its own request.
        host.request_callback = [](const clap_host_t* h) { of(h).callbackRequested = true; };
        // The thread that builds the host counts as the main thread in allowed() and in the thread
        // check.
        mainThread = std::this_thread::get_id();
    }

    const clap_host_t* clapHost() const { return &host; }
    // To be set before learnExtensions or pumpFor, which both call through it.
    const clap_plugin_t* plugin = nullptr;

    // What the plug-in has registered and not yet given back; pumpFor polls these.
    std::map<int, clap_posix_fd_flags_t> fds;
    struct Timer { uint32_t periodMs; Clock::time_point due; };
    std::map<clap_id, Timer> timers;
    // Requests are written down but not carried out, so a test can compare them and resize the
    // window itself when it wants to.
    std::vector<std::pair<uint32_t, uint32_t>> resizeRequests;
    int hintChanges = 0;
    int fdCallbacks = 0;
    // Registrations before the host asked for the plug-in's extensions (as a
    // strict host does, only after init), or off the main thread.
    std::vector<std::string> brokenRules;

    // After init: the host learns which of its callbacks the plug-in can receive.
    void learnExtensions() { extensionsKnown = fdExtension() != nullptr && timerExtension() != nullptr; }

    // Runs the host's main loop for a while: ready fds, due timers, callbacks.
    void pumpFor(std::chrono::milliseconds duration)
    {
        const auto end = Clock::now() + duration;
        while (Clock::now() < end) {
            // Built anew in each round, because callbacks may register or drop fds. The poll waits
            // at most 4 ms, which keeps the timers served when no fd is ready.
            std::vector<pollfd> set;
            for (const auto& [fd, flags] : fds)
                set.push_back({fd, (short) ((flags & CLAP_POSIX_FD_READ) ? POLLIN : 0), 0});
            ::poll(set.data(), set.size(), 4);
            // An earlier callback of the same round may have unregistered a later fd, so each one
            // is looked up again before it is called.
            for (const auto& p : set)
                if (p.revents != 0 && fds.count(p.fd) != 0) {
                    ++fdCallbacks;
                    fdExtension()->on_fd(plugin, p.fd, CLAP_POSIX_FD_READ);
                }
            const auto now = Clock::now();
            for (auto it = timers.begin(); it != timers.end(); ++it)
                if (it->second.due <= now) {
                    // The next due time is set before the callback, because the plug-in may
                    // unregister this timer from inside it and leave the iterator invalid.
                    it->second.due = now + std::chrono::milliseconds(it->second.periodMs);
                    timerExtension()->on_timer(plugin, it->first);
                    break; // the callback may have changed the map
                }
            if (callbackRequested) {
                // Cleared before the call, so that a request made from inside on_main_thread is
                // kept for the next round.
                callbackRequested = false;
                plugin->on_main_thread(plugin);
            }
        }
    }

    // Pumps until the condition holds or the time is up.
    template <typename Condition>
    void pumpUntil(Condition done, std::chrono::milliseconds limit)
    {
        // The condition is tested before the first slice and then about every 20 ms. Running out
        // of time is not reported, so callers test the condition again afterwards.
        const auto end = Clock::now() + limit;
        while (!done() && Clock::now() < end)
            pumpFor(std::chrono::milliseconds(20));
    }

private:
    static GuiHost& of(const clap_host_t* h) { return *static_cast<GuiHost*>(h->host_data); }
    const clap_plugin_posix_fd_support_t* fdExtension() const
    {
        return static_cast<const clap_plugin_posix_fd_support_t*>(plugin->get_extension(plugin, CLAP_EXT_POSIX_FD_SUPPORT));
    }
    const clap_plugin_timer_support_t* timerExtension() const
    {
        return static_cast<const clap_plugin_timer_support_t*>(plugin->get_extension(plugin, CLAP_EXT_TIMER_SUPPORT));
    }

    // The tables are static and shared by all instances, so their callbacks reach the right host
    // through the pointer they are given. An extension this host does not offer gives null.
    static const void* getExtension(const clap_host_t*, const char* id)
    {
        static const clap_host_posix_fd_support_t fdSupport = {
            [](const clap_host_t* h, int fd, clap_posix_fd_flags_t flags) {
                // allowed() comes first, so a broken rule is recorded even for an fd that is
                // already known. A second registration of the same fd is refused, since emplace
                // does not insert it.
                return of(h).allowed("register_fd") && of(h).fds.emplace(fd, flags).second;
            },
            [](const clap_host_t* h, int fd, clap_posix_fd_flags_t flags) {
                auto& fds = of(h).fds;
                // Checked first because fds[fd] would otherwise add an fd that was never
                // registered.
                if (fds.count(fd) == 0)
                    return false;
                fds[fd] = flags;
                return true;
            },
            [](const clap_host_t* h, int fd) { return of(h).fds.erase(fd) == 1; }};
        static const clap_host_timer_support_t timerSupport = {
            [](const clap_host_t* h, uint32_t period, clap_id* id) {
                auto& self = of(h);
                if (!self.allowed("register_timer"))
                    return false;
                *id = self.nextTimer++;
                // Due at once, so the first tick comes with the next round of pumpFor and later
                // ones a period apart.
                self.timers[*id] = {period, Clock::now()};
                return true;
            },
            [](const clap_host_t* h, clap_id id) { return of(h).timers.erase(id) == 1; }};
        static const clap_host_gui_t gui = {
            [](const clap_host_t* h) { ++of(h).hintChanges; },
            [](const clap_host_t* h, uint32_t w, uint32_t hh) {
                // Answers yes without touching the window; the size in the request is what the
                // tests examine.
                of(h).resizeRequests.emplace_back(w, hh);
                return true;
            },
            [](const clap_host_t*) { return true; }, [](const clap_host_t*) { return true; },
            [](const clap_host_t*, bool) {}};
        // This host runs no audio thread, so the second question is answered with no.
        static const clap_host_thread_check_t threadCheck = {
            [](const clap_host_t* h) { return std::this_thread::get_id() == of(h).mainThread; },
            [](const clap_host_t*) { return false; }};
        // A std::string compares the text; the plug-in's copy of an id lies at another address
        // than the host's, so comparing pointers would fail.
        const std::string e = id != nullptr ? id : "";
        if (e == CLAP_EXT_POSIX_FD_SUPPORT)
            return &fdSupport;
        if (e == CLAP_EXT_TIMER_SUPPORT)
            return &timerSupport;
        if (e == CLAP_EXT_GUI)
            return &gui;
        if (e == CLAP_EXT_THREAD_CHECK)
            return &threadCheck;
        return nullptr;
    }

    // One call can break both rules and then leaves two entries. The call is refused as well, and
    // TearDown turns each entry into a test failure.
    bool allowed(const char* function)
    {
        if (!extensionsKnown)
            brokenRules.push_back(std::string(function) + " before the host knew the plug-in's extensions");
        if (std::this_thread::get_id() != mainThread)
            brokenRules.push_back(std::string(function) + " off the main thread");
        return extensionsKnown && std::this_thread::get_id() == mainThread;
    }

    clap_host_t host{};
    std::thread::id mainThread;
    bool extensionsKnown = false;
    bool callbackRequested = false;
    clap_id nextTimer = 1;
};

struct WindowSize {
    int width = 0, height = 0;
};

// A window that cannot be queried gives 0 x 0, which no size check in these tests accepts.
WindowSize sizeOf(Display* display, Window window)
{
    XWindowAttributes a{};
    if (XGetWindowAttributes(display, window, &a) == 0)
        return {};
    return {a.width, a.height};
}

std::vector<Window> childrenOf(Display* display, Window window)
{
    Window root = 0, parent = 0, *children = nullptr;
    unsigned int count = 0;
    std::vector<Window> result;
    if (XQueryTree(display, window, &root, &parent, &children, &count) != 0) {
        // Copied before XFree releases Xlib's list. A window without children gives an empty
        // vector, and so does a failed query.
        result.assign(children, children + count);
        if (children != nullptr)
            XFree(children);
    }
    return result;
}

// 8-bit RGB of every pixel of the window, row by row.
std::vector<uint8_t> grab(Display* display, Window window, const WindowSize& size)
{
    std::vector<uint8_t> rgb;
    // The result is null when the server cannot deliver the area, for instance because the window
    // is not viewable; the caller then gets an empty vector.
    XImage* image = XGetImage(display, window, 0, 0, (unsigned) size.width, (unsigned) size.height, AllPlanes, ZPixmap);
    if (image == nullptr)
        return rgb;
    rgb.reserve((size_t) size.width * (size_t) size.height * 3);
    for (int y = 0; y < size.height; ++y)
        for (int x = 0; x < size.width; ++x) {
            const unsigned long p = XGetPixel(image, x, y);
            // The shifts fit a visual with red in bits 16 to 23, green in 8 to 15 and blue in 0 to
            // 7: pixel 0xF1D1E4 becomes the bytes F1, D1, E4.
            rgb.push_back((uint8_t) ((p & image->red_mask) >> 16));
            rgb.push_back((uint8_t) ((p & image->green_mask) >> 8));
            rgb.push_back((uint8_t) (p & image->blue_mask));
        }
    XDestroyImage(image);
    return rgb;
}

// Expects width * height * 3 bytes in rgb. False means that the file could not be opened or that
// libpng reported an error.
bool writePng(const fs::path& path, const std::vector<uint8_t>& rgb, const WindowSize& size)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png != nullptr ? png_create_info_struct(png) : nullptr;
    bool ok = png != nullptr && info != nullptr;
    // libpng reports errors by jumping back to this setjmp, which then returns non-zero. Control
    // goes to the else branch and on to the clean-up, so the file is closed on that path too.
    if (ok && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, (png_uint_32) size.width, (png_uint_32) size.height, 8, PNG_COLOR_TYPE_RGB,
                     PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        // Rows follow each other without padding, so row y starts at byte y * width * 3.
        for (int y = 0; y < size.height; ++y)
            png_write_row(png, const_cast<png_bytep>(&rgb[(size_t) y * (size_t) size.width * 3]));
        png_write_end(png, nullptr);
    } else
        ok = false;
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return ok;
}

// Packs the three bytes as 0xRRGGBB, to be compared with a colour literal. x and y must lie inside
// the image: at width 700, point (4, 300) starts at byte (300 * 700 + 4) * 3 = 630012.
uint32_t pixelAt(const std::vector<uint8_t>& rgb, const WindowSize& size, int x, int y)
{
    const size_t i = ((size_t) y * (size_t) size.width + (size_t) x) * 3;
    return (uint32_t) rgb[i] << 16 | (uint32_t) rgb[i + 1] << 8 | rgb[i + 2];
}

// X errors are counted and survived, so that one test can report them all;
// there must be none, also on Xvfb alone, where no window manager has created
// the atoms window managers own.
int xErrors = 0;
// Takes the place of Xlib's default handler, which would end the whole test program at the first
// error.
int countXError(Display*, XErrorEvent*)
{
    ++xErrors;
    return 0;
}

// SetUp brings a plug-in instance to the point where its gui can be created; the tests open and
// close the editor themselves. TearDown undoes whatever was reached, also after a skip or a failed
// assertion, and therefore checks each handle before using it.
class EditorThroughClap : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (std::getenv("DISPLAY") == nullptr)
            GTEST_SKIP() << "no X display (run under xvfb-run)";
        if (!fs::exists(TARVEL_CLAP))
            GTEST_SKIP() << TARVEL_CLAP << " is not built";
        XSetErrorHandler(countXError);
        xErrors = 0;
        display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr) << "cannot open the X display";

        // The plug-in's settings, presets and manuals go to a fresh folder.
        userFolders.emplace("tarvel-gui");
        // The folders are in place before the library is opened, so that no instance starts with
        // the real user's settings.
        ASSERT_TRUE(userFolders->ok()) << "no temporary folder for the user folders";
        ::setenv("LANG", "en_US.UTF-8", 1);

        std::string error;
        library = TarvelHost::ClapLibrary::open(TARVEL_CLAP, error);
        ASSERT_NE(library, nullptr) << error;
        plugin = library->factory()->create_plugin(library->factory(), guiHost.clapHost(), "Kovalt.Tarvel plugin");
        ASSERT_NE(plugin, nullptr);
        guiHost.plugin = plugin;
        ASSERT_TRUE(plugin->init(plugin));
        // Only after init may the host ask for extensions. Until this call allowed() refuses
        // registrations, so a plug-in that registers an fd or a timer during init is caught.
        guiHost.learnExtensions();
        gui = static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
        ASSERT_NE(gui, nullptr);
    }

    void TearDown() override
    {
        for (const auto& rule : guiHost.brokenRules)
            ADD_FAILURE() << rule;
        // The order matters: the editor goes before its plug-in, the plug-in before the library
        // that holds its code, and the host window last, as the editor's window is its child.
        if (plugin != nullptr) {
            if (editorOpen)
                gui->destroy(plugin);
            plugin->destroy(plugin);
        }
        library.reset();
        if (hostWindow != 0)
            XDestroyWindow(display, hostWindow);
        if (display != nullptr) {
            // X errors arrive asynchronously. The sync waits until the server has handled
            // everything sent on this connection, so that the count below includes late ones.
            XSync(display, False);
            XCloseDisplay(display);
        }
        EXPECT_EQ(xErrors, 0) << "X errors while the editor was open";
        userFolders.reset();
    }

    // A top-level window of the host's, mapped and waited for.
    void openHostWindow(int width, int height)
    {
        hostWindow = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, (unsigned) width,
                                         (unsigned) height, 0, 0, 0x202020);
        // Selected before mapping; otherwise MapNotify would not be sent and the loop below would
        // wait for ever.
        XSelectInput(display, hostWindow, StructureNotifyMask);
        XMapWindow(display, hostWindow);
        for (XEvent e;;) {
            XNextEvent(display, &e);
            if (e.type == MapNotify)
                break;
        }
    }

    // Goes through the calls in the order the gui needs: create, ask for the size, give the parent
    // window, show. The size returned is the one the plug-in reported before it was embedded, so
    // tests can compare it with the real window.
    WindowSize openEditor()
    {
        EXPECT_TRUE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, false));
        EXPECT_FALSE(gui->is_api_supported(plugin, CLAP_WINDOW_API_X11, true));
        EXPECT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
        editorOpen = true;
        uint32_t w = 0, h = 0;
        EXPECT_TRUE(gui->get_size(plugin, &w, &h));
        if (hostWindow == 0)
            openHostWindow((int) w, (int) h);
        else {
            // On a reopening the host window is still there and only takes the new size. The sync
            // makes sure that the server has it before the plug-in attaches.
            XResizeWindow(display, hostWindow, w, h);
            XSync(display, False);
        }
        clap_window_t window{};
        window.api = CLAP_WINDOW_API_X11;
        window.x11 = hostWindow;
        EXPECT_TRUE(gui->set_parent(plugin, &window));
        EXPECT_TRUE(gui->show(plugin));
        // The editor depends on this loop for its events and timers, so it gets 1.2 s of it before
        // a test looks at the window.
        guiHost.pumpFor(std::chrono::milliseconds(1200));
        return {(int) w, (int) h};
    }

    // Hides, destroys and then pumps, so that work left over from closing can finish before a test
    // looks for remaining windows or fds.
    void closeEditor()
    {
        EXPECT_TRUE(gui->hide(plugin));
        gui->destroy(plugin);
        editorOpen = false;
        guiHost.pumpFor(std::chrono::milliseconds(200));
        XSync(display, False);
    }

    std::optional<TarvelHost::TemporaryUserFolders> userFolders;
    Display* display = nullptr;
    Window hostWindow = 0;
    GuiHost guiHost;
    std::unique_ptr<TarvelHost::ClapLibrary> library;
    const clap_plugin_t* plugin = nullptr;
    const clap_plugin_gui_t* gui = nullptr;
    // Tells TearDown whether a gui->destroy is still owed; a test that calls create itself must
    // set it.
    bool editorOpen = false;
};

TEST_F(EditorThroughClap, OpensInsideTheHostWindowResizesAndReopens)
{
    const auto reported = openEditor();
    EXPECT_EQ(reported.width, 700);
    EXPECT_EQ(reported.height, 640) << "first run shows the help area";
    EXPECT_FALSE(guiHost.fds.empty()) << "JUCE's fds are the host's to watch";
    EXPECT_GT(guiHost.fdCallbacks, 0);

    auto children = childrenOf(display, hostWindow);
    ASSERT_EQ(children.size(), 1u) << "the plug-in's window sits inside the host's";
    const auto shown = sizeOf(display, children[0]);
    EXPECT_EQ(shown.width, reported.width);
    EXPECT_EQ(shown.height, reported.height);

    // The pedal was painted: the window fill at the left edge, the face in the middle.
    const auto pixels = grab(display, hostWindow, reported);
    ASSERT_FALSE(pixels.empty());
    fs::create_directories(TARVEL_ARTIFACTS_DIR);
    EXPECT_TRUE(writePng(fs::path(TARVEL_ARTIFACTS_DIR) / "editor.png", pixels, reported));
    EXPECT_EQ(pixelAt(pixels, reported, 4, 300), 0xF1D1E4u) << "background";
    int drawnInFace = 0;
    // Every third pixel in both directions gives 157 * 226 = 35482 samples, so about one in seven
    // must differ from the background.
    for (int y = 40; y < 510; y += 3)
        for (int x = 12; x < 688; x += 3)
            drawnInFace += pixelAt(pixels, reported, x, y) != 0xF1D1E4u ? 1 : 0;
    EXPECT_GT(drawnInFace, 5000) << "the pedal face is drawn";

    // Hints, then a host resize to another size inside them.
    EXPECT_TRUE(gui->can_resize(plugin));
    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE(gui->get_resize_hints(plugin, &hints));
    EXPECT_TRUE(hints.preserve_aspect_ratio);
    // Multiplied crosswise, so a reduced ratio passes too: 35:32 gives 35 * 640 = 32 * 700 =
    // 22400.
    EXPECT_EQ(hints.aspect_ratio_width * 640, hints.aspect_ratio_height * 700) << "700:640";
    uint32_t w = 1050, h = 1100;
    ASSERT_TRUE(gui->adjust_size(plugin, &w, &h));
    // Of the two sides the width is the limit: 1050 * 640 / 700 = 960 fits below 1100, whereas a
    // height of 1100 would need a width of 1203.
    EXPECT_EQ(w, 1050u);
    EXPECT_EQ(h, 960u);
    w = 5000, h = 5000;
    ASSERT_TRUE(gui->adjust_size(plugin, &w, &h));
    // Both sides stop at twice the basic size of 700 x 640.
    EXPECT_EQ(w, 1400u) << "within the size limits";
    EXPECT_EQ(h, 1280u);

    ASSERT_TRUE(gui->set_size(plugin, 1050, 960));
    // set_size concerns the plug-in's window only; the host has to resize its own window around
    // it.
    XResizeWindow(display, hostWindow, 1050, 960);
    guiHost.pumpFor(std::chrono::milliseconds(500));
    ASSERT_TRUE(gui->get_size(plugin, &w, &h));
    EXPECT_EQ(w, 1050u);
    EXPECT_EQ(h, 960u);
    children = childrenOf(display, hostWindow);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(sizeOf(display, children[0]).width, 1050);
    EXPECT_EQ(sizeOf(display, children[0]).height, 960);
    EXPECT_TRUE(guiHost.resizeRequests.empty()) << "a size the host set is not requested back";

    // A size off the hints: the editor keeps its ratio and asks for that size.
    ASSERT_TRUE(gui->set_size(plugin, 1000, 1000));
    // No pumping in between: the request must have arrived by the time set_size returns.
    ASSERT_FALSE(guiHost.resizeRequests.empty());
    ASSERT_TRUE(gui->get_size(plugin, &w, &h));
    EXPECT_EQ(guiHost.resizeRequests.back(), std::make_pair(w, h));
    EXPECT_EQ(h, 1000u);
    // 700 * 1000 / 640 = 1093.75, cut to 1093. The 0.001 keeps a result that should be whole from
    // dropping by one when the division lands just below it.
    EXPECT_EQ(w, (uint32_t) (700.0 * 1000.0 / 640.0 + 0.001));
    guiHost.resizeRequests.clear();
    // Back to a size that fits the hints, because the reopened editor below is expected to come up
    // at this one.
    ASSERT_TRUE(gui->set_size(plugin, 1050, 960));
    guiHost.pumpFor(std::chrono::milliseconds(200));

    closeEditor();
    EXPECT_TRUE(childrenOf(display, hostWindow).empty()) << "closing removes the plug-in's window";
    EXPECT_TRUE(guiHost.fds.empty()) << "and gives the fds back";

    // Same instance and same host window, so this also shows that closing left both usable.
    const auto reopened = openEditor();
    EXPECT_EQ(reopened.width, 1050) << "the stored scale";
    EXPECT_EQ(reopened.height, 960);
    children = childrenOf(display, hostWindow);
    ASSERT_EQ(children.size(), 1u);
    EXPECT_EQ(sizeOf(display, children[0]).width, 1050);
    EXPECT_EQ(sizeOf(display, children[0]).height, 960);
    const auto again = grab(display, hostWindow, reopened);
    ASSERT_FALSE(again.empty());
    EXPECT_EQ(pixelAt(again, reopened, 6, 450), 0xF1D1E4u) << "painted again after reopening";
    EXPECT_TRUE(writePng(fs::path(TARVEL_ARTIFACTS_DIR) / "editor-reopened.png", again, reopened));
}

TEST_F(EditorThroughClap, DraggingTheCornerAsksTheHostForTheNewSize)
{
    const auto opened = openEditor();
    // The host window sits at the screen's origin (Xvfb has no window manager),
    // so the editor's corner resizer is at the bottom right of the screen area.
    XTestFakeMotionEvent(display, -1, opened.width - 4, opened.height - 4, CurrentTime);
    // Xlib buffers requests. Without the flush the pump could run while the server has not yet
    // seen the pointer move.
    XFlush(display);
    guiHost.pumpFor(std::chrono::milliseconds(200));
    XTestFakeButtonEvent(display, 1, True, CurrentTime);
    XFlush(display);
    guiHost.pumpFor(std::chrono::milliseconds(200));
    // The first step already leaves the 700-pixel-wide host window (696 + 30 = 726). While the
    // button is held, X keeps sending the motion to the window that took the press.
    for (int step = 1; step <= 10; ++step) {
        XTestFakeMotionEvent(display, -1, opened.width - 4 + 30 * step, opened.height - 4 + 30 * step, CurrentTime);
        XFlush(display);
        guiHost.pumpFor(std::chrono::milliseconds(40));
    }
    XTestFakeButtonEvent(display, 1, False, CurrentTime);
    XFlush(display);
    guiHost.pumpFor(std::chrono::milliseconds(300));
    guiHost.pumpUntil([&] { return !guiHost.resizeRequests.empty(); }, std::chrono::seconds(5));

    ASSERT_FALSE(guiHost.resizeRequests.empty()) << "the host hears of the editor's own resize";
    const auto [w, h] = guiHost.resizeRequests.back();
    // Only bounds are checked for the height; the width must then follow from it exactly.
    EXPECT_GT(h, 640u);
    EXPECT_LE(h, 1280u);
    EXPECT_EQ(w, (uint32_t) (700.0 * h / 640.0 + 0.001)) << "700:640 kept";
    uint32_t reportedW = 0, reportedH = 0;
    ASSERT_TRUE(gui->get_size(plugin, &reportedW, &reportedH));
    EXPECT_EQ(reportedW, w);
    EXPECT_EQ(reportedH, h);
}

TEST_F(EditorThroughClap, HidingTheHelpAreaChangesTheHintsAndAsksForTheShorterWindow)
{
    const auto opened = openEditor();
    ASSERT_EQ(opened.height, 640);
    // Coordinates are those of the screen, which equal those of the editor because the host window
    // sits at the origin. The pump after each half of a click lets the editor handle it before the
    // next event.
    const auto press = [&](int x, int y, bool down) {
        XTestFakeMotionEvent(display, -1, x, y, CurrentTime);
        XTestFakeButtonEvent(display, 1, down ? True : False, CurrentTime);
        XFlush(display);
        guiHost.pumpFor(std::chrono::milliseconds(100));
    };
    // The menu opens as a top-level window of its own, so one more viewable child of the root
    // window shows that it is up.
    const auto mappedTopLevels = [&] {
        int mapped = 0;
        for (Window w : childrenOf(display, DefaultRootWindow(display))) {
            XWindowAttributes a{};
            if (XGetWindowAttributes(display, w, &a) != 0 && a.map_state == IsViewable)
                ++mapped;
        }
        return mapped;
    };
    // Counted before the click, so that windows already on the screen do not matter.
    const int before = mappedTopLevels();
    press(660, 12, true); // "?" opens the help menu below it
    press(660, 12, false);
    guiHost.pumpUntil([&] { return mappedTopLevels() > before; }, std::chrono::seconds(5));
    ASSERT_GT(mappedTopLevels(), before) << "the help menu opened";
    guiHost.pumpFor(std::chrono::milliseconds(300));
    press(670, 40, true); // its first item, "Help window"
    press(670, 40, false);
    guiHost.pumpUntil([&] { return !guiHost.resizeRequests.empty(); }, std::chrono::seconds(5));
    ASSERT_FALSE(guiHost.resizeRequests.empty()) << "the host is asked for the new height";
    // The width stays at 700 and the height drops by 90, from 640 to 550.
    EXPECT_EQ(guiHost.resizeRequests.back(), std::make_pair(700u, 550u));
    EXPECT_GT(guiHost.hintChanges, 0) << "the aspect ratio changed with it";
    clap_gui_resize_hints_t hints{};
    ASSERT_TRUE(gui->get_resize_hints(plugin, &hints));
    // Crosswise again: 14:11 would pass, since 14 * 550 = 11 * 700 = 7700.
    EXPECT_EQ(hints.aspect_ratio_width * 550, hints.aspect_ratio_height * 700) << "700:550";
}

// Named pipes in place of the default preset and of the settings file block
// whoever opens them: neither plug-in creation nor the editor waits on them.
TEST_F(EditorThroughClap, PipesInPlaceOfTheDefaultPresetAndTheSettingsBlockNothing)
{
    plugin->destroy(plugin);
    // Null until the next instance exists, so that TearDown does not destroy the first one twice
    // if an assertion ends the test here.
    plugin = nullptr;
    const auto tarvel = userFolders->configFolder() / "Kovalt" / "Tarvel";
    const auto defaultPreset = tarvel / "Presets" / "Default.tarvelpreset";
    // The preset must be gone first, since mkfifo fails on a path that exists.
    ASSERT_TRUE(fs::remove(defaultPreset)) << "written by the first instance";
    TarvelTest::PipeInPlaceOfAFile presetPipe(defaultPreset);
    TarvelTest::PipeInPlaceOfAFile settingsPipe(tarvel / "Settings" / "Tarvel.settings");
    ASSERT_TRUE(presetPipe.madeOk() && settingsPipe.madeOk());

    plugin = library->factory()->create_plugin(library->factory(), guiHost.clapHost(), "Kovalt.Tarvel plugin");
    ASSERT_NE(plugin, nullptr);
    guiHost.plugin = plugin;
    ASSERT_TRUE(plugin->init(plugin));
    // The watchdog can open the write end only while a reader has the pipe open or is waiting to,
    // so true here means that someone was still on it after the 10 s of patience.
    EXPECT_FALSE(presetPipe.released()) << "plug-in creation waited on the pipe";
    // Fetched again, because the pointer from SetUp came from the instance destroyed above.
    gui = static_cast<const clap_plugin_gui_t*>(plugin->get_extension(plugin, CLAP_EXT_GUI));
    ASSERT_NE(gui, nullptr);
    openEditor();
    EXPECT_FALSE(settingsPipe.released()) << "the editor waited on the pipe";
    closeEditor();
}

TEST_F(EditorThroughClap, RefusesWhatItCannotDo)
{
    EXPECT_FALSE(gui->is_api_supported(plugin, CLAP_WINDOW_API_WIN32, false));
    EXPECT_FALSE(gui->create(plugin, CLAP_WINDOW_API_COCOA, false));
    uint32_t w = 0, h = 0;
    EXPECT_FALSE(gui->get_size(plugin, &w, &h)) << "no editor yet";
    EXPECT_FALSE(gui->show(plugin));
    gui->destroy(plugin); // without create: nothing happens
    ASSERT_TRUE(gui->create(plugin, CLAP_WINDOW_API_X11, false));
    // The editor is created here without openEditor, so the flag is set by hand for TearDown to
    // destroy it.
    editorOpen = true;
    EXPECT_FALSE(gui->create(plugin, CLAP_WINDOW_API_X11, false)) << "one editor per instance";
    clap_window_t wrongApi{};
    wrongApi.api = CLAP_WINDOW_API_WIN32;
    // The editor exists by now, so the refusal is due to the window's api and not to a missing
    // create.
    EXPECT_FALSE(gui->set_parent(plugin, &wrongApi));
    EXPECT_FALSE(gui->set_scale(plugin, 0.0));
    EXPECT_FALSE(gui->set_scale(plugin, -1.0));
}

} // namespace
