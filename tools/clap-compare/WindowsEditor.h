// The editor of a loaded plug-in in a Win32 window (Windows builds only).
#pragma once

#include "ClapHost.h"

#include <string>

namespace ClapCompare {

// Opens the plug-in's gui embedded in a top-level window, runs the window's
// messages and the host's main-thread work for about a second, saves the
// window's client area as a 24-bit BMP, then closes everything. Returns an
// empty text on success, else what failed (a blank picture counts as failed).
std::string showEditorAndCapture(TarvelHost::ClapInstance& instance, const std::string& bmpPath);

} // namespace ClapCompare
