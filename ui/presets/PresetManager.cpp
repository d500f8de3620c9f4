/*
 * Turns the presets folder into a menu and a flat list, and moves control values between the
 * editor, preset files and the clipboard. buildPresetMenu fills the list that previous and next
 * step through, so those two do nothing until it has found a file. Loading and pasting obtain a
 * full set of values before touching a control; saving and copying both start from readControls,
 * and a save rescans the folder to find its own entry. The current index and random flag are
 * reached through pointers, so their storage can outlive the manager.
 */
#include "PresetManager.h"

#include "FactoryPresets.h"
#include "PresetFiles.h"
#include "PresetFolders.h"
#include "PresetMenuTexts.h"

namespace Tarvel::Presets {
namespace {

// A file load applies Sync Mode last, after Global Mode has set what it allows.
constexpr std::array<PresetKeyIndex, presetKeyCount> fileOrder{
    intensityKey, speedKey, volumeKey, dwellKey, reverbKey, tremoloModeKey, reverbModeKey,
    tremoloBypassKey, reverbBypassKey, globalModeKey, fxRouteKey, tailsKey, dryKey, driveKey,
    gainKey, noiseKey, channelModeKey, phaseKey, tapTempoKey, syncModeKey,
};

// A paste sets Sync Mode directly after Global Mode, unlike a file load. Both arrays must name
// each key once: a shorter list would be padded with zeros, which is intensityKey, so that key
// would be applied again in place of the one left out.
constexpr std::array<PresetKeyIndex, presetKeyCount> clipboardOrder{
    speedKey, intensityKey, volumeKey, dwellKey, reverbKey, tremoloModeKey, reverbModeKey,
    tremoloBypassKey, reverbBypassKey, globalModeKey, syncModeKey, fxRouteKey, tailsKey, dryKey,
    driveKey, gainKey, noiseKey, channelModeKey, phaseKey, tapTempoKey,
};

juce::String controlName(PresetKeyIndex key) { return presetKeys[key].control; }

const char* const presetMenuHeader = "PRESETS:";

} // namespace

PresetManager::Services PresetManager::systemServices()
{
    Services services;
    services.debugLog = [](const juce::String& line) { juce::Logger::outputDebugString(line); };
    services.openFolder = [](const juce::File& f) { f.startAsProcess(); };
    services.readClipboard = [] { return juce::SystemClipboard::getTextFromClipboard(); };
    services.writeClipboard = [](const juce::String& text) { juce::SystemClipboard::copyTextToClipboard(text); };
    services.random = &juce::Random::getSystemRandom();
    return services;
}

// The save dialog starts in the "User" folder, or gets an empty File when there is no presets
// folder, so that no child path is built from an empty one.
PresetManager::PresetManager(PresetControls& presetControls, const juce::File& presets, Services withServices)
    : controls(presetControls),
      folder(presets),
      services(std::move(withServices)),
      saveChooser("Save Preset", presets == juce::File() ? juce::File() : userPresetsFolder(presets),
                  presetFilePattern, true),
      lifetime(std::make_shared<PresetManager*>(this))
{
    // Callers may leave random null; randomizeControls dereferences it without a check and relies
    // on this fallback.
    if (services.random == nullptr)
        services.random = &juce::Random::getSystemRandom();
}

PresetManager::~PresetManager()
{
    menu.setLookAndFeel(nullptr);
}

// Null for either pointer selects the manager's own variable. Only the pointers change: an index
// or flag already held in the old place is not carried over to the new one.
void PresetManager::setPresetIndexSource(int* index, bool* randomShown)
{
    presetIndex = index != nullptr ? index : &ownPresetIndex;
    randomFlag = randomShown != nullptr ? randomShown : &ownRandomFlag;
}

void PresetManager::showPresetName(const juce::String& name, bool random)
{
    *randomFlag = random;
    controls.showPresetName(name);
}

void PresetManager::setMenuLookAndFeel(juce::LookAndFeel* lookAndFeel)
{
    // Kept as well as applied, because every rebuild of the menu sets it again.
    menuLookAndFeel = lookAndFeel;
    menu.setLookAndFeel(lookAndFeel);
}

template <typename Action>
std::function<void()> PresetManager::guarded(Action action)
{
    // The callback holds only a weak pointer, so it does not extend the token's life. Once the
    // destructor has released lifetime, lock() yields null and the action, which captured this, is
    // not run.
    std::weak_ptr<PresetManager*> alive = lifetime;
    return [alive, action] {
        if (alive.lock())
            action();
    };
}

// ---- menu and list ----------------------------------------------------------------

void PresetManager::installFactoryPresets()
{
    Presets::installFactoryPresets(folder);
}

void PresetManager::buildPresetMenu()
{
    menu.clear();
    // The list is emptied together with the menu, so a folder that has disappeared also leaves
    // previous and next with nothing to select.
    tree = {};
    menu.setLookAndFeel(menuLookAndFeel);
    if (!folder.isDirectory())
        return;

    const auto texts = presetMenuActionTexts();
    menu.addSectionHeader(presetMenuHeader);
    menu.addItem(texts[(size_t) PresetAction::openFolder], guarded([this] { openPresetsFolder(); }));
    menu.addItem(texts[(size_t) PresetAction::saveAsDefault], guarded([this] { saveDefaultPreset(); }));
    menu.addItem(texts[(size_t) PresetAction::copy], guarded([this] { copyPresetToClipboard(); }));
    menu.addItem(texts[(size_t) PresetAction::paste], guarded([this] { pastePresetFromClipboard(); }));
    menu.addItem(texts[(size_t) PresetAction::randomize], guarded([this] { randomizeControls(); }));
    menu.addItem(texts[(size_t) PresetAction::saveAs], guarded([this] { launchSavePresetChooser(); }));
    menu.addSeparator();

    // The tree has to be stored before the items are added, since addFolderToMenu resolves each
    // node's indices through tree.list.
    tree = scanPresetFolder(folder);
    addFolderToMenu(tree.root, menu);
}

// Works depth-first: a sub-menu is filled completely before it is handed to its parent. Folders
// come before files at each level, which matches the order of the flat list.
void PresetManager::addFolderToMenu(const PresetFolderNode& node, juce::PopupMenu& target)
{
    for (const auto& sub : node.folders) {
        juce::PopupMenu subMenu;
        addFolderToMenu(sub, subMenu);
        target.addSubMenu(sub.name, subMenu, true);
    }
    for (const int index : node.entries) {
        const auto& entry = tree.list[(size_t) index];
        // Name and path are captured by value, so a chosen item still loads the file it showed
        // even if the tree has been rebuilt in the meantime.
        target.addItem(entry.name, guarded([this, index, name = entry.name, path = entry.path] {
                           presetMenuItemChosen(index, name, path);
                       }));
    }
}

void PresetManager::showPresetMenu(juce::Component& presetNameButton)
{
    buildPresetMenu();
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(&presetNameButton));
}

