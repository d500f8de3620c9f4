/*
 * Sleeps one period at a time on a condition variable, so that the destructor can cut the wait
 * short and join the thread.
 */
#include "MainThreadTicker.h"

#include <chrono>

namespace TarvelClap {

MainThreadTicker::MainThreadTicker(const clap_host_t* clapHost, unsigned period)
    : host(clapHost), periodMs(period), thread([this] { run(); })
{
}

MainThreadTicker::~MainThreadTicker()
{
    {
        // Without the lock, the wake-up could fall between run()'s check and its wait.
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    wake.notify_all();
    thread.join();
}

void MainThreadTicker::run()
{
    std::unique_lock<std::mutex> guard(lock);
    while (!wake.wait_for(guard, std::chrono::milliseconds(periodMs), [this] { return stopping; })) {
        if (!pending.exchange(true) && host != nullptr && host->request_callback != nullptr)
            host->request_callback(host);
    }
}

} // namespace TarvelClap
