// A small CLAP host for tests and tools. Loads a .clap through dlopen and its
// clap_entry only (no link to the plug-in's code), creates instances, and drives
// them: parameters, audio blocks with parameter events and transport, output-event
// capture, state as byte vectors, and the host's main-thread services (callbacks,
// timers, file descriptors) pumped by the caller. The thread that creates an
// instance is its main thread; process() marks the calling thread as the audio
// thread while it runs.
//
// Like strict hosts, it asks for the plug-in's extensions only after init
// returns, and it keeps a list of the plug-in's calls that break the rules: a
// timer or fd registered before the host knows the plug-in can receive it, or a
// host function called from a thread it is not for. Tests expect the list empty.
#pragma once

#include "ClapAbi.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace TarvelHost {

// A loaded plug-in library: dlopen, clap_entry init on load, deinit and dlclose on destruction.
class ClapLibrary {
public:
    static std::unique_ptr<ClapLibrary> open(const std::string& path, std::string& error);
    ~ClapLibrary();
    ClapLibrary(const ClapLibrary&) = delete;
    ClapLibrary& operator=(const ClapLibrary&) = delete;

    const clap_plugin_entry_t& entry() const { return *clapEntry; }
    const clap_plugin_factory_t* factory() const;
    uint32_t pluginCount() const;
    const clap_plugin_descriptor_t* descriptor(uint32_t index) const;
    const std::string& path() const { return libraryPath; }

private:
    ClapLibrary() = default;
    void* handle = nullptr;
    const clap_plugin_entry_t* clapEntry = nullptr;
    std::string libraryPath;
};

struct ParamInfo {
    clap_id id = CLAP_INVALID_ID;
    uint32_t flags = 0;
    std::string name;
    std::string module;
    double minValue = 0.0;
    double maxValue = 0.0;
    double defaultValue = 0.0;
};

struct ParamChange {
    clap_id id = CLAP_INVALID_ID;
    double value = 0.0;
    uint32_t time = 0; // sample offset in the block
};

// One event the plug-in pushed to the host (param value, gesture begin/end, others by type only).
struct CapturedEvent {
    uint16_t type = 0;
    uint32_t time = 0;
    clap_id paramId = CLAP_INVALID_ID;
    double value = 0.0;
};

// A transport as the host sends it. Beat and second positions are in quarter notes and seconds.
struct TransportState {
    bool hasTempo = true;
    double tempo = 120.0;
    bool hasTimeSignature = true;
    uint16_t numerator = 4;
    uint16_t denominator = 4;
    bool hasTimeline = true;
    double beats = 0.0;
    double seconds = 0.0;
    bool playing = false;

    clap_event_transport_t toClap() const;
    void advance(uint32_t frames, double sampleRate); // moves the timeline on when playing
};

// What the plug-in asked of the host; counters are safe to read from the test thread.
struct HostRecord {
    std::atomic<int> restartRequests{0};
    std::atomic<int> processRequests{0};
    std::atomic<int> callbackRequests{0};
    std::atomic<int> flushRequests{0};
    std::atomic<int> paramRescans{0};
    std::atomic<uint32_t> lastRescanFlags{0};
    std::atomic<int> stateDirtyMarks{0};
    // Called on the main thread at each rescan, as a host reads the values again there.
    // Set it before the plug-in can ask for one.
    std::function<void(clap_param_rescan_flags)> onRescan;
    std::atomic<int> latencyChanges{0};
    std::atomic<int> tailChanges{0};
    std::mutex logLock;
    std::vector<std::string> log; // "severity: message"

    // Rule breaks seen so far ("register_timer: ..."); any thread.
    void violation(const std::string& what);
    std::vector<std::string> violations() const;

private:
    mutable std::mutex violationLock;
    std::vector<std::string> brokenRules;
};

