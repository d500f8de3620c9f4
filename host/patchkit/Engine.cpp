#include "Engine.h"

#include "Denormals.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <thread>

namespace Patchkit {

Engine::Engine() : snapshotValues(new std::atomic<ParameterValue>[ParameterInterfaceAsyncImpl::kCapacity])
{
    for (Index i = 0; i < ParameterInterfaceAsyncImpl::kCapacity; ++i)
        snapshotValues[i].store(0.0, std::memory_order_relaxed);
    installed = makePatcher<NullPatcher>();
    static_cast<PatcherInterfaceImpl&>(*installed).setEngineAndPatcher(this, nullptr);
    patcherRef = installed.get();
    readPatcherShape();
}

Engine::~Engine()
{
    // The patcher goes first: its destructor may still reach the engine's members.
    installed.reset();
    patcherRef = nullptr;
}

// --- holding the engine ------------------------------------------------------------

bool Engine::tryAcquire(Holder who) noexcept
{
    if (installLock.load(std::memory_order_acquire))
        return false;
    int expected = static_cast<int>(Holder::Free);
    if (!inUse.compare_exchange_strong(expected, static_cast<int>(who), std::memory_order_seq_cst))
        return false;
    if (installLock.load(std::memory_order_acquire)) {
        inUse.store(static_cast<int>(Holder::Free), std::memory_order_release);
        return false;
    }
    owner.store(std::this_thread::get_id(), std::memory_order_release);
    return true;
}

bool Engine::acquireWaiting(Holder who, double timeoutSeconds, bool ignoreInstallLock)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        if (!ignoreInstallLock && installLock.load(std::memory_order_acquire))
            return false;
        int expected = static_cast<int>(Holder::Free);
        if (inUse.compare_exchange_weak(expected, static_cast<int>(who), std::memory_order_seq_cst)) {
            if (!ignoreInstallLock && installLock.load(std::memory_order_acquire)) {
                inUse.store(static_cast<int>(Holder::Free), std::memory_order_release);
                return false;
            }
            owner.store(std::this_thread::get_id(), std::memory_order_release);
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        // The audio thread holds the engine for one block at most.
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

bool Engine::holdOutsideRun(double timeoutSeconds)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(timeoutSeconds);
    for (;;) {
        if (processingRun.load(std::memory_order_seq_cst) || installLock.load(std::memory_order_acquire))
            return false;
        if (tryAcquire(Holder::Other)) {
            // Paired with startProcessing: either it sees the engine held and waits, or this sees the run.
            if (!processingRun.load(std::memory_order_seq_cst))
                return true;
            release();
            return false;
        }
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(50));
    }
}

void Engine::release() noexcept
{
    owner.store(std::thread::id(), std::memory_order_release);
    // A release store hands the engine on (the next holder's exchange reads it); the run's
    // start and a holder outside it meet through processingRun and the exchange instead.
    inUse.store(static_cast<int>(Holder::Free), std::memory_order_release);
}

void Engine::startProcessing() noexcept
{
    // The audio thread is the one that runs the blocks (blockStarting): some hosts start
    // processing from another.
    processingRun.store(true, std::memory_order_seq_cst);
    // A state operation that another thread began before the run: let it end (outside any block).
    while (inUse.load(std::memory_order_seq_cst) == static_cast<int>(Holder::Other))
        std::this_thread::yield();
}

void Engine::blockStarting() noexcept
{
    const std::thread::id self = std::this_thread::get_id();
    if (audioThread.load(std::memory_order_relaxed) != self)
        audioThread.store(self, std::memory_order_relaxed);
    // The engine kept from an earlier block of this run goes with the host's audio thread.
    if (heldForRun.load(std::memory_order_relaxed) && owner.load(std::memory_order_relaxed) != self)
        owner.store(self, std::memory_order_release);
}

void Engine::stopProcessing() noexcept
{
    // The engine a run's blocks kept goes back before the run is seen to end.
    if (heldForRun.exchange(false, std::memory_order_acq_rel))
        release();
    processingRun.store(false, std::memory_order_seq_cst);
}

