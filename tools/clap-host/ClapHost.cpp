/*
 * Acts as a small CLAP host: it loads a module, creates a plug-in, drives it through activation,
 * processing, parameters and state, and records how the plug-in uses the host. ClapLibrary keeps
 * the module loaded and must outlive the instances made from it. ClapInstance owns one plug-in and
 * hands it a host structure whose callbacks find their way back to the instance. A thread-local
 * flag marks calls made in the audio role, so one thread can play both roles. Timers, descriptors
 * and requested callbacks are served only when the caller pumps.
 */
#include "ClapHost.h"

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <dlfcn.h>
#include <poll.h>
#endif

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace TarvelHost {
namespace {

// The platform's shared-library loader: dlopen on Linux, LoadLibraryW on Windows.
#if defined(_WIN32)
void* openLibrary(const std::string& path, std::string& why)
{
    // The first call measures and the second converts. A source length of -1 includes the
    // terminator, so "a.clap" measures 7.
    const int length = MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, nullptr, 0);
    std::wstring widePath(length > 0 ? static_cast<size_t>(length) : 1u, L'\0');
    if (length > 0)
        MultiByteToWideChar(CP_UTF8, 0, path.c_str(), -1, widePath.data(), length);
    HMODULE module = LoadLibraryW(widePath.c_str());
    if (module == nullptr)
        why = "Windows error " + std::to_string(GetLastError());
    return reinterpret_cast<void*>(module);
}
void* librarySymbol(void* handle, const char* name)
{
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(handle), name));
}
void closeLibrary(void* handle)
{
    FreeLibrary(static_cast<HMODULE>(handle));
}
#else
void* openLibrary(const std::string& givenPath, std::string& why)
{
    // A bare file name would send dlopen searching the library path.
    std::error_code ec;
    // This form of absolute reports failure through ec instead of throwing; the path is then used
    // as given.
    const auto absolute = std::filesystem::absolute(givenPath, ec);
    const std::string path = ec ? givenPath : absolute.string();
#if defined(__SANITIZE_THREAD__)
    // ThreadSanitizer cannot follow an instrumented library that is unmapped and mapped
    // again (it reports races on the reused memory): keep modules loaded in such builds.
    constexpr int keep = RTLD_NODELETE;
#else
    constexpr int keep = 0;
#endif
    // RTLD_NOW resolves every function at load time, so a missing one fails here with a message
    // and not in the middle of a later call. RTLD_LOCAL keeps the plug-in's symbols out of
    // libraries loaded afterwards.
    void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL | keep);
    if (handle == nullptr) {
        // dlerror hands out its message once and then forgets it, so the pointer is kept and
        // tested instead of calling twice.
        const char* reason = dlerror();
        why = reason != nullptr ? reason : "unknown error";
    }
    return handle;
}
void* librarySymbol(void* handle, const char* name)
{
    return dlsym(handle, name);
}
void closeLibrary(void* handle)
{
    dlclose(handle);
}
#endif

// Set while this thread is inside a plug-in call that belongs to the audio thread. It marks a
// role, not a thread: the main thread has it too while it runs process.
thread_local bool inAudioCallback = false;

// Leaving the scope clears the flag and does not restore an earlier value, so scopes must not be
// nested.
struct AudioThreadScope {
    AudioThreadScope() { inAudioCallback = true; }
    ~AudioThreadScope() { inAudioCallback = false; }
};

// Input event list over parameter value events, kept in storage that the caller
// reuses, so that a steady stream of blocks allocates nothing on the audio thread.
struct InputEvents {
    std::vector<clap_event_param_value_t>& events;
    clap_input_events_t list{};

    InputEvents(const std::vector<ParamChange>& changes, std::vector<clap_event_param_value_t>& storage)
        : events(storage)
    {
        // Clearing keeps the capacity, so storage that has grown once serves later blocks of that
        // size without allocating.
        events.clear();
        for (const auto& change : changes) {
            const auto e = clapParamValueEvent(change.id, change.value, change.time);
            // Insertion keeps equal times in their order (and needs no buffer, unlike stable_sort).
            auto at = events.end();
            // CLAP wants events in time order. For times 0, 64, 0 the third moves in front of 64
            // but stays behind the first 0.
            while (at != events.begin() && (at - 1)->header.time > e.header.time)
                --at;
            events.insert(at, e);
        }
        // The plug-in gets back to this object through ctx, so the object must stay where it is,
        // uncopied and unmoved, while the list is in use.
        list.ctx = this;
        list.size = [](const clap_input_events_t* l) {
            return static_cast<uint32_t>(static_cast<InputEvents*>(l->ctx)->events.size());
        };
        list.get = [](const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
            auto& all = static_cast<InputEvents*>(l->ctx)->events;
            return i < all.size() ? &all[i].header : nullptr;
        };
    }
};

