/*
 * Gathers the menu labels from the shared text table; their order must match PresetAction, whose
 * values index the array.
 */
#include "PresetMenuTexts.h"

#include "look/TextTable.h"

namespace Tarvel::Presets {

std::array<juce::String, presetActionCount> presetMenuActionTexts()
{
    const auto& t = Look::texts();
    return {t.menuOpenPresetsFolder, t.menuSaveAsDefault, t.menuCopy, t.menuPaste, t.menuRandomize, t.menuSaveAs};
}

} // namespace Tarvel::Presets
