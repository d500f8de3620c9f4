// Extension tables: each entry forwards to the instance behind the clap_plugin.
#include "ClapExtensions.h"
#include "JuceClapWrapper.h"

#include <cstring>

namespace TarvelClap {
namespace {

// Every table below holds plain function pointers, so the host's clap_plugin pointer is the one
// link back to an instance. The result is dereferenced unchecked: a callback may only get a plugin
// that a JuceClapWrapper handed out.
JuceClapWrapper& self(const clap_plugin_t* plugin) noexcept
{
    return *JuceClapWrapper::from(plugin);
}

// state
bool stateSave(const clap_plugin_t* p, const clap_ostream_t* stream)
{
    return self(p).saveState(stream);
}
bool stateLoad(const clap_plugin_t* p, const clap_istream_t* stream)
{
    return self(p).loadState(stream);
}
// The tables are filled by position, so the functions must stand in the order the CLAP struct
// declares its members.
const clap_plugin_state_t state = {stateSave, stateLoad};

// render
bool renderHasHardRealtimeRequirement(const clap_plugin_t*)
{
    // False tells the host that it may also render offline, faster than real time.
    return false;
}
bool renderSet(const clap_plugin_t* p, clap_plugin_render_mode mode)
{
    return self(p).setRenderMode(mode);
}
const clap_plugin_render_t render = {renderHasHardRealtimeRequirement, renderSet};

// track-info
void trackInfoChanged(const clap_plugin_t* p)
{
    self(p).trackInfoChanged();
}
const clap_plugin_track_info_t trackInfo = {trackInfoChanged};

// latency
uint32_t latencyGet(const clap_plugin_t* p)
{
    return self(p).latencySamples();
}
const clap_plugin_latency_t latency = {latencyGet};

// tail
uint32_t tailGet(const clap_plugin_t* p)
{
    return self(p).tailSamples();
}
const clap_plugin_tail_t tail = {tailGet};

// audio-ports
uint32_t audioPortsCount(const clap_plugin_t* p, bool isInput)
{
    return self(p).audioPortCount(isInput);
}
bool audioPortsGet(const clap_plugin_t* p, uint32_t index, bool isInput, clap_audio_port_info_t* info)
{
    // The null test comes first because *info is bound to a reference; with a null info the
    // wrapper is not asked at all.
    return info != nullptr && self(p).audioPortInfo(index, isInput, *info);
}
const clap_plugin_audio_ports_t audioPorts = {audioPortsCount, audioPortsGet};

// audio-ports-activation
bool activationWhileProcessing(const clap_plugin_t*)
{
    // False means the host may not switch ports while the plug-in is processing.
    return false;
}
// Here isInput comes before index, the reverse of audioPortsGet. bool and uint32_t convert into
// each other, so swapped arguments would still compile.
bool activationSetActive(const clap_plugin_t* p, bool isInput, uint32_t index, bool isActive, uint32_t sampleSize)
{
    return self(p).setAudioPortActive(isInput, index, isActive, sampleSize);
}
const clap_plugin_audio_ports_activation_t audioPortsActivation = {activationWhileProcessing, activationSetActive};

// params
uint32_t paramsCount(const clap_plugin_t* p)
{
    // Without a bridge the count is 0 and the lookups below return false, so a host sees a plug-in
    // with no parameters.
    auto* bridge = self(p).parameters();
    return bridge != nullptr ? bridge->count() : 0;
}
bool paramsGetInfo(const clap_plugin_t* p, uint32_t index, clap_param_info_t* info)
{
    auto* bridge = self(p).parameters();
    return bridge != nullptr && info != nullptr && bridge->info(index, *info);
}
bool paramsGetValue(const clap_plugin_t* p, clap_id id, double* value)
{
    auto* bridge = self(p).parameters();
    return bridge != nullptr && value != nullptr && bridge->value(id, *value);
}
bool paramsValueToText(const clap_plugin_t* p, clap_id id, double value, char* buffer, uint32_t capacity)
{
    auto* bridge = self(p).parameters();
    // The bridge itself refuses a null buffer, a capacity of 0 and a value that is not finite.
    return bridge != nullptr && bridge->valueToText(id, value, buffer, capacity);
}
bool paramsTextToValue(const clap_plugin_t* p, clap_id id, const char* text, double* value)
{
    auto* bridge = self(p).parameters();
    // Only value is tested here, since it becomes a reference; the bridge refuses a null text.
    return bridge != nullptr && value != nullptr && bridge->textToValue(id, text, *value);
}
void paramsFlush(const clap_plugin_t* p, const clap_input_events_t* in, const clap_output_events_t* out)
{
    self(p).flushParameters(in, out);
}
const clap_plugin_params_t params = {paramsCount,       paramsGetInfo,     paramsGetValue,
                                     paramsValueToText, paramsTextToValue, paramsFlush};

// note-ports: none
uint32_t notePortsCount(const clap_plugin_t*, bool)
{
    return 0;
}
bool notePortsGet(const clap_plugin_t*, uint32_t, bool, clap_note_port_info_t*)
{
    // With a count of 0 no index is valid, so the info struct stays unwritten.
    return false;
}
const clap_plugin_note_ports_t notePorts = {notePortsCount, notePortsGet};

// timer-support
void timerOnTimer(const clap_plugin_t* p, clap_id id)
{
    // The id must go along: on Linux an open editor registers its own host timer, and
    // ClapGuiState::onTimer ignores other ids.
    self(p).onTimer(id);
}
const clap_plugin_timer_support_t timerSupport = {timerOnTimer};

struct Entry {
    const char* id;
    // Untyped because each extension has its own struct. The host casts it back according to the
    // id, so the compiler can't catch a wrong pairing.
    const void* table;
};

// A draft id shares the table of its final id, so both must keep the same layout. The gui and
// posix-fd tables come from guiExtension and guiPosixFdExtension instead.
const Entry extensions[] = {
    {CLAP_EXT_STATE, &state},
    {CLAP_EXT_RENDER, &render},
    {CLAP_EXT_TRACK_INFO, &trackInfo},
    {CLAP_EXT_TRACK_INFO_COMPAT, &trackInfo},
    {CLAP_EXT_LATENCY, &latency},
    {CLAP_EXT_TAIL, &tail},
    {CLAP_EXT_AUDIO_PORTS, &audioPorts},
    {CLAP_EXT_AUDIO_PORTS_ACTIVATION, &audioPortsActivation},
    {CLAP_EXT_AUDIO_PORTS_ACTIVATION_COMPAT, &audioPortsActivation},
    {CLAP_EXT_PARAMS, &params},
    {CLAP_EXT_NOTE_PORTS, &notePorts},
    {CLAP_EXT_TIMER_SUPPORT, &timerSupport},
};

} // namespace

const void* pluginExtension(const char* id)
{
    // strcmp must not be given a null pointer.
    if (id == nullptr)
        return nullptr;
    for (const auto& entry : extensions)
        if (std::strcmp(entry.id, id) == 0)
            return entry.table;
    return nullptr;
}

} // namespace TarvelClap
