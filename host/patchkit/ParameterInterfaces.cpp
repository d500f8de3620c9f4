/*
 * Carries parameter changes and events between the engine and the threads that use it, in a queued
 * and a synchronous form. In the queued form a write is counted, put into a shadow table that can
 * be read at once, and queued until the engine collects it with moveQueuedEvents. In the other
 * direction notifications wait in one slot per parameter, are flushed into the handler's queue and
 * reach the handler in drainHandlerEvents. Both directions share the per-parameter write counts,
 * which decide whether an arriving notification may still replace the shadow. The synchronous form
 * has neither shadows nor queues of its own and calls the handler directly.
 */
#include "ParameterInterfaces.h"

#include "Engine.h"

#include <algorithm>
#include <cmath>

namespace Patchkit {

// The kind picks both the callback and the std::get alternative, so the two must agree: std::get
// throws std::bad_variant_access on a mismatch. A kind without a case here is ignored.
void dispatchToHandler(EventHandler& handler, const EventVariant& event)
{
    switch (eventKind(event)) {
    case EventKind::Midi: handler.onMidiEvent(std::get<MidiEvent>(event)); break;
    case EventKind::Parameter: handler.onParameterEvent(std::get<ParameterEvent>(event)); break;
    case EventKind::Message: handler.onMessageEvent(std::get<MessageEvent>(event)); break;
    case EventKind::Preset: handler.onPresetEvent(std::get<PresetEvent>(event)); break;
    case EventKind::Tempo: handler.onTempoEvent(std::get<TempoEvent>(event)); break;
    case EventKind::Transport: handler.onTransportEvent(std::get<TransportEvent>(event)); break;
    case EventKind::BeatTime: handler.onBeatTimeEvent(std::get<BeatTimeEvent>(event)); break;
    case EventKind::TimeSignature: handler.onTimeSignatureEvent(std::get<TimeSignatureEvent>(event)); break;
    case EventKind::Startup: handler.onStartupEvent(std::get<StartupEvent>(event)); break;
    default: break;
    }
}

// --- shared layout -----------------------------------------------------------------

Index ParameterInterfaceBase::parameterCount() const { return engine.parameterCount(); }
std::string ParameterInterfaceBase::parameterName(Index i) const { return engine.parameterName(i); }
std::string ParameterInterfaceBase::parameterId(Index i) const { return engine.parameterId(i); }
void ParameterInterfaceBase::parameterInfo(Index i, ParameterInfo* info) const { engine.parameterInfo(i, info); }
ParameterValue ParameterInterfaceBase::toNormalized(Index i, ParameterValue v) const { return engine.toNormalized(i, v); }
ParameterValue ParameterInterfaceBase::fromNormalized(Index i, ParameterValue v) const { return engine.fromNormalized(i, v); }
ParameterValue ParameterInterfaceBase::constrainValue(Index i, ParameterValue v) const { return engine.constrainValue(i, v); }

// --- queued (types 0 and 1) ---------------------------------------------------------

ParameterInterfaceAsyncImpl::ParameterInterfaceAsyncImpl(Engine& engine, EventHandler* handler, bool multiProducer)
    : ParameterInterfaceBase(engine, handler), shadows(new AtomicShadowValue[kCapacity]),
      localWrites(new std::atomic<uint32_t>[kCapacity]), lastWritten(new std::atomic<ParameterValue>[kCapacity]), writesTaken(new std::atomic<uint32_t>[kCapacity]),
      lastTakenAt(new std::atomic<MillisecondTime>[kCapacity]), foldedValue(new std::atomic<ParameterValue>[kCapacity]),
      foldedWrites(new std::atomic<uint32_t>[kCapacity]), pending(kCapacity)
{
    // The arrays come from new[] without initialisers, so each element gets its start value here.
    // A last-taken time of -1 lies before engine time 0, so a notification stamped 0 does not
    // count as older than a local write.
    for (Index i = 0; i < kCapacity; ++i) {
        localWrites[i].store(0);
        lastWritten[i].store(0.0);
        writesTaken[i].store(0);
        lastTakenAt[i].store(-1.0);
        foldedValue[i].store(0.0);
        foldedWrites[i].store(0);
    }
    if (multiProducer) {
        toEngine = std::make_unique<MultiProducerEventQueue>(kEngineQueueCapacity);
        toHandler = std::make_unique<MultiProducerEventQueue>(kHandlerQueueCapacity);
    } else {
        toEngine = std::make_unique<SingleProducerEventQueue>(kEngineQueueCapacity);
        toHandler = std::make_unique<SingleProducerEventQueue>(kHandlerQueueCapacity);
    }
    // Comes last because it publishes shadowCount: up to here the count is 0 and setParameter
    // would turn down any index.
    refreshShadowValues();
}

// The acquire load pairs with the release store in refreshShadowValues, so an index below the
// count refers to a slot that has already been filled.
void ParameterInterfaceAsyncImpl::setShadow(Index index, ParameterValue value) noexcept
{
    if (index < shadowCount.load(std::memory_order_acquire))
        shadows[index].store(value);
}

ParameterValue ParameterInterfaceAsyncImpl::parameterValue(Index index) const
{
    return index < shadowCount.load(std::memory_order_acquire) ? shadows[index].load() : 0.0;
}

void ParameterInterfaceAsyncImpl::setParameter(Index index, ParameterValue value, MillisecondTime time)
{
    if (index >= shadowCount.load(std::memory_order_acquire))
        return; // nobody owns it: nothing changes
    const ParameterValue constrained = constrainValue(index, value);
    if (isHandlerRestating(index, constrained))
        return; // the handler passing on what it is being told: no change of its own
    // The count must rise before the shadow changes. drainHandlerEvents reads the shadow first and
    // the counts second, so whoever sees the new value also sees the raised count; the other way
    // round, an old notification could pass as current and overwrite this write.
    countLocalWrite(index, constrained);
    setShadow(index, constrained);
    enqueueForEngine(ParameterEvent{index, time, constrained, this, nullptr});
}

// Ready-made events are taken as they stand: the value is not constrained and the restating check
// does not apply. A parameter change still has to be counted here, because moveQueuedEvents counts
// each one it takes and the two counts must meet again.
void ParameterInterfaceAsyncImpl::scheduleEvent(const EventVariant& event)
{
    if (const auto* change = std::get_if<ParameterEvent>(&event)) {
        countLocalWrite(change->index, change->value);
        setShadow(change->index, change->value);
    }
    enqueueForEngine(event);
}

void ParameterInterfaceAsyncImpl::enqueueForEngine(const EventVariant& event)
{
    const bool audioThread = engine.isAudioThread();
    // The audio thread makes this one attempt and then folds; other threads go on to enqueue()
    // below, which may make room by allocating.
    if (audioThread ? toEngine->tryEnqueueSerialized(event) : toEngine->tryEnqueue(event)) {
        engine.markPendingWork(Engine::InterfaceEventsQueued);
        return;
    }
    if (!audioThread) {
        toEngine->enqueue(event);
        engine.markPendingWork(Engine::InterfaceEventsQueued);
        return;
    }
    const auto* change = std::get_if<ParameterEvent>(&event);
    if (change == nullptr || change->index >= kCapacity)
        return;
    // Value, count and flag are written in the reverse of the order in which takeFoldedChanges
    // reads them. Folding 0.2, 0.5 and 0.7 leaves the value 0.7 with a count of 3: the engine gets
    // one event, yet writesTaken rises by 3 and catches up with localWrites.
    foldedValue[change->index].store(change->value, std::memory_order_relaxed);
    foldedWrites[change->index].fetch_add(1, std::memory_order_release);
    anyFolded.store(true, std::memory_order_release);
    engine.markPendingWork(Engine::InterfaceEventsQueued);
}

void ParameterInterfaceAsyncImpl::takeFoldedChanges(MillisecondTime now)
{
    // Read first: the exchange, a locked instruction, only when something was folded.
    if (!anyFolded.load(std::memory_order_acquire) || !anyFolded.exchange(false, std::memory_order_acq_rel))
        return;
    // The flag is already down when the scan starts, so a change folded behind the scan raises it
    // again and is found by the next call.
    for (Index i = 0; i < kCapacity; ++i) {
        const uint32_t writes = foldedWrites[i].exchange(0, std::memory_order_acq_rel);
        if (writes == 0)
            continue;
        const ParameterValue value = foldedValue[i].load(std::memory_order_relaxed);
        // The time is stored before the count: isOlderThanLocalWrite reads the count first, so
        // once it sees the counts agree it also sees the time that belongs to them.
        lastTakenAt[i].store(now, std::memory_order_release);
        writesTaken[i].fetch_add(writes, std::memory_order_acq_rel);
        engine.scheduleEvent(ParameterEvent{i, now, value, this, nullptr});
    }
}

bool ParameterInterfaceAsyncImpl::isHandlerRestating(Index index, ParameterValue value) const noexcept
{
    // The thread is compared first because handlerValue is a plain field, written and read on the
    // draining thread alone. The same value set from another thread, or for another parameter, is
    // a change in its own right.
    if (handlerThread.load(std::memory_order_acquire) != std::this_thread::get_id()
        || handlerIndex.load(std::memory_order_acquire) != index)
        return false;
    // The handler may pass the value on through a host parameter's single-precision
    // normalised form, so the restated value is the notified one only to that precision.
    constexpr ParameterValue kNormalisedTolerance = 1.0e-6;
    return std::abs(toNormalized(index, value) - toNormalized(index, handlerValue)) <= kNormalisedTolerance;
}

void ParameterInterfaceAsyncImpl::countLocalWrite(Index index, ParameterValue value) noexcept
{
    if (index >= kCapacity)
        return;
    lastWritten[index].store(value, std::memory_order_relaxed);
    localWrites[index].fetch_add(1, std::memory_order_acq_rel);
}

// With 5 writes made and 4 taken, any notification is older, whatever its time. With 5 and 5 and
// the last one taken at 100, an event from 90 is older and one from 100 is not. Testing for
// inequality keeps this working when the unsigned counters wrap.
bool ParameterInterfaceAsyncImpl::isOlderThanLocalWrite(const ParameterEvent& change) const noexcept
{
    if (change.index >= kCapacity)
        return false;
    const uint32_t taken = writesTaken[change.index].load(std::memory_order_acquire);
    if (localWrites[change.index].load(std::memory_order_acquire) != taken)
        return true;
    return change.time < lastTakenAt[change.index].load(std::memory_order_acquire);
}

void ParameterInterfaceAsyncImpl::refreshShadowValues()
{
    // Parameters from index 256 on get no shadow: parameterValue reads them as 0 and setParameter
    // ignores them.
    const Index count = std::min<Index>(engine.parameterCount(), kCapacity);
    for (Index i = 0; i < count; ++i)
        shadows[i].store(engine.parameterValue(i));
    shadowCount.store(count, std::memory_order_release);
}

void ParameterInterfaceAsyncImpl::storePendingNotification(const ParameterEvent& cause, Index index, ParameterValue value)
{
    // A later value overwrites the one still waiting in the slot, which is how several changes
    // within one interval become a single notification.
    if (index < pending.size())
        pending[index] = {index, cause.time, value, cause.source};
}

void ParameterInterfaceAsyncImpl::dropPendingNotification(Index index)
{
    if (index < pending.size())
        pending[index].index = INVALID_INDEX;
}

void ParameterInterfaceAsyncImpl::moveQueuedEvents(MillisecondTime now)
{
    EventVariant event;
    while (toEngine->tryDequeue(event)) {
        // At now = 120 an event stamped 0 becomes 120 while one stamped 130 keeps its time. This
        // precedes the bookkeeping below so that lastTakenAt records the time the engine will
        // really use.
        if (eventTime(event) < now)
            setEventTime(event, now);
        if (const auto* change = std::get_if<ParameterEvent>(&event); change != nullptr && change->index < kCapacity) {
            lastTakenAt[change->index].store(change->time, std::memory_order_release);
            writesTaken[change->index].fetch_add(1, std::memory_order_acq_rel);
        }
        engine.scheduleEvent(event);
    }
    takeFoldedChanges(now);
}

void ParameterInterfaceAsyncImpl::flushPendingNotifications(MillisecondTime now)
{
    // The first flush passes at once because lastFlush starts at -1. After a flush at 100, a call
    // at 114.9 returns and one at 115 goes through; nextNotificationFlush uses the same sum, so
    // the two must change together.
    if (lastFlush >= 0.0 && now < lastFlush + kNotificationInterval)
        return;
    const Index count = shadowCount.load(std::memory_order_acquire);
    for (Index i = 0; i < count; ++i) {
        PendingNotification& p = pending[i];
        if (p.index == INVALID_INDEX)
            continue;
        pushHandlerEvent(ParameterEvent{p.index, p.time, p.value, p.source, nullptr});
        p.index = INVALID_INDEX;
    }
    lastFlush = now;
}

void ParameterInterfaceAsyncImpl::pushHandlerEvent(const EventVariant& event)
{
    if (handler != nullptr) {
        if (!isActive())
            return;
        // The engine's thread may be the audio thread: never grow the queue here.
        if (toHandler->tryEnqueueSerialized(event))
            eventsPending = true;
    } else if (const auto* change = std::get_if<ParameterEvent>(&event)) {
        // Without a handler drainHandlerEvents does nothing, so the shadow has to take the value
        // here.
        setShadow(change->index, change->value);
    }
}

void ParameterInterfaceAsyncImpl::notifyEventsPending()
{
    if (eventsPending && handler != nullptr && isActive()) {
        // Lowered before the call, so one call stands for all events queued since the last one,
        // and an event queued during the callback raises the flag anew.
        eventsPending = false;
        handler->onEventsPending();
    }
}

void ParameterInterfaceAsyncImpl::drainHandlerEvents()
{
    if (handler == nullptr)
        return;
    EventVariant event;
    while (toHandler->tryDequeue(event)) {
        const auto* change = std::get_if<ParameterEvent>(&event);
        if (change != nullptr && change->index < shadowCount.load(std::memory_order_acquire)) {
            // A notification from before the latest change made here (start-up values, or
            // the echo of an earlier change of ours, still in the queue) would put the old
            // value back over the newer one.
            // Read before the write count: a change made after this read raised the count
            // first, so it is either seen below or makes the replace fail.
            const ParameterValue before = shadows[change->index].load();
            if (isOlderThanLocalWrite(*change))
                continue;
            // The patcher's echo of the latest change made through this interface is no news to its
            // handler, even when a state applied meanwhile moved the value: the value is taken quietly.
            if (change->source == this
                && (before == change->value || change->value == lastWritten[change->index].load(std::memory_order_relaxed))) {
                // The result is not needed: if the replace fails, another thread has just written
                // a newer value, and that one stays.
                shadows[change->index].replace(before, change->value);
                continue;
            }
            // Another thread wrote the value meanwhile: its change is the newer one.
            if (!shadows[change->index].replace(before, change->value))
                continue;
            // The index is stored last because it arms isHandlerRestating, which by then must find
            // the matching value and thread. It is cleared after the call, so that the same value
            // set later from this thread counts as a real change.
            handlerValue = change->value;
            handlerThread.store(std::this_thread::get_id(), std::memory_order_release);
            handlerIndex.store(change->index, std::memory_order_release);
            dispatchToHandler(*handler, event);
            handlerIndex.store(INVALID_INDEX, std::memory_order_release);
            continue;
        }
        dispatchToHandler(*handler, event);
    }
}

// --- synchronous (type 2) -------------------------------------------------------------

ParameterValue ParameterInterfaceSync::parameterValue(Index index) const
{
    return engine.parameterValue(index);
}

void ParameterInterfaceSync::setParameter(Index index, ParameterValue value, MillisecondTime time)
{
    if (index >= engine.parameterCount())
        return;
    scheduleEvent(ParameterEvent{index, time, constrainValue(index, value), this, nullptr});
}

void ParameterInterfaceSync::scheduleEvent(const EventVariant& event)
{
    // A copy, because the time may have to be raised and the caller's event is const.
    EventVariant e = event;
    // A preset request is answered before this call returns, on the caller's thread, and does not
    // enter the schedule.
    if (const auto* preset = std::get_if<PresetEvent>(&e); preset != nullptr && preset->subType == PresetEvent::Get) {
        SharedPatcherState state = engine.getState();
        if (preset->callback)
            preset->callback(state);
        return;
    }
    if (engine.isEngineThread()) {
        // An event can't lie in the engine's past: at engine time 50, a stamp of 0 becomes 50 and
        // a stamp of 80 stays.
        setEventTime(e, std::max(engine.currentTime(), eventTime(e)));
        engine.scheduleEvent(e);
    } else {
        engine.postEvent(e); // the schedule belongs to the engine's thread
    }
}

void ParameterInterfaceSync::storePendingNotification(const ParameterEvent& cause, Index index, ParameterValue value)
{
    // Nothing is held back or merged here: two changes in a row give two handler calls, each with
    // its cause's time and source.
    pushHandlerEvent(ParameterEvent{index, cause.time, value, cause.source, nullptr});
}

void ParameterInterfaceSync::pushHandlerEvent(const EventVariant& event)
{
    if (handler != nullptr && isActive())
        dispatchToHandler(*handler, event);
}

// --- handle --------------------------------------------------------------------------

ParameterInterfaceHandle::~ParameterInterfaceHandle()
{
    // Runs before the members are destroyed, so impl still keeps the object alive while the engine
    // looks it up. The engine must outlive the handle.
    engine.unregisterParameterInterface(impl.get());
}

} // namespace Patchkit
