// What the preset manager needs from the editor: the 20 preset controls by
// component name and the preset name button. Message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>


namespace Tarvel::Presets {

class PresetControls {
public:
    virtual ~PresetControls() = default;

    // A knob's value, a toggle's 0 or 1, a combo box's zero-based item index
    // (-1 when none is selected); 0 for a name without a control.
    virtual double controlValue(const juce::String& name) const = 0;

    // A knob takes value (limited to its range); a toggle is on when value is
    // not 0; a combo box selects the item at index value, limited to its
    // items. The control's listeners hear of it as notification says.
    virtual void setControlValue(const juce::String& name, double value, juce::NotificationType notification) = 0;

    // The preset name button shows name.
    virtual void showPresetName(const juce::String& name) = 0;
};

// The editor's one way of finding a control: the direct child of face with
// that component name, never the preset name button, whose name is the
// current preset's and so may be any control's name too ("Phase", "Dry").
// nullptr when there is none (always for an empty name).
juce::Component* findControlByName(const juce::Component& face, const juce::String& name,
                                   const juce::Component* presetNameButton);

// PresetControls over the controls of a face, found with findControlByName.
// The preset name button is drawn from its component name, so showing a
// name renames it.
class ComponentPresetControls : public PresetControls {
public:
    // Neither is owned; both must outlive this object.
    ComponentPresetControls(juce::Component& face, juce::Component& presetNameButton);

    double controlValue(const juce::String& name) const override;
    void setControlValue(const juce::String& name, double value, juce::NotificationType notification) override;
    void showPresetName(const juce::String& name) override;

private:
    juce::Component* find(const juce::String& name) const;

    juce::Component& root;
    juce::Component& presetNameButton;
};

} // namespace Tarvel::Presets
