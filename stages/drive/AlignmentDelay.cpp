#include "drive/AlignmentDelay.h"

#include "host/patchkit/Signals.h"

#include <cmath>

namespace Tarvel {

void AlignmentDelay::prepare(double sampleRate, Patchkit::DataRef& storage)
{
    fadeLength = static_cast<int>(sampleRate * 50.0 * 0.001);
    current = -1;
    const double seconds = std::floor(sampleRate);
    maxDelay = seconds > 0 ? static_cast<Index>(seconds) : 0;
    const Index size = Patchkit::nextPowerOfTwo(maxDelay < 2 ? 2 : maxDelay);
    const bool fresh = storage.requestSize(size, 1);
    storage.buffer().setSampleRate(sampleRate);
    storage.markFilled();
    line.attach(storage.buffer().data(), storage.buffer().frames(), maxDelay);
    settled = {};
    if (fresh)
        written = false; // new storage comes zero-filled
    clearLine();
}

void AlignmentDelay::reset() noexcept
{
    clearLine();
    current = -1;
    fadeRemaining = 0;
    settled = {};
}

void AlignmentDelay::clearLine() noexcept
{
    // A second of samples: zeroed only when something was written since it was last zero.
    if (written)
        line.reset();
    else
        line.resetIndices();
    written = false;
}

namespace {
// After this sample's write: a whole delay reads the sample itself, a fractional one interpolates.
inline double readDelayed(const DelayLine& line, double delay) noexcept
{
    return std::floor(delay) == delay ? line.read(delay) : line.readCubic(delay);
}
} // namespace

void AlignmentDelay::process(const double* in, double* out, Index n, double delaySamples) noexcept
{
    written = true;
    Index i = 0;
    for (; i < n; ++i) {
        if (current == -1)
            current = delaySamples;
        if (fadeRemaining == 0 && delaySamples == current)
            break; // settled: the rest of the block reads at one delay
        line.write(in[i]);
        if (fadeRemaining > 0) {
            const double toOld = static_cast<double>(fadeRemaining) / static_cast<double>(fadeLength);
            out[i] = readDelayed(line, current) * (1.0 - toOld) + readDelayed(line, previous) * toOld;
            --fadeRemaining;
        } else {
            out[i] = readDelayed(line, current);
            fadeRemaining = fadeLength - 1;
            previous = current;
            current = delaySamples;
        }
        line.step();
    }
    if (i == n)
        return;
    // How a settled delay reads, worked out once for as long as it holds.
    if (!(delaySamples == settled.delay)) {
        settled.delay = delaySamples;
        settled.whole = std::floor(delaySamples) == delaySamples && delaySamples >= 0;
        settled.tap = line.cubicReadAfterWrite(delaySamples);
        settled.blockwise = !settled.whole && line.canWriteAndReadCubic(settled.tap);
    }
    if (settled.whole) {
        const auto whole = static_cast<Index>(delaySamples);
        for (; i < n; ++i) {
            line.write(in[i]);
            out[i] = line.readAt(whole);
            line.step();
        }
    } else if (settled.blockwise) {
        line.writeAndReadCubic(in + i, out + i, n - i, settled.tap);
    } else {
        for (; i < n; ++i) {
            line.write(in[i]);
            out[i] = line.readCubic(settled.tap);
            line.step();
        }
    }
}

} // namespace Tarvel