void PresetManager::presetMenuItemChosen(int index, const juce::String& name, const juce::String& path)
{
    *presetIndex = index;
    showPresetName(name, false);
    loadPresetFile(path);
    services.debugLog("File index: " + juce::String(index));
}

// Wraps from the first entry to the last. With five entries, index 3 gives 2, while 0, -1 (nothing
// chosen yet) and a stale 7 all become 5 and select index 4.
void PresetManager::selectPreviousPreset()
{
    const int size = (int) tree.list.size();
    if (size == 0)
        return;
    int i = *presetIndex;
    // An index kept from a longer list (files deleted since) counts as past the end.
    if (i < 1 || i > size)
        i = size;
    selectListEntry(i - 1);
}

void PresetManager::selectNextPreset()
{
    const int size = (int) tree.list.size();
    if (size == 0)
        return;
    const int i = *presetIndex;
    // Anything outside 0 to size - 2 goes to the first entry. With five entries, 2 gives 3, while
    // 4, -1 and a stale 7 give 0.
    selectListEntry(i >= 0 && i < size - 1 ? i + 1 : 0);
}

void PresetManager::selectListEntry(int index)
{
    *presetIndex = index;
    // A copy rather than a reference, so the name stays valid below even if a listener triggered
    // by the load rebuilds the list.
    const auto entry = tree.list[(size_t) index];
    loadPresetFile(entry.path);
    showPresetName(entry.name, false);
}

// ---- actions ----------------------------------------------------------------------

void PresetManager::openPresetsFolder()
{
    if (folder.isDirectory())
        services.openFolder(folder);
}

void PresetManager::saveDefaultPreset()
{
    savePresetFile(folder == juce::File() ? juce::File() : defaultPresetFile(folder));
}

void PresetManager::copyPresetToClipboard()
{
    services.writeClipboard(clipboardText());
}

void PresetManager::pastePresetFromClipboard()
{
    applyClipboardText(services.readClipboard());
}

