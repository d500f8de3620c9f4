/*
 * Loads audio files into memory on one worker thread and drops them again on request. The owner
 * queues a load or a release and wakes the thread; run empties both queues, then sleeps until the
 * next wake. The loaded map belongs to the worker until the destructor has joined it. Requests
 * queued before start wait for the thread's first pass.
 */
#include "DataFileWorker.h"

#include <algorithm>
#include <iostream>
#include <limits>

namespace Patchkit {

DataFileWorker::DataFileWorker(EmbeddedDataFiles embedded) : embeddedFiles(std::move(embedded))
{
    reader.registerBasicFormats();
}

DataFileWorker::~DataFileWorker()
{
    if (started) {
        stopping.store(true, std::memory_order_release); // no further request is taken up
        {
            std::lock_guard<std::mutex> hold(lock);
            woken = true;
            wake.notify_one();
        }
        pthread_join(thread, nullptr);
    }
    loaded.clear();
}

void DataFileWorker::start()
{
    if (started)
        return;
    // Set before the thread exists, so that this store cannot overwrite the false that run stores
    // on leaving.
    running.store(true, std::memory_order_release);
    started = pthread_create(&thread, nullptr, &DataFileWorker::entry, this) == 0;
    if (!started)
        running.store(false, std::memory_order_release);
}

void* DataFileWorker::entry(void* worker)
{
    static_cast<DataFileWorker*>(worker)->run();
    return nullptr;
}

void DataFileWorker::notify()
{
    // The flag outlasts the notification: a request arriving after the queues were emptied but
    // before the wait still ends that wait.
    std::lock_guard<std::mutex> hold(lock);
    woken = true;
    wake.notify_one();
}

bool DataFileWorker::requestLoad(const std::string& id, const std::string& file)
{
    if (!loadRequests.try_enqueue({ id, file }))
        return false;
    notify();
    return true;
}

bool DataFileWorker::requestRelease(const std::string& id)
{
    if (!releaseRequests.try_enqueue(id))
        return false;
    notify();
    return true;
}

void DataFileWorker::run()
{
    juce::Thread::setCurrentThreadName(threadName);
    for (;;) {
        LoadRequest request;
        // Loads go before releases, so a load and a release of one id taken in the same pass leave
        // it released.
        while (!stopping.load(std::memory_order_acquire) && loadRequests.try_dequeue(request))
            loadOrWarn(request);
        std::string released;
        while (releaseRequests.try_dequeue(released))
            loaded.erase(released);
        std::unique_lock<std::mutex> hold(lock);
        wake.wait(hold, [this] { return woken; });
        woken = false;
        if (stopping.load(std::memory_order_acquire))
            break;
    }
    running.store(false, std::memory_order_release);
}

static void warnNotLoaded(const std::string& id)
{
    std::cout << "[WARNING] could not load external data '" << id << "'" << std::endl;
}

// A file that cannot be read, or whose header asks for more memory than there is, is
// reported and skipped: nothing a file says may end the host.
void DataFileWorker::loadOrWarn(const LoadRequest& request)
{
    try {
        load(request);
    } catch (...) {
        warnNotLoaded(request.id);
    }
}

void DataFileWorker::load(const LoadRequest& request)
{
    std::unique_ptr<juce::AudioFormatReader> source;
    const auto embedded = std::find_if(embeddedFiles.begin(), embeddedFiles.end(),
                                       [&](const EmbeddedDataFile& f) { return f.id == request.id; });
    // The stream reads the embedded bytes in place, without a copy, so they must stay valid during
    // the load.
    if (embedded != embeddedFiles.end())
        source.reset(reader.createReaderFor(std::make_unique<juce::MemoryInputStream>(embedded->data, embedded->size, false)));
    else
        source.reset(reader.createReaderFor(juce::File(juce::String::fromUTF8(request.file.c_str()))));
    // AudioBuffer counts samples in int, so a length above 2147483647 is refused before the casts
    // below.
    if (source == nullptr || source->lengthInSamples <= 0 || source->lengthInSamples > std::numeric_limits<int>::max()) {
        warnNotLoaded(request.id);
        return;
    }
    auto data = std::make_unique<juce::AudioBuffer<float>>(static_cast<int>(source->numChannels),
                                                          static_cast<int>(source->lengthInSamples));
    source->read(data.get(), 0, data->getNumSamples(), 0, true, true);
    // Stored only after reading, so a load that throws leaves an earlier entry for the id in
    // place.
    loaded[request.id] = std::move(data);
}

} // namespace Patchkit