// Collects what the plug-in sends out. Each event is copied field by field, since the plug-in's
// own structure may be gone once try_push returns. The target is emptied first, so it holds the
// events of one call.
struct OutputEvents {
    std::vector<CapturedEvent>& into;
    clap_output_events_t list{};

    explicit OutputEvents(std::vector<CapturedEvent>& target) : into(target)
    {
        into.clear();
        list.ctx = this;
        list.try_push = [](const clap_output_events_t* l, const clap_event_header_t* h) {
            if (h == nullptr)
                return false;
            CapturedEvent e;
            e.type = h->type;
            e.time = h->time;
            // Type numbers have their meaning only within the core event space, and the size is
            // checked before the longer structure is read. Other events are still recorded, with
            // type and time alone.
            if (h->space_id == CLAP_CORE_EVENT_SPACE_ID) {
                if (h->type == CLAP_EVENT_PARAM_VALUE && h->size >= sizeof(clap_event_param_value_t)) {
                    const auto* v = reinterpret_cast<const clap_event_param_value_t*>(h);
                    e.paramId = v->param_id;
                    e.value = v->value;
                } else if ((h->type == CLAP_EVENT_PARAM_GESTURE_BEGIN || h->type == CLAP_EVENT_PARAM_GESTURE_END) &&
                           h->size >= sizeof(clap_event_param_gesture_t)) {
                    e.paramId = reinterpret_cast<const clap_event_param_gesture_t*>(h)->param_id;
                }
            }
            static_cast<OutputEvents*>(l->ctx)->into.push_back(e);
            return true;
        };
    }
};

// Takes at most chunk bytes per write, to make the plug-in cope with partial writes: 8 bytes with
// a chunk of 3 go through as 3, 3 and 2. A chunk of 0 becomes 1, as accepting nothing would keep
// the plug-in from getting on.
struct OutputStream {
    std::vector<uint8_t> bytes;
    size_t chunk;
    clap_ostream_t stream{};

    explicit OutputStream(size_t maxChunk) : chunk(std::max<size_t>(maxChunk, 1))
    {
        stream.ctx = this;
        stream.write = [](const clap_ostream_t* s, const void* buffer, uint64_t size) -> int64_t {
            auto& self = *static_cast<OutputStream*>(s->ctx);
            // The smaller value is taken in 64 bits before the cast, so a huge size cannot be cut
            // to a wrong small one.
            const size_t n = static_cast<size_t>(std::min<uint64_t>(size, self.chunk));
            const auto* b = static_cast<const uint8_t*>(buffer);
            self.bytes.insert(self.bytes.end(), b, b + n);
            return static_cast<int64_t>(n);
        };
    }
};

// Serves a saved state in pieces and can break off on purpose. With 100 bytes, a chunk of 64 and
// failAt 80, large reads return 64, then 16, then -1. Without a failure point inside the data, the
// end shows as 0, which CLAP reads as end of stream. The source is only referenced and must
// outlive the stream.
struct InputStream {
    const std::vector<uint8_t>& bytes;
    size_t chunk;
    size_t failAfter;
    size_t position = 0;
    clap_istream_t stream{};

    InputStream(const std::vector<uint8_t>& source, size_t maxChunk, size_t failAt)
        : bytes(source), chunk(std::max<size_t>(maxChunk, 1)), failAfter(failAt)
    {
        stream.ctx = this;
        stream.read = [](const clap_istream_t* s, void* buffer, uint64_t size) -> int64_t {
            auto& self = *static_cast<InputStream*>(s->ctx);
            if (self.position >= self.failAfter)
                return -1;
            size_t n = std::min<size_t>(static_cast<size_t>(std::min<uint64_t>(size, self.chunk)),
                                        self.bytes.size() - self.position);
            n = std::min(n, self.failAfter - self.position);
            if (n > 0)
                std::memcpy(buffer, self.bytes.data() + self.position, n);
            self.position += n;
            return static_cast<int64_t>(n);
        };
    }
};

} // namespace

