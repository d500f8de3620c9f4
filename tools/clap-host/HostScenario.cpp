// tarvel-host-scenario: one thing hosts do that tidy tests do not, per run,
// judged by the exit status (0: the plug-in came through it).
//
//   tarvel-host-scenario <module> exit-alive        activate, process, exit(0) with the instance alive
//   tarvel-host-scenario <module> exit-with-editor  the same with the editor open in an X window
//   tarvel-host-scenario <module> editor            open, resize, close and reopen the editor, then
//                                                   destroy everything in order
//
// The editor cases need an X display; run them on a bare Xvfb (no window
// manager). Xlib's default error handler stays installed, as in many hosts:
// an X error ends the program with status 1. A broken host rule ends it with
// status 2, a failed step with status 3.
#include "ClapHost.h"
#include "TemporaryUserFolders.h"

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

namespace {

using namespace TarvelHost;

[[noreturn]] void fail(const std::string& message, int status = 3)
{
    std::cerr << "tarvel-host-scenario: " << message << std::endl;
    std::exit(status);
}

void check(bool ok, const std::string& step)
{
    if (!ok)
        fail(step + " failed");
}

void checkRules(ClapInstance& instance)
{
    const auto broken = instance.record().violations();
    for (const auto& rule : broken)
        std::cerr << "tarvel-host-scenario: host rule broken: " << rule << std::endl;
    if (!broken.empty())
        std::exit(2);
}

void playSomeBlocks(ClapInstance& instance)
{
    constexpr uint32_t frames = 256;
    std::vector<float> left(frames, 0.25f), right(frames, -0.25f), outLeft(frames), outRight(frames);
    const float* in[] = {left.data(), right.data()};
    float* out[] = {outLeft.data(), outRight.data()};
    check(instance.activate(48000.0, 1, frames), "activate");
    check(instance.startProcessing(), "start_processing");
    for (int i = 0; i < 200; ++i)
        check(instance.process(in, 2, out, 2, frames) == CLAP_PROCESS_CONTINUE, "process");
    instance.pumpFor(std::chrono::milliseconds(50));
}

// The host's side of an embedded editor: a top-level window of its own on the display.
class EditorWindow {
public:
    EditorWindow(ClapInstance& plugin, Display* x) : instance(plugin), display(x)
    {
        gui = instance.extension<clap_plugin_gui_t>(CLAP_EXT_GUI);
        check(gui != nullptr, "the gui extension");
    }

    void open()
    {
        auto* p = instance.plugin();
        check(gui->create(p, CLAP_WINDOW_API_X11, false), "gui.create");
        uint32_t width = 0, height = 0;
        check(gui->get_size(p, &width, &height), "gui.get_size");
        if (window == 0) {
            window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, width, height, 0, 0, 0);
            XMapWindow(display, window);
        } else {
            XResizeWindow(display, window, width, height);
        }
        XSync(display, False);
        clap_window_t parent{};
        parent.api = CLAP_WINDOW_API_X11;
        parent.x11 = window;
        check(gui->set_parent(p, &parent), "gui.set_parent");
        check(gui->show(p), "gui.show");
        pump(600);
    }

    void resize(uint32_t width, uint32_t height)
    {
        auto* p = instance.plugin();
        check(gui->adjust_size(p, &width, &height), "gui.adjust_size");
        check(gui->set_size(p, width, height), "gui.set_size");
        XResizeWindow(display, window, width, height);
        pump(200);
    }

    void close()
    {
        auto* p = instance.plugin();
        check(gui->hide(p), "gui.hide");
        gui->destroy(p);
        pump(100);
    }

    void pump(int milliseconds)
    {
        instance.pumpFor(std::chrono::milliseconds(milliseconds));
        XSync(display, False); // errors of the host's own requests surface here
    }

private:
    ClapInstance& instance;
    Display* display;
    const clap_plugin_gui_t* gui = nullptr;
    Window window = 0;
};

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        fail("usage: tarvel-host-scenario <module> exit-alive|exit-with-editor|editor", 64);
    const std::string scenario = argv[2];
    const bool withEditor = scenario == "exit-with-editor" || scenario == "editor";
    if (!withEditor && scenario != "exit-alive")
        fail("unknown scenario " + scenario, 64);

    // Static, so that exit() removes it too.
    static const TemporaryUserFolders folders("tarvel-host-scenario");
    check(folders.ok(), "a temporary user folder");

    Display* display = nullptr;
    if (withEditor) {
        display = XOpenDisplay(nullptr);
        check(display != nullptr, "opening the X display");
    }

    std::string error;
    auto library = ClapLibrary::open(argv[1], error);
    if (library == nullptr)
        fail(error);
    auto instance = ClapInstance::create(*library, "Kovalt.Tarvel plugin", error);
    if (instance == nullptr)
        fail(error, error.find("host rule") != std::string::npos ? 2 : 3);

    playSomeBlocks(*instance);
    std::unique_ptr<EditorWindow> editor;
    if (withEditor) {
        editor = std::make_unique<EditorWindow>(*instance, display);
        editor->open();
    }
    checkRules(*instance);

    if (scenario != "editor") {
        // As a host that quits without tearing its plug-ins down: the library,
        // the instance and its editor are all still there.
        (void) library.release();
        (void) instance.release();
        (void) editor.release();
        std::exit(0);
    }

    editor->resize(1050, 1000);
    editor->close();
    editor->open();
    editor->close();
    checkRules(*instance);
    instance.reset();
    library.reset();
    XCloseDisplay(display);
    return 0;
}
