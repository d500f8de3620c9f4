// A processor with work for the main thread at a steady pace implements this
// next to juce::AudioProcessor; the CLAP wrapper calls it from every main-thread
// tick it gets from the host (timer or on_main_thread), before it runs JUCE's
// pending messages. It needs no JUCE timer, which some hosts never let run.
#pragma once

namespace TarvelClap {

class MainThreadTick {
public:
    virtual ~MainThreadTick() = default;

    // Main thread, every few milliseconds while the plug-in exists.
    virtual void onMainThreadTick() = 0;
    // Main thread, once, right after the wrapper made the processor: the ticks will come, so a
    // processor that would poll with a JUCE timer otherwise need not start one.
    virtual void mainThreadTicksWillCome() {}
};

} // namespace TarvelClap