//------------------------------------------------------------------------------
std::unique_ptr<ClapLibrary> ClapLibrary::open(const std::string& path, std::string& error)
{
    // Each check that fails closes the module again. deinit is not called on these paths, because
    // init has not succeeded on any of them.
    std::string why;
    void* handle = openLibrary(path, why);
    if (handle == nullptr) {
        error = "cannot load " + path + ": " + why;
        return nullptr;
    }
    auto* entry = static_cast<const clap_plugin_entry_t*>(librarySymbol(handle, "clap_entry"));
    if (entry == nullptr || entry->init == nullptr || entry->get_factory == nullptr) {
        error = path + " has no clap_entry";
        closeLibrary(handle);
        return nullptr;
    }
    // The version is checked before init, so an entry with another major version is not called at
    // all.
    if (entry->clap_version.major != 1) {
        error = path + " speaks an incompatible CLAP version";
        closeLibrary(handle);
        return nullptr;
    }
    if (!entry->init(path.c_str())) {
        error = path + ": clap_entry.init failed";
        closeLibrary(handle);
        return nullptr;
    }
    // The object is made only after init succeeded, so the deinit in its destructor has a
    // successful init to match.
    std::unique_ptr<ClapLibrary> library(new ClapLibrary());
    library->handle = handle;
    library->clapEntry = entry;
    library->libraryPath = path;
    return library;
}

ClapLibrary::~ClapLibrary()
{
    // deinit is code inside the module, so it has to run before the module is closed. The same
    // holds for a plug-in's destroy: instances must be gone by now.
    if (clapEntry != nullptr && clapEntry->deinit != nullptr)
        clapEntry->deinit();
    if (handle != nullptr)
        closeLibrary(handle);
}

// The entry is asked anew on each call and may answer null; callers test for that.
const clap_plugin_factory_t* ClapLibrary::factory() const
{
    return static_cast<const clap_plugin_factory_t*>(clapEntry->get_factory(CLAP_PLUGIN_FACTORY_ID));
}

uint32_t ClapLibrary::pluginCount() const
{
    auto* f = factory();
    return f != nullptr ? f->get_plugin_count(f) : 0;
}

const clap_plugin_descriptor_t* ClapLibrary::descriptor(uint32_t index) const
{
    auto* f = factory();
    return f != nullptr ? f->get_plugin_descriptor(f, index) : nullptr;
}

//------------------------------------------------------------------------------
clap_event_transport_t TransportState::toClap() const
{
    // All fields start at zero, and a value is filled in only together with the flag that declares
    // it.
    clap_event_transport_t t{};
    t.header = {sizeof(t), 0, CLAP_CORE_EVENT_SPACE_ID, CLAP_EVENT_TRANSPORT, 0};
    if (hasTempo) {
        t.flags |= CLAP_TRANSPORT_HAS_TEMPO;
        t.tempo = tempo;
    }
    if (hasTimeSignature) {
        t.flags |= CLAP_TRANSPORT_HAS_TIME_SIGNATURE;
        t.tsig_num = numerator;
        t.tsig_denom = denominator;
    }
    if (hasTimeline) {
        t.flags |= CLAP_TRANSPORT_HAS_BEATS_TIMELINE | CLAP_TRANSPORT_HAS_SECONDS_TIMELINE;
        // CLAP positions are fixed-point integers: the value is multiplied by the factor and
        // rounded to the nearest step.
        t.song_pos_beats = static_cast<clap_beattime>(std::llround(beats * static_cast<double>(CLAP_BEATTIME_FACTOR)));
        t.song_pos_seconds =
            static_cast<clap_sectime>(std::llround(seconds * static_cast<double>(CLAP_SECTIME_FACTOR)));
        // Beats are quarter notes, so a 6/8 bar has 6 * 4 / 8 = 3. At beat 7.5 the bar number is
        // floor(7.5 / 3) = 2 and the bar starts at beat 6. A zero denominator counts as four
        // beats, and a zero numerator gives bar 0 instead of a division by zero.
        const double beatsPerBar = denominator > 0 ? numerator * 4.0 / denominator : 4.0;
        const double bar = beatsPerBar > 0 ? std::floor(beats / beatsPerBar) : 0.0;
        t.bar_number = static_cast<int32_t>(bar);
        t.bar_start =
            static_cast<clap_beattime>(std::llround(bar * beatsPerBar * static_cast<double>(CLAP_BEATTIME_FACTOR)));
    }
    if (playing)
        t.flags |= CLAP_TRANSPORT_IS_PLAYING;
    return t;
}

void TransportState::advance(uint32_t frames, double sampleRate)
{
    // Written as a negated > so that a NaN rate is turned away along with zero and negative ones.
    if (!playing || !(sampleRate > 0))
        return;
    // 480 frames at 48 kHz are 0.01 s, which at 120 beats per minute is 0.02 beats. Without a
    // tempo the seconds move on and the beats stay.
    const double dt = frames / sampleRate;
    seconds += dt;
    if (hasTempo)
        beats += dt * tempo / 60.0;
}

//------------------------------------------------------------------------------
void HostRecord::violation(const std::string& what)
{
    // The plug-in may call the host from several threads, so the list is guarded here and read as
    // a copy in violations.
    std::lock_guard<std::mutex> lock(violationLock);
    brokenRules.push_back(what);
}

