// The sound stays as it was: a short render of each configuration (both
// channels, every 16th sample) matches the reference renders kept beside the
// test within 1e-9 of full scale. A speed-up that changes the arithmetic must
// stay inside that; a change of the sound on purpose writes new references:
//   TARVEL_WRITE_RENDER_REFERENCE=1 build/tests/tests_engine --gtest_filter='RenderReference*'
// (the noise floors are seeded, so Original renders the same every run).
#include "PatcherTestSupport.h"

#include "host/patchkit/Events.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace {

using namespace PatcherTests;

// Keeping every 16th of 12000 frames leaves 750 frames, or 1500 values for the two channels. This
// and keepEvery fix the layout of the reference file, so changing either calls for new references.
constexpr size_t renderFrames = 12000; // 0.25 s
constexpr size_t keepEvery = 16;
// 256 does not divide 12000: 46 full blocks are followed by one of 224 frames, so a shorter final
// block is part of each render.
constexpr Index renderBlock = 256;
constexpr double tolerance = 1e-9;
const char* const referencePath = TARVEL_TEST_DATA_DIR "/render-reference.bin";

struct Configuration {
    const char* name;
    std::vector<std::pair<Index, double>> settings; // on top of the embedded default preset
    double hostTempo = 0;                          // > 0: the host plays at this tempo
};

// The order of this list is the layout of the reference file, which holds bare numbers without
// names: entry k is compared with the k-th stretch. A new entry changes the expected size;
// swapping two keeps the size but compares each with the other's reference.
const std::vector<Configuration>& configurations()
{
    static const std::vector<Configuration> list = {
        {"default preset", {}},
        {"default preset, phase 50", {{Param::Phase, 50}}},
        {"Extended stereo parallel", {{Param::ChannelMode, 2}}},
        {"Extended stereo tremolo->reverb", {{Param::ChannelMode, 2}, {Param::FxRoute, 1}, {Param::Phase, 25}}},
        {"Extended stereo reverb->tremolo, amplitude, dark",
         {{Param::ChannelMode, 2}, {Param::FxRoute, 2}, {Param::TremoloMode, 1}, {Param::ReverbMode, 1}}},
        {"Extended mono->stereo, reverb only, tails",
         {{Param::ChannelMode, 1}, {Param::TremoloBypass, 0}, {Param::Tails, 1}, {Param::Drive, 1}}},
        {"Extended stereo, tremolo only, fast",
         {{Param::ChannelMode, 2}, {Param::ReverbBypass, 0}, {Param::Drive, 3}, {Param::Speed, 100}}},
        {"host sync, playing", {{Param::SyncMode, 2}}, 133.0},
        {"tap tempo", {{Param::SyncMode, 1}, {Param::TapTempo, 90}, {Param::Speed, 80}}},
        {"Original, drive engaged", {{Param::GlobalMode, 0}}},
        {"Original tremolo->reverb, phase 50", {{Param::GlobalMode, 0}, {Param::FxRoute, 1}, {Param::Phase, 50}}},
        {"Extended stereo disengaged", {{Param::ChannelMode, 2}, {Param::TremoloBypass, 0}, {Param::ReverbBypass, 0}}},
    };
    return list;
}

// Plucked-chord-like input: decaying partials, different per channel, with a rest.
Stereo testInput()
{
    Stereo in{SignalVector(renderFrames), SignalVector(renderFrames)};
    for (size_t i = 0; i < renderFrames; ++i) {
        const double t = static_cast<double>(i) / PatcherHarness::sampleRate;
        // The envelope still stands at about 0.32 when it is cut at frame 9000, so the last 3000
        // frames hold only what the patcher goes on sounding without input.
        const double envelope = i < 9000 ? std::exp(-6.0 * t) : 0.0;
        in.left[i] = envelope * (0.4 * std::sin(6.283185307179586 * 196.0 * t) + 0.2 * std::sin(6.283185307179586 * 587.3 * t) +
                                 0.1 * std::sin(6.283185307179586 * 2349.0 * t));
        in.right[i] = envelope * (0.35 * std::sin(6.283185307179586 * 246.9 * t) + 0.2 * std::sin(6.283185307179586 * 740.0 * t) +
                                  0.1 * std::sin(6.283185307179586 * 3136.0 * t));
    }
    return in;
}

