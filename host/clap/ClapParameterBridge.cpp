#include "ClapParameterBridge.h"

#include "host/patchkit/Types.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace TarvelClap {
namespace {

// Set while we replay host values to the processor's listeners, so that our own
// listener does not hand them back to the host.
thread_local bool replayingHostValues = false;

// A plug-in report within this distance of what the host already knows is the
// host's own change coming back (normalised values pass through float conversions).
constexpr float echoTolerance = 1.0e-5f;

enum : uint8_t { noGesture = 0, gestureBegun = 1, gestureTold = 2 };

double clampNormalised(double value) noexcept
{
    return std::clamp(value, 0.0, 1.0);
}

const juce::String& idOf(juce::AudioProcessorParameter& parameter)
{
    static const juce::String none;
    // The base's identity, not a possibly overridden getParameterID(): the host id
    // is what the processor registered the parameter under.
    if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*>(&parameter))
        return withId->paramID;
    return none;
}

// An optional sign, then a digit or a decimal point and a digit.
bool startsWithNumber(const juce::String& text) noexcept
{
    auto p = text.getCharPointer();
    if (*p == '+' || *p == '-')
        ++p;
    if (*p == '.')
        ++p;
    return juce::CharacterFunctions::isDigit(*p);
}

} // namespace

clap_id clapIdForParameterId(const juce::String& parameterId)
{
    static const juce::String prefix("hashed_0x");
    if (parameterId.length() == prefix.length() + 8 && parameterId.startsWith(prefix)) {
        const auto digits = parameterId.substring(prefix.length());
        if (digits.containsOnly("0123456789abcdefABCDEF"))
            return static_cast<clap_id>(digits.getHexValue64());
    }
    return Patchkit::tagHash(parameterId.toRawUTF8());
}

ClapParameterBridge::ClapParameterBridge(juce::AudioProcessor& processor)
{
    const auto& parameters = processor.getParameters();
    entries.reserve(static_cast<size_t>(parameters.size()));
    for (auto* parameter : parameters)
        entries.push_back({parameter, clapIdForParameterId(idOf(*parameter))});

    sortedIds.reserve(entries.size());
    for (size_t i = 0; i < entries.size(); ++i)
        sortedIds.emplace_back(entries[i].id, static_cast<int>(i));
    std::sort(sortedIds.begin(), sortedIds.end());

    hostKnownValue = std::make_unique<std::atomic<float>[]>(entries.size());
    gestureState = std::make_unique<std::atomic<uint8_t>[]>(entries.size());
    unheardHostValue = std::make_unique<std::atomic<float>[]>(entries.size());
    hostValueUnheard = std::make_unique<std::atomic<bool>[]>(entries.size());
    resetHostKnownValues();
    for (size_t i = 0; i < entries.size(); ++i) {
        gestureState[i].store(noGesture);
        unheardHostValue[i].store(0.0f);
        hostValueUnheard[i].store(false);
    }
}

int ClapParameterBridge::indexOf(clap_id id) const noexcept
{
    auto it = std::lower_bound(sortedIds.begin(), sortedIds.end(), std::make_pair(id, -1));
    if (it == sortedIds.end() || it->first != id)
        return -1;
    return it->second;
}

bool ClapParameterBridge::info(uint32_t index, clap_param_info_t& out) const
{
    if (index >= entries.size())
        return false;
    auto& parameter = *entries[index].parameter;
    std::memset(&out, 0, sizeof(out));
    out.id = entries[index].id;
    out.flags = parameter.isAutomatable() ? static_cast<clap_param_info_flags>(CLAP_PARAM_IS_AUTOMATABLE) : 0u;
    out.cookie = nullptr;
    parameter.getName(CLAP_NAME_SIZE - 1).copyToUTF8(out.name, CLAP_NAME_SIZE);
    out.module[0] = 0;
    out.min_value = 0.0;
    out.max_value = 1.0;
    out.default_value = clampNormalised(parameter.getDefaultValue());
    return true;
}

bool ClapParameterBridge::value(clap_id id, double& out) noexcept
{
    const int index = indexOf(id);
    if (index < 0)
        return false;
    const float v = entries[static_cast<size_t>(index)].parameter->getValue();
    hostKnownValue[static_cast<size_t>(index)].store(v, std::memory_order_relaxed);
    out = v;
    return true;
}

bool ClapParameterBridge::valueToText(clap_id id, double value, char* buffer, uint32_t capacity) const
{
    const int index = indexOf(id);
    if (index < 0 || buffer == nullptr || capacity == 0 || !std::isfinite(value))
        return false;
    auto& parameter = *entries[static_cast<size_t>(index)].parameter;
    const auto text = parameter.getText(static_cast<float>(clampNormalised(value)), static_cast<int>(capacity) - 1);
    text.copyToUTF8(buffer, capacity);
    return true;
}

