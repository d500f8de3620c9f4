// The gui extension: the processor's editor embedded in the host's window
// ("x11" on Linux, "win32" on Windows). Everything runs on the host's main
// thread, which is JUCE's message thread. On Linux JUCE's event loop has no
// thread of its own here: its file descriptors (the X server connection, the
// message queue) are registered with the host's posix-fd-support and their
// callbacks run when the host reports them ready; a host timer also drains
// what Xlib has already read from the connection, which no fd would report.
#include "ClapExtensions.h"
#include "JuceClapWrapper.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_events/juce_events.h>

#if JUCE_LINUX || JUCE_BSD
#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <cstdlib>
#include <dlfcn.h>
#endif

#include <cmath>
#include <cstring>
#include <iterator>
#include <numeric>
#include <set>

namespace TarvelClap {

namespace {

#if JUCE_WINDOWS
const char* const windowApi = CLAP_WINDOW_API_WIN32;
#else
const char* const windowApi = CLAP_WINDOW_API_X11;
#endif

// Period of the timer that drains events Xlib has already queued.
constexpr uint32_t eventTimerPeriodMs = 16;

#if JUCE_LINUX || JUCE_BSD
using EventLoopListener = juce::LinuxEventLoopInternal::Listener;

// JUCE looks these atoms up without creating them, when it first connects to
// the display, and then names properties of its windows with them. Only a
// window manager creates them, so on a display without one (Xvfb alone) the
// server answers BadAtom, and Xlib's default error handler ends the host.
// An atom is only a name on the server: creating them first makes JUCE's
// requests valid. Xlib is loaded at run time, as JUCE loads it.
void createWindowManagerAtoms()
{
    const char* const display = std::getenv("DISPLAY");
    if (display == nullptr || *display == 0)
        return;
    void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_LOCAL);
    if (xlib == nullptr)
        return;
    using OpenDisplay = void* (*) (const char*);
    using InternAtoms = int (*)(void*, char**, int, int, unsigned long*);
    using CloseDisplay = int (*)(void*);
    auto openDisplay = reinterpret_cast<OpenDisplay>(dlsym(xlib, "XOpenDisplay"));
    auto internAtoms = reinterpret_cast<InternAtoms>(dlsym(xlib, "XInternAtoms"));
    auto closeDisplay = reinterpret_cast<CloseDisplay>(dlsym(xlib, "XCloseDisplay"));
    if (openDisplay != nullptr && internAtoms != nullptr && closeDisplay != nullptr) {
        if (void* connection = openDisplay(display)) {
            char* names[] = {const_cast<char*>("WM_PROTOCOLS"),    const_cast<char*>("WM_TAKE_FOCUS"),
                             const_cast<char*>("WM_DELETE_WINDOW"), const_cast<char*>("_NET_WM_PING"),
                             const_cast<char*>("WM_CHANGE_STATE"),  const_cast<char*>("WM_STATE")};
            unsigned long atoms[std::size(names)] = {};
            // A round trip: the atoms exist once it returns.
            internAtoms(connection, names, (int) std::size(names), 0 /* create */, atoms);
            closeDisplay(connection);
        }
    }
    dlclose(xlib);
}
#else
struct EventLoopListener {
    virtual ~EventLoopListener() = default;
    virtual void fdCallbacksChanged() = 0;
};
#endif

} // namespace

// One open editor of one plug-in instance, between create and destroy.
struct ClapGuiState : private juce::ComponentListener, private EventLoopListener {
    explicit ClapGuiState(JuceClapWrapper& owner);
    ~ClapGuiState() override;

    bool createEditor();
    bool attach(const clap_window_t& parent);
    bool show();
    bool hide();
    bool setScale(double scale);
    bool getSize(uint32_t& width, uint32_t& height) const;
    bool resizeHints(clap_gui_resize_hints_t& hints) const;
    bool adjustSize(uint32_t& width, uint32_t& height) const;
    bool setSize(uint32_t width, uint32_t height);
    void onTimer(clap_id id);
    static void onFd(int fd);
    // What the host gave stays as it is: a host that exits keeps no promises.
    void forgetHost() noexcept { hostGui = nullptr; hostTimers = nullptr; hostFds = nullptr; }

private:
    juce::ComponentBoundsConstrainer* constrainer() const { return editor ? editor->getConstrainer() : nullptr; }
    uint32_t toHost(int logical) const { return (uint32_t) std::lround(logical * scale); }
    int fromHost(uint32_t physical) const { return (int) std::lround(physical / scale); }

    // The editor changed its own size (help area, corner resizer): the host
    // window must follow, and the hints may have changed with the height.
    void componentMovedOrResized(juce::Component&, bool wasMoved, bool wasResized) override;
    void fdCallbacksChanged() override { syncFds(); }
    void syncFds();
    void releaseFds();