std::vector<std::string> HostRecord::violations() const
{
    std::lock_guard<std::mutex> lock(violationLock);
    return brokenRules;
}

// The functions behind the host's C tables. Each gets only the host pointer and finds its instance
// from it. A call from the wrong thread is recorded as a violation and then carried out all the
// same, so one broken rule does not hide what follows.
struct HostCallbacks {
    static bool onMainThread(const ClapInstance& self)
    {
        // The thread id alone is not enough: audio calls may run on the main thread too, and
        // during them it must not count as main.
        return !inAudioCallback && std::this_thread::get_id() == self.mainThread;
    }
    // Main-thread-only host functions: a call from elsewhere is recorded.
    static ClapInstance& mainThreadCall(const clap_host_t* h, const char* function)
    {
        auto& self = ClapInstance::of(h);
        if (!onMainThread(self))
            self.hostRecord.violation(std::string(function) + ": called off the main thread");
        return self;
    }

    static void requestRestart(const clap_host_t* h) { ClapInstance::of(h).hostRecord.restartRequests++; }
    static void requestProcess(const clap_host_t* h) { ClapInstance::of(h).hostRecord.processRequests++; }
    static void requestCallback(const clap_host_t* h)
    {
        auto& self = ClapInstance::of(h);
        self.hostRecord.callbackRequests++;
        // Several requests before the next pump merge into one on_main_thread call.
        self.callbackPending = true;
    }

    static void paramsRescan(const clap_host_t* h, clap_param_rescan_flags flags)
    {
        auto& r = mainThreadCall(h, "params.rescan").hostRecord;
        r.paramRescans++;
        r.lastRescanFlags = flags;
        if (r.onRescan)
            r.onRescan(flags);
    }
    static void paramsClear(const clap_host_t* h, clap_id, clap_param_clear_flags) { mainThreadCall(h, "params.clear"); }
    static void paramsRequestFlush(const clap_host_t* h)
    {
        // Any thread but the audio thread may ask for a flush, hence no main-thread check. The
        // request is only counted; the owner of the instance decides when to call flush.
        auto& self = ClapInstance::of(h);
        if (inAudioCallback)
            self.hostRecord.violation("params.request_flush: called on the audio thread");
        self.hostRecord.flushRequests++;
    }

    static void stateMarkDirty(const clap_host_t* h) { mainThreadCall(h, "state.mark_dirty").hostRecord.stateDirtyMarks++; }
    static void latencyChanged(const clap_host_t* h) { mainThreadCall(h, "latency.changed").hostRecord.latencyChanges++; }
    static void tailChanged(const clap_host_t* h)
    {
        // The reverse of most host calls: this one belongs on the audio thread.
        auto& self = ClapInstance::of(h);
        if (!inAudioCallback)
            self.hostRecord.violation("tail.changed: called off the audio thread");
        self.hostRecord.tailChanges++;
    }

    static void log(const clap_host_t* h, clap_log_severity severity, const char* msg)
    {
        auto& r = ClapInstance::of(h).hostRecord;
        // Logging is allowed from any thread, so the list has a lock of its own.
        std::lock_guard<std::mutex> lock(r.logLock);
        r.log.push_back(std::to_string(severity) + ": " + (msg != nullptr ? msg : ""));
    }

    // The answer follows the role: during process on the main thread the plug-in hears that it is
    // on the audio thread and not on the main one.
    static bool isMainThread(const clap_host_t* h) { return onMainThread(ClapInstance::of(h)); }
    static bool isAudioThread(const clap_host_t*) { return inAudioCallback; }

    // A registration the host cannot serve yet: it has not asked the plug-in
    // for the extension that would receive the callbacks, or the plug-in has none.
    static bool refusedEarly(ClapInstance& self, const void* receiver, const char* function, const char* extension)
    {
        // Until extensionsKnown is set, a null receiver only means that the host has not asked
        // yet; afterwards it means the plug-in has no such extension. Both are recorded, and
        // create turns a violation during init into a failure.
        if (self.extensionsKnown && receiver != nullptr)
            return false;
        self.hostRecord.violation(std::string(function) + ": before the host knew the plug-in's " + extension +
                                  (self.extensionsKnown ? " (the plug-in has none)" : " (still inside init)"));
        return true;
    }

    // A timer or fd the plug-in gives back; false when it was not registered.
    template <typename T> static bool removeRegistration(ClapInstance& self, std::vector<T>& list, T value)
    {
        // Serves timer ids and file descriptors alike, which share one lock. An unknown value
        // returns false and leaves the list as it was.
        std::lock_guard<std::mutex> lock(self.timerLock);
        auto it = std::find(list.begin(), list.end(), value);
        if (it == list.end())
            return false;
        list.erase(it);
        return true;
    }

