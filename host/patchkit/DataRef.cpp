/*
 * Holds doubles in one block whose frame and channel counts also give the byte size to free, and
 * asks for a refill whenever a request replaces that block.
 */
#include "DataRef.h"

#include "Platform.h"

namespace Patchkit {

Float64Buffer::~Float64Buffer()
{
    platform().freeZeroed(samples, frameCount * channelCount * sizeof(double));
}

bool Float64Buffer::requestSize(Index frames, Index channels)
{
    if (frames == frameCount && channels == channelCount && (samples != nullptr || frames * channels == 0))
        return false;
    const Index total = frames * channels;
    // Uses the old counts, so it must run before they change; the old samples are lost.
    platform().freeZeroed(samples, frameCount * channelCount * sizeof(double));
    // Zeroed and backed without clearing it byte by byte; no page of it faults on the audio thread.
    samples = total > 0 ? static_cast<double*>(platform().allocateZeroed(total * sizeof(double))) : nullptr;
    // A failed allocation leaves 0 x 0, so repeating the request tries again.
    frameCount = samples != nullptr ? frames : 0;
    channelCount = samples != nullptr ? channels : 0;
    return true;
}

double Float64Buffer::sample(Index frame, Index channel) const noexcept
{
    if (samples == nullptr || frame >= frameCount || channel >= channelCount)
        return 0.0;
    // With 2 channels, frame 3 of channel 1 is at 3 * 2 + 1 = 7.
    return samples[frame * channelCount + channel];
}

bool DataRef::requestSize(Index frames, Index channels)
{
    const bool changed = storage.requestSize(frames, channels);
    // Never cleared here, so an unchanged size keeps an earlier fill pending.
    if (changed)
        needsFill = true;
    return changed;
}

} // namespace Patchkit
