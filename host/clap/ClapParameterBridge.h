// The processor's parameters as CLAP parameters: ids, infos, values, texts, and
// the two directions of change. Values travel as the JUCE parameters' normalised
// 0..1 values; the CLAP id is the 32-bit tag hash behind "hashed_0x%08x".
#pragma once

#include "ClapAbi.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <concurrentqueue.h>

#include <atomic>
#include <memory>
#include <vector>

namespace TarvelClap {

// CLAP id of a JUCE parameter id: the hex of "hashed_0x%08x", or the tag hash of
// any other id text (which is what the hashed form holds).
clap_id clapIdForParameterId(const juce::String& parameterId);

class ClapParameterBridge {
public:
    // Main thread. Reads the processor's parameter list (it does not change later).
    explicit ClapParameterBridge(juce::AudioProcessor& processor);

    uint32_t count() const noexcept { return static_cast<uint32_t>(entries.size()); }
    bool info(uint32_t index, clap_param_info_t& out) const;
    // Also records the answer as what the host knows, so it is not sent again.
    bool value(clap_id id, double& out) noexcept;
    bool valueToText(clap_id id, double value, char* buffer, uint32_t capacity) const;
    bool textToValue(clap_id id, const char* text, double& out) const;

    // Audio thread (or main thread when not processing): applies a host value to
    // the JUCE parameter at once and marks it for the listeners, which hear each
    // parameter's latest host value on the main thread (however many came meanwhile).
    void applyHostValue(clap_id id, double value) noexcept;

    // Main thread: tells the processor's listeners about the host values applied
    // since the last call. Returns true when there were any.
    bool notifyListenersOfHostValues();

    // Any thread: processor notifications of changes that start in the plug-in.
    // Returns true when an event was queued for the host.
    bool pluginValueChanged(int parameterIndex, float value) noexcept;
    void pluginGestureBegan(int parameterIndex) noexcept;
    bool pluginGestureEnded(int parameterIndex) noexcept;

    // Audio thread or flush: moves the queued plug-in changes into the host's list.
    void pushQueuedEvents(const clap_output_events_t* out) noexcept;
    bool hasQueuedEvents() const noexcept { return outgoing.size_approx() > 0; }

    // Main thread, after a state load: the host will read every value again.
    void resetHostKnownValues() noexcept;

private:
    struct Entry {
        juce::AudioProcessorParameter* parameter;
        clap_id id;
    };
    struct OutgoingEvent {
        uint16_t type; // CLAP event type
        clap_id id;
        double value;
    };

    int indexOf(clap_id id) const noexcept;
    bool isValidIndex(int index) const noexcept { return index >= 0 && index < static_cast<int>(entries.size()); }
    void queue(const OutgoingEvent& event) noexcept;

    std::vector<Entry> entries;                           // processor order; fixed after construction
    std::vector<std::pair<clap_id, int>> sortedIds;       // for lookups by id
    std::unique_ptr<std::atomic<float>[]> hostKnownValue; // the value the host last sent or was told
    std::unique_ptr<std::atomic<uint8_t>[]> gestureState; // 0 none, 1 begun (not yet told), 2 told
    // Host values the listeners have not heard yet: the latest per parameter.
    std::unique_ptr<std::atomic<float>[]> unheardHostValue;
    std::unique_ptr<std::atomic<bool>[]> hostValueUnheard;
    std::atomic<bool> anyHostValueUnheard{false};

    moodycamel::ConcurrentQueue<OutgoingEvent> outgoing{1024};
    std::atomic<bool> outgoingQueued{false}; // set after each event queued, taken before reading them
};

} // namespace TarvelClap