// The upper bound of nextInt is exclusive, so 101 gives 0 to 100 and 3 gives item 0, 1 or 2.
// Global Mode is fixed at 1, and both bypass switches, Sync Mode and Tap Tempo keep their values.
// With a seeded generator the result depends on the order of the draws, so reordering the calls
// changes it.
void PresetManager::randomizeControls()
{
    auto& random = *services.random;
    const auto set = [this](PresetKeyIndex key, int value) {
        controls.setControlValue(controlName(key), value, juce::sendNotificationSync);
    };
    // One draw per control, in this order; "Drive 3" (index 3) is never drawn.
    set(speedKey, random.nextInt(101));
    set(intensityKey, random.nextInt(101));
    set(volumeKey, random.nextInt(101));
    set(dwellKey, random.nextInt(101));
    set(reverbKey, random.nextInt(101));
    set(tremoloModeKey, random.nextInt(2));
    set(reverbModeKey, random.nextInt(2));
    set(globalModeKey, 1);
    set(fxRouteKey, random.nextInt(3));
    set(tailsKey, random.nextInt(2));
    set(dryKey, random.nextInt(101));
    set(driveKey, random.nextInt(3));
    set(gainKey, random.nextInt(101));
    set(noiseKey, random.nextInt(101));
    set(channelModeKey, random.nextInt(3));
    set(phaseKey, random.nextInt(101));
    // The index stays for previous and next; the flag keeps the entry's name off the button.
    showPresetName(randomPresetName, true);
}

// launchAsync returns at once, so the chooser is a member that stays alive while the dialog is
// open. The callback reaches the manager through the pointer stored in lifetime.
void PresetManager::launchSavePresetChooser()
{
    const int flags = juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::canSelectFiles
                      | juce::FileBrowserComponent::warnAboutOverwriting;
    std::weak_ptr<PresetManager*> alive = lifetime;
    saveChooser.launchAsync(flags, [alive](const juce::FileChooser& chooser) {
        if (auto self = alive.lock())
            (*self)->savePresetChosen(chooser);
    });
}

// ---- files and texts --------------------------------------------------------------

void PresetManager::loadPresetFile(const juce::String& path)
{
    // Rejects empty and relative paths first, because juce::File expects an absolute one.
    if (!juce::File::isAbsolutePath(path))
        return;
    // All values are read before the first control is set, so a failed read cannot leave a
    // half-applied preset.
    const auto values = readPresetFile(juce::File(path));
    if (!values)
        return;
    for (const auto key : fileOrder)
        controls.setControlValue(controlName(key), (*values)[key], juce::sendNotificationSync);
}

void PresetManager::applyClipboardText(const juce::String& text)
{
    // The limit counts UTF-8 bytes, not characters, and is checked before the text is converted
    // and parsed.
    if ((juce::int64) text.getNumBytesAsUTF8() > maxPresetTextBytes)
        return;
    // A key missing from an otherwise valid text arrives as 0 and is applied like the others, so a
    // partial paste resets the controls it does not mention.
    const auto values = parsePresetText(text.toStdString());
    if (!values)
        return;
    // Knobs tell their listeners after this returns; toggles and combo boxes at once.
    for (const auto key : clipboardOrder) {
        const auto notification = presetKeys[key].kind == ControlKind::knob ? juce::sendNotificationAsync
                                                                             : juce::sendNotificationSync;
        controls.setControlValue(controlName(key), (*values)[key], notification);
    }
}

// Position k means the same key here, in presetKeys and in presetLines, so values must be stored
// by that index.
PresetValues PresetManager::readControls() const
{
    PresetValues values{};
    for (size_t k = 0; k < presetKeys.size(); ++k)
        values[k] = controls.controlValue(presetKeys[k].control);
    return values;
}

juce::String PresetManager::clipboardText() const
{
    return juce::String(clipboardHeader) + juce::String(presetLines(readControls()));
}

void PresetManager::savePresetFile(const juce::File& file)
{
    writePresetFile(file, false);
}

void PresetManager::savePresetChosen(const juce::FileChooser& chooser)
{
    writePresetFile(chooser.getResult(), true);
}

// Common path of "Save as" and "Save as default"; fromChooser affects only the log line. A
// dismissed dialog yields an empty File.
void PresetManager::writePresetFile(const juce::File& file, bool fromChooser)
{
    auto stream = openPresetFileForRewrite(file);
    if (stream == nullptr) {
        services.debugLog("CANCEL");
        // Without a stream the menu is still refreshed, but the index and the shown name stay as
        // they were.
        buildPresetMenu();
        return;
    }
    if (fromChooser)
        services.debugLog("SAVE");

    const auto text = presetLines(readControls());
    stream->write(text.data(), text.size());
    stream->flush();
    // Closes the file before the folder is scanned again and before anything can reload it.
    stream.reset();

    buildPresetMenu();
    // The match is on the exact full path. Saving "Default.tarvelpreset" into the presets folder
    // selects the entry "Default"; a file saved outside that folder has no entry, so the previous
    // selection stays.
    const auto path = file.getFullPathName();
    for (size_t i = 0; i < tree.list.size(); ++i) {
        if (tree.list[i].path == path) {
            *presetIndex = (int) i;
            showPresetName(tree.list[i].name, false);
            break;
        }
    }
}

} // namespace Tarvel::Presets