bool ClapParameterBridge::textToValue(clap_id id, const char* text, double& out) const
{
    const int index = indexOf(id);
    if (index < 0 || text == nullptr)
        return false;
    auto& parameter = *entries[static_cast<size_t>(index)].parameter;
    const auto typed = juce::String::fromUTF8(text).trim();
    // JUCE's parsers read a text that does not start with a number as 0 ("abc5" too);
    // a host must hear "not a value".
    const bool numeric = startsWithNumber(typed);
    if (!numeric && !(parameter.isDiscrete() && parameter.getAllValueStrings().contains(typed, true)))
        return false;
    const double v = parameter.getValueForText(typed);
    if (!std::isfinite(v))
        return false;
    out = clampNormalised(v);
    return true;
}

void ClapParameterBridge::applyHostValue(clap_id id, double value) noexcept
{
    const int index = indexOf(id);
    if (index < 0 || !std::isfinite(value))
        return;
    const auto v = static_cast<float>(clampNormalised(value));
    hostKnownValue[static_cast<size_t>(index)].store(v, std::memory_order_relaxed);
    entries[static_cast<size_t>(index)].parameter->setValue(v);
    unheardHostValue[static_cast<size_t>(index)].store(v, std::memory_order_relaxed);
    hostValueUnheard[static_cast<size_t>(index)].store(true, std::memory_order_release);
    anyHostValueUnheard.store(true, std::memory_order_release);
}

bool ClapParameterBridge::notifyListenersOfHostValues()
{
    if (!anyHostValueUnheard.exchange(false, std::memory_order_acq_rel))
        return false;
    replayingHostValues = true;
    for (size_t i = 0; i < entries.size(); ++i)
        if (hostValueUnheard[i].exchange(false, std::memory_order_acq_rel))
            entries[i].parameter->sendValueChangedMessageToListeners(unheardHostValue[i].load(std::memory_order_relaxed));
    replayingHostValues = false;
    return true;
}

void ClapParameterBridge::queue(const OutgoingEvent& event) noexcept
{
    // The audio thread must not allocate; elsewhere the queue may grow.
    bool queued = false;
    if (juce::MessageManager::existsAndIsCurrentThread()) {
        try {
            queued = outgoing.enqueue(event);
        } catch (...) {
        }
    } else {
        queued = outgoing.try_enqueue(event);
    }
    if (queued)
        outgoingQueued.store(true, std::memory_order_release); // after the event: who sees the mark finds it
}

bool ClapParameterBridge::pluginValueChanged(int parameterIndex, float value) noexcept
{
    if (replayingHostValues || !isValidIndex(parameterIndex) || !std::isfinite(value))
        return false;
    const auto i = static_cast<size_t>(parameterIndex);
    if (std::abs(hostKnownValue[i].load(std::memory_order_relaxed) - value) <= echoTolerance)
        return false;
    hostKnownValue[i].store(value, std::memory_order_relaxed);

    // The gesture begin is held back until a value really goes out, so that the
    // frame around an echoed host change never reaches the host either.
    uint8_t begun = gestureBegun;
    if (gestureState[i].compare_exchange_strong(begun, gestureTold))
        queue({CLAP_EVENT_PARAM_GESTURE_BEGIN, entries[i].id, 0.0});
    queue({CLAP_EVENT_PARAM_VALUE, entries[i].id, static_cast<double>(value)});
    return true;
}

void ClapParameterBridge::pluginGestureBegan(int parameterIndex) noexcept
{
    if (replayingHostValues || !isValidIndex(parameterIndex))
        return;
    uint8_t none = noGesture;
    gestureState[static_cast<size_t>(parameterIndex)].compare_exchange_strong(none, gestureBegun);
}

bool ClapParameterBridge::pluginGestureEnded(int parameterIndex) noexcept
{
    if (replayingHostValues || !isValidIndex(parameterIndex))
        return false;
    const auto i = static_cast<size_t>(parameterIndex);
    if (gestureState[i].exchange(noGesture) != gestureTold)
        return false;
    queue({CLAP_EVENT_PARAM_GESTURE_END, entries[i].id, 0.0});
    return true;
}

void ClapParameterBridge::pushQueuedEvents(const clap_output_events_t* out) noexcept
{
    // Read first: the exchange, a locked instruction, only when something was queued. An event
    // queued after the exchange marks the queue again for the next call.
    if (!outgoingQueued.load(std::memory_order_acquire) || !outgoingQueued.exchange(false, std::memory_order_acq_rel))
        return;
    OutgoingEvent event{};
    while (outgoing.try_dequeue(event)) {
        if (out == nullptr || out->try_push == nullptr)
            continue;
        if (event.type == CLAP_EVENT_PARAM_VALUE) {
            const auto e = clapParamValueEvent(event.id, event.value, 0);
            out->try_push(out, &e.header);
        } else {
            clap_event_param_gesture_t e{};
            e.header = {sizeof(e), 0, CLAP_CORE_EVENT_SPACE_ID, event.type, 0};
            e.param_id = event.id;
            out->try_push(out, &e.header);
        }
    }
}

void ClapParameterBridge::resetHostKnownValues() noexcept
{
    for (size_t i = 0; i < entries.size(); ++i)
        hostKnownValue[i].store(entries[i].parameter->getValue(), std::memory_order_relaxed);
}

} // namespace TarvelClap
