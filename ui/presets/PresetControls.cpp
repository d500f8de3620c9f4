/*
 * Reads and sets preset controls through their component names, treating sliders, buttons and
 * combo boxes alike as a double. Each access searches the face's direct children anew, so no
 * pointer to a control is kept, and a missing control is ignored when set and read as 0.
 */
#include "PresetControls.h"

#include <cmath>

namespace Tarvel::Presets {

juce::Component* findControlByName(const juce::Component& face, const juce::String& name,
                                   const juce::Component* presetNameButton)
{
    if (name.isEmpty())
        return nullptr;
    // With duplicate names the first child in the list wins.
    for (auto* child : face.getChildren())
        if (child != presetNameButton && child->getName() == name)
            return child;
    return nullptr;
}

ComponentPresetControls::ComponentPresetControls(juce::Component& face, juce::Component& nameButton)
    : root(face), presetNameButton(nameButton)
{
}

juce::Component* ComponentPresetControls::find(const juce::String& name) const
{
    return findControlByName(root, name, &presetNameButton);
}

double ComponentPresetControls::controlValue(const juce::String& name) const
{
    auto* control = find(name);
    // A dynamic_cast of a null pointer gives null, so a missing control falls through to the final
    // 0.
    if (auto* slider = dynamic_cast<juce::Slider*>(control))
        return slider->getValue();
    if (auto* button = dynamic_cast<juce::Button*>(control))
        return button->getToggleState() ? 1.0 : 0.0;
    if (auto* combo = dynamic_cast<juce::ComboBox*>(control))
        return combo->getSelectedItemIndex();
    return 0.0;
}

// A combo box with 3 items takes 7 as index 2, -1 as 0 and 1.9 as 1, the cast dropping the
// fraction.
void ComponentPresetControls::setControlValue(const juce::String& name, double value,
                                              juce::NotificationType notification)
{
    auto* control = find(name);
    if (auto* slider = dynamic_cast<juce::Slider*>(control)) {
        if (std::isfinite(value))
            slider->setValue(value, notification);
    } else if (auto* button = dynamic_cast<juce::Button*>(control)) {
        button->setToggleState(value != 0.0, notification);
    } else if (auto* combo = dynamic_cast<juce::ComboBox*>(control)) {
        // The index is limited to the items, as the parameter behind the box
        // limits its value to its range: the box always shows an item.
        if (combo->getNumItems() > 0 && !std::isnan(value))
            combo->setSelectedItemIndex((int) juce::jlimit(0.0, (double) combo->getNumItems() - 1.0, value),
                                        notification);
    }
}

void ComponentPresetControls::showPresetName(const juce::String& name)
{
    presetNameButton.setName(name);
    // Component::setName alone does not redraw, so the new name needs this repaint.
    presetNameButton.repaint();
}

} // namespace Tarvel::Presets
