// Inside a CLAP host JUCE's message loop has no thread of its own: the host's
// main thread becomes JUCE's message thread and the wrapper pumps JUCE's queue
// from the host's main-thread callbacks (timer, on_main_thread, fd).
#pragma once

#include <functional>

namespace TarvelClap {

// Holds JUCE initialised while at least one plug-in instance lives and makes the
// calling thread the message thread. Construct and destroy on the host's main thread.
class JuceMessageThread {
public:
    // closeAtExit runs if the process exits while this instance still lives, before
    // JUCE's timer thread is stopped: it deletes what must not outlive that (the
    // editor), without calling back into a host that is on its way out.
    explicit JuceMessageThread(std::function<void()> closeAtExit = {});
    ~JuceMessageThread();
    JuceMessageThread(const JuceMessageThread&) = delete;
    JuceMessageThread& operator=(const JuceMessageThread&) = delete;

    // Main thread: runs every JUCE message that is waiting (async updates, timer
    // callbacks posted by JUCE's timer thread). Never blocks. Safe against re-entry.
    static void dispatchPending() noexcept;

private:
    static void stopJuceThreadsAtExit() noexcept;

    std::function<void()> closeAtExit;
    JuceMessageThread* nextLive = nullptr;
};

} // namespace TarvelClap
