// A thread that runs one step over and over until stopped: the audio or
// message thread of the concurrency tests. Destruction stops it too.
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <utility>

namespace TestSupport {

class LoopingThread {
public:
    explicit LoopingThread(std::function<void()> step)
        : worker([this, step = std::move(step)] {
              while (running.load())
                  step();
          })
    {
    }
    ~LoopingThread() { stop(); }
    LoopingThread(const LoopingThread&) = delete;
    LoopingThread& operator=(const LoopingThread&) = delete;

    // Lets the running step finish, then joins.
    void stop()
    {
        running.store(false);
        if (worker.joinable())
            worker.join();
    }

private:
    std::atomic<bool> running{true};
    std::thread worker;
};

} // namespace TestSupport
