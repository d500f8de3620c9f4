// The engine: owns the installed patcher, runs one block of events and
// processing per host block, installs a patcher, and gets and sets the state.
//
// Threads. process runs on the audio thread. prepare, installPatcher,
// setState and getState run on other threads (the host's main thread). The
// engine is held by one thread at a time (the in-use flag): process never
// waits; when another thread holds the engine for a moment (a state read, a
// prepare), that block is written as silence. A state given while a block is
// being processed is queued and applied on the audio thread at the start of
// the next block as a preset event (sub-type 0), so it never runs inside the
// patcher's process and is never lost: a getState first applies every state
// still waiting.
#pragma once

#include "EngineCore.h"
#include "ParameterInterfaces.h"
#include "PatcherInterface.h"
#include "PatcherState.h"

#include <concurrentqueue.h>

#include <array>
#include <atomic>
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

    // Main thread. False for an invalid rate or size, or when the engine could not be taken.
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

    // Any thread but the audio thread. Applied at once when no block is being processed, else
    // queued for the next block. A null state is ignored.
    void setState(SharedPatcherState state);
    // Any thread but the audio thread. An empty state while a patcher is being installed.
    SharedPatcherState getState();

    // Id -> index of the installed patcher; INVALID_INDEX when absent.
    Index parameterIndexForName(const std::string& id) const;

    // Any thread: an event for the engine's schedule, taken at the next block
    // (or the next state operation), its time raised to the engine's time then.
    void postEvent(const EventVariant& event);
    // True on the thread that currently holds the engine.
    bool isEngineThread() const noexcept { return owner.load(std::memory_order_acquire) == std::this_thread::get_id(); }

    // Called by a handle's destructor: the interface gets no more events.
    void unregisterParameterInterface(ParameterInterfaceBase* pi);

protected:
    void applyPresetEvent(const PresetEvent& event) override;

private:
    enum class Holder : int { Free = 0, Process = 1, Other = 2 };

    bool tryAcquire(Holder who) noexcept;
    bool acquireForBlock() noexcept;
    bool acquireWaiting(Holder who, double timeoutSeconds, bool ignoreInstallLock);
    void release() noexcept;
    // With the engine held: brings the registered list up to date with the kept interfaces.
    void drainServiceNotifications();
    // With the engine held: events posted from other threads. States are applied at once
    // (applyStatesNow) or scheduled for delivery in the coming block.
    void takeInboundEvents(bool applyStatesNow);
    void pruneReleasedInterfaces();
    void sizeConversionBuffers(Index maxBlock);
    void advanceClock(Index frames) noexcept;
    void restartClock() noexcept;
    MillisecondTime dueLimit(SampleIndex sample) const noexcept;
    // 1 .. frames: samples from the clock to the next scheduled event's sample.
    Index framesUntilNextEvent(Index frames) const noexcept;
    void runBlock(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames,
                  const MidiEventList* midiIn);
    void processHeld(ConstSampleArray inputs, Index numInputs, SampleArray outputs, Index numOutputs, Index frames,
                     const MidiEventList* midiIn, MidiEventList* midiOut);
    // Start of both process forms: takes the engine for this block and what the other
    // threads queued. False (the outputs zeroed) while another thread holds the engine.
    template <typename Sample> bool beginProcess(Sample* const* outputs, Index& numOutputs, Index frames);

    PatcherPtr installed;
    std::map<std::string, Index> nameMap;
    mutable std::mutex nameMapMutex;

    // Interfaces made by makeParameterInterface; released (main thread, engine held) once
    // inactive. The audio thread only try-locks it to rebuild `registered`.
    std::mutex keepAliveMutex;
    std::vector<std::shared_ptr<ParameterInterfaceBase>> keepAlive;
    std::atomic<bool> interfacesChanged{false};
    moodycamel::ConcurrentQueue<EventVariant> inbound{64};

    std::atomic<bool> installLock{false};
    std::atomic<int> inUse{0};
    std::atomic<std::thread::id> owner{};

    // Audio thread (or the holder): the clock as samples counted from the time of the last
    // rate change, so the same sample has the same time whatever the host's blocks were.
    MillisecondTime clockBase = 0;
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
    std::array<const double*, kMaxChannels> convertInPtr{};
    std::array<double*, kMaxChannels> convertOutPtr{};
};

} // namespace Patchkit