void Engine::drainServiceNotifications()
{
    const uint32_t version = interfacesVersion.load(std::memory_order_acquire);
    if (version == registeredVersion)
        return;
    registered.clear(); // room for kMaxInterfaces is reserved
    for (auto& slot : interfaceSlots)
        if (auto* pi = slot.load(std::memory_order_acquire); pi != nullptr && pi->isActive())
            registered.push_back(pi);
    registeredVersion = version;
    nextNotificationFlush = -std::numeric_limits<MillisecondTime>::infinity(); // a new one flushes at once
    interfacesSeen.store(version, std::memory_order_release);
}

void Engine::pruneReleasedInterfaces()
{
    std::vector<KeptInterface> released; // freed after the lock
    {
        std::lock_guard<std::mutex> lock(keepAliveMutex);
        const uint32_t seen = interfacesSeen.load(std::memory_order_acquire);
        auto stillReached = [seen](const KeptInterface& k) { return k.removedAt == 0 || k.removedAt > seen; };
        if (std::all_of(keepAlive.begin(), keepAlive.end(), stillReached))
            return; // the usual tick: nothing to free, and no partition buffer to make
        auto gone = std::stable_partition(keepAlive.begin(), keepAlive.end(), stillReached);
        released.assign(std::make_move_iterator(gone), std::make_move_iterator(keepAlive.end()));
        keepAlive.erase(gone, keepAlive.end());
    }
}

std::unique_ptr<ParameterInterfaceHandle> Engine::makeParameterInterface(int type, EventHandler* handler)
{
    std::shared_ptr<ParameterInterfaceBase> impl;
    if (type == QueuedSingleProducer || type == QueuedMultiProducer)
        impl = std::make_shared<ParameterInterfaceAsyncImpl>(*this, handler, type == QueuedMultiProducer);
    else if (type == Synchronous)
        impl = std::make_shared<ParameterInterfaceSync>(*this, handler);
    else
        return nullptr;
    {
        std::lock_guard<std::mutex> lock(keepAliveMutex);
        auto free = std::find_if(interfaceSlots.begin(), interfaceSlots.end(),
                                 [](const auto& slot) { return slot.load(std::memory_order_relaxed) == nullptr; });
        if (free == interfaceSlots.end())
            return nullptr;
        keepAlive.push_back({impl, 0});
        free->store(impl.get(), std::memory_order_release);
        interfacesVersion.fetch_add(1, std::memory_order_acq_rel);
    }
    markPendingWork(InterfacesChanged);
    return std::make_unique<ParameterInterfaceHandle>(*this, std::move(impl));
}

void Engine::unregisterParameterInterface(ParameterInterfaceBase* pi)
{
    pi->deactivate();
    {
        std::lock_guard<std::mutex> lock(keepAliveMutex);
        for (auto& slot : interfaceSlots)
            if (slot.load(std::memory_order_relaxed) == pi)
                slot.store(nullptr, std::memory_order_release);
        const uint32_t version = interfacesVersion.fetch_add(1, std::memory_order_acq_rel) + 1;
        for (auto& kept : keepAlive)
            if (kept.impl.get() == pi && kept.removedAt == 0)
                kept.removedAt = version;
    }
    markPendingWork(InterfacesChanged);
    if (isEngineThread())
        return; // freed by a later collection
    if (holdOutsideRun(0.0)) {
        drainServiceNotifications();
        release();
    }
    pruneReleasedInterfaces();
}

void Engine::collectGarbage()
{
    // Most ticks find nothing retired: no lock then (what arrives meanwhile waits for the next).
    if (retired.size_approx() != 0) {
        std::lock_guard<std::mutex> lock(collectMutex);
        PresetEvent event;
        while (retired.try_dequeue(event)) {
            event = PresetEvent{}; // freed here, on this thread
            uint64_t reserved = retireReserved.load(std::memory_order_acquire);
            while (reserved > 0 && !retireReserved.compare_exchange_weak(reserved, reserved - 1, std::memory_order_acq_rel)) {
            }
        }
    }
    pruneReleasedInterfaces();
}

void Engine::retirePresetEvent(PresetEvent&& event) noexcept
{
    if (!event.state && !event.callback)
        return;
    // Only fails with kRetiredCapacity states not yet collected; setState keeps fewer in flight.
    if (!retired.try_enqueue(retiredProducer, std::move(event)))
        event = PresetEvent{};
}

