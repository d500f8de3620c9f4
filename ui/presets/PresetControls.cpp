#include "PresetControls.h"

#include <cmath>

namespace Tarvel::Presets {
namespace {

// Direct children first: the controls sit right under the root component.
juce::Component* findByName(juce::Component& parent, const juce::String& name)
{
    for (auto* child : parent.getChildren())
        if (child->getName() == name)
            return child;
    for (auto* child : parent.getChildren())
        if (auto* found = findByName(*child, name))
            return found;
    return nullptr;
}

} // namespace

ComponentPresetControls::ComponentPresetControls(juce::Component& rootComponent, juce::Component& nameButton)
    : root(rootComponent), presetNameButton(nameButton)
{
}

juce::Component* ComponentPresetControls::find(const juce::String& name) const
{
    return name.isEmpty() ? nullptr : findByName(root, name);
}

double ComponentPresetControls::controlValue(const juce::String& name) const
{
    auto* control = find(name);
    if (auto* slider = dynamic_cast<juce::Slider*>(control))
        return slider->getValue();
    if (auto* button = dynamic_cast<juce::Button*>(control))
        return button->getToggleState() ? 1.0 : 0.0;
    if (auto* combo = dynamic_cast<juce::ComboBox*>(control))
        return combo->getSelectedItemIndex();
    return 0.0;
}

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
        // The item at index i carries the id i + 1; id 0 selects none.
        const int id = value >= 0.0 && value < 65536.0 ? static_cast<int>(value) + 1 : 0;
        combo->setSelectedId(combo->indexOfItemId(id) >= 0 ? id : 0, notification);
    }
}

void ComponentPresetControls::showPresetName(const juce::String& name)
{
    presetNameButton.setName(name);
    presetNameButton.repaint();
}

} // namespace Tarvel::Presets
