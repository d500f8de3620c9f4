// The engine: owns the installed patcher, runs one block of events and
// processing per host block, installs a patcher, and gets and sets the state.
//
// Threads. process runs on the audio thread; prepare, installPatcher,
// setState and getState on other threads (the host's main thread). The audio
// thread never waits for another thread inside a block, and no block is ever
// dropped for a state operation:
//  - While the host is processing (between startProcessing and stopProcessing,
//    both called by the audio thread outside any block) the engine belongs to
//    the audio thread, which holds it from the run's first block until
//    stopProcessing. A state to load is handed to it through a lock-free
//    queue and applied at the start of its next block; a save is written from
//    the parameter values the audio thread publishes after each block that changed them. What
//    the audio thread has finished with (an applied state, a released
//    parameter interface) is freed on the main thread by collectGarbage.
//  - Outside a processing run another thread may hold the engine (the in-use
//    flag) and load or read the state at once. startProcessing waits for such
//    an operation to end, before the first block of the run.
//  - A host that never announces its runs gets one run per block: another
//    thread may then hold the engine between blocks, and a block that meets it
//    held waits for it at its start.
#pragma once

#include "EngineCore.h"
#include "ParameterInterfaces.h"
#include "PatcherInterface.h"
#include "PatcherState.h"

#include <concurrentqueue.h>

#include <array>
#include <atomic>
#include <limits>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace Patchkit {

struct PatcherDeleter {
    void operator()(PatcherInterface* p) const noexcept { if (p != nullptr) p->destroy(); }
};
using PatcherPtr = std::unique_ptr<PatcherInterface, PatcherDeleter>;

template <typename T, typename... Args>
PatcherPtr makePatcher(Args&&... args)
{
    return PatcherPtr(new T(std::forward<Args>(args)...));
}

class Engine final : public EngineCore {
public:
    enum InterfaceType { QueuedSingleProducer = 0, QueuedMultiProducer = 1, Synchronous = 2 };
    // Patchers asking for more channels than this get silence beyond it.
    static constexpr Index kMaxChannels = 32;

    Engine();
    ~Engine() override;
    Engine(const Engine&) = delete;
    Engine& operator=(const Engine&) = delete;

    PatcherInterface& patcher() const noexcept { return *installed; }

    // Main thread. False for a rate outside kLowestSampleRate .. kHighestSampleRate, a size of 0,
    // or when the engine could not be taken.
    bool prepare(SampleRate sampleRate, Index maxBlockSize, bool force = false);

    // Main thread. Replaces the patcher (nullptr installs the placeholder) and initialises it;
    // true when a real patcher was given and installed. On failure the given patcher is destroyed.
    bool installPatcher(PatcherPtr p);

    // Main thread. Types 0 and 1 queue, type 2 is synchronous; nullptr for another type.
    std::unique_ptr<ParameterInterfaceHandle> makeParameterInterface(int type, EventHandler* handler);

    // Audio thread. Channels may be null (read as silence / discarded); more host outputs than
    // the patcher has are silenced; blocks longer than the prepared size run in pieces.
    void process(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames,
                 const MidiEventList* midiIn = nullptr, MidiEventList* midiOut = nullptr);
    // The same for 32-bit host audio, converted through buffers sized in prepare.
    void process(const float* const* inputs, Index numInputs, float* const* outputs, Index numOutputs, Index frames,
                 const MidiEventList* midiIn = nullptr, MidiEventList* midiOut = nullptr);

    // Any thread but the audio thread. Applied at once outside a processing run, else handed to
    // the audio thread for the start of its next block: through `orderedWith`'s queue when given,
    // so that it keeps its place among the changes queued there. A null state is ignored.
    void setState(SharedPatcherState state, ParameterEventInterface* orderedWith = nullptr);
    // Any thread but the audio thread. Within a processing run it waits (at most half a second)
    // for a block to take what was queued before, then reads what that block published. An empty
    // state while a patcher is being installed.
    SharedPatcherState getState();

    // Any thread: the patcher forgets its past audio before the next block runs
    // (PatcherInterface::clearAudioState); its settings stay.
    void requestAudioReset() noexcept { markPendingWork(AudioResetRequested); }
    // Main thread, outside processing (activation): the same at once, so that the first block
    // does not spend its time zeroing delay lines. False when the engine could not be held;
    // the reset is then left to the next block.
    bool clearAudioState();
    // Any thread: the patcher's tail in seconds, as the last block left it.
    double tailSeconds() const noexcept { return publishedTail.load(std::memory_order_acquire); }

    // Tests: false sends all 32-bit audio through the patcher's process (the reference path).
    void setPassThroughAllowed(bool allowed) noexcept { passThroughAllowed = allowed; }