// --- preparation and installation ---------------------------------------------------

void Engine::readPatcherShape() noexcept
{
    shape.sampleRate = installed->sampleRate();
    shape.maxBlockSize = installed->maxBlockSize();
    shape.inputs = installed->inputChannelCount() + installed->signalInParameterCount();
    shape.outputs = installed->outputChannelCount() + installed->signalOutParameterCount();
    shape.fixedBlockSize = installed->needsFixedBlockSize();
}

void Engine::sizeConversionBuffers(Index maxBlock)
{
    const Index ins = std::min<Index>(shape.inputs, kMaxChannels);
    const Index outs = std::min<Index>(shape.outputs, kMaxChannels);
    silence.assign(maxBlock, 0.0);
    scratch.assign(maxBlock, 0.0);
    convertIn.assign(ins * maxBlock, 0.0);
    convertOut.assign(outs * maxBlock, 0.0);
    convertFrames = maxBlock;
    for (Index c = 0; c < kMaxChannels; ++c) {
        convertInPtr[c] = c < ins ? convertIn.data() + c * maxBlock : nullptr;
        convertOutPtr[c] = c < outs ? convertOut.data() + c * maxBlock : nullptr;
    }
}

bool Engine::prepare(SampleRate sampleRate, Index maxBlockSize, bool force)
{
    if (!(sampleRate >= kLowestSampleRate && sampleRate <= kHighestSampleRate) || maxBlockSize == 0)
        return false;
    if (!acquireWaiting(Holder::Other, 2.0, false))
        return false;
    msPerSample = 1000.0 / sampleRate;
    restartClock();
    reserveEvents(kScheduleCapacity);
    installed->prepare(sampleRate, maxBlockSize, force);
    readPatcherShape();
    publishedTail.store(installed->tailSeconds(), std::memory_order_release); // for a host asking before a block
    sizeConversionBuffers(maxBlockSize);
    publishSnapshot();
    release();
    return true;
}

bool Engine::clearAudioState()
{
    if (!acquireWaiting(Holder::Other, 2.0, false)) {
        requestAudioReset();
        return false;
    }
    pendingWork.fetch_and(~static_cast<uint32_t>(AudioResetRequested), std::memory_order_acq_rel);
    installed->clearAudioState();
    release();
    return true;
}

bool Engine::installPatcher(PatcherPtr p)
{
    const bool real = p != nullptr;
    if (!p)
        p = makePatcher<NullPatcher>();
    auto* impl = dynamic_cast<PatcherInterfaceImpl*>(p.get());

    installLock.store(true, std::memory_order_release);
    if (impl == nullptr || !acquireWaiting(Holder::Other, 10.0, true)) {
        installLock.store(false, std::memory_order_release);
        return false; // p is destroyed on return
    }
    drainServiceNotifications();

    const SampleRate oldRate = installed->sampleRate();
    const Index oldSize = installed->maxBlockSize();
    dropTargetedEvents();

    installed = std::move(p);
    patcherRef = installed.get();
    impl->setEngineAndPatcher(this, nullptr);

    startupPending = true;
    scheduleEvent(StartupEvent{now, StartupEvent::Begin});
    installed->initializeWithState(PatcherState());
    scheduleEvent(StartupEvent{now, StartupEvent::End});

    {
        std::lock_guard<std::mutex> lock(nameMapMutex);
        nameMap.clear();
        const Index count = installed->parameterCount();
        for (Index i = 0; i < count; ++i)
            nameMap.emplace(installed->parameterId(i), i); // the first index wins
    }
    for (auto* pi : registered)
        pi->refreshShadowValues();

    const bool wasPrepared = oldRate != 0 || oldSize != 0;
    if (wasPrepared) {
        if (oldRate > 0)
            msPerSample = 1000.0 / oldRate;
        restartClock();
        installed->prepare(oldRate, oldSize, false);
    }
    readPatcherShape();
    if (wasPrepared)
        sizeConversionBuffers(oldSize);
    publishSnapshot();
    installLock.store(false, std::memory_order_release);
    release();
    pruneReleasedInterfaces();
    return real;
}

