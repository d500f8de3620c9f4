// tarvel-host-scenario: one thing hosts do that tidy tests do not, per run,
// judged by the exit status (0: the plug-in came through it).
//
//   tarvel-host-scenario <module> exit-alive        activate, process, exit(0) with the instance alive
//   tarvel-host-scenario <module> exit-while-playing  exit(0) while an audio thread still runs the instance
//   tarvel-host-scenario <module> exit-with-editor  the same as exit-alive with the editor open in an X window
//   tarvel-host-scenario <module> editor            open, resize, close and reopen the editor, then
//                                                   destroy everything in order
//   tarvel-host-scenario <module> editor-cycles     the editor opened, resized (each size offered to
//                                                   adjust_size again, as hosts re-check it) and closed
//                                                   over and over, with the state saved and loaded,
//                                                   while an audio thread plays dry input; a silent or
//                                                   non-finite block fails the run
//   tarvel-host-scenario <module> come-and-go       instances created and destroyed around each other's
//                                                   open editors, none left between rounds, the module
//                                                   unloaded and loaded again
//
// The editor cases need an X display; run them on a bare Xvfb (no window
// manager). Xlib's default error handler stays installed, as in many hosts:
// an X error ends the program with status 1. A broken host rule ends it with
// status 2, a failed step with status 3.
#include "ClapHost.h"
#include "TemporaryUserFolders.h"

