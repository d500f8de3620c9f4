/*
 * Keeps one writable copy of a theme's colours, which selectTheme overwrites whole and
 * currentTheme hands out by reference.
 */
#include "look/ColourTheme.h"

namespace Tarvel::Look {
namespace {
ColourTheme current = themes[pink];
} // namespace

const ColourTheme& currentTheme()
{
    return current;
}

bool selectTheme(int theme)
{
    if (theme < 0 || theme >= themeCount)
        return false;
    current = themes[(size_t)theme];
    return true;
}

} // namespace Tarvel::Look
