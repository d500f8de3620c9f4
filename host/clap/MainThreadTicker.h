// For hosts without timer-support: a small thread that asks the host for a
// main-thread callback at a steady pace, so JUCE's messages and timers still
// run (in on_main_thread). At most one request is outstanding at a time.
#pragma once

#include "ClapAbi.h"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace TarvelClap {

class MainThreadTicker {
public:
    MainThreadTicker(const clap_host_t* host, unsigned periodMs);
    ~MainThreadTicker(); // stops and joins the thread

    // Main thread, from on_main_thread: the last request was served.
    void served() noexcept { pending.store(false); }

private:
    void run();

    const clap_host_t* host;
    const unsigned periodMs;
    std::atomic<bool> pending{false};
    std::mutex lock;
    std::condition_variable wake;
    bool stopping = false; // guarded by lock
    std::thread thread;
};

} // namespace TarvelClap
