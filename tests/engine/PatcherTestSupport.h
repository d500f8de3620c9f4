// The top-level patcher under the real engine: a fake default preset, block
// rendering at 48 kHz, and direct parameter changes between blocks (the
// test thread is the engine's only thread here).
#pragma once

#include "DefaultPresetSource.h"
#include "patchmatic.h"

#include "host/patchkit/Engine.h"
#include "host/patchkit/Events.h"
#include "tests/support/Signals.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

namespace PatcherTests {

using namespace Patchkit;
using TarvelTest::SignalVector;

// The embedded default preset's values (Extended mode, both effects engaged).
inline Tarvel::StartingValues embeddedDefaultValues()
{
    Tarvel::StartingValues v{};
    v[Param::Intensity] = 80;  v[Param::Speed] = 50;        v[Param::Volume] = 50;       v[Param::Dwell] = 70;
    v[Param::Reverb] = 50;     v[Param::TremoloMode] = 0;   v[Param::ReverbMode] = 0;    v[Param::TremoloBypass] = 1;
    v[Param::ReverbBypass] = 1; v[Param::GlobalMode] = 1;   v[Param::SyncMode] = 0;      v[Param::FxRoute] = 0;
    v[Param::Tails] = 0;       v[Param::Dry] = 100;         v[Param::Drive] = 0;         v[Param::Gain] = 30;
    v[Param::Noise] = 0;       v[Param::ChannelMode] = 0;   v[Param::Phase] = 0;         v[Param::TapTempo] = 110;
    return v;
}

// Installs a default-preset source for the lifetime of the object.
class ScopedDefaultPreset {
public:
    explicit ScopedDefaultPreset(std::optional<Tarvel::StartingValues> values)
    {
        Tarvel::setDefaultPresetSource([values] { return values; });
    }
    ~ScopedDefaultPreset() { Tarvel::setDefaultPresetSource({}); }
};

struct Stereo {
    SignalVector left, right;
};

class PatcherHarness {
public:
    static constexpr double sampleRate = 48000.0;

    // Starts from the given default preset (Extended mode by default: no noise
    // floor, so runs are deterministic).
    // beforeStart runs on the installed patcher before its first block (seeding its noise, say).
    explicit PatcherHarness(std::optional<Tarvel::StartingValues> preset = embeddedDefaultValues(), Index blockSize = 512,
                            const std::function<void(patchmatic&)>& beforeStart = {})
        : block(blockSize)
    {
        {
            ScopedDefaultPreset source(preset);
            auto owned = makePatcher<patchmatic>();
            top = static_cast<patchmatic*>(owned.get());
            engine.installPatcher(std::move(owned));
        }
        engine.prepare(sampleRate, blockSize);
        if (beforeStart)
            beforeStart(*top);
        renderSilence(1); // start-up: the parameters pass their setters
    }

    patchmatic& patcher() { return *top; }
    Index blockSize() const { return block; }

    void set(Index index, double value) { top->setParameter(index, value, engine.currentTime()); }
    double value(Index index) const { return top->parameterValue(index); }

    // One call of the engine per block; inputs shorter than frames read zeros.
    Stereo render(const SignalVector& in1, const SignalVector& in2, size_t frames)
    {
        Stereo out{SignalVector(frames), SignalVector(frames)};
        std::vector<double> a(block), b(block), l(block), r(block);
        for (size_t start = 0; start < frames; start += block) {
            const size_t n = std::min<size_t>(block, frames - start);
            for (size_t i = 0; i < n; ++i) {
                a[i] = start + i < in1.size() ? in1[start + i] : 0.0;
                b[i] = start + i < in2.size() ? in2[start + i] : 0.0;
            }
            const double* ins[] = {a.data(), b.data()};
            double* outs[] = {l.data(), r.data()};
            engine.process(ins, 2, outs, 2, n);
            std::copy(l.begin(), l.begin() + static_cast<long>(n), out.left.begin() + static_cast<long>(start));
            std::copy(r.begin(), r.begin() + static_cast<long>(n), out.right.begin() + static_cast<long>(start));
        }
        return out;
    }
    Stereo renderSilence(size_t blocks) { return render({}, {}, blocks * block); }

    Engine engine;

private:
    patchmatic* top = nullptr;
    Index block;
};

// For PatcherHarness's beforeStart: both channels' noise floors seeded (the right one's
// seeds one above the left's), so that Original mode renders the same every run.
inline std::function<void(patchmatic&)> seededNoiseFloors(double tremoloSeed, double reverbSeed)
{
    return [tremoloSeed, reverbSeed](patchmatic& p) {
        for (int channel = 0; channel < 2; ++channel) {
            p.tremoloStage(channel).seedNoise(tremoloSeed + channel);
            p.reverbStage(channel).seedNoise(reverbSeed + channel);
        }
    };
}

// A parameter change a host sends for one sample of its stream.
struct TimedValue {
    size_t sample;
    Index index;
    double value;
};

// Posts the changes from `next` on that fall before start + n to arrive at their own samples
// of the block that starts at sample `start` (call before processing it); moves `next` past them.
inline void postChangesDue(Engine& engine, const std::vector<TimedValue>& changes, size_t& next, size_t start, size_t n)
{
    const MillisecondTime blockTime = engine.currentTime();
    for (; next < changes.size() && changes[next].sample < start + n; ++next) {
        const double offset = static_cast<double>(changes[next].sample - start);
        engine.postEvent(ParameterEvent{changes[next].index, blockTime + offset * 1000.0 / PatcherHarness::sampleRate,
                                        changes[next].value, nullptr, nullptr});
    }
}

inline SignalVector slice(const SignalVector& s, size_t from, size_t count)
{
    return SignalVector(s.begin() + static_cast<long>(from), s.begin() + static_cast<long>(from + count));
}

inline double peak(const SignalVector& s, size_t from = 0, size_t to = SIZE_MAX)
{
    double p = 0;
    for (size_t i = from; i < std::min(to, s.size()); ++i)
        p = std::max(p, std::fabs(s[i]));
    return p;
}

} // namespace PatcherTests
