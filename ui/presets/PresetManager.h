// The preset manager behind the preset bar: the preset menu and its six
// actions, the preset list with previous/next, preset files, the clipboard,
// the randomiser, "Save as" and "Save as default". It acts on the editor's
// controls only through PresetControls. Message thread only.
#pragma once

#include "PresetControls.h"
#include "PresetText.h"
#include "PresetTree.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace Tarvel::Presets {

// What the preset button shows after a randomise.
inline constexpr const char* randomPresetName = "Random";

class PresetManager {
public:
    // What the manager reaches outside the editor; tests replace them.
    struct Services {
        std::function<void(const juce::String&)> debugLog;  // the UI library's debug output
        std::function<void(const juce::File&)> openFolder;    // the system's default handler
        std::function<juce::String()> readClipboard;
        std::function<void(const juce::String&)> writeClipboard;
        juce::Random* random = nullptr;                       // the shared system random
    };
    static Services systemServices();

    // controls is not owned and must outlive the manager. presets is the
    // presets folder (an empty File gives an empty menu).
    PresetManager(PresetControls& controls, const juce::File& presets, Services services = systemServices());
    ~PresetManager();

    // Where currentPresetIndex and the "Random" flag live (the processor's
    // session state, so they outlive the editor). Until set, the manager
    // keeps its own.
    void setPresetIndexSource(int* index, bool* randomShown = nullptr);
    int currentPresetIndex() const { return *presetIndex; }
    // A randomise named the controls "Random" since the last preset was chosen.
    bool randomPresetShown() const { return *randomFlag; }

    // The look-and-feel the preset menu is drawn with (not owned).
    void setMenuLookAndFeel(juce::LookAndFeel* lookAndFeel);

    // ---- menu and list ----------------------------------------------------------
    // Rewrites the factory files and creates the standard folders.
    void installFactoryPresets();
    // Rebuilds the menu and the list from the presets folder.
    void buildPresetMenu();
    // Rebuilds the menu and shows it asynchronously below the button.
    void showPresetMenu(juce::Component& presetNameButton);
    void presetMenuItemChosen(int index, const juce::String& name, const juce::String& path);
    void selectPreviousPreset();
    void selectNextPreset();

    const juce::PopupMenu& presetMenu() const { return menu; }
    const std::vector<PresetEntry>& presetList() const { return tree.list; }
    const PresetTree& presetTree() const { return tree; }
    const juce::File& presetsFolder() const { return folder; }

    // ---- actions ------------------------------------------------------------------
    void openPresetsFolder();
    void saveDefaultPreset();
    void copyPresetToClipboard();
    void pastePresetFromClipboard();
    void randomizeControls();
    void launchSavePresetChooser();

    // ---- files and texts ------------------------------------------------------------
    // Applies the preset file at path; nothing changes when it cannot be read.
    // Neither the current index nor the preset name change.
    void loadPresetFile(const juce::String& path);
    // Applies a clipboard text (header and other lines ignored).
    void applyClipboardText(const juce::String& text);
    // The clipboard text of the current control values.
    juce::String clipboardText() const;
    // Rewrites file in place with the current values, rebuilds the menu and
    // selects the saved entry when it is in the list.
    void savePresetFile(const juce::File& file);
    // The save dialog's completion.
    void savePresetChosen(const juce::FileChooser& chooser);

private:
    PresetValues readControls() const;
    void writePresetFile(const juce::File& file, bool fromChooser);
    void selectListEntry(int index);
    void showPresetName(const juce::String& name, bool random);
    void addFolderToMenu(const PresetFolderNode& node, juce::PopupMenu& target);
    template <typename Action>
    std::function<void()> guarded(Action action);

    PresetControls& controls;
    const juce::File folder;
    Services services;

    int ownPresetIndex = -1;
    int* presetIndex = &ownPresetIndex;
    bool ownRandomFlag = false;
    bool* randomFlag = &ownRandomFlag;

    PresetTree tree;
    juce::PopupMenu menu;
    juce::LookAndFeel* menuLookAndFeel = nullptr;
    juce::FileChooser saveChooser;

    // Menu and dialog callbacks may arrive after the editor is gone; they
    // hold a weak reference to this and do nothing then.
    std::shared_ptr<PresetManager*> lifetime;

    JUCE_DECLARE_NON_COPYABLE(PresetManager)
};

} // namespace Tarvel::Presets
