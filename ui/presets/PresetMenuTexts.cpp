#include "PresetMenuTexts.h"

namespace Tarvel::Presets {

std::array<juce::String, presetActionCount> presetMenuActionTexts()
{
    return {"Open presets folder...", "Save as default", "Copy", "Paste", "Randomize", "Save as..."};
}

} // namespace Tarvel::Presets
