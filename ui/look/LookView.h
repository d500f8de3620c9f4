// What the painting, language, theme and About page code needs from the main
// component: its controls by component name, the few controls without a
// fixed name, the settings file, the preset list and the session record.
// Message thread only.
#pragma once

#include "editor/EditorSessionState.h"

#include <juce_data_structures/juce_data_structures.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace Tarvel::Look {

class LookView {
public:
    virtual ~LookView() = default;

    // The main component itself: its size, its repaints, the parent of the value bubbles.
    virtual juce::Component& face() = 0;

    // The child control with that component name; nullptr when there is none.
    // Never the preset name button: its name is a preset's, which may be any
    // name at all ("close", "Speed").
    virtual juce::Component* findControl(const juce::String& name) const = 0;
    // The preset name button (its component name is the preset's name).
    virtual juce::Button* presetNameButton() const = 0;
    // The six About labels, all named "labelTitleLinks": credits title, idea
    // credit, development credit, links title, made-in footer, powered-by caption.
    virtual juce::Label* aboutLabel(int index) const = 0;
    static constexpr int aboutLabelCount = 6;

    // The settings file all choices are stored in; nullptr when there is none.
    virtual juce::PropertiesFile* settingsFile() const = 0;

    // The processor's record that outlives the editor; nullptr until the editor hands it over.
    virtual Patchkit::EditorSessionState* sessionState() const = 0;
    // The name of the preset list's entry; empty when there is no such entry.
    virtual juce::String presetListName(int index) const = 0;
    virtual void rebuildPresetMenu() = 0;

    virtual bool isAboutPageOpen() const = 0;
    virtual void setAboutPageOpen(bool open) = 0;

    template <typename T> T* find(const juce::String& name) const { return dynamic_cast<T*>(findControl(name)); }
};

} // namespace Tarvel::Look
