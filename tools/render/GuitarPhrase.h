// A short guitar-like test phrase: plucked strings (Karplus-Strong), an E minor
// arpeggio and two strummed chords, about six seconds with room for a tail.
#pragma once

#include <vector>

namespace TarvelRender {

struct StereoSignal {
    std::vector<float> left, right;
};

// Deterministic: the same rate gives the same samples.
StereoSignal generateGuitarPhrase(double sampleRate);

} // namespace TarvelRender