Index Engine::parameterIndexForName(const std::string& id) const
{
    std::lock_guard<std::mutex> lock(nameMapMutex);
    auto found = nameMap.find(id);
    return found != nameMap.end() ? found->second : INVALID_INDEX;
}

// --- state ------------------------------------------------------------------------

void Engine::postEvent(const EventVariant& event)
{
    inbound.enqueue(event);
    markPendingWork(InboundEventsPosted);
}

bool Engine::scheduleBeforeNextBlock(const EventVariant& event)
{
    if (!heldForRun.load(std::memory_order_relaxed) || !isEngineThread() || convertFrames == 0
        || pendingWork.load(std::memory_order_acquire) != 0)
        return false;
    // Most blocks have nothing else due at their start: the event skips the schedule.
    if (shape.sampleRate > 0 && !shape.fixedBlockSize && waitInDueList(event, dueLimit(clockSamples)))
        return true;
    scheduleEvent(event);
    return true;
}

void Engine::takeInboundEvents(bool applyStatesNow)
{
    if (applyStatesNow) {
        // Outside a block, changes already queued by the host or the editor come first, as they
        // would at the start of the next block: a state read then holds them, and a state applied
        // now is not overwritten by them afterwards. Likewise the start-up values still waiting
        // in the schedule are delivered before a state applied ahead of the first block.
        const size_t scheduledBefore = scheduledEventCount();
        takeInterfaceEvents();
        if (startupPending || scheduledEventCount() != scheduledBefore)
            processEvents(now);
    }
    EventVariant event;
    while (inbound.try_dequeue(event)) {
        if (applyStatesNow) {
            if (auto* preset = std::get_if<PresetEvent>(&event)) {
                applyPresetEvent(*preset);
                retirePresetEvent(std::move(*preset)); // collected, and counted, with the others
                continue;
            }
        }
        setEventTime(event, std::max(now, eventTime(event)));
        scheduleEvent(event);
    }
}

void Engine::setState(SharedPatcherState state, ParameterEventInterface* orderedWith)
{
    if (!state)
        return;
    if (isEngineThread()) {
        postEvent(PresetEvent{0.0, PresetEvent::Set, std::move(state), nullptr}); // taken with the next block
        return;
    }
    collectGarbage();
    if (holdOutsideRun(2.0)) {
        drainServiceNotifications();
        takeInboundEvents(true);
        applyPresetEvent(PresetEvent{now, PresetEvent::Set, std::move(state), nullptr});
        publishSnapshot();
        release();
        return;
    }
    if (installLock.load(std::memory_order_acquire) && !isProcessing())
        return; // a patcher is being installed: the state is discarded
    // Within a run: the audio thread applies it at the start of its next block. Keep the states in
    // flight within half of what the way back holds (the other half is for presets queued elsewhere).
    for (int i = 0; i < 2000 && retireReserved.load(std::memory_order_acquire) >= kRetiredCapacity / 2; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        collectGarbage();
    }
    retireReserved.fetch_add(1, std::memory_order_acq_rel);
    PresetEvent event{0.0, PresetEvent::Set, std::move(state), nullptr}; // time raised to the block's start
    if (orderedWith != nullptr)
        orderedWith->scheduleEvent(event);
    else
        postEvent(event);
}

SharedPatcherState Engine::getState()
{
    auto state = std::make_shared<PatcherState>();
    if (isEngineThread()) {
        installed->getState(*state);
        return state;
    }
    collectGarbage();
    for (int attempt = 0; attempt < 1000; ++attempt) {
        if (holdOutsideRun(2.0)) {
            drainServiceNotifications();
            takeInboundEvents(true); // a state still waiting belongs to what the host reads back
            installed->getState(*state);
            publishSnapshot();
            release();
            return state;
        }
        if (!isProcessing()) {
            if (installLock.load(std::memory_order_acquire))
                return state; // a patcher is being installed
            continue; // the run ended meanwhile: hold the engine after all
        }
        if (!waitForQueuedWork())
            continue;
        if (stateFromSnapshot(*state))
            return state;
        return stateReadByTheAudioThread();
    }
    return state;
}

