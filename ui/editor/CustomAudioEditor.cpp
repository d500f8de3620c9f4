#include "editor/CustomAudioEditor.h"

#include "editor/EditorGlobals.h"
#include "editor/EditorSettings.h"

namespace {

// Truncates like the stored sizes do, but without the single-precision noise
// that would turn h / base * base into h - 1 and shrink the window by a pixel
// on every layout.
int scaled(int base, float ratio)
{
    return (int) ((float) base * ratio + 0.001f);
}

} // namespace

CustomAudioEditor::CustomAudioEditor(juce::AudioProcessor& audioProcessor, Patchkit::ParameterInterface& coreObject,
                                     Patchkit::EditorSessionState& session)
    : AudioProcessorEditor(audioProcessor), processor(audioProcessor)
{
    processor.addListener(this); // a second registration of the same listener is ignored
    root.bindToProcessor(processor, coreObject);
    addAndMakeVisible(root);

    const auto folder = EditorSettings::settingsFolder();
    bool hasSettingsFile = folder != juce::File();
    // Decided before anything opens the file. A file that cannot be read is
    // a first run too, and is first cleared out of the store's way.
    settingsFileMissing = hasSettingsFile ? 0 : 1;
    if (hasSettingsFile) {
        const auto file = EditorSettings::settingsFile(folder);
        switch (EditorSettings::inspectSettingsFile(file)) {
        case EditorSettings::SettingsFileState::readable:
            break;
        case EditorSettings::SettingsFileState::unreadable:
            hasSettingsFile = EditorSettings::clearUnreadableSettingsFile(file);
            settingsFileMissing = 1;
            break;
        case EditorSettings::SettingsFileState::missing:
            settingsFileMissing = 1;
            break;
        }
    }
    if (hasSettingsFile)
        editorSettings.setStorageParameters(EditorSettings::storeOptions(folder));

    root.initSettings(hasSettingsFile ? &editorSettings : nullptr);
    root.setSessionState(&session);

    double ratio = 1.0;
    if (auto* file = hasSettingsFile ? editorSettings.getCommonSettings(true) : nullptr) {
        ratio = EditorSettings::readSizeRatio(file);
        helpWindowState = EditorSettings::readHelpWindow(file);
    }
    baseHeight = helpWindowState != 0 ? RootComponent::faceHeightWithHelp : RootComponent::faceHeight;

    applyConstraints();
    // The ratio was stored from a single-precision division: the same
    // allowance as in resized keeps a stored 1000 / 550 at a height of 1000.
    setSize((int) (baseWidth * ratio + 0.001), (int) (baseHeight * ratio + 0.001));
    startTimer(30);
}

CustomAudioEditor::~CustomAudioEditor()
{
    stopTimer();
    processor.removeListener(this);
    // Pending settings reach the disk now rather than after the save delay.
    editorSettings.saveIfNeeded();
    editorSettings.closeFiles();
}

void CustomAudioEditor::applyConstraints()
{
    const int minWidth = juce::jmax(0, baseWidth / 4);
    const int minHeight = juce::jmax(0, baseHeight / 4);
    const int maxWidth = juce::jmax(minWidth, 2 * baseWidth);
    const int maxHeight = juce::jmax(minHeight, 2 * baseHeight);
    // The first call installs the constrainer. Later calls change it in place:
    // setting the limits again would rebuild the corner resizer, which may be
    // the very component whose drag is resizing us.
    if (getConstrainer() == nullptr)
        setResizeLimits(minWidth, minHeight, maxWidth, maxHeight);
    else
        getConstrainer()->setSizeLimits(minWidth, minHeight, maxWidth, maxHeight);
    getConstrainer()->setFixedAspectRatio(juce::jmax(0.0, (double) baseWidth / (double) baseHeight));
    // Host resizing and the corner resizer (attached once).
    setResizable(true, true);
}

void CustomAudioEditor::resized()
{
    // Nothing to scale before the first size; a ratio beyond the limits
    // (a host ignoring them) is held at the nearest limit.
    if (baseHeight <= 0 || getHeight() <= 0)
        return;
    const float smallest = (float) (baseHeight / 4) / (float) baseHeight;
    const float ratio = juce::jlimit(smallest, (float) EditorSettings::maximumSizeRatio,
                                     (float) getHeight() / (float) baseHeight);
    if (auto* file = root.settingsFile())
        file->setValue(EditorSettings::sizeRatioKey, (double) ratio);
    root.setTransform(juce::AffineTransform::scale(ratio));
    root.setBounds(0, 0, baseWidth, baseHeight);

    baseHeight = helpWindowState != 0 ? RootComponent::faceHeightWithHelp : RootComponent::faceHeight;
    applyConstraints();
    // A changed size runs resized again, which then sees the new base height.
    setSize(scaled(baseWidth, ratio), scaled(baseHeight, ratio));
}

void CustomAudioEditor::paint(juce::Graphics&)
{
    // RootComponent covers the window; a help-area switch asks for a new layout here.
    if (relayoutPending) {
        resized();
        relayoutPending = false;
    }
}

void CustomAudioEditor::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value)
{
    if (juce::MessageManager::existsAndIsCurrentThread()) {
        root.parameterChanged(index, value);
        return;
    }
    if (index < 0 || index >= maxParkedParameters)
        return;
    parkedValues[(size_t) index].store(value, std::memory_order_relaxed);
    parked[(size_t) index].store(true, std::memory_order_release);
    anyParked.store(true, std::memory_order_release);
}

void CustomAudioEditor::timerCallback()
{
    if (!anyParked.exchange(false, std::memory_order_acquire))
        return;
    for (size_t i = 0; i < parked.size(); ++i)
        if (parked[i].exchange(false, std::memory_order_acquire))
            root.parameterChanged((int) i, parkedValues[i].load(std::memory_order_relaxed));
}
