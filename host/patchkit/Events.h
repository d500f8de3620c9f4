// The engine's one event record: a variant of 14 kinds (the alternative index
// is the kind number). Events without a target go to the installed patcher.
// Plain data plus shared pointers, so copying one never allocates (the preset
// event's callback aside, which only the state paths use).
#pragma once

#include "PatcherInterface.h"

#include <functional>
#include <memory>
#include <type_traits>
#include <variant>

namespace Patchkit {

class PatcherState;
class ParameterInterfaceAsyncImpl;
using SharedPatcherState = std::shared_ptr<PatcherState>;

struct EmptyEvent {                                   // kind 0
    EventTarget* target = nullptr;
};
struct ClockEvent {                                   // kind 1
    ClockId clockId = 0;
    MillisecondTime time = 0;
    ParameterValue value = 0;
    bool hasValue = false;
    EventTarget* target = nullptr;
};
struct DataRefEvent {                                 // kind 2
    enum SubType : int32_t { Updated = 1 };
    Index index = 0;
    MillisecondTime time = 0;
    int32_t subType = Updated;
    PatcherEventTarget* target = nullptr;
};
struct MidiEvent {                                    // kind 3
    MillisecondTime time = 0;
    int32_t port = 0;
    Index length = 0;
    uint8_t bytes[3] = {0, 0, 0};
    EventTarget* target = nullptr;
};
struct OutletEvent {                                  // kind 4
    MillisecondTime time = 0;
    EngineLink* sender = nullptr;
    Index outletIndex = 0;
    ParameterValue value = 0;
    PatcherEventTarget* target = nullptr;
};
// The source is the parameter interface that queued the change (opaque, only compared).
struct ParameterEvent {                               // kind 5
    Index index = INVALID_INDEX;
    MillisecondTime time = 0;
    ParameterValue value = 0;
    const void* source = nullptr;
    PatcherEventTarget* target = nullptr;
};
struct ReservedEvent {                                // kind 6, never created
    MillisecondTime time = 0;
    uint64_t a = 0, b = 0;
    PatcherEventTarget* target = nullptr;
};
struct Bang {};
struct MessageEvent {                                 // kind 7
    MessageTag tag = 0;
    ObjectId objectId = 0;
    MillisecondTime time = 0;
    std::variant<double, SharedList, Bang> payload = 0.0;
    PatcherEventTarget* target = nullptr;
};
struct PresetEvent {                                  // kind 8
    enum SubType : int32_t { Set = 0, Touched = 1, Get = 2, ApplyBegin = 3, ApplyEnd = 4 };
    MillisecondTime time = 0;
    int32_t subType = Set;
    SharedPatcherState state;
    std::function<void(SharedPatcherState)> callback; // sub-type Get receives the state
};
struct TempoEvent { MillisecondTime time = 0; double bpm = 0; };                       // kind 9
struct TransportEvent { MillisecondTime time = 0; int32_t state = 0; };                // kind 10
struct BeatTimeEvent { MillisecondTime time = 0; double beats = 0; };                  // kind 11
struct TimeSignatureEvent { MillisecondTime time = 0; int32_t numerator = 0, denominator = 0; }; // kind 12
struct StartupEvent {                                 // kind 13
    enum SubType : int32_t { Begin = 0, End = 1 };
    MillisecondTime time = 0;
    int32_t subType = Begin;
};

using EventVariant = std::variant<EmptyEvent, ClockEvent, DataRefEvent, MidiEvent, OutletEvent, ParameterEvent, ReservedEvent,
                                  MessageEvent, PresetEvent, TempoEvent, TransportEvent, BeatTimeEvent, TimeSignatureEvent, StartupEvent>;

enum class EventKind : int {
    Empty = 0, Clock, DataRef, Midi, Outlet, Parameter, Reserved, Message, Preset, Tempo, Transport, BeatTime, TimeSignature, Startup
};

inline EventKind eventKind(const EventVariant& e) noexcept { return static_cast<EventKind>(e.index()); }

// The event's time; the empty event reads as 0.
inline MillisecondTime eventTime(const EventVariant& e) noexcept
{
    return std::visit([](const auto& ev) -> MillisecondTime {
        if constexpr (std::is_same_v<std::decay_t<decltype(ev)>, EmptyEvent>)
            return 0.0;
        else
            return ev.time;
    }, e);
}

inline void setEventTime(EventVariant& e, MillisecondTime t) noexcept
{
    std::visit([t](auto& ev) {
        if constexpr (!std::is_same_v<std::decay_t<decltype(ev)>, EmptyEvent>)
            ev.time = t;
    }, e);
}

// True when the event names a target (the kinds 0-7 that carry one and set it).
inline bool eventHasTarget(const EventVariant& e) noexcept
{
    return std::visit([](const auto& ev) -> bool {
        if constexpr (std::is_same_v<std::decay_t<decltype(ev)>, PresetEvent> || std::is_same_v<std::decay_t<decltype(ev)>, TempoEvent>
                      || std::is_same_v<std::decay_t<decltype(ev)>, TransportEvent> || std::is_same_v<std::decay_t<decltype(ev)>, BeatTimeEvent>
                      || std::is_same_v<std::decay_t<decltype(ev)>, TimeSignatureEvent> || std::is_same_v<std::decay_t<decltype(ev)>, StartupEvent>)
            return false;
        else
            return ev.target != nullptr;
    }, e);
}

// One incoming or outgoing MIDI message of a block, time in engine milliseconds.
struct MidiRecord {
    MillisecondTime time = 0;
    int32_t port = 0;
    uint8_t length = 0;
    uint8_t bytes[3] = {0, 0, 0};
};

// Byte count of a MIDI message by its status byte.
constexpr Index midiMessageLength(int status) noexcept
{
    if ((status >= 0xC0 && status <= 0xDF) || status == 0xF1 || status == 0xF3)
        return 2;
    if (status == 0xF6 || (status >= 0xF8 && status <= 0xFF))
        return 1;
    return 3;
}

} // namespace Patchkit
