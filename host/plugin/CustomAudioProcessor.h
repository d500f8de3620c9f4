// The Tarvel processor: the runtime processor built from the embedded patcher
// description and preset list, plus the editor's session record that outlives
// editor windows.
#pragma once

#include "JuceAudioProcessor.h"

// Patchkit::EditorSessionState: read and written by the editor on the message thread.
#include "editor/EditorSessionState.h"

class CustomAudioProcessor : public Patchkit::JuceAudioProcessor {
public:
    // The generated patcher, unless a test gives another.
    CustomAudioProcessor(const nlohmann::json& description, const nlohmann::json& presets,
                         const Patchkit::EmbeddedDataFiles& dataFiles,
                         const Patchkit::PatcherFactory& makePatcher = {});

    const juce::String getName() const override { return "Tarvel"; }
    bool hasEditor() const override { return true; }
    // The pedal window (CustomAudioEditor), given this processor, its core object and the session record.
    juce::AudioProcessorEditor* createEditor() override;

    Patchkit::EditorSessionState editorSessionState;
};

// A new processor from the embedded description and preset list; the caller owns it.
CustomAudioProcessor* createDefaultProcessor();