    static bool registerTimer(const clap_host_t* h, uint32_t, clap_id* id)
    {
        auto& self = mainThreadCall(h, "timer-support.register_timer");
        if (id == nullptr || refusedEarly(self, self.pluginTimers, "register_timer", CLAP_EXT_TIMER_SUPPORT))
            return false;
        // Ids come from a running counter and not from the list size, so removing a timer does not
        // hand its id to a second one while others are live. The period is ignored: each pump
        // fires the registered timers.
        std::lock_guard<std::mutex> lock(self.timerLock);
        *id = self.nextTimerId++;
        self.timerIds.push_back(*id);
        return true;
    }
    static bool unregisterTimer(const clap_host_t* h, clap_id id)
    {
        auto& self = mainThreadCall(h, "timer-support.unregister_timer");
        return removeRegistration(self, self.timerIds, id);
    }

    static bool registerFd(const clap_host_t* h, int fd, clap_posix_fd_flags_t)
    {
        auto& self = mainThreadCall(h, "posix-fd-support.register_fd");
        if (refusedEarly(self, self.pluginFds, "register_fd", CLAP_EXT_POSIX_FD_SUPPORT))
            return false;
        std::lock_guard<std::mutex> lock(self.timerLock);
        // A descriptor may be listed once only; a second entry would make one pump report it
        // twice.
        if (std::find(self.fdList.begin(), self.fdList.end(), fd) != self.fdList.end())
            return false;
        self.fdList.push_back(fd);
        return true;
    }
    static bool modifyFd(const clap_host_t* h, int fd, clap_posix_fd_flags_t)
    {
        auto& self = mainThreadCall(h, "posix-fd-support.modify_fd");
        std::lock_guard<std::mutex> lock(self.timerLock);
        // The flags are not stored, since pumpMainThread polls for reading only. The answer just
        // tells whether the descriptor is registered.
        return std::find(self.fdList.begin(), self.fdList.end(), fd) != self.fdList.end();
    }
    static bool unregisterFd(const clap_host_t* h, int fd)
    {
        auto& self = mainThreadCall(h, "posix-fd-support.unregister_fd");
        return removeRegistration(self, self.fdList, fd);
    }

    static bool trackInfoGet(const clap_host_t* h, clap_track_info_t* info)
    {
        mainThreadCall(h, "track-info.get");
        if (info == nullptr)
            return false;
        // Everything but the name stays zero, and the flags announce only the name, so the plug-in
        // does not take colour or port data for real.
        std::memset(info, 0, sizeof(*info));
        info->flags = CLAP_TRACK_INFO_HAS_TRACK_NAME;
        std::strcpy(info->name, "Test track");
        return true;
    }

    static bool audioPortsRescanFlagSupported(const clap_host_t* h, uint32_t)
    {
        mainThreadCall(h, "audio-ports.is_rescan_flag_supported");
        return false;
    }
    static void audioPortsRescan(const clap_host_t* h, uint32_t) { mainThreadCall(h, "audio-ports.rescan"); }
};

namespace {

// These tables are constants that last as long as the program, so the plug-in may keep the
// pointers. Their entries are positional and must follow the field order of the CLAP structures.
const clap_host_params_t hostParams = {HostCallbacks::paramsRescan, HostCallbacks::paramsClear,
                                       HostCallbacks::paramsRequestFlush};
const clap_host_state_t hostState = {HostCallbacks::stateMarkDirty};
const clap_host_latency_t hostLatency = {HostCallbacks::latencyChanged};
const clap_host_tail_t hostTail = {HostCallbacks::tailChanged};
const clap_host_log_t hostLog = {HostCallbacks::log};
const clap_host_thread_check_t hostThreadCheck = {HostCallbacks::isMainThread, HostCallbacks::isAudioThread};
const clap_host_timer_support_t hostTimers = {HostCallbacks::registerTimer, HostCallbacks::unregisterTimer};
const clap_host_track_info_t hostTrackInfo = {HostCallbacks::trackInfoGet};
const clap_host_audio_ports_t hostAudioPorts = {HostCallbacks::audioPortsRescanFlagSupported,
                                                HostCallbacks::audioPortsRescan};
const clap_host_posix_fd_support_t hostFds = {HostCallbacks::registerFd, HostCallbacks::modifyFd,
                                              HostCallbacks::unregisterFd};

} // namespace