    // Audio thread, outside any block: the host starts or stops calling process.
    void startProcessing() noexcept;
    void stopProcessing() noexcept;
    bool isProcessing() const noexcept { return processingRun.load(std::memory_order_acquire); }
    // Audio thread, at the top of a host's block, before anything is queued for it: this thread
    // runs the block. A host may run each block on another thread of its pool; what this one
    // queues then still goes through the audio thread's own place in the queues, which never
    // allocates. Repeated by the block's start, for hosts that do not call it.
    void blockStarting() noexcept;
    // True on the thread that runs (or last ran) a block.
    bool isAudioThread() const noexcept { return audioThread.load(std::memory_order_relaxed) == std::this_thread::get_id(); }
    // Main thread: frees the states the audio thread has applied and the parameter
    // interfaces it no longer reaches.
    void collectGarbage();

    // Id -> index of the installed patcher; INVALID_INDEX when absent.
    Index parameterIndexForName(const std::string& id) const;

    // Any thread: an event for the engine's schedule, taken at the next block
    // (or the next state operation), its time raised to the engine's time then.
    void postEvent(const EventVariant& event);
    // True on the thread that currently holds the engine.
    bool isEngineThread() const noexcept { return owner.load(std::memory_order_acquire) == std::this_thread::get_id(); }

    // Called by a handle's destructor: the interface gets no more events.
    void unregisterParameterInterface(ParameterInterfaceBase* pi);

    // Work left for the start of the next block, so that a block with none reads one word.
    enum PendingWork : uint32_t {
        InboundEventsPosted = 1u << 0,   // postEvent
        InterfaceEventsQueued = 1u << 1, // an interface queued events (or folded changes) for the engine
        InterfacesChanged = 1u << 2,     // an interface was registered or unregistered
        AudioResetRequested = 1u << 3,   // requestAudioReset
    };
    // Audio thread, between the blocks of an announced run: an event for the start of the next
    // block, put straight into the schedule instead of through a queue, while nothing at all is
    // waiting for that block (so it keeps its place after anything queued before it); into the
    // due list, where the block's first delivery would move it, when nothing scheduled is due
    // by then. False otherwise: the caller queues it.
    bool scheduleBeforeNextBlock(const EventVariant& event);

    // Any thread, after the work is in place: the block that takes the mark finds the work.
    // Only the engine's holder, whose own next block does the exchange, may skip a mark already
    // set; any other thread writes it, so that the block's exchange reads its write (a thread
    // that called startProcessing, or ran the last block, need not be the one that holds it).
    void markPendingWork(PendingWork work) noexcept
    {
        if ((pendingWork.load(std::memory_order_relaxed) & work) == 0 || !isEngineThread())
            pendingWork.fetch_or(work, std::memory_order_release);
    }

    // Parameter interfaces that can be registered at once.
    static constexpr size_t kMaxInterfaces = 16;
    // Applied states that can wait for collectGarbage.
    static constexpr size_t kRetiredCapacity = 1024;
    // Events the schedule holds without growing, reserved when prepared.
    static constexpr size_t kScheduleCapacity = 16384;

protected:
    void applyPresetEvent(const PresetEvent& event) override;
    void retirePresetEvent(PresetEvent&& event) noexcept override;

private:
    enum class Holder : int { Free = 0, Process = 1, Other = 2 };
    struct KeptInterface {
        std::shared_ptr<ParameterInterfaceBase> impl;
        uint32_t removedAt = 0; // interface version at which it left its slot; 0 while registered
    };

    std::atomic<uint32_t> pendingWork{0}; // PendingWork bits, taken at the start of a block
    std::atomic<double> publishedTail{0.0};

