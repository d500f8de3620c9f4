// A disengaged pedal copies the host's 32-bit audio straight through; the
// result must be the one the patcher's own processing gives, to the bit, and
// the state it leaves (LFO phases, routing, return lines, clock) must carry on
// as if it had processed every sample: engaging a tremolo later sounds the same.
#include "PatcherTestSupport.h"

#include <cmath>
#include <cstring>
#include <limits>

namespace PatcherTests {
namespace {

struct FloatStereo {
    std::vector<float> left, right;
};

// Renders `in` through the engine's 32-bit path in the given block pattern (in place, as
// hosts through JUCE do), each change posted to arrive at its own sample inside its block.
// With a tempo, the host's transport plays from beat 3.25 and reports its position with
// every block, as DAWs do. passedBlocks: blocks that began with the pedal passing its input through.
FloatStereo renderSession(bool passThrough, const FloatStereo& in, const std::vector<size_t>& pattern,
                          const std::vector<TimedValue>& changes, double playingBpm, size_t& passedBlocks)
{
    PatcherHarness h(embeddedDefaultValues(), 2048);
    h.engine.setPassThroughAllowed(passThrough);
    h.set(Param::ChannelMode, 2);
    h.set(Param::TremoloBypass, 0);
    h.set(Param::ReverbBypass, 0);
    h.set(Param::Tails, 0);
    FloatStereo out{in.left, in.right};
    passedBlocks = 0;
    size_t next = 0;
    for (size_t start = 0, k = 0; start < in.left.size(); ++k) {
        const size_t n = std::min(pattern[k % pattern.size()], in.left.size() - start);
        if (playingBpm > 0) {
            const MillisecondTime now = h.engine.currentTime();
            if (start == 0) {
                h.engine.postEvent(TempoEvent{now, playingBpm});
                h.engine.postEvent(TransportEvent{now, 1});
            }
            const double beats = 3.25 + static_cast<double>(start) * playingBpm / 60.0 / PatcherHarness::sampleRate;
            h.engine.postEvent(BeatTimeEvent{now, beats});
        }
        postChangesDue(h.engine, changes, next, start, n);
        if (h.patcher().mayPassThrough())
            ++passedBlocks;
        float* channels[] = {out.left.data() + start, out.right.data() + start};
        h.engine.process(channels, 2, channels, 2, static_cast<Index>(n));
        start += n;
    }
    return out;
}

TEST(PassThrough, DisengagedStretchesSoundAsTheProcessedPathToTheBit)
{
    constexpr size_t frames = 64000;
    FloatStereo in{std::vector<float>(frames), std::vector<float>(frames)};
    for (size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / PatcherHarness::sampleRate;
        const double envelope = std::exp(-5.0 * std::fmod(t, 0.4));
        in.left[i] = static_cast<float>(envelope * 0.5 * std::sin(6.283185307179586 * 220.0 * t));
        in.right[i] = static_cast<float>(envelope * 0.4 * std::sin(6.283185307179586 * 329.6 * t));
    }
    // What the input check and the silent reverb's sum must treat alike on both paths.
    for (size_t i : {3000u, 3001u, 41000u, 41001u, 41002u})
        in.left[i] = in.right[i] = -0.0f;
    in.left[2000] = std::numeric_limits<float>::quiet_NaN();
    in.right[2001] = 3.0e6f;
    in.left[42000] = -std::numeric_limits<float>::infinity();

    struct Session {
        const char* what;
        double playingBpm; // 0: no transport
        std::vector<TimedValue> changes;
    };
    const Session sessions[] = {
        {"no transport",
         0,
         {
             {5003, Param::Speed, 90},         // the LFO's rate moves while nothing reads it
             {10007, Param::TremoloBypass, 1}, // engaged: the phase must be where it would have been
             {30011, Param::TremoloBypass, 0}, // crossfade, mute, then the copy again
             {36001, Param::Tails, 1},         // the dry path now adds the silent reverb
             {45001, Param::ChannelMode, 1},   // output 2 from input 1
             {52117, Param::TremoloBypass, 1},
             {58000, Param::TremoloBypass, 0},
         }},
        {"a playing transport, the LFO locked to its beats",
         97,
         {
             {0, Param::SyncMode, 2},
             {5003, Param::Speed, 90},         // another note length while nothing reads the phase
             {10007, Param::TremoloBypass, 1}, // engaged mid-song: on the beat where it would have been
             {30011, Param::TremoloBypass, 0},
             {36001, Param::Tails, 1},
             {52117, Param::TremoloBypass, 1},
             {58000, Param::TremoloBypass, 0},
         }},
    };
    const std::vector<size_t> pattern = {512, 128, 1, 512, 300, 7, 64, 2048, 511, 33, 1000, 2, 256};
    for (const Session& session : sessions) {
        SCOPED_TRACE(session.what);
        size_t passedFast = 0, passedReference = 0;
        const FloatStereo fast = renderSession(true, in, pattern, session.changes, session.playingBpm, passedFast);
        const FloatStereo reference = renderSession(false, in, pattern, session.changes, session.playingBpm, passedReference);
        EXPECT_GT(passedFast, 40u) << "the copy never ran";

        for (int channel = 0; channel < 2; ++channel) {
            const auto& a = channel == 0 ? fast.left : fast.right;
            const auto& b = channel == 0 ? reference.left : reference.right;
            size_t first = frames;
            for (size_t i = 0; i < frames && first == frames; ++i)
                if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0)
                    first = i;
            EXPECT_EQ(first, frames) << "channel " << channel << ": first difference at sample " << first << " ("
                                     << (first < frames ? a[first] : 0.0f) << " against "
                                     << (first < frames ? b[first] : 0.0f) << ")";
        }
        // The tremolo sounds where it was engaged (the session is not all copy).
        double difference = 0;
        for (size_t i = 12000; i < 30000; ++i)
            difference = std::max(difference, std::fabs(static_cast<double>(fast.left[i]) - in.left[i]));
        EXPECT_GT(difference, 0.01);
    }
}

// The LFO samples Speed every 100 ms whether or not a tremolo reads it: with the tremolos
// disengaged (copied straight through, or processed), each sample reaches the rates at the
// very block it reaches them with a tremolo engaged.
TEST(PassThrough, DisengagedLfoTakesEachSpeedSampleWhereAnEngagedOneDoes)
{
    struct Session {
        double tremoloOn;
        bool passThrough;
    };
    const std::vector<TimedValue> changes = {
        {5003, Param::Speed, 90}, {20011, Param::Speed, 10}, {33001, Param::Speed, 55}, {41017, Param::Speed, 100}};
    const std::vector<size_t> pattern = {37, 512, 1, 300, 64, 2048, 5, 1000};
    constexpr size_t frames = 56000;
    auto rates = [&](const Session& session) {
        PatcherHarness h(embeddedDefaultValues(), 2048);
        h.engine.setPassThroughAllowed(session.passThrough);
        h.set(Param::ChannelMode, 2);
        h.set(Param::TremoloBypass, session.tremoloOn);
        h.set(Param::ReverbBypass, 0);
        h.set(Param::Tails, 0);
        std::vector<float> left(frames, 0.25f), right(frames, -0.25f);
        std::vector<std::pair<double, double>> seen;
        size_t next = 0;
        for (size_t start = 0, k = 0; start < frames; ++k) {
            const size_t n = std::min(pattern[k % pattern.size()], frames - start);
            postChangesDue(h.engine, changes, next, start, n);
            float* channels[] = {left.data() + start, right.data() + start};
            h.engine.process(channels, 2, channels, 2, static_cast<Index>(n));
            seen.emplace_back(h.patcher().lfoStage().freeRate(), h.patcher().lfoStage().tapRate());
            start += n;
        }
        return seen;
    };
    const auto engaged = rates({1, true});
    EXPECT_NE(engaged.front(), engaged.back()) << "Speed never reached the rates";
    for (const Session& session : {Session{0, true}, Session{0, false}}) {
        const auto disengaged = rates(session);
        ASSERT_EQ(disengaged.size(), engaged.size());
        for (size_t k = 0; k < engaged.size(); ++k)
            ASSERT_EQ(disengaged[k], engaged[k]) << "block " << k << (session.passThrough ? ", copied" : ", processed");
    }
}

} // namespace
} // namespace PatcherTests