bool Engine::waitForQueuedWork()
{
    // The first block that reads this request at its start takes everything queued here before
    // it (states, host and editor changes), and reports it served once it has published the
    // values after it. Waiting for it costs a save a block at most.
    const uint64_t target = snapshotRequests.fetch_add(1, std::memory_order_acq_rel) + 1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
    while (requestsServed.load(std::memory_order_acquire) < target) {
        if (!isProcessing())
            return false; // no block to wait for: the caller holds the engine instead
        if (std::chrono::steady_clock::now() >= deadline)
            return true; // a host that stopped calling process without saying so: the latest values
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    }
    return true;
}

void Engine::publishSnapshot() noexcept
{
    parametersTouched = false;
    const Index count = std::min<Index>(installed->parameterCount(), ParameterInterfaceAsyncImpl::kCapacity);
    const uint64_t sequence = snapshotSequence.load(std::memory_order_relaxed);
    snapshotSequence.store(sequence + 1, std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    for (Index i = 0; i < count; ++i)
        snapshotValues[i].store(installed->parameterValue(i), std::memory_order_relaxed);
    snapshotCount.store(count, std::memory_order_relaxed);
    snapshotSequence.store(sequence + 2, std::memory_order_release);
}

bool Engine::stateFromSnapshot(PatcherState& state) const
{
    std::array<ParameterValue, ParameterInterfaceAsyncImpl::kCapacity> values{};
    Index count = 0;
    for (;;) {
        const uint64_t before = snapshotSequence.load(std::memory_order_acquire);
        if ((before & 1u) != 0) {
            std::this_thread::yield();
            continue;
        }
        count = snapshotCount.load(std::memory_order_relaxed);
        for (Index i = 0; i < count; ++i)
            values[i] = snapshotValues[i].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        if (snapshotSequence.load(std::memory_order_relaxed) == before)
            break;
    }
    return installed->stateOfParameterValues(values.data(), count, state);
}

SharedPatcherState Engine::stateReadByTheAudioThread()
{
    // For a patcher whose state is more than its parameter values: the audio thread writes it
    // at the start of its next block (allocating there; this plug-in's patcher never needs it).
    struct Answer {
        std::atomic<bool> done{false};
        SharedPatcherState state;
    };
    auto answer = std::make_shared<Answer>();
    postEvent(PresetEvent{0.0, PresetEvent::Get, nullptr, [answer](SharedPatcherState s) {
                              answer->state = std::move(s);
                              answer->done.store(true, std::memory_order_release);
                          }});
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (!answer->done.load(std::memory_order_acquire) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::microseconds(100));
    collectGarbage();
    if (!answer->done.load(std::memory_order_acquire))
        return std::make_shared<PatcherState>();
    return answer->state;
}

void Engine::applyPresetEvent(const PresetEvent& event)
{
    if (event.subType == PresetEvent::Set) {
        if (event.state)
            applyState(std::max(now, event.time), *event.state);
    } else if (event.subType == PresetEvent::Get) {
        auto state = std::make_shared<PatcherState>();
        installed->getState(*state);
        if (event.callback)
            event.callback(state);
    }
}

// --- process ----------------------------------------------------------------------

namespace {
// std::nextafter(x, -infinity), without the library call (this runs for every piece).
double nextBelow(double x) noexcept
{
    if (!(x > 0.0) || x > std::numeric_limits<double>::max())
        return std::nextafter(x, -std::numeric_limits<double>::infinity()); // 0, negative, infinite, NaN
    uint64_t bits = 0;
    std::memcpy(&bits, &x, sizeof bits);
    --bits; // a positive finite double: the next one down
    std::memcpy(&x, &bits, sizeof bits);
    return x;
}

template <typename T>
void zeroChannels(T* const* channels, Index from, Index to, Index frames) noexcept
{
    for (Index c = from; c < to; ++c)
        if (channels[c] != nullptr)
            std::fill(channels[c], channels[c] + frames, T(0));
}
} // namespace

// The engine clock counts samples, so that the time of a sample does not depend on how the
// host cut the audio into blocks; a new rate starts a new count from the time reached.
void Engine::advanceClock(Index frames) noexcept
{
    clockSamples += static_cast<SampleIndex>(frames);
    now = clockBase + static_cast<double>(clockSamples) * msPerSample;
}

void Engine::restartClock() noexcept
{
    clockBase = now;
    clockSamples = 0;
}

// Events take effect at the sample nearest their time: an event belongs to the
// first sample whose time plus half a sample lies beyond it.
MillisecondTime Engine::dueLimit(SampleIndex sample) const noexcept
{
    const MillisecondTime halfway = clockBase + (static_cast<double>(sample) + 0.5) * msPerSample;
    return nextBelow(halfway);
}

Index Engine::framesUntilNextEvent(Index frames) const noexcept
{
    if (frames <= 1 || !hasScheduledEvents())
        return frames;
    const MillisecondTime t = nextScheduledTime();
    const SampleIndex first = clockSamples + 1;
    const SampleIndex last = clockSamples + static_cast<SampleIndex>(frames);
    if (!(t <= dueLimit(last - 1)))
        return frames; // beyond this block (or not a time at all)
    // A first guess from the time, settled by the same test that delivers the event.
    const double guess = std::ceil((t - clockBase) / msPerSample - 0.5);
    SampleIndex at = std::clamp<SampleIndex>(guess < static_cast<double>(first) ? first : static_cast<SampleIndex>(guess),
                                             first, last - 1);
    while (at > first && t <= dueLimit(at - 1))
        --at;
    while (at < last && t > dueLimit(at))
        ++at;
    return static_cast<Index>(at - clockSamples);
}

void Engine::scheduleMidi(const MidiEventList* midiIn)
{
    if (midiIn == nullptr)
        return;
    for (const MidiRecord& r : *midiIn) {
        MidiEvent e;
        e.time = r.time;
        e.port = r.port;
        e.length = std::min<Index>(r.length, 3);
        std::copy(r.bytes, r.bytes + 3, e.bytes);
        scheduleEvent(e);
    }
}

void Engine::takeInterfaceEvents()
{
    for (auto* pi : registered)
        pi->moveQueuedEvents(now);
}

void Engine::takeInterfaceEventsOnce()
{
    if (interfaceEventsTaken)
        return;
    interfaceEventsTaken = true;
    if (interfaceEventsQueued)
        takeInterfaceEvents();
}

void Engine::notifyInterfaces()
{
    // Most blocks leave nothing to pass on: the interfaces are visited when one of them is due
    // to flush its coalesced notifications, or when the block gave their handlers events.
    if (now < nextNotificationFlush && !handlerEventsPushed)
        return;
    MillisecondTime next = std::numeric_limits<MillisecondTime>::infinity();
    for (auto* pi : registered) {
        pi->flushPendingNotifications(now);
        pi->notifyEventsPending();
        next = std::min(next, pi->nextNotificationFlush());
    }
    nextNotificationFlush = next;
    handlerEventsPushed = false;
}

void Engine::runBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames,
                      const MidiEventList* midiIn)
{
    const double rate = shape.sampleRate;
    const MillisecondTime blockMs = rate > 0 ? 1000.0 / rate * static_cast<double>(frames) : 0.0;

    if (frames != shape.maxBlockSize && shape.fixedBlockSize) {
        zeroChannels(outputs, 0, numOutputs, frames);
        if (rate > 0)
            advanceClock(frames);
        else
            now += blockMs;
        return;
    }
    scheduleMidi(midiIn);
    takeInterfaceEventsOnce();

    const Index ins = std::min<Index>(shape.inputs, numInputs);
    const Index outs = std::min<Index>(shape.outputs, numOutputs);
    if (!(rate > 0)) {
        processEvents(now + blockMs);
        schedulingActive = true;
        installed->process(inputs, ins, outputs, outs, frames);
        schedulingActive = false;
        now += blockMs;
    } else {
        // The block runs in pieces that start at each event's sample, so every event acts at
        // its own time and the patcher sees the same pieces whatever the host's blocks were.
        for (Index done = 0; done < frames;) {
            if (hasEventsWaiting()) // most pieces have none due: no limit to work out
                processEvents(dueLimit(clockSamples));
            const Index n = framesUntilNextEvent(frames - done);
            for (Index c = 0; c < ins; ++c)
                sliceIn[c] = inputs[c] != nullptr ? inputs[c] + done : nullptr;
            for (Index c = 0; c < outs; ++c)
                sliceOut[c] = outputs[c] != nullptr ? outputs[c] + done : nullptr;
            schedulingActive = true;
            installed->process(sliceIn.data(), ins, sliceOut.data(), outs, n);
            schedulingActive = false;
            advanceClock(n);
            done += n;
        }
    }
    zeroChannels(outputs, outs, numOutputs, frames);
}