// Both channels, every keepEvery-th frame.
std::vector<double> renderConfiguration(const Configuration& c)
{
    // A new harness for each configuration keeps the state of one render out of the next. The
    // tremolo seeds are 0.125 left and 1.125 right, the reverb seeds 0.375 and 1.375.
    PatcherHarness h(embeddedDefaultValues(), renderBlock, seededNoiseFloors(0.125, 0.375));
    // The harness has already rendered one silent block, so these changes reach an engine that
    // started from the default preset.
    for (const auto& [index, value] : c.settings)
        h.set(index, value);
    const Stereo in = testInput();
    Stereo out{SignalVector(renderFrames), SignalVector(renderFrames)};
    double beats = 0;
    for (size_t start = 0; start < renderFrames; start += renderBlock) {
        const size_t n = std::min<size_t>(renderBlock, renderFrames - start);
        // Tempo, transport and position are posted anew for each block, stamped with its start,
        // and must be posted before it is rendered. At 133 beats per minute a block of 256 frames
        // moves the position on by 256 / 48000 * 133 / 60, about 0.0118 beats.
        if (c.hostTempo > 0) {
            const MillisecondTime now = h.engine.currentTime();
            h.engine.postEvent(TempoEvent{now, c.hostTempo});
            h.engine.postEvent(TransportEvent{now, 1});
            h.engine.postEvent(BeatTimeEvent{now, beats});
            beats += static_cast<double>(n) / PatcherHarness::sampleRate * c.hostTempo / 60.0;
        }
        // n never exceeds the harness's block size, so this is a single call of the engine and the
        // events posted above fall into this very block.
        const Stereo piece = h.render(slice(in.left, start, n), slice(in.right, start, n), n);
        std::copy(piece.left.begin(), piece.left.end(), out.left.begin() + static_cast<long>(start));
        std::copy(piece.right.begin(), piece.right.end(), out.right.begin() + static_cast<long>(start));
    }
    std::vector<double> kept;
    // The channels are interleaved: values 2j and 2j + 1 are left and right of frame 16j.
    for (size_t i = 0; i < renderFrames; i += keepEvery) {
        kept.push_back(out.left[i]);
        kept.push_back(out.right[i]);
    }
    return kept;
}

TEST(RenderReference, EveryConfigurationSoundsAsTheReferenceWithin1e9)
{
    std::vector<std::vector<double>> renders;
    for (const Configuration& c : configurations())
        renders.push_back(renderConfiguration(c));
    const size_t perRender = renders.front().size();

    // The variable only has to exist; its value is not looked at. A writing run compares nothing,
    // so it ends as skipped, not as passed.
    if (std::getenv("TARVEL_WRITE_RENDER_REFERENCE") != nullptr) {
        std::ofstream file(referencePath, std::ios::binary | std::ios::trunc);
        ASSERT_TRUE(file) << referencePath;
        for (const auto& r : renders)
            file.write(reinterpret_cast<const char*>(r.data()), static_cast<std::streamsize>(r.size() * sizeof(double)));
        GTEST_SKIP() << "wrote " << referencePath;
    }

    std::ifstream file(referencePath, std::ios::binary);
    ASSERT_TRUE(file) << "missing " << referencePath;
    std::vector<double> reference(perRender * renders.size());
    file.read(reinterpret_cast<char*>(reference.data()), static_cast<std::streamsize>(reference.size() * sizeof(double)));
    // With no header in the file, its length is the check on the layout: 12 configurations of 1500
    // doubles make 144000 bytes. A shorter file stops here, before values are compared with the
    // wrong render.
    ASSERT_EQ(static_cast<size_t>(file.gcount()), reference.size() * sizeof(double)) << "reference renders of another layout";

    for (size_t k = 0; k < renders.size(); ++k) {
        double worst = 0;
        size_t worstAt = 0;
        double loudest = 0;
        for (size_t i = 0; i < perRender; ++i) {
            const double expected = reference[k * perRender + i];
            const double difference = std::fabs(renders[k][i] - expected);
            loudest = std::max(loudest, std::fabs(expected));
            if (!(difference <= worst)) {
                worst = difference;
                worstAt = i;
            }
        }
        std::ostringstream shown;
        shown << worst;
        RecordProperty(configurations()[k].name, shown.str());
        // A silent render would match a silent reference, so the reference itself has to reach
        // above 0.01 somewhere.
        EXPECT_GT(loudest, 0.01) << configurations()[k].name << ": the reference is silent";
        // The frame is worked back from the interleaved index: 37 gives 37 / 2 = 18, times 16 is
        // frame 288, and the odd index means right.
        EXPECT_LE(worst, tolerance) << configurations()[k].name << ": differs by " << worst << " at frame "
                                    << (worstAt / 2) * keepEvery << (worstAt % 2 == 0 ? " left" : " right");
    }
}

} // namespace
