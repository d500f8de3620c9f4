/*
 * Carries parameter values between the host's 0..1 scale, the patcher's own units and display
 * text, leaving the scaling itself to the core object's toNormalized and fromNormalized. Names,
 * unit, default and range are copied once at construction, while the current value is read from
 * the core on each call. The enum variant replaces only the two text conversions and falls back to
 * the numeric one for text it does not know.
 */
#include "HostParameters.h"

#include "Types.h"

#include <cmath>

namespace Patchkit {

namespace {

juce::String patcherId(const ParameterInterface& coreObject, Index index)
{
    return juce::String::fromUTF8(coreObject.parameterId(index).c_str());
}

juce::String displayNameOrId(const ParameterInterface& coreObject, Index index, const ParameterInfo& info)
{
    const juce::String displayName = juce::String::fromUTF8(info.displayName != nullptr ? info.displayName : "");
    return displayName.isNotEmpty() ? displayName : patcherId(coreObject, index);
}

juce::NormalisableRange<float> rangeOf(const ParameterInfo& info)
{
    juce::NormalisableRange<float> r;
    // Set the ends directly: NormalisableRange's constructor asserts on an empty range,
    // and a patcher may declare one.
    r.start = static_cast<float>(info.min);
    r.end = static_cast<float>(info.max);
    // A step count of zero means continuous; any other count gives whole-unit steps in the
    // patcher's own range.
    r.interval = info.steps != 0 ? 1.0f : 0.0f;
    r.skew = 1.0f;
    r.symmetricSkew = false;
    return r;
}

} // namespace

juce::String makeHostParameterIdText(const ParameterInterface& coreObject, Index index)
{
    // Hashing the id rather than the index keeps the host id stable when the patcher's parameters
    // are reordered; changing an id changes it.
    const uint32_t hash = tagHash(coreObject.parameterId(index).c_str());
    // Padding keeps the width fixed: a hash of 0x1a2b gives "hashed_0x00001a2b".
    return "hashed_0x" + juce::String::toHexString(static_cast<juce::int64>(hash)).paddedLeft('0', 8);
}

juce::ParameterID makeHostParameterId(const ParameterInterface& coreObject, Index index, int versionHint)
{
    return { makeHostParameterIdText(coreObject, index), versionHint };
}

// The texts in info are copied, so info may be a temporary; only the core is kept by reference.
FloatParameter::FloatParameter(Index i, const ParameterInfo& info, ParameterInterface& core, int versionHint)
    : juce::RangedAudioParameter(makeHostParameterId(core, i, versionHint),
                                 juce::String::fromUTF8(core.parameterName(i).c_str())),
      index(i),
      coreObject(core),
      labelText(juce::String::fromUTF8(info.unit != nullptr ? info.unit : "")),
      nameText(displayNameOrId(core, i, info)),
      defaultValue(static_cast<float>(core.toNormalized(i, info.initialValue))),
      range(rangeOf(info)),
      hostIdHash(tagHash(core.parameterId(i).c_str()))
{
}

float FloatParameter::getValue() const
{
    return static_cast<float>(coreObject.normalizedParameterValue(index));
}

void FloatParameter::setValue(float newValue)
{
    // A host may hand over anything; a NaN would pass the patcher's clamps.
    if (!std::isfinite(newValue))
        return;
    // Setting the value the core already holds queues nothing, so a patcher change echoed back
    // through here normally ends at this test.
    if (newValue != getValue())
        coreObject.setNormalizedParameter(index, newValue, 0.0);
}

juce::String FloatParameter::getName(int maximumLength) const
{
    return nameText.substring(0, juce::jmax(0, maximumLength));
}

juce::String FloatParameter::getText(float normalisedValue, int maximumLength) const
{
    const juce::String text(coreObject.fromNormalized(index, normalisedValue), 2);
    return text.substring(0, juce::jmax(0, maximumLength));
}

float FloatParameter::getValueForText(const juce::String& text) const
{
    // The text is in the parameter's own units ("80.00"); the host wants 0..1.
    const double value = text.trim().getDoubleValue();
    return static_cast<float>(coreObject.toNormalized(index, value));
}

juce::String FloatParameter::getParameterID() const
{
    return patcherId(coreObject, index);
}

EnumParameter::EnumParameter(Index i, const ParameterInfo& info, ParameterInterface& core, int versionHint)
    : FloatParameter(i, info, core, versionHint)
{
    // A null entry is stored as an empty text so that later texts keep their positions.
    for (int k = 0; k < info.enumValueCount && info.enumValues != nullptr; ++k)
        enumValues.add(juce::String::fromUTF8(info.enumValues[k] != nullptr ? info.enumValues[k] : ""));
}

juce::String EnumParameter::getText(float normalisedValue, int maximumLength) const
{
    // A value between two positions shows the lower one: 1.9 gives position 1, the second text.
    const double position = std::trunc(coreObject.fromNormalized(index, normalisedValue));
    juce::String text;
    // Checked while still a double, because casting an out-of-range value to int is undefined;
    // such values give an empty text.
    if (position >= 0.0 && position < static_cast<double>(enumValues.size()))
        text = enumValues[static_cast<int>(position)];
    return text.substring(0, juce::jmax(0, maximumLength));
}

float EnumParameter::getValueForText(const juce::String& text) const
{
    // Texts win over numbers: with the texts "10" and "20", typing "20" selects position 1, not
    // the value 20.
    const int position = enumValues.indexOf(text.trim());
    if (position >= 0)
        return static_cast<float>(coreObject.toNormalized(index, static_cast<double>(position)));
    return FloatParameter::getValueForText(text);
}

} // namespace Patchkit