Index Engine::passThroughRun(const float* const* inputs, Index numInputs, float* const* outputs, Index numOutputs,
                             Index start, Index frames, const MidiEventList*& midiIn)
{
    if (!(shape.sampleRate > 0) || shape.fixedBlockSize)
        return 0;
    scheduleMidi(midiIn);
    midiIn = nullptr;
    takeInterfaceEventsOnce();
    Index done = 0;
    while (done < frames) {
        if (hasEventsWaiting())
            processEvents(dueLimit(clockSamples));
        const Index n = framesUntilNextEvent(frames - done);
        for (Index c = 0; c < numInputs; ++c)
            passIn[c] = inputs != nullptr && inputs[c] != nullptr ? inputs[c] + start + done : nullptr;
        for (Index c = 0; c < numOutputs; ++c)
            passOut[c] = outputs[c] != nullptr ? outputs[c] + start + done : nullptr;
        schedulingActive = true;
        const Index passed = std::min(installed->passThrough(passIn.data(), numInputs, passOut.data(), numOutputs, n), n);
        schedulingActive = false;
        advanceClock(passed);
        done += passed;
        if (passed < n)
            break;
    }
    return done;
}

void Engine::processHeld(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames,
                         const MidiEventList* midiIn, MidiEventList* midiOut)
{
    const Index ins = std::min<Index>(numInputs, kMaxChannels);
    const Index outs = std::min<Index>(numOutputs, kMaxChannels);
    const Index piece = installed->maxBlockSize();
    this->midiOut = midiOut;
    for (Index start = 0; start < frames; start += piece) {
        const Index n = std::min<Index>(piece, frames - start);
        for (Index c = 0; c < ins; ++c)
            pieceIn[c] = (inputs != nullptr && inputs[c] != nullptr) ? inputs[c] + start : silence.data();
        for (Index c = 0; c < outs; ++c)
            pieceOut[c] = (outputs[c] != nullptr) ? outputs[c] + start : scratch.data();
        runBlock(pieceIn.data(), ins, pieceOut.data(), outs, n, start == 0 ? midiIn : nullptr);
    }
    this->midiOut = nullptr;
}