#include <X11/Xlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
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
        uint32_t again = width, againHeight = height;
        check(gui->adjust_size(p, &again, &againHeight) && again == width && againHeight == height,
              "gui.adjust_size giving back its own answer");
        check(gui->set_size(p, width, height), "gui.set_size");
        uint32_t shownWidth = 0, shownHeight = 0;
        check(gui->get_size(p, &shownWidth, &shownHeight) && shownWidth == width && shownHeight == height,
              "gui.get_size after set_size");
        XResizeWindow(display, window, width, height);
        pump(200);
    }

    // As a host does when its plug-in window is minimised and brought back.
    void hideAndShow()
    {
        auto* p = instance.plugin();
        check(gui->hide(p), "gui.hide");
        pump(50);
        check(gui->show(p), "gui.show");
        pump(50);
    }

    // Hosts that close the editor without hiding it first.
    void destroyShown()
    {
        gui->destroy(instance.plugin());
        pump(100);
    }

    // A scanner that asks for the editor's size and gives it back at once.
    void createAndDestroy()
    {
        auto* p = instance.plugin();
        check(gui->create(p, CLAP_WINDOW_API_X11, false), "gui.create");
        uint32_t width = 0, height = 0;
        check(gui->get_size(p, &width, &height), "gui.get_size");
        gui->destroy(p);
        pump(50);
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

// Plays dry input on its own thread until stopped, counting blocks that came out
// silent or not finite (the dry signal is on, so every block must sound).
class AudioThread {
public:
    // paced: a short rest after each block, as an audio interface gives; else blocks back to back.
    AudioThread(ClapInstance& plugin, bool paced) : instance(plugin), rest(paced)
    {
        check(instance.activate(48000.0, 1, frames), "activate");
        // Extended, both effects engaged, the dry signal at full level.
        const char* names[] = {"Global Mode", "Tremolo Bypass", "Reverb Bypass", "Dry"};
        std::vector<ParamChange> settings;
        for (const char* name : names) {
            const auto param = instance.findParam(name);
            check(param.has_value(), std::string("the parameter ") + name);
            settings.push_back({param->id, param->maxValue, 0});
        }
        instance.flush(settings);
        thread = std::thread([this] { play(); });
    }

    // Stops and joins; returns the number of bad blocks.
    int stop()
    {
        running = false;
        thread.join();
        instance.deactivate();
        return badBlocks.load();
    }
    int blocks() const { return played.load(); }

private:
    static constexpr uint32_t frames = 256;

    void play()
    {
        std::vector<float> left(frames), right(frames), outLeft(frames), outRight(frames);
        const float* in[] = {left.data(), right.data()};
        float* out[] = {outLeft.data(), outRight.data()};
        instance.startProcessing();
        uint64_t position = 0;
        while (running.load()) {
            for (uint32_t i = 0; i < frames; ++i) {
                const double t = static_cast<double>(position + i) / 48000.0;
                left[i] = right[i] = static_cast<float>(0.3 * std::sin(6.283185307179586 * 220.0 * t));
            }
            position += frames;
            const bool processed = instance.process(in, 2, out, 2, frames) == CLAP_PROCESS_CONTINUE;
            bool heard = false, finite = true;
            for (uint32_t i = 0; i < frames; ++i) {
                heard = heard || outLeft[i] != 0.0f;
                finite = finite && std::isfinite(outLeft[i]) && std::isfinite(outRight[i]);
            }
            if (!processed || !finite || (!heard && played.load() > 0))
                ++badBlocks;
            ++played;
            if (rest)
                std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
        instance.stopProcessing();
    }

    ClapInstance& instance;
    const bool rest;
    std::atomic<bool> running{true};
    std::atomic<int> badBlocks{0};
    std::atomic<int> played{0};
    std::thread thread;
};

const char* const pluginId = "Kovalt.Tarvel plugin";

// The editor opened, resized, hidden and shown, closed (once without hiding it
// first) and asked for its size by a scanner, six times over, with the state saved
// and loaded, while the audio thread plays.
void editorCycles(ClapInstance& instance, Display* display)
{
    AudioThread audio(instance, true);
    EditorWindow editor(instance, display);
    const uint32_t sizes[][2] = {{1050, 1000}, {350, 330}, {5000, 5000}, {701, 641}, {999, 785}, {600, 2000}};
    for (const auto& size : sizes) {
        editor.open();
        editor.resize(size[0], size[1]);
        const auto saved = instance.saveState();
        check(saved.has_value() && instance.loadState(*saved), "state saved and loaded with the editor open");
        editor.hideAndShow();
        editor.resize(size[1], size[0]);
        if (&size == &sizes[2])
            editor.destroyShown();
        else
            editor.close();
        editor.createAndDestroy();
        checkRules(instance);
    }
    const int bad = audio.stop();
    if (bad != 0 || audio.blocks() < 100)
        fail(std::to_string(bad) + " silent or broken blocks of " + std::to_string(audio.blocks()));
    checkRules(instance);
}

// Instances made and removed as a user adds and deletes the plug-in on tracks: the
// first goes while the second's editor is open, each round ends with none left,
// and before the last one the host unloads the module and loads it again.
void instancesComeAndGo(std::unique_ptr<ClapLibrary>& library, const char* path, Display* display)
{
    for (int round = 0; round < 3; ++round) {
        std::string error;
        if (library == nullptr) {
            library = ClapLibrary::open(path, error);
            check(library != nullptr, "loading the module again: " + error);
        }
        auto first = ClapInstance::create(*library, pluginId, error);
        check(first != nullptr, "an instance: " + error);
        auto second = ClapInstance::create(*library, pluginId, error);
        check(second != nullptr, "a second instance: " + error);
        playSomeBlocks(*first);
        EditorWindow a(*first, display), b(*second, display);
        a.open();
        b.open();
        a.close();
        checkRules(*first);
        first.reset();
        b.resize(900, 900);
        b.close();
        b.open();
        b.close();
        checkRules(*second);
        second.reset();
        if (round == 1)
            library.reset();
    }
    library.reset();
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3)
        fail("usage: tarvel-host-scenario <module> exit-alive|exit-while-playing|exit-with-editor|editor|editor-cycles|"
             "come-and-go",
             64);
    const std::string scenario = argv[2];
    const bool withEditor = scenario == "exit-with-editor" || scenario == "editor" ||
                            scenario == "editor-cycles" || scenario == "come-and-go";
    if (!withEditor && scenario != "exit-alive" && scenario != "exit-while-playing")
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
    auto instance = ClapInstance::create(*library, pluginId, error);
    if (instance == nullptr)
        fail(error, error.find("host rule") != std::string::npos ? 2 : 3);

    if (scenario == "editor-cycles") {
        editorCycles(*instance, display);
        instance.reset();
        library.reset();
        XCloseDisplay(display);
        return 0;
    }
    if (scenario == "come-and-go") {
        instance.reset();
        instancesComeAndGo(library, argv[1], display);
        XCloseDisplay(display);
        return 0;
    }
    if (scenario == "exit-while-playing") {
        // As a host that quits while its audio thread still runs the plug-in.
        auto audio = std::make_unique<AudioThread>(*instance, false);
        while (audio->blocks() < 50)
            instance->pumpFor(std::chrono::milliseconds(5));
        (void) audio.release();
        (void) library.release();
        (void) instance.release();
        std::exit(0);
    }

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
