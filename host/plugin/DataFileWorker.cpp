#include "DataFileWorker.h"

#include <algorithm>
#include <iostream>
#include <limits>

namespace Patchkit {

DataFileWorker::DataFileWorker(EmbeddedDataFiles embedded) : juce::Thread("fileLoadAndDealloc"), embeddedFiles(std::move(embedded))
{
    reader.registerBasicFormats();
}

DataFileWorker::~DataFileWorker()
{
    stopThread(200);
    loaded.clear();
}

void DataFileWorker::start()
{
    if (!isThreadRunning())
        startThread();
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
    while (!threadShouldExit()) {
        LoadRequest request;
        while (loadRequests.try_dequeue(request))
            load(request);
        std::string released;
        while (releaseRequests.try_dequeue(released))
            loaded.erase(released);
        wait(-1);
    }
}

void DataFileWorker::load(const LoadRequest& request)
{
    std::unique_ptr<juce::AudioFormatReader> source;
    const auto embedded = std::find_if(embeddedFiles.begin(), embeddedFiles.end(),
                                       [&](const EmbeddedDataFile& f) { return f.id == request.id; });
    if (embedded != embeddedFiles.end())
        source.reset(reader.createReaderFor(std::make_unique<juce::MemoryInputStream>(embedded->data, embedded->size, false)));
    else
        source.reset(reader.createReaderFor(juce::File(juce::String::fromUTF8(request.file.c_str()))));
    if (source == nullptr || source->lengthInSamples <= 0 || source->lengthInSamples > std::numeric_limits<int>::max()) {
        std::cout << "[WARNING] could not load external data '" << request.id << "'" << std::endl;
        return;
    }
    auto data = std::make_unique<juce::AudioBuffer<float>>(static_cast<int>(source->numChannels),
                                                          static_cast<int>(source->lengthInSamples));
    source->read(data.get(), 0, data->getNumSamples(), 0, true, true);
    loaded[request.id] = std::move(data);
}

} // namespace Patchkit