const void* ClapInstance::hostGetExtension(const clap_host_t* host, const char* id)
{
    if (id == nullptr)
        return nullptr;
    // Ids are compared by content, because the same text has a different address in the plug-in's
    // module.
    const std::string e(id);
    if (e == CLAP_EXT_PARAMS)
        return &hostParams;
    if (e == CLAP_EXT_STATE)
        return &hostState;
    if (e == CLAP_EXT_LATENCY)
        return &hostLatency;
    if (e == CLAP_EXT_TAIL)
        return &hostTail;
    if (e == CLAP_EXT_LOG)
        return &hostLog;
    if (e == CLAP_EXT_THREAD_CHECK)
        return &hostThreadCheck;
    // Timer support can be withheld through create, to see how a plug-in behaves in a host without
    // it.
    if (e == CLAP_EXT_TIMER_SUPPORT)
        return of(host).timersOffered ? &hostTimers : nullptr;
    // The older and the newer id of the extension lead to the same table.
    if (e == CLAP_EXT_TRACK_INFO || e == CLAP_EXT_TRACK_INFO_COMPAT)
        return &hostTrackInfo;
    if (e == CLAP_EXT_AUDIO_PORTS)
        return &hostAudioPorts;
#if !defined(_WIN32)
    if (e == CLAP_EXT_POSIX_FD_SUPPORT)
        return &hostFds;
#endif
    return nullptr;
}

ClapInstance::ClapInstance() : mainThread(std::this_thread::get_id())
{
    // Room made ahead of time, so blocks with up to 1024 events each way do not allocate on the
    // audio thread.
    blockEvents.reserve(1024);
    lastOutput.reserve(1024);
    host.clap_version = CLAP_VERSION_INIT;
    // The callbacks return to this object through host_data, and the plug-in holds the address of
    // host, so an instance must not move in memory.
    host.host_data = this;
    host.name = "Tarvel test host";
    host.vendor = "Kovalt";
    host.url = "";
    host.version = "0.1.0";
    host.get_extension = hostGetExtension;
    host.request_restart = HostCallbacks::requestRestart;
    host.request_process = HostCallbacks::requestProcess;
    host.request_callback = HostCallbacks::requestCallback;
}

std::unique_ptr<ClapInstance> ClapInstance::create(ClapLibrary& library, const std::string& pluginId,
                                                   std::string& error, bool offerTimers)
{
    auto* factory = library.factory();
    if (factory == nullptr) {
        error = library.path() + " has no plug-in factory";
        return nullptr;
    }
    // The instance has to exist before the plug-in, which receives its host and may call back at
    // once. Whether timers are offered is set before init for the same reason.
    std::unique_ptr<ClapInstance> instance(new ClapInstance());
    instance->timersOffered = offerTimers;
    instance->clapPlugin = factory->create_plugin(factory, &instance->host, pluginId.c_str());
    if (instance->clapPlugin == nullptr) {
        error = "the factory created no plug-in '" + pluginId + "'";
        return nullptr;
    }
    if (!instance->clapPlugin->init(instance->clapPlugin)) {
        error = "plug-in '" + pluginId + "' failed to initialise";
        // After a failed init the plug-in is still destroyed, but directly; the null pointer then
        // keeps the destructor from doing it again.
        instance->clapPlugin->destroy(instance->clapPlugin);
        instance->clapPlugin = nullptr;
        return nullptr;
    }
    // Only now, as strict hosts do, the host learns what the plug-in can receive.
    instance->pluginTimers = instance->extension<clap_plugin_timer_support_t>(CLAP_EXT_TIMER_SUPPORT);
    instance->pluginFds = instance->extension<clap_plugin_posix_fd_support_t>(CLAP_EXT_POSIX_FD_SUPPORT);
    // Set after both pointers are filled in, because refusedEarly judges them as soon as this is
    // true.
    instance->extensionsKnown = true;
    const auto broken = instance->hostRecord.violations();
    if (!broken.empty()) {
        error = "plug-in '" + pluginId + "' broke a host rule while initialising: " + broken.front();
        return nullptr; // destroyed as any instance
    }
    return instance;
}

ClapInstance::~ClapInstance()
{
    if (clapPlugin == nullptr)
        return;
    // CLAP's order of shutting down: stop processing, deactivate, destroy. The first two do
    // nothing when their state was not reached.
    stopProcessing();
    deactivate();
    destroyAsIs();
}

// Skips stopping and deactivating, so a direct caller destroys the plug-in in whatever state it is
// in. The pointer is cleared, which makes a second call and the destructor harmless.
void ClapInstance::destroyAsIs()
{
    if (clapPlugin != nullptr)
        clapPlugin->destroy(clapPlugin);
    clapPlugin = nullptr;
    active = processing = false;
}

bool ClapInstance::activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames)
{
    const bool ok = clapPlugin->activate(clapPlugin, sampleRate, minFrames, maxFrames);
    // A refused activation leaves the recorded state and rate as they were.
    if (ok) {
        active = true;
        rate = sampleRate;
    }
    return ok;
}