template <typename Sample> bool Engine::beginProcess(Sample* const* outputs, Index& numOutputs, Index frames, bool& ownRun)
{
    if (outputs == nullptr)
        numOutputs = 0;
    ownRun = !processingRun.load(std::memory_order_acquire);
    if (ownRun)
        startProcessing(); // a host that does not announce its runs: this block is one
    blockStarting(); // an engine kept from an earlier block of this run is this thread's now
    if (!heldForRun.load(std::memory_order_relaxed)) {
        if (!tryAcquire(Holder::Process)) {
            // Only a preparation or an installation, which hosts never overlap with processing.
            zeroChannels(outputs, 0, numOutputs, frames);
            if (ownRun)
                stopProcessing();
            return false;
        }
        // Within an announced run nobody else takes the engine, so it is kept for the run's
        // later blocks instead of being taken and handed back for each one.
        if (!ownRun)
            heldForRun.store(true, std::memory_order_relaxed);
    }
    // Before the work is read: a save's request, once read, brings what was queued before it.
    requestsTaken = snapshotRequests.load(std::memory_order_acquire);
    interfaceEventsTaken = false;
    // Read first: the exchange, a locked instruction, only when there is work. Work marked after
    // the exchange is left for the next block.
    const uint32_t work =
        pendingWork.load(std::memory_order_acquire) != 0 ? pendingWork.exchange(0, std::memory_order_acq_rel) : 0;
    interfaceEventsQueued = (work & InterfaceEventsQueued) != 0;
    if ((work & AudioResetRequested) != 0)
        installed->clearAudioState();
    if ((work & InterfacesChanged) != 0)
        drainServiceNotifications();
    if ((work & InboundEventsPosted) != 0)
        takeInboundEvents(false);
    return true;
}

