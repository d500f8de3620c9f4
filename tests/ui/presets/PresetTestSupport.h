// Shared fixtures of the preset tests: the 20 preset controls as real JUCE
// controls, a recorder of every control change, and file helpers.
#pragma once

#include "presets/PresetControls.h"
#include "presets/PresetText.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <stdexcept>
#include <memory>
#include <string>
#include <vector>

namespace PresetTests {

using namespace Tarvel::Presets;

// The preset controls with the editor's names, ranges and items.
class TestFace : public juce::Component {
public:
    // Builds one control for each preset key, of the type its kind asks for. Nothing is selected
    // in the combo boxes, so they start at index -1.
    TestFace()
    {
        for (const auto& key : presetKeys) {
            const juce::String name = key.control;
            std::unique_ptr<juce::Component> control;
            if (key.kind == ControlKind::knob) {
                auto slider = std::make_unique<juce::Slider>(juce::Slider::RotaryVerticalDrag, juce::Slider::NoTextBox);
                // An interval of 0 means no snapping, so values such as 36.3234 are kept as they
                // are. The lower end of 20 is why a zero from a preset ends at 20.
                if (name == "Tap Tempo")
                    slider->setRange(20.0, 500.0, 0.0);
                else
                    slider->setRange(0.0, 100.0, 0.0);
                control = std::move(slider);
            } else if (key.kind == ControlKind::toggle) {
                control = std::make_unique<juce::ToggleButton>();
            } else {
                auto combo = std::make_unique<juce::ComboBox>();
                // Ids start at 1 because JUCE uses 0 for no selection, so an item's id is its
                // index plus 1.
                combo->addItemList(itemsOf(name), 1);
                control = std::move(combo);
            }
            // The name is the only link between a key and its control: get() below searches by it,
            // including the trailing blank in "Reverb ".
            control->setName(name);
            addAndMakeVisible(*control);
            controls.push_back(std::move(control));
        }
        addAndMakeVisible(nameButton);
    }

    static juce::StringArray itemsOf(const juce::String& combo)
    {
        if (combo == "Global Mode")
            return {"Original", "Extended"};
        if (combo == "Sync Mode")
            return {"Free", "Tap", "DAW"};
        if (combo == "FX Route")
            return {"Parallel", "T->R", "R->T"};
        if (combo == "Tails")
            return {"Tails Off", "Tails On"};
        if (combo == "Drive")
            return {"Drive Off", "Drive 1", "Drive 2", "Drive 3"};
        // The fallback for names not listed above, which now means Channel Mode. A new combo key
        // would get these items too unless it has its own case.
        return {"Mono->Mono", "Mono->Stereo", "Stereo->Stereo"};
    }

    // A misspelt name throws runtime_error and a control of another type throws bad_cast, so a
    // wrong lookup ends the test instead of returning something unusable.
    template <typename T>
    T& get(const juce::String& name)
    {
        for (auto& c : controls)
            if (c->getName() == name)
                return dynamic_cast<T&>(*c);
        throw std::runtime_error("no control " + name.toStdString());
    }

    juce::Slider& slider(const juce::String& name) { return get<juce::Slider>(name); }
    juce::ToggleButton& toggle(const juce::String& name) { return get<juce::ToggleButton>(name); }
    juce::ComboBox& combo(const juce::String& name) { return get<juce::ComboBox>(name); }

    juce::TextButton nameButton;
    // Needs nameButton declared before it. The preset controls don't exist yet at this point; the
    // constructor body adds them.
    ComponentPresetControls presetControls{*this, nameButton};

private:
    std::vector<std::unique_ptr<juce::Component>> controls;
};

// Forwards to the real controls and records every change in order.
class RecordingControls : public PresetControls {
public:
    struct Change {
        juce::String name;
        double value;
        juce::NotificationType notification;
    };

    explicit RecordingControls(PresetControls& target) : inner(target) {}

    double controlValue(const juce::String& name) const override { return inner.controlValue(name); }
    // Records the value as requested, before the control limits it. A Tap Tempo of 0 is recorded
    // as 0 although the slider then shows 20.
    void setControlValue(const juce::String& name, double value, juce::NotificationType notification) override
    {
        changes.push_back({name, value, notification});
        inner.setControlValue(name, value, notification);
    }
    void showPresetName(const juce::String& name) override
    {
        names.push_back(name);
        inner.showPresetName(name);
    }

    std::vector<juce::String> changedNames() const
    {
        std::vector<juce::String> result;
        for (const auto& c : changes)
            result.push_back(c.name);
        return result;
    }

    // Grows until a test clears it, which is needed before checking a second action on its own.
    std::vector<Change> changes;
    std::vector<juce::String> names;

private:
    // Not owned; the target must outlive the recorder.
    PresetControls& inner;
};

// Returns the raw bytes without converting line ends or encoding, so tests compare exactly what is
// on disk.
inline std::string fileBytes(const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData(block);
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

inline void writeBytes(const juce::File& file, const std::string& bytes)
{
    file.getParentDirectory().createDirectory();
    // JUCE's output stream starts at the end of an existing file, so without this the new bytes
    // would be added to the old ones.
    file.deleteFile();
    // The stream is flushed and closed when it goes out of scope, so the file is complete when the
    // function returns.
    juce::FileOutputStream out(file);
    out.write(bytes.data(), bytes.size());
}

// The values of all 20 controls, in key order.
inline PresetValues valuesOf(const PresetControls& controls)
{
    PresetValues values{};
    for (size_t k = 0; k < presetKeys.size(); ++k)
        values[k] = controls.controlValue(presetKeys[k].control);
    return values;
}

} // namespace PresetTests
