// Controls and parameters follow each other: user moves reach the host-facing
// parameter inside a change gesture; host and patcher changes move the
// controls without notification, so nothing comes back as an echo.
#include "editor/RootComponent.h"

#include <cmath>

namespace {

// Combo boxes hold the item whose index (id - 1) is the plain value; 0 = none.
int itemIdForValue(const juce::ComboBox& box, double value)
{
    if (!std::isfinite(value) || value < 0.0 || value >= box.getNumItems())
        return 0;
    return box.getItemId((int) value);
}

} // namespace

void RootComponent::bindToProcessor(juce::AudioProcessor& audioProcessor, Patchkit::ParameterInterface& core)
{
    processor = &audioProcessor;
    coreObject = &core;
    parameterIndexByName.clear();
    sliders.clear();
    toggles.clear();
    combos.clear();

    const auto count = (int) core.parameterCount();
    for (int i = 0; i < count; ++i) {
        const juce::String id(core.parameterId((Patchkit::Index) i));
        const double value = core.parameterValue((Patchkit::Index) i);
        parameterIndexByName.emplace(id, i);

        auto* control = findControl(id);
        if (auto* slider = dynamic_cast<juce::Slider*>(control)) {
            sliders.set(i, slider);
            Patchkit::ParameterInfo info;
            core.parameterInfo((Patchkit::Index) i, &info);
            if (info.max > info.min)
                slider->setRange(info.min, info.max, 0.0);
            slider->setValue(value, juce::sendNotificationAsync);
        } else if (auto* button = dynamic_cast<juce::Button*>(control)) {
            toggles.set(i, button);
            button->setClickingTogglesState(true);
            button->setToggleState(value > 0.5, juce::dontSendNotification);
        } else if (auto* box = dynamic_cast<juce::ComboBox*>(control)) {
            combos.set(i, box);
            // No notification: showing the current value must not send it back
            // to the host as a gesture when the editor opens.
            box->setSelectedId(itemIdForValue(*box, value), juce::dontSendNotification);
        }
    }
    repaint();
}

int RootComponent::parameterIndexForName(const juce::String& name) const
{
    const auto found = parameterIndexByName.find(name);
    return found != parameterIndexByName.end() ? found->second : -1;
}

void RootComponent::sendToHost(int index, float normalisedValue)
{
    auto* parameter = processor->getParameters()[index];
    parameter->beginChangeGesture();
    parameter->setValueNotifyingHost(normalisedValue);
    parameter->endChangeGesture();
}

void RootComponent::sliderValueChanged(juce::Slider* slider)
{
    if (processor == nullptr)
        return;
    if (slider == speed.get())
        repaint();
    const int index = parameterIndexForName(slider->getName());
    if (index < 0 || index >= processor->getParameters().size())
        return;
    const auto normalised = (float) coreObject->toNormalized((Patchkit::Index) index, slider->getValue());
    if (processor->getParameters()[index]->getValue() != normalised)
        sendToHost(index, normalised);
}

void RootComponent::buttonClicked(juce::Button* button)
{
    if (processor == nullptr)
        return;
    if (button == closeButton.get())
        leaveAboutPage();
    else if (button == prevPreset.get())
        selectPreviousPreset();
    else if (button == nextPreset.get())
        selectNextPreset();
    else if (button == presetName.get()) {
        // Named after the current preset, which may be named like a parameter:
        // it is no parameter's control.
        showPresetMenu();
        return;
    }
    else if (button == helpButton.get())
        showHelpMenu();
    else if (button == tap.get())
        repaint();

    const int index = parameterIndexForName(button->getName());
    if (index < 0 || index >= processor->getParameters().size())
        return;
    const float value = button->getToggleState() ? 1.0f : 0.0f;
    if (processor->getParameters()[index]->getValue() != value)
        sendToHost(index, (float) coreObject->toNormalized((Patchkit::Index) index, value));
}

void RootComponent::comboBoxChanged(juce::ComboBox* box)
{
    if (processor == nullptr)
        return;
    if (box == syncMode.get() || box == globalMode.get())
        repaint();
    const int index = parameterIndexForName(box->getName());
    // Nothing selected is no choice of the user's: nothing to send.
    if (index < 0 || index >= processor->getParameters().size() || box->getSelectedItemIndex() < 0)
        return;
    // Sent even when the item did not change: choosing it again is a gesture.
    sendToHost(index, (float) coreObject->toNormalized((Patchkit::Index) index, box->getSelectedItemIndex()));
}

void RootComponent::parameterChanged(int index, float normalisedValue)
{
    if (processor == nullptr)
        return;
    const double plain = coreObject->fromNormalized((Patchkit::Index) index, normalisedValue);
    if (auto* slider = sliders[index])
        if (slider->getThumbBeingDragged() < 0)
            slider->setValue(plain, juce::dontSendNotification);
    if (auto* button = toggles[index])
        button->setToggleState(plain > 0.5, juce::dontSendNotification);
    if (auto* box = combos[index]) {
        box->setSelectedId(itemIdForValue(*box, plain), juce::dontSendNotification);
        repaint();
    }
}
