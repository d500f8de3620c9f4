// The processor's worker thread "fileLoadAndDealloc": loads the external data
// files a patcher description names (from the embedded table first, else from
// disk) and releases them again, away from the audio and message threads.
// Requests come in through two single-producer queues of 32 entries.
// A plain POSIX thread that allocates and frees nothing until it has work: the C library then
// sets up no heap of its own for it (a JUCE or standard thread allocates or frees on the new
// thread as it starts, and that first call builds the thread a heap).
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <readerwriterqueue.h>

#include <atomic>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <pthread.h>

namespace Patchkit {

// A data file built into the library, offered to the worker before the file system.
struct EmbeddedDataFile {
    std::string id;
    const void* data = nullptr;
    std::size_t size = 0;
};
using EmbeddedDataFiles = std::vector<EmbeddedDataFile>;

class DataFileWorker final {
public:
    explicit DataFileWorker(EmbeddedDataFiles embedded);
    // Stops the thread and releases what it holds: the thread is asked to stop and joined; a
    // file it is loading is finished first, and no queued request is taken up.
    ~DataFileWorker();

    void start();
    const juce::String& getThreadName() const noexcept { return threadName; }
    bool isThreadRunning() const noexcept { return running.load(std::memory_order_acquire); }

    // The owner's thread. False when the queue is full.
    bool requestLoad(const std::string& id, const std::string& file);
    bool requestRelease(const std::string& id);

private:
    struct LoadRequest {
        std::string id;
        std::string file;
    };

    static void* entry(void* worker);
    void run();
    void loadOrWarn(const LoadRequest& request);
    void load(const LoadRequest& request);
    void notify();

    const juce::String threadName{ "fileLoadAndDealloc" };
    EmbeddedDataFiles embeddedFiles;
    juce::AudioFormatManager reader;
    moodycamel::ReaderWriterQueue<LoadRequest> loadRequests{ 32 };
    moodycamel::ReaderWriterQueue<std::string> releaseRequests{ 32 };
    std::map<std::string, std::unique_ptr<juce::AudioBuffer<float>>> loaded; // worker thread only

    std::mutex lock;
    std::condition_variable wake;    // the thread waits here for requests or its stop
    bool woken = false;              // guarded by lock
    std::atomic<bool> running{false};
    std::atomic<bool> stopping{false}; // set once the owner stops the thread
    bool started = false; // owner's thread only
    pthread_t thread{};
};

} // namespace Patchkit
