// A processor that can tell whether a host state was accepted implements this
// next to juce::AudioProcessor; the CLAP wrapper then reports a rejected blob
// to the host as a failed load. Without it the wrapper can only assume success.
#pragma once

namespace TarvelClap {

class CheckedStateLoad {
public:
    virtual ~CheckedStateLoad() = default;

    // Main thread. Applies the state and returns true, or returns false and
    // leaves the running state exactly as it was.
    virtual bool setStateInformationChecked(const void* data, int sizeInBytes) = 0;
};

} // namespace TarvelClap
