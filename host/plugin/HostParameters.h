// Host-facing parameter objects. They hold no value of their own: every read
// and write goes through the core object's parameter layout, so a host change
// is constrained, written to the shadow value at once and queued for the audio
// thread (lock-free; setValue may be called from the audio thread).
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "PatcherInterface.h"

#include <cstdint>

namespace Patchkit {

// "hashed_0x" + tagHash(parameterId(index)) as eight lower-case hex digits.
juce::String makeHostParameterIdText(const ParameterInterface& coreObject, Index index);
juce::ParameterID makeHostParameterId(const ParameterInterface& coreObject, Index index, int versionHint);

class FloatParameter : public juce::RangedAudioParameter {
public:
    // coreObject is not owned and must outlive the parameter (the processor owns both).
    FloatParameter(Index index, const ParameterInfo& info, ParameterInterface& coreObject, int versionHint);

    float getValue() const override;
    void setValue(float newValue) override;
    float getDefaultValue() const override { return defaultValue; }
    juce::String getName(int maximumLength) const override;
    juce::String getLabel() const override { return labelText; }
    juce::String getText(float normalisedValue, int maximumLength) const override;
    // The text's number in the parameter's own units, returned normalised.
    float getValueForText(const juce::String& text) const override;
    // The patcher's id ("Intensity"); the host id text is `paramID`.
    juce::String getParameterID() const override;
    const juce::NormalisableRange<float>& getNormalisableRange() const override { return range; }

    Index getPatcherIndex() const noexcept { return index; }
    // The 32-bit hash behind the "hashed_0x" text (a natural numeric host id).
    uint32_t getHostIdHash() const noexcept { return hostIdHash; }

protected:
    const Index index;
    ParameterInterface& coreObject;

private:
    const juce::String labelText;
    const juce::String nameText;
    const float defaultValue;
    const juce::NormalisableRange<float> range;
    const uint32_t hostIdHash;
};

class EnumParameter : public FloatParameter {
public:
    EnumParameter(Index index, const ParameterInfo& info, ParameterInterface& coreObject, int versionHint);

    juce::String getText(float normalisedValue, int maximumLength) const override;
    // An enum text selects its position; any other text is read as a number.
    float getValueForText(const juce::String& text) const override;

    const juce::StringArray& getEnumValues() const noexcept { return enumValues; }

private:
    juce::StringArray enumValues;
};

} // namespace Patchkit