    JuceClapWrapper& wrapper;
    const clap_host_t* host;
    const clap_host_gui_t* hostGui = nullptr;
    const clap_host_timer_support_t* hostTimers = nullptr;
    const clap_host_posix_fd_support_t* hostFds = nullptr;

    std::unique_ptr<juce::AudioProcessorEditor> editor;
    double scale = 1.0;
    bool settingSizeFromHost = false;
    double lastAspect = 0.0;
    clap_id timerId = CLAP_INVALID_ID;
    std::set<int> registeredFds;
};

void ClapGuiStateDeleter::operator()(ClapGuiState* state) const noexcept
{
    delete state;
}

namespace {

template <typename T> const T* hostExtension(const clap_host_t* host, const char* id)
{
    if (host == nullptr || host->get_extension == nullptr)
        return nullptr;
    return static_cast<const T*>(host->get_extension(host, id));
}

ClapGuiState* stateOf(const clap_plugin_t* plugin)
{
    return JuceClapWrapper::from(plugin)->guiState().get();
}

} // namespace

ClapGuiState::ClapGuiState(JuceClapWrapper& owner) : wrapper(owner), host(owner.host())
{
    hostGui = hostExtension<clap_host_gui_t>(host, CLAP_EXT_GUI);
    hostTimers = hostExtension<clap_host_timer_support_t>(host, CLAP_EXT_TIMER_SUPPORT);
#if JUCE_LINUX || JUCE_BSD
    hostFds = hostExtension<clap_host_posix_fd_support_t>(host, CLAP_EXT_POSIX_FD_SUPPORT);
    juce::LinuxEventLoopInternal::registerLinuxEventLoopListener(*this);
    if (hostTimers != nullptr && hostTimers->register_timer != nullptr
        && !hostTimers->register_timer(host, eventTimerPeriodMs, &timerId))
        timerId = CLAP_INVALID_ID;
#endif
}

ClapGuiState::~ClapGuiState()
{
    if (editor != nullptr) {
        // The editor tells its processor itself that it goes.
        editor->removeComponentListener(this);
        editor.reset();
    }
#if JUCE_LINUX || JUCE_BSD
    juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener(*this);
    releaseFds();
#endif
    if (timerId != CLAP_INVALID_ID && hostTimers != nullptr && hostTimers->unregister_timer != nullptr)
        hostTimers->unregister_timer(host, timerId);
}

bool ClapGuiState::createEditor()
{
    auto* processor = wrapper.processor();
    if (processor == nullptr || !processor->hasEditor())
        return false;
    editor.reset(processor->createEditorIfNeeded());
    if (editor == nullptr)
        return false;
    editor->setVisible(false);
    editor->addComponentListener(this);
    if (auto* c = constrainer())
        lastAspect = c->getFixedAspectRatio();
    syncFds();
    return true;
}

bool ClapGuiState::attach(const clap_window_t& parent)
{
    if (editor == nullptr || parent.api == nullptr || std::strcmp(parent.api, windowApi) != 0)
        return false;
#if JUCE_WINDOWS
    void* handle = parent.win32;
#else
    void* handle = reinterpret_cast<void*>(static_cast<uintptr_t>(parent.x11));
#endif
    if (handle == nullptr)
        return false;
    editor->setOpaque(true);
    editor->addToDesktop(0, handle);
    // Attaching may open the X server connection: its fd joins the host's set.
    syncFds();
    return editor->getPeer() != nullptr;
}

bool ClapGuiState::show()
{
    if (editor == nullptr)
        return false;
    editor->setVisible(true);
    return true;
}

bool ClapGuiState::hide()
{
    if (editor == nullptr)
        return false;
    editor->setVisible(false);
    return true;
}

bool ClapGuiState::setScale(double newScale)
{
    if (editor == nullptr || !std::isfinite(newScale) || newScale <= 0.0)
        return false;
    scale = newScale;
    editor->setScaleFactor((float) newScale);
    return true;
}

bool ClapGuiState::getSize(uint32_t& width, uint32_t& height) const
{
    if (editor == nullptr)
        return false;
    width = toHost(editor->getWidth());
    height = toHost(editor->getHeight());
    return true;
}