void ClapInstance::deactivate()
{
    if (active)
        clapPlugin->deactivate(clapPlugin);
    active = false;
}

bool ClapInstance::startProcessing()
{
    AudioThreadScope audio;
    const bool ok = clapPlugin->start_processing(clapPlugin);
    // A refused start does not clear the flag of an instance that is already processing, which
    // still has to be stopped later.
    processing = processing || ok;
    return ok;
}

void ClapInstance::stopProcessing()
{
    if (!processing)
        return;
    AudioThreadScope audio;
    clapPlugin->stop_processing(clapPlugin);
    processing = false;
}

std::vector<ParamInfo> ClapInstance::params() const
{
    std::vector<ParamInfo> result;
    auto* ext = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    if (ext == nullptr)
        return result;
    const uint32_t count = ext->count(clapPlugin);
    for (uint32_t i = 0; i < count; ++i) {
        clap_param_info_t info{};
        // A parameter the plug-in cannot describe is skipped, so the list may be shorter than
        // count.
        if (!ext->get_info(clapPlugin, i, &info))
            continue;
        // Both arrays are terminated by force before they become strings, in case the plug-in
        // filled them to the end.
        info.name[CLAP_NAME_SIZE - 1] = 0;
        info.module[CLAP_PATH_SIZE - 1] = 0;
        result.push_back(
            {info.id, info.flags, info.name, info.module, info.min_value, info.max_value, info.default_value});
    }
    return result;
}

std::optional<ParamInfo> ClapInstance::findParam(const std::string& nameOrId) const
{
    // Asks the plug-in for its whole list on each call; for many lookups, fetch params once and
    // use the overload that takes it.
    return findParam(params(), nameOrId);
}

namespace {
// a and b alike but for letter case and the blanks around them, compared in place.
bool sameNameLoosely(const std::string& a, const std::string& b)
{
    // Yields a view into the original string. In " Noise\t" the first kept index is 1 and the last
    // 5, so the length is 5; a string of blanks gives an empty view.
    const auto trimmed = [](const std::string& s) {
        const auto first = s.find_first_not_of(" \t");
        if (first == std::string::npos)
            return std::string_view();
        return std::string_view(s).substr(first, s.find_last_not_of(" \t") - first + 1);
    };
    const auto x = trimmed(a);
    const auto y = trimmed(b);
    // With both ends given, std::equal also compares the lengths. The characters are taken as
    // unsigned because tolower is undefined for negative values.
    return std::equal(x.begin(), x.end(), y.begin(), y.end(), [](unsigned char l, unsigned char r) {
        return std::tolower(l) == std::tolower(r);
    });
}
} // namespace

std::optional<ParamInfo> ClapInstance::findParam(const std::vector<ParamInfo>& all, const std::string& nameOrId)
{
    // Exact names go first, then loose ones, then ids, so a parameter whose name is "1" is found
    // before one whose id is 1.
    for (const auto& p : all)
        if (p.name == nameOrId)
            return p;
    for (const auto& p : all)
        if (sameNameLoosely(p.name, nameOrId))
            return p;
    if (!nameOrId.empty()) {
        char* end = nullptr;
        // Base 0 reads "16" and "0x10" alike. The whole text must be a number, so "12 Hz" is
        // refused, and so is a value above 32 bits, which the cast would otherwise cut to another
        // parameter's id.
        const unsigned long long id = std::strtoull(nameOrId.c_str(), &end, 0);
        if (end != nullptr && *end == 0 && id <= UINT32_MAX)
            for (const auto& p : all)
                if (p.id == static_cast<clap_id>(id))
                    return p;
    }
    return std::nullopt;
}

std::optional<double> ClapInstance::value(clap_id id) const
{
    auto* ext = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    double v = 0.0;
    // Empty both when the plug-in has no parameter extension and when it does not know the id.
    if (ext == nullptr || !ext->get_value(clapPlugin, id, &v))
        return std::nullopt;
    return v;
}

std::optional<std::string> ClapInstance::valueToText(clap_id id, double v) const
{
    auto* ext = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    char text[256] = {};
    if (ext == nullptr || !ext->value_to_text(clapPlugin, id, v, text, sizeof(text)))
        return std::nullopt;
    text[sizeof(text) - 1] = 0;
    return std::string(text);
}

std::optional<double> ClapInstance::textToValue(clap_id id, const std::string& text) const
{
    auto* ext = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    double v = 0.0;
    if (ext == nullptr || !ext->text_to_value(clapPlugin, id, text.c_str(), &v))
        return std::nullopt;
    return v;
}

