// Editor test support: the JUCE message manager for the whole test program,
// a pump for its queue, and a stand-in processor with the plug-in's 21
// parameters whose host-facing parameters record what the editor sends.
#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include "PatcherInterface.h"

#include <string>
#include <vector>

namespace EditorTest {

// Delivers every message already queued (async notifications, callAsync).
void pumpMessages();

// The parameter table: ids, ranges, steps; values normalised by steps.
class TableCore : public Patchkit::ParameterInterface {
public:
    TableCore();
    Patchkit::Index parameterCount() const override;
    std::string parameterName(Patchkit::Index i) const override { return parameterId(i); }
    std::string parameterId(Patchkit::Index i) const override;
    void parameterInfo(Patchkit::Index i, Patchkit::ParameterInfo* info) const override;
    Patchkit::ParameterValue parameterValue(Patchkit::Index i) const override;
    void setParameter(Patchkit::Index i, Patchkit::ParameterValue v, Patchkit::MillisecondTime) override;
    Patchkit::ParameterValue toNormalized(Patchkit::Index i, Patchkit::ParameterValue v) const override;
    Patchkit::ParameterValue fromNormalized(Patchkit::Index i, Patchkit::ParameterValue n) const override;

private:
    std::vector<double> values;
};

// What reached the host side: gestures and values, in order.
struct HostEvent {
    enum Kind { begin, value, end } kind;
    int index;
    float normalised;
    bool operator==(const HostEvent& o) const { return kind == o.kind && index == o.index && normalised == o.normalised; }
};

class TableProcessor : public juce::AudioProcessor, private juce::AudioProcessorListener {
public:
    TableProcessor();
    ~TableProcessor() override;

    TableCore core;
    std::vector<HostEvent> hostEvents;

    // The host automates a parameter: value set and announced, no gesture.
    void hostSets(int index, float normalised);
    float normalisedValue(int index) const { return getParameters()[index]->getValue(); }
    int indexOf(const juce::String& id) const;

    const juce::String getName() const override { return "table"; }
    void prepareToPlay(double, int) override {}
    void releaseResources() override {}
    using juce::AudioProcessor::processBlock;
    void processBlock(juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    juce::AudioProcessorEditor* createEditor() override { return nullptr; }
    bool hasEditor() const override { return false; }
    int getNumPrograms() override { return 1; }
    int getCurrentProgram() override { return 0; }
    void setCurrentProgram(int) override {}
    const juce::String getProgramName(int) override { return {}; }
    void changeProgramName(int, const juce::String&) override {}
    void getStateInformation(juce::MemoryBlock&) override {}
    void setStateInformation(const void*, int) override {}

private:
    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override;
    void audioProcessorChanged(juce::AudioProcessor*, const juce::AudioProcessorListener::ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override;
    void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override;
    bool hostIsSetting = false;
};

} // namespace EditorTest
