// The version and build lines of the About page, built once when the
// library loads.
#pragma once

#include <juce_core/juce_core.h>

namespace Tarvel::Look {

// "Version: beta 0.1.0"
extern const juce::String versionText;
// "Build: " and the local date and time of the build, as "31 Dec 2026 01:59hs".
extern const juce::String buildText;

// The build moment given as the compiler's __DATE__ ("Dec 31 2026") and
// __TIME__ ("01:59:00"), as a "%d %b %Y %H:%Mhs" text; empty when unreadable.
juce::String formatBuildMoment(const char* date, const char* time);

} // namespace Tarvel::Look