std::vector<CapturedEvent> ClapInstance::flush(const std::vector<ParamChange>& changes)
{
    std::vector<CapturedEvent> captured;
    auto* ext = extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    if (ext == nullptr)
        return captured;
    // Unlike process, this uses storage of its own, so it may allocate and leaves lastOutput
    // alone.
    std::vector<clap_event_param_value_t> storage;
    InputEvents in(changes, storage);
    OutputEvents out(captured);
    // Takes the audio role only while processing is on; before that the call counts as one on the
    // main thread.
    if (processing) {
        AudioThreadScope audio;
        ext->flush(clapPlugin, &in.list, &out.list);
    } else {
        ext->flush(clapPlugin, &in.list, &out.list);
    }
    return captured;
}

clap_process_status ClapInstance::process(const float* const* inputs, uint32_t inputChannels, float* const* outputs,
                                          uint32_t outputChannels, uint32_t frames,
                                          const std::vector<ParamChange>& changes,
                                          const clap_event_transport_t* transport)
{
    clap_audio_buffer_t in{};
    // CLAP uses one buffer structure for both directions, without const; the cast is needed for
    // inputs as well.
    in.data32 = const_cast<float**>(inputs);
    in.channel_count = inputChannels;
    clap_audio_buffer_t out{};
    out.data32 = const_cast<float**>(outputs);
    out.channel_count = outputChannels;

    // Both lists reuse members of the instance, so the events of one block can be read from
    // lastOutput only until the next call.
    InputEvents inEvents(changes, blockEvents);
    OutputEvents outEvents(lastOutput);

    clap_process_t p{};
    // CLAP's value for a host that has no steady clock.
    p.steady_time = -1;
    p.frames_count = frames;
    p.transport = transport;
    // Zero channels means no port at all, not a port with no channels.
    p.audio_inputs = inputChannels > 0 ? &in : nullptr;
    p.audio_outputs = outputChannels > 0 ? &out : nullptr;
    p.audio_inputs_count = inputChannels > 0 ? 1 : 0;
    p.audio_outputs_count = outputChannels > 0 ? 1 : 0;
    p.in_events = &inEvents.list;
    p.out_events = &outEvents.list;

    // Opened last, so only the plug-in's own work runs in the audio role.
    AudioThreadScope audio;
    return clapPlugin->process(clapPlugin, &p);
}

std::optional<std::vector<uint8_t>> ClapInstance::saveState(size_t chunk) const
{
    auto* ext = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (ext == nullptr)
        return std::nullopt;
    OutputStream stream(chunk);
    if (!ext->save(clapPlugin, &stream.stream))
        return std::nullopt;
    return stream.bytes;
}

bool ClapInstance::loadState(const std::vector<uint8_t>& blob, size_t chunk, size_t failAfter) const
{
    auto* ext = extension<clap_plugin_state_t>(CLAP_EXT_STATE);
    if (ext == nullptr)
        return false;
    InputStream stream(blob, chunk, failAfter);
    return ext->load(clapPlugin, &stream.stream);
}

void ClapInstance::pumpMainThread()
{
    if (clapPlugin == nullptr)
        return;
    // The flag is cleared before the call, so a request made inside on_main_thread is kept for the
    // next pump.
    if (callbackPending.exchange(false))
        clapPlugin->on_main_thread(clapPlugin);
    // timers returns a copy taken under the lock, so on_timer can register or remove timers
    // without a deadlock and without upsetting this loop.
    if (pluginTimers != nullptr)
        for (clap_id id : timers())
            pluginTimers->on_timer(clapPlugin, id);
#if !defined(_WIN32)
    if (pluginFds != nullptr) {
        std::vector<pollfd> ready;
        for (int fd : fds())
            ready.push_back({fd, POLLIN, 0});
        // A timeout of 0 only looks and does not wait. Any event counts, so errors and hang-ups
        // reach the plug-in as readable too and it can notice them.
        if (!ready.empty() && ::poll(ready.data(), ready.size(), 0) > 0)
            for (const auto& p : ready)
                if (p.revents != 0)
                    pluginFds->on_fd(clapPlugin, p.fd, CLAP_POSIX_FD_READ);
    }
#endif
}

void ClapInstance::pumpFor(std::chrono::milliseconds duration)
{
    const auto end = std::chrono::steady_clock::now() + duration;
    // Pumps at least once before looking at the clock, and once more at the end for what arrived
    // during the last sleep; a duration of 0 therefore still gives two rounds.
    do {
        pumpMainThread();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    } while (std::chrono::steady_clock::now() < end);
    pumpMainThread();
}

std::vector<clap_id> ClapInstance::timers() const
{
    std::lock_guard<std::mutex> lock(timerLock);
    return timerIds;
}

std::vector<int> ClapInstance::fds() const
{
    std::lock_guard<std::mutex> lock(timerLock);
    return fdList;
}

} // namespace TarvelHost