    bool tryAcquire(Holder who) noexcept;
    bool acquireWaiting(Holder who, double timeoutSeconds, bool ignoreInstallLock);
    // Holds the engine unless a processing run is on (or starts meanwhile).
    bool holdOutsideRun(double timeoutSeconds);
    void release() noexcept;
    // With the engine held: brings the registered list up to date with the interface slots.
    void drainServiceNotifications();
    // With the engine held: the parameter values for a save written on another thread (after a
    // block only when a parameter was set or a state applied since the last time).
    void publishSnapshot() noexcept;
    // Any thread: a save written from the published values; false when the patcher cannot.
    bool stateFromSnapshot(PatcherState& state) const;
    // Main thread, within a processing run: waits for a block to take what is queued. False when
    // the run ended first (the engine can then be held instead).
    bool waitForQueuedWork();
    SharedPatcherState stateReadByTheAudioThread();
    // With the engine held: events posted from other threads. States are applied at once
    // (applyStatesNow) or scheduled for delivery in the coming block.
    void takeInboundEvents(bool applyStatesNow);
    void pruneReleasedInterfaces();
    // With the engine held, after the patcher was installed or prepared.
    void readPatcherShape() noexcept;
    // After readPatcherShape: the double buffers for the patcher's channels.
    void sizeConversionBuffers(Index maxBlock);
    void advanceClock(Index frames) noexcept;
    void restartClock() noexcept;
    MillisecondTime dueLimit(SampleIndex sample) const noexcept;
    // 1 .. frames: samples from the clock to the next scheduled event's sample.
    Index framesUntilNextEvent(Index frames) const noexcept;
    void scheduleMidi(const MidiEventList* midiIn);
    // What the parameter interfaces queued, into the schedule at the clock's time.
    void takeInterfaceEvents();
    // takeInterfaceEvents for the first piece of a host block only: what the host sends
    // with a block is queued before it, and what other threads queue meanwhile has no
    // sample of its own, so the next block takes it.
    void takeInterfaceEventsOnce();
    // After a block: the interfaces pass on the changes it made.
    void notifyInterfaces();
    // 32-bit audio from frame `start` on, as long as the patcher passes its inputs through
    // (PatcherInterface::passThrough), events delivered at their samples; the frames taken.
    // Schedules midiIn (and clears it) unless it returns at once.
    Index passThroughRun(const float* const* inputs, Index numInputs, float* const* outputs, Index numOutputs,
                         Index start, Index frames, const MidiEventList*& midiIn);
    void runBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames,
                  const MidiEventList* midiIn);
    void processHeld(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames,
                     const MidiEventList* midiIn, MidiEventList* midiOut);
    // Start of both process forms: takes the engine for this block and what the other
    // threads queued. False (the outputs zeroed) while another thread holds the engine.
    // ownRun: the host did not announce a run, so this block is one of its own.
    template <typename Sample> bool beginProcess(Sample* const* outputs, Index& numOutputs, Index frames, bool& ownRun);
    void endProcess(bool ownRun) noexcept;

    PatcherPtr installed;
    std::map<std::string, Index> nameMap;
    mutable std::mutex nameMapMutex;

    // Interfaces made by makeParameterInterface, kept alive here and freed on the main thread once
    // the engine's thread no longer reaches them. The slots are what that thread reads.
    std::mutex keepAliveMutex;
    std::vector<KeptInterface> keepAlive;
    std::array<std::atomic<ParameterInterfaceBase*>, kMaxInterfaces> interfaceSlots{};
    std::atomic<uint32_t> interfacesVersion{1};
    std::atomic<uint32_t> interfacesSeen{0};
    uint32_t registeredVersion = 0; // engine holder only
    moodycamel::ConcurrentQueue<EventVariant> inbound{64};

    // Applied states on their way back to the main thread. One producer, the engine holder
    // (the audio thread, or another thread while it holds the engine), with its room taken and
    // backed up front.
    moodycamel::ConcurrentQueue<PresetEvent, BackedQueueTraits> retired{kRetiredCapacity};
    moodycamel::ProducerToken retiredProducer{retired};
    std::mutex collectMutex;
    std::atomic<uint64_t> retireReserved{0}; // states handed over and not yet collected

    // The parameter values after the latest block, behind a sequence count (odd while written).
    std::unique_ptr<std::atomic<ParameterValue>[]> snapshotValues;
    std::atomic<Index> snapshotCount{0};
    std::atomic<uint64_t> snapshotSequence{0};
    bool interfaceEventsTaken = false; // audio thread: by this host block
    // A save within a run asks for the next block by raising snapshotRequests; the block that
    // read the count at its start has taken what was queued before, and reports the count in
    // requestsServed once it has published its values.
    std::atomic<uint64_t> snapshotRequests{0};
    std::atomic<uint64_t> requestsServed{0};
    uint64_t requestsTaken = 0; // engine holder: snapshotRequests as this block read it
    bool interfaceEventsQueued = false; // audio thread: the interfaces have events for this host block
    // Engine holder: the time at which the next interface flushes its coalesced notifications.
    MillisecondTime nextNotificationFlush = -std::numeric_limits<MillisecondTime>::infinity();

    std::atomic<bool> installLock{false};
    std::atomic<int> inUse{0};
    std::atomic<std::thread::id> owner{};
    std::atomic<bool> processingRun{false};
    // The audio thread kept the engine after a block of an announced run (released by stopProcessing).
    std::atomic<bool> heldForRun{false};
    std::atomic<std::thread::id> audioThread{};

    // What the blocks need to know of the installed patcher, as its installation and
    // preparation left it (read there, so that no block asks it again).
    struct PatcherShape {
        SampleRate sampleRate = 0;
        Index maxBlockSize = 0;
        Index inputs = 0;  // audio inputs and signal parameters
        Index outputs = 0; // audio outputs and signal parameters
        bool fixedBlockSize = false;
    };
    PatcherShape shape;

    // Audio thread (or the holder): the clock as samples counted from the time of the last
    // rate change, so the same sample has the same time whatever the host's blocks were.
    MillisecondTime clockBase = 0;
    bool passThroughAllowed = true;
    SampleIndex clockSamples = 0;

    // Audio thread (or the holder): silence for null inputs, scratch for null outputs,
    // per-piece channel pointers and the 32-bit conversion buffers.
    std::vector<double> silence, scratch;
    std::vector<double> convertIn, convertOut;
    Index convertFrames = 0;
    std::array<const double*, kMaxChannels> pieceIn{};
    std::array<double*, kMaxChannels> pieceOut{};
    std::array<const double*, kMaxChannels> sliceIn{};
    std::array<double*, kMaxChannels> sliceOut{};
    std::array<const float*, kMaxChannels> passIn{};
    std::array<float*, kMaxChannels> passOut{};
    std::array<const double*, kMaxChannels> convertInPtr{};
    std::array<double*, kMaxChannels> convertOutPtr{};
};

} // namespace Patchkit
