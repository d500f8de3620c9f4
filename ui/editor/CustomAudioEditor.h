// The plug-in's editor window: owns RootComponent and scales it to the
// window by the stored ratio, keeps the 700:550 (700:640 with the help area)
// aspect ratio and the size limits, owns the settings file and listens to the
// processor so that host-side parameter changes reach the controls.
// Message thread, except audioProcessorParameterChanged (see there).
#pragma once

#include "editor/EditorSessionState.h"
#include "editor/RootComponent.h"

#include "PatcherInterface.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

class CustomAudioEditor : public juce::AudioProcessorEditor,
                          public juce::AudioProcessorListener,
                          private juce::Timer {
public:
    // Neither processor, coreObject nor session are owned; all outlive the editor.
    CustomAudioEditor(juce::AudioProcessor& processor, Patchkit::ParameterInterface& coreObject,
                      Patchkit::EditorSessionState& session);
    ~CustomAudioEditor() override;

    void paint(juce::Graphics&) override;
    void resized() override;

    // Called on the thread that changed the parameter. On the message thread
    // the controls follow at once; from any other thread the value is parked
    // (lock-free, no allocation) and the controls follow on the message thread.
    void audioProcessorParameterChanged(juce::AudioProcessor*, int parameterIndex, float newValue) override;
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    RootComponent& rootComponent() { return root; }
    juce::ApplicationProperties& settings() { return editorSettings; }
    int getBaseHeight() const { return baseHeight; }

private:
    void applyConstraints();
    void timerCallback() override;

    static constexpr int maxParkedParameters = 64;

    int baseWidth = RootComponent::faceWidth;
    int baseHeight = RootComponent::faceHeight;
    juce::AudioProcessor& processor;
    RootComponent root;
    juce::ApplicationProperties editorSettings;

    // Values announced from other threads, waiting for the message thread.
    std::array<std::atomic<float>, maxParkedParameters> parkedValues{};
    std::array<std::atomic<bool>, maxParkedParameters> parked{};
    std::atomic<bool> anyParked{false};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(CustomAudioEditor)
};