class ClapInstance {
public:
    // create_plugin and init. nullptr (with error) when either fails.
    // offerTimers false: a host without timer-support.
    static std::unique_ptr<ClapInstance> create(ClapLibrary& library, const std::string& pluginId, std::string& error,
                                                bool offerTimers = true);
    // Stops processing and deactivates as a well-behaved host does, then destroys.
    ~ClapInstance();
    ClapInstance(const ClapInstance&) = delete;
    ClapInstance& operator=(const ClapInstance&) = delete;

    const clap_plugin_t* plugin() const { return clapPlugin; }
    template <typename T> const T* extension(const char* id) const
    {
        return static_cast<const T*>(clapPlugin->get_extension(clapPlugin, id));
    }

    // Lifecycle; the flags follow what the plug-in accepted.
    bool activate(double sampleRate, uint32_t minFrames, uint32_t maxFrames);
    void deactivate();
    bool startProcessing();
    void stopProcessing();
    bool isActive() const { return active; }
    double sampleRate() const { return rate; }
    // For wrong-order tests: destroy now, without the well-behaved teardown.
    void destroyAsIs();

    // Parameters.
    std::vector<ParamInfo> params() const;
    // By exact name, by name ignoring case and surrounding blanks, or by id (decimal or 0x hex).
    std::optional<ParamInfo> findParam(const std::string& nameOrId) const;
    // The same among a list params() gave, for a caller that looks up several.
    static std::optional<ParamInfo> findParam(const std::vector<ParamInfo>& all, const std::string& nameOrId);
    std::optional<double> value(clap_id id) const;
    std::optional<std::string> valueToText(clap_id id, double value) const;
    std::optional<double> textToValue(clap_id id, const std::string& text) const;
    // params.flush with these changes; returns what the plug-in pushed.
    std::vector<CapturedEvent> flush(const std::vector<ParamChange>& changes = {});

    // Audio: one block of 32-bit channels. Output events go to outputEvents().
    clap_process_status process(const float* const* inputs, uint32_t inputChannels, float* const* outputs,
                                uint32_t outputChannels, uint32_t frames, const std::vector<ParamChange>& changes = {},
                                const clap_event_transport_t* transport = nullptr);
    const std::vector<CapturedEvent>& outputEvents() const { return lastOutput; }

    // State. chunk limits how many bytes one stream call moves (partial reads/writes);
    // failAfter makes the stream report an error after that many bytes.
    std::optional<std::vector<uint8_t>> saveState(size_t chunk = SIZE_MAX) const;
    bool loadState(const std::vector<uint8_t>& blob, size_t chunk = SIZE_MAX, size_t failAfter = SIZE_MAX) const;

    // Main thread: runs on_main_thread when it was requested, every timer once
    // and on_fd for each registered fd that is ready.
    void pumpMainThread();
    // Pumps every few milliseconds for about this long (lets JUCE's async work arrive).
    void pumpFor(std::chrono::milliseconds duration);

    HostRecord& record() { return hostRecord; }
    std::vector<clap_id> timers() const;
    std::vector<int> fds() const;

private:
    ClapInstance();
    static ClapInstance& of(const clap_host_t* host) { return *static_cast<ClapInstance*>(host->host_data); }
    static const void* hostGetExtension(const clap_host_t* host, const char* id);

    clap_host_t host{};
    const clap_plugin_t* clapPlugin = nullptr;
    std::thread::id mainThread;
    bool active = false;
    bool processing = false;
    double rate = 0.0;
    std::vector<CapturedEvent> lastOutput;             // capacity kept between blocks
    std::vector<clap_event_param_value_t> blockEvents; // the same
    HostRecord hostRecord;
    std::atomic<bool> callbackPending{false};
    mutable std::mutex timerLock;
    std::vector<clap_id> timerIds;
    std::vector<int> fdList; // guarded by timerLock too
    clap_id nextTimerId = 1;
    bool timersOffered = true;
    // The plug-in's receiving ends, asked for once init has returned.
    const clap_plugin_timer_support_t* pluginTimers = nullptr;
    const clap_plugin_posix_fd_support_t* pluginFds = nullptr;
    bool extensionsKnown = false;

    friend struct HostCallbacks;
};

} // namespace TarvelHost
