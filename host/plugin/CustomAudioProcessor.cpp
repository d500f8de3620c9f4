/*
 * Builds the plug-in's processor around either a given patcher factory or the generated patcher,
 * and hands its editors a session record kept in the processor. createPluginFilter goes through
 * createDefaultProcessor, which passes no factory and so gets the generated patcher.
 */
#include "CustomAudioProcessor.h"

#include "DefaultPresetHook.h"
#include "EmbeddedPatcher.h"
#include "editor/CustomAudioEditor.h"
#include "patchmatic.h"

CustomAudioProcessor::CustomAudioProcessor(const nlohmann::json& description, const nlohmann::json& presets,
                                           const Patchkit::EmbeddedDataFiles& dataFiles,
                                           const Patchkit::PatcherFactory& makePatcher)
    : Patchkit::JuceAudioProcessor(description, presets, dataFiles,
                                   makePatcher ? makePatcher : [] {
                                       // The patcher reads the default preset while it initialises.
                                       Tarvel::installDefaultPresetSource();
                                       // Runs when the factory is called, by which time the preset
                                       // source above is installed; a caller's own factory skips
                                       // both steps.
                                       return Patchkit::makePatcher<Patchkit::patchmatic>();
                                   })
{
    editorSessionState = {};
}

juce::AudioProcessorEditor* CustomAudioProcessor::createEditor()
{
    return new CustomAudioEditor(*this, getCoreObject(), editorSessionState);
}

CustomAudioProcessor* createDefaultProcessor()
{
    // The texts parsed once, as the library loaded; read in place.
    return new CustomAudioProcessor(Patchkit::patcherDescriptionDigest(), Patchkit::patcherPresets(), Patchkit::EmbeddedDataFiles{});
}

// The CLAP wrapper's way in.
juce::AudioProcessor* createPluginFilter()
{
    return createDefaultProcessor();
}
