// The library's one export, clap_entry, with the plug-in factory and the one
// descriptor. Compiled into each plug-in module (not into the wrapper library),
// so that the module exports it.
#include "ClapAbi.h"
#include "JuceClapWrapper.h"

#include <atomic>
#include <cstring>
#include <iostream>

namespace {

const char* const features[] = {"audio-effect", nullptr};

const clap_plugin_descriptor_t descriptor = {
    CLAP_VERSION_INIT,
    "Kovalt.Tarvel plugin",
    "Tarvel",
    "Kovalt",
    "https://kovalt.example/tarvel",
    "",
    "",
    "0.1.0",
    "Tremolo and reverb guitar pedal emulator",
    features,
};

// init and deinit may come in several pairs; nothing is held between them.
std::atomic<int> entryInitCount{0};

uint32_t factoryPluginCount(const clap_plugin_factory_t*)
{
    return 1;
}

const clap_plugin_descriptor_t* factoryDescriptor(const clap_plugin_factory_t*, uint32_t index)
{
    return index == 0 ? &descriptor : nullptr;
}

const clap_plugin_t* factoryCreate(const clap_plugin_factory_t*, const clap_host_t* host, const char* pluginId)
{
    if (pluginId == nullptr || std::strcmp(pluginId, descriptor.id) != 0) {
        std::cout << "Warning: CLAP asked for plugin_id '" << (pluginId != nullptr ? pluginId : "")
                  << "' and JuceCLAPWrapper ID is '" << descriptor.id << "'" << std::endl;
        return nullptr;
    }
    if (host == nullptr || host->clap_version.major < 1)
        return nullptr;
    try {
        return (new TarvelClap::JuceClapWrapper(host, &descriptor))->clapPlugin();
    } catch (...) {
        return nullptr;
    }
}

const clap_plugin_factory_t factory = {factoryPluginCount, factoryDescriptor, factoryCreate};

bool entryInit(const char*)
{
    entryInitCount.fetch_add(1);
    return true;
}

void entryDeinit()
{
    int count = entryInitCount.load();
    while (count > 0 && !entryInitCount.compare_exchange_weak(count, count - 1)) {
    }
}

const void* entryGetFactory(const char* factoryId)
{
    if (factoryId != nullptr && std::strcmp(factoryId, CLAP_PLUGIN_FACTORY_ID) == 0)
        return &factory;
    return nullptr;
}

} // namespace

extern "C" __attribute__((visibility("default"))) const clap_plugin_entry_t clap_entry = {
    CLAP_VERSION_INIT,
    entryInit,
    entryDeinit,
    entryGetFactory,
};