bool ClapGuiState::resizeHints(clap_gui_resize_hints_t& hints) const
{
    if (editor == nullptr || !editor->isResizable())
        return false;
    hints.can_resize_horizontally = true;
    hints.can_resize_vertically = true;
    hints.preserve_aspect_ratio = false;
    hints.aspect_ratio_width = 0;
    hints.aspect_ratio_height = 0;
    if (auto* c = constrainer(); c != nullptr && c->getFixedAspectRatio() > 0.0) {
        // The largest size keeps the ratio exactly: 1400 x 1100 gives 14:11 (700:550).
        const int w = c->getMaximumWidth();
        const int h = c->getMaximumHeight();
        const int divisor = std::gcd(w, h);
        if (w > 0 && h > 0 && divisor > 0) {
            hints.preserve_aspect_ratio = true;
            hints.aspect_ratio_width = (uint32_t) (w / divisor);
            hints.aspect_ratio_height = (uint32_t) (h / divisor);
        }
    }
    return true;
}

bool ClapGuiState::adjustSize(uint32_t& width, uint32_t& height) const
{
    auto* c = constrainer();
    if (editor == nullptr || c == nullptr)
        return false;
    const int minHeight = c->getMinimumHeight();
    const int maxHeight = juce::jmax(minHeight, c->getMaximumHeight());
    const double aspect = c->getFixedAspectRatio();
    if (aspect > 0.0) {
        // The editor scales by height and takes its width from it, as here. The
        // answer is the tallest such size inside the offered one (the smallest
        // allowed when none fits), so offering it again gives it back unchanged.
        const auto widthFor = [aspect](int h) { return (int) std::floor(h * aspect + 0.001); };
        int h = std::min(fromHost(height), (int) std::floor(fromHost(width) / aspect) + 1);
        h = juce::jlimit(minHeight, maxHeight, h);
        while (h > minHeight && (toHost(h) > height || toHost(widthFor(h)) > width))
            --h;
        width = toHost(widthFor(h));
        height = toHost(h);
        return true;
    }
    const int minWidth = c->getMinimumWidth();
    const int maxWidth = juce::jmax(minWidth, c->getMaximumWidth());
    width = toHost(juce::jlimit(minWidth, maxWidth, fromHost(width)));
    height = toHost(juce::jlimit(minHeight, maxHeight, fromHost(height)));
    return true;
}

