// The processor's worker thread "fileLoadAndDealloc": loads the external data
// files a patcher description names (from the embedded table first, else from
// disk) and releases them again, away from the audio and message threads.
// Requests come in through two single-producer queues of 32 entries.
#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

#include <readerwriterqueue.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Patchkit {

// A data file built into the library, offered to the worker before the file system.
struct EmbeddedDataFile {
    std::string id;
    const void* data = nullptr;
    std::size_t size = 0;
};
using EmbeddedDataFiles = std::vector<EmbeddedDataFile>;

class DataFileWorker final : private juce::Thread {
public:
    explicit DataFileWorker(EmbeddedDataFiles embedded);
    // Stops the thread (waiting up to 200 ms) and releases what it holds.
    ~DataFileWorker() override;

    void start();
    using juce::Thread::getThreadName;
    using juce::Thread::isThreadRunning;

    // The owner's thread. False when the queue is full.
    bool requestLoad(const std::string& id, const std::string& file);
    bool requestRelease(const std::string& id);

private:
    struct LoadRequest {
        std::string id;
        std::string file;
    };

    void run() override;
    void load(const LoadRequest& request);

    EmbeddedDataFiles embeddedFiles;
    juce::AudioFormatManager reader;
    moodycamel::ReaderWriterQueue<LoadRequest> loadRequests{ 32 };
    moodycamel::ReaderWriterQueue<std::string> releaseRequests{ 32 };
    std::map<std::string, std::unique_ptr<juce::AudioBuffer<float>>> loaded; // worker thread only
};

} // namespace Patchkit
