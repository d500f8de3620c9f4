#include "GuitarPhrase.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace TarvelRender {
namespace {

struct Pluck {
    double start;     // seconds
    double frequency; // Hz
    double gain;
    double pan; // -1 left .. 1 right
};

// Small deterministic noise source for the pluck's excitation.
struct Noise {
    uint32_t state = 0x2545f491u;
    double next()
    {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        return static_cast<double>(state) / 2147483648.0 - 1.0;
    }
};

// Adds one plucked string to the signal: a noise burst circulating in a delay
// line of one period, averaged (the string's damping) and slowly decaying.
void addPluck(StereoSignal& out, const Pluck& pluck, double sampleRate, Noise& noise)
{
    const auto period = static_cast<size_t>(std::max(2.0, std::round(sampleRate / pluck.frequency)));
    std::vector<double> line(period);
    // A softened burst without DC: a raw noise pick sounds harsh, an offset thumps.
    double a = 0.0, b = 0.0, mean = 0.0;
    for (auto& s : line) {
        a += 0.3 * (noise.next() - a);
        b += 0.3 * (a - b);
        s = 3.0 * b;
        mean += s;
    }
    mean /= static_cast<double>(period);
    for (auto& s : line)
        s -= mean;
    const double decaySeconds = 2.5;
    const double loopGain = std::pow(0.001, 1.0 / (pluck.frequency * decaySeconds));
    const double leftGain = pluck.gain * std::sqrt(0.5 * (1.0 - pluck.pan));
    const double rightGain = pluck.gain * std::sqrt(0.5 * (1.0 + pluck.pan));

    const auto first = static_cast<size_t>(pluck.start * sampleRate);
    const auto length = static_cast<size_t>(decaySeconds * 1.6 * sampleRate);
    size_t index = 0;
    for (size_t n = 0; n < length && first + n < out.left.size(); ++n) {
        const size_t nextIndex = (index + 1) % period;
        const double y = line[index];
        line[index] = loopGain * 0.5 * (line[index] + line[nextIndex]);
        index = nextIndex;
        out.left[first + n] += static_cast<float>(y * leftGain);
        out.right[first + n] += static_cast<float>(y * rightGain);
    }
}

void strum(std::vector<Pluck>& plucks, double start, std::initializer_list<double> strings, double gain)
{
    double t = start;
    double pan = -0.3;
    for (double f : strings) {
        plucks.push_back({t, f, gain, pan});
        t += 0.018;
        pan += 0.12;
    }
}

} // namespace

StereoSignal generateGuitarPhrase(double sampleRate)
{
    const double seconds = 6.0;
    StereoSignal out;
    out.left.assign(static_cast<size_t>(seconds * sampleRate), 0.0f);
    out.right.assign(out.left.size(), 0.0f);

    std::vector<Pluck> plucks;
    const double arpeggio[] = {82.41, 123.47, 164.81, 196.00, 246.94, 329.63}; // E minor
    for (int i = 0; i < 6; ++i)
        plucks.push_back({0.3 * i, arpeggio[i], 0.35, -0.4 + 0.16 * i});
    strum(plucks, 2.1, {110.00, 164.81, 220.00, 261.63, 329.63}, 0.22);       // A minor
    strum(plucks, 3.3, {82.41, 123.47, 164.81, 196.00, 246.94, 329.63}, 0.2); // E minor

    Noise noise;
    for (const auto& p : plucks)
        addPluck(out, p, sampleRate, noise);

    // Keep the peak under full scale whatever the overlap.
    float peak = 0.0f;
    for (size_t i = 0; i < out.left.size(); ++i)
        peak = std::max({peak, std::abs(out.left[i]), std::abs(out.right[i])});
    if (peak > 0.8f) {
        const float scale = 0.8f / peak;
        for (size_t i = 0; i < out.left.size(); ++i) {
            out.left[i] *= scale;
            out.right[i] *= scale;
        }
    }
    return out;
}

} // namespace TarvelRender