bool ClapGuiState::setSize(uint32_t width, uint32_t height)
{
    if (editor == nullptr)
        return false;
    {
        const juce::ScopedValueSetter<bool> fromHostNow(settingSizeFromHost, true);
        editor->setSize(fromHost(width), fromHost(height));
    }
    // A size off the hints ends at the nearest one the editor keeps: the host
    // hears of it, so its window matches again.
    uint32_t w = 0, h = 0;
    getSize(w, h);
    if ((w != width || h != height) && hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize(host, w, h);
    return true;
}

void ClapGuiState::componentMovedOrResized(juce::Component&, bool, bool wasResized)
{
    if (!wasResized || editor == nullptr)
        return;
    if (auto* c = constrainer(); c != nullptr && c->getFixedAspectRatio() != lastAspect) {
        lastAspect = c->getFixedAspectRatio();
        if (hostGui != nullptr && hostGui->resize_hints_changed != nullptr)
            hostGui->resize_hints_changed(host);
    }
    // A size the host asked for needs no request back.
    if (!settingSizeFromHost && hostGui != nullptr && hostGui->request_resize != nullptr)
        hostGui->request_resize(host, toHost(editor->getWidth()), toHost(editor->getHeight()));
}

void ClapGuiState::onTimer(clap_id id)
{
#if JUCE_LINUX || JUCE_BSD
    if (id != timerId)
        return;
    // Every callback checks for pending work itself and never blocks.
    for (int fd : juce::LinuxEventLoopInternal::getRegisteredFds())
        juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
#else
    (void) id;
#endif
}

void ClapGuiState::onFd(int fd)
{
#if JUCE_LINUX || JUCE_BSD
    juce::LinuxEventLoopInternal::invokeEventLoopCallbackForFd(fd);
#else
    (void) fd;
#endif
}

void ClapGuiState::syncFds()
{
#if JUCE_LINUX || JUCE_BSD
    if (hostFds == nullptr || hostFds->register_fd == nullptr || hostFds->unregister_fd == nullptr)
        return;
    const auto current = juce::LinuxEventLoopInternal::getRegisteredFds();
    const std::set<int> wanted(current.begin(), current.end());
    for (auto it = registeredFds.begin(); it != registeredFds.end();) {
        if (wanted.count(*it) == 0) {
            hostFds->unregister_fd(host, *it);
            it = registeredFds.erase(it);
        } else
            ++it;
    }
    for (int fd : wanted)
        if (registeredFds.count(fd) == 0 && hostFds->register_fd(host, fd, CLAP_POSIX_FD_READ))
            registeredFds.insert(fd);
#endif
}

void ClapGuiState::releaseFds()
{
    if (hostFds != nullptr && hostFds->unregister_fd != nullptr)
        for (int fd : registeredFds)
            hostFds->unregister_fd(host, fd);
    registeredFds.clear();
}

namespace {

bool isApiSupported(const clap_plugin_t*, const char* api, bool isFloating)
{
    return api != nullptr && std::strcmp(api, windowApi) == 0 && !isFloating;
}

bool getPreferredApi(const clap_plugin_t*, const char** api, bool* isFloating)
{
    if (api == nullptr || isFloating == nullptr)
        return false;
    *api = windowApi;
    *isFloating = false;
    return true;
}

bool create(const clap_plugin_t* plugin, const char* api, bool isFloating)
{
    if (!isApiSupported(plugin, api, isFloating))
        return false;
    auto& wrapper = *JuceClapWrapper::from(plugin);
    if (wrapper.guiState() != nullptr || wrapper.processor() == nullptr)
        return false; // one editor per instance; destroy comes first
    try {
        wrapper.startMainThreadPump();
#if JUCE_LINUX || JUCE_BSD
        createWindowManagerAtoms(); // before JUCE first connects to the display
#endif
        wrapper.guiState().reset(new ClapGuiState(wrapper));
        if (wrapper.guiState()->createEditor())
            return true;
    } catch (...) {
    }
    wrapper.guiState().reset();
    return false;
}

void destroy(const clap_plugin_t* plugin)
{
    JuceClapWrapper::from(plugin)->guiState().reset();
}

bool setScale(const clap_plugin_t* plugin, double scale)
{
    auto* s = stateOf(plugin);
    return s != nullptr && s->setScale(scale);
}

bool getSize(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height)
{
    auto* s = stateOf(plugin);
    return s != nullptr && width != nullptr && height != nullptr && s->getSize(*width, *height);
}

bool canResize(const clap_plugin_t* plugin)
{
    clap_gui_resize_hints_t hints{};
    auto* s = stateOf(plugin);
    return s != nullptr && s->resizeHints(hints);
}

bool getResizeHints(const clap_plugin_t* plugin, clap_gui_resize_hints_t* hints)
{
    auto* s = stateOf(plugin);
    return s != nullptr && hints != nullptr && s->resizeHints(*hints);
}

bool adjustSize(const clap_plugin_t* plugin, uint32_t* width, uint32_t* height)
{
    auto* s = stateOf(plugin);
    return s != nullptr && width != nullptr && height != nullptr && s->adjustSize(*width, *height);
}

bool setSize(const clap_plugin_t* plugin, uint32_t width, uint32_t height)
{
    auto* s = stateOf(plugin);
    return s != nullptr && s->setSize(width, height);
}

bool setParent(const clap_plugin_t* plugin, const clap_window_t* window)
{
    auto* s = stateOf(plugin);
    return s != nullptr && window != nullptr && s->attach(*window);
}

// Floating windows are not offered, so there is no transient parent to follow.
bool setTransient(const clap_plugin_t*, const clap_window_t*) { return false; }
void suggestTitle(const clap_plugin_t*, const char*) {}

bool show(const clap_plugin_t* plugin)
{
    auto* s = stateOf(plugin);
    return s != nullptr && s->show();
}

bool hide(const clap_plugin_t* plugin)
{
    auto* s = stateOf(plugin);
    return s != nullptr && s->hide();
}

const clap_plugin_gui_t gui = {isApiSupported, getPreferredApi, create,       destroy,  setScale,
                               getSize,        canResize,       getResizeHints, adjustSize, setSize,
                               setParent,      setTransient,    suggestTitle, show,     hide};

#if JUCE_LINUX || JUCE_BSD
void onFd(const clap_plugin_t*, int fd, clap_posix_fd_flags_t) { ClapGuiState::onFd(fd); }

const clap_plugin_posix_fd_support_t posixFdSupport = {onFd};
#endif

} // namespace

const clap_plugin_gui_t* guiExtension()
{
    return &gui;
}

const clap_plugin_posix_fd_support_t* guiPosixFdExtension()
{
#if JUCE_LINUX || JUCE_BSD
    return &posixFdSupport;
#else
    return nullptr;
#endif
}

void guiTimer(JuceClapWrapper& wrapper, clap_id timerId)
{
    if (auto* s = wrapper.guiState().get())
        s->onTimer(timerId);
}

void releaseGui(JuceClapWrapper& wrapper)
{
    wrapper.guiState().reset();
}

void releaseGuiAtExit(JuceClapWrapper& wrapper)
{
    if (auto* s = wrapper.guiState().get())
        s->forgetHost();
    wrapper.guiState().reset();
}

} // namespace TarvelClap
