// What the engine's parameter interfaces tell their owner (the processor).
// onEventsPending comes from the audio thread and must only wake the owner
// (no locks, no allocation); the owner then calls drainHandlerEvents on its
// own thread, which calls the on...Event operations there. A synchronous
// interface calls them at once on the thread that caused the event.
#pragma once

#include "Events.h"

namespace Patchkit {

class EventHandler {
public:
    virtual ~EventHandler() = default;

    virtual void onEventsPending() {}
    virtual void onMidiEvent(const MidiEvent&) {}
    virtual void onParameterEvent(const ParameterEvent&) {}
    virtual void onMessageEvent(const MessageEvent&) {}
    // A list message is copied for each handler that takes lists; one that ignores them says so here.
    virtual bool receivesListMessages() const { return true; }
    // subType: 1 state touched, 3 state application begins, 4 it ends.
    virtual void onPresetEvent(const PresetEvent&) {}
    virtual void onTempoEvent(const TempoEvent&) {}
    virtual void onTransportEvent(const TransportEvent&) {}
    virtual void onBeatTimeEvent(const BeatTimeEvent&) {}
    virtual void onTimeSignatureEvent(const TimeSignatureEvent&) {}
    // subType 0: start-up values are being sent, 1: done.
    virtual void onStartupEvent(const StartupEvent&) {}
};

// Calls the handler operation for the event's kind; kinds without one are dropped.
void dispatchToHandler(EventHandler& handler, const EventVariant& event);

} // namespace Patchkit