void Engine::endProcess(bool ownRun) noexcept
{
    notifyInterfaces();
    if (parametersTouched)
        publishSnapshot(); // a block that changed no parameter leaves the published values as they are
    publishedTail.store(installed->tailSeconds(), std::memory_order_release);
    if (!interfaceEventsTaken) {
        // A block that ran no samples (none asked for, or not prepared) left the interfaces'
        // events in their queues and its schedule undelivered: the mark goes back for the next
        // block, and so does any save waiting for them.
        if (interfaceEventsQueued)
            pendingWork.fetch_or(InterfaceEventsQueued, std::memory_order_relaxed);
    } else if (requestsTaken != requestsServed.load(std::memory_order_relaxed)) {
        // After the values: a save that sees its request served reads what this block published.
        requestsServed.store(requestsTaken, std::memory_order_release);
    }
    if (!heldForRun.load(std::memory_order_relaxed))
        release();
    if (ownRun)
        stopProcessing();
}

void Engine::process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames,
                     const MidiEventList* midiIn, MidiEventList* midiOut)
{
    ScopedDenormalFlush noDenormals;
    bool ownRun = false;
    if (!beginProcess(outputs, numOutputs, frames, ownRun))
        return;
    if (installed->maxBlockSize() == 0 || silence.size() < installed->maxBlockSize()) {
        zeroChannels(outputs, 0, numOutputs, frames); // not prepared yet
    } else {
        processHeld(inputs, numInputs, outputs, numOutputs, frames, midiIn, midiOut);
        zeroChannels(outputs, kMaxChannels, numOutputs, frames);
    }
    endProcess(ownRun);
}

void Engine::process(const float* const* inputs, Index numInputs, float* const* outputs, Index numOutputs, Index frames,
                     const MidiEventList* midiIn, MidiEventList* midiOut)
{
    ScopedDenormalFlush noDenormals;
    bool ownRun = false;
    if (!beginProcess(outputs, numOutputs, frames, ownRun))
        return;
    const Index piece = std::min<Index>(shape.maxBlockSize, convertFrames);
    if (piece == 0 || silence.size() < piece) {
        zeroChannels(outputs, 0, numOutputs, frames);
        endProcess(ownRun);
        return;
    }
    const Index patcherIns = std::min<Index>(shape.inputs, kMaxChannels);
    const Index patcherOuts = std::min<Index>(shape.outputs, kMaxChannels);
    const Index ins = std::min<Index>(numInputs, patcherIns);
    const Index outs = std::min<Index>(numOutputs, patcherOuts);
    this->midiOut = midiOut;
    const MidiEventList* midiLeft = midiIn; // scheduled with the first piece, whichever path takes it
    for (Index start = 0; start < frames;) {
        if (passThroughAllowed && installed->mayPassThrough()) {
            start += passThroughRun(inputs, ins, outputs, outs, start, frames - start, midiLeft);
            if (start >= frames)
                break;
        }
        const Index n = std::min<Index>(piece, frames - start);
        for (Index c = 0; c < ins; ++c) {
            double* dst = convertIn.data() + c * convertFrames;
            const float* src = (inputs != nullptr && inputs[c] != nullptr) ? inputs[c] + start : nullptr;
            for (Index i = 0; i < n; ++i)
                dst[i] = src != nullptr ? static_cast<double>(src[i]) : 0.0;
        }
        runBlock(convertInPtr.data(), ins, convertOutPtr.data(), patcherOuts, n, midiLeft);
        midiLeft = nullptr;
        for (Index c = 0; c < outs; ++c) {
            if (outputs[c] == nullptr)
                continue;
            const double* src = convertOutPtr[c];
            float* dst = outputs[c] + start;
            for (Index i = 0; i < n; ++i)
                dst[i] = static_cast<float>(src[i]);
        }
        start += n;
    }
    this->midiOut = nullptr;
    zeroChannels(outputs, outs, numOutputs, frames);
    endProcess(ownRun);
}

} // namespace Patchkit
