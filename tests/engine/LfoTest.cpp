#include "engine/Lfo.h"

#include "support/Render.h"
#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>

using namespace Tarvel;
using namespace TarvelTest;

namespace {

constexpr double rate = 48000.0;
constexpr Index block = 512;

struct RecordingTapSink : TapTempoSink {
    void setTapTempoFromTap(double bpm, MillisecondTime time) override
    {
        this->bpm = bpm;
        this->time = time;
        ++calls;
    }
    double bpm = -1, time = -1;
    int calls = 0;
};

// Frequency from the rising zero crossings after the first quarter.
double measuredFrequency(const SignalVector& s)
{
    std::vector<double> crossings;
    for (size_t i = s.size() / 4 + 1; i < s.size(); ++i)
        if (s[i - 1] < 0.0 && s[i] >= 0.0)
            crossings.push_back(static_cast<double>(i - 1) + s[i - 1] / (s[i - 1] - s[i]));
    if (crossings.size() < 2)
        return 0.0;
    return rate * static_cast<double>(crossings.size() - 1) / (crossings.back() - crossings.front());
}

class LfoTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        installAndPrepare(lfo, engine, {rate, block});
        lfo.setTapTempoSink(&tap);
        lfo.setupObjects();
        lfo.startupObjects();
    }
    std::vector<SignalVector> run(size_t frames, const Renderer::BlockHook& hook = {}) { return renderer.render({}, 2, frames, hook); }

    TestEngine engine;
    Lfo lfo;
    RecordingTapSink tap;
    Renderer renderer{lfo, engine, {rate, block}};
};

TEST_F(LfoTest, FreeSpeedFiftyIsASineAtThreePointFourHzAndPhaseFiftyInvertsOutputTwo)
{
    lfo.setSyncMode(0.0, 0.0);
    lfo.setSpeed(0.5, 0.0);
    lfo.setPhase(0.5, 0.0);
    const auto out = run(static_cast<size_t>(rate * 2));
    EXPECT_NEAR(lfo.freeRate(), 3.4375, 1e-4);
    EXPECT_NEAR(measuredFrequency(out[0]), lfo.freeRate(), 1e-3);
    for (size_t i = 960; i < out[0].size(); i += 101)
        ASSERT_NEAR(out[1][i], -out[0][i], 1e-9) << i;
    EXPECT_EQ(engine.messagesWith("valout", "LFO/number_obj-48").back().value, 1.0);
}

TEST_F(LfoTest, OutputOneStartsAtZeroAndRises)
{
    lfo.setSyncMode(0.0, 0.0);
    lfo.setSpeed(0.5, 0.0);
    const auto out = run(block * 2);
    EXPECT_NEAR(out[0][block], std::sin(0.0), 1e-12); // the phase only starts moving once the first sample has arrived
    EXPECT_GT(out[0][block + 10], 0.0);
    EXPECT_NEAR(out[0][block + 10], std::sin(6.283185307179586 * 10 * lfo.freeRate() / rate), 1e-9);
}

struct RateRow {
    const char* name;
    double syncMode;
    double speed;
    double expectedHz;
};

constexpr RateRow rateRows[] = {
    {"free, speed 0", 0, 0.0, 0.9104761},
    {"free, speed 100", 0, 1.0, 6.1249287},
    {"tap 120, speed 0", 1, 0.0, 1.0},
    {"tap 120, speed 30", 1, 0.3, 2.0},
    {"tap 120, speed 100", 1, 1.0, 8.0},
    {"host 120, speed 0", 2, 0.0, 1.0},
    {"host 120, speed 50", 2, 0.5, 4.0},
    {"host 120, speed 100", 2, 1.0, 8.0},
};

TEST(LfoRates, FollowFreeTapAndHostModes)
{
    for (const auto& row : rateRows) {
        TestEngine engine;
        Lfo lfo;
        installAndPrepare(lfo, engine, {rate, block});
        lfo.startupObjects();
        lfo.setSyncMode(row.syncMode, 0.0);
        lfo.setTapTempo(120.0, 0.0);
        lfo.receiveTempo(0.0, 120.0);
        lfo.setSpeed(row.speed, 0.0);
        Renderer renderer(lfo, engine, {rate, block});
        const auto out = renderer.render({}, 2, static_cast<size_t>(rate * 4));
        const double rateNow = row.syncMode == 0 ? lfo.freeRate() : (row.syncMode == 1 ? lfo.tapRate() : lfo.syncedRate());
        EXPECT_NEAR(rateNow, row.expectedHz, 1e-6) << row.name;
        EXPECT_NEAR(measuredFrequency(out[0]), row.expectedHz, row.expectedHz * 1e-3) << row.name;
    }
}

TEST_F(LfoTest, SpeedChangeReachesTheFreeRateAtTheNextSamplingPoint)
{
    lfo.setSyncMode(0.0, 0.0);
    lfo.setSpeed(0.0, 0.0);
    // Sampling points every 4800 samples; the change at 150 ms is sampled at
    // sample 9600 (in the block starting at 9216) and reaches the rate at the block after it.
    run(7168);
    lfo.setSpeed(1.0, engine.now);
    run(9216 - 7168);
    EXPECT_NEAR(lfo.freeRate(), Lfo::freeRateForSpeed(0.0), 1e-12);
    run(block); // contains sample 9600
    EXPECT_NEAR(lfo.freeRate(), Lfo::freeRateForSpeed(0.0), 1e-12);
    run(block);
    EXPECT_NEAR(lfo.freeRate(), Lfo::freeRateForSpeed(1.0), 1e-12);
}

TEST_F(LfoTest, TapZeroThenOneAfterHalfASecondGivesOneHundredTwenty)
{
    lfo.setTap(0.0, 1000.0);
    lfo.setTap(1.0, 1500.0);
    EXPECT_EQ(tap.calls, 1);
    EXPECT_DOUBLE_EQ(tap.bpm, 120.0);
    EXPECT_DOUBLE_EQ(tap.time, 1500.0);
    lfo.setTap(0.0, 2000.0);
    lfo.setTap(1.0, 2000.0); // no time since the start: 0, which the Tap Tempo setter raises to 20
    EXPECT_EQ(tap.bpm, 0.0);
    EXPECT_EQ(tap.calls, 2);
    EXPECT_EQ(engine.messagesWith("valout", "LFO/toggle_obj-173").back().value, 1.0);
}

// A host whose beat position the test computes, sent at every block start while it plays.
struct HostTransport {
    double beat = 0;
    double tempo = 120;
    void advance(Index frames) { beat += tempo / 60.0 * static_cast<double>(frames) / rate; }
};

TEST_F(LfoTest, HostTransportLocksThePhaseToTheBeatGridAndFollowsTempoChangesWithoutJumps)
{
    lfo.setSyncMode(2.0, 0.0);
    lfo.setSpeed(0.0, 0.0); // two beats per cycle
    HostTransport host;
    host.beat = 3.0; // half way through a cycle
    lfo.receiveTempo(0.0, host.tempo);
    lfo.receiveTransport(0.0, 1);
    const size_t frames = block * 282; // whole blocks, about 3 s
    const auto out = run(frames, [&](SampleIndex first) {
        if (first > 0)
            host.advance(block);
        if (first == 48128) { // tempo change at a block start
            host.tempo = 90.0;
            lfo.receiveTempo(engine.now, host.tempo);
        }
        lfo.receiveBeatTime(engine.now, host.beat);
    });

    // Before the change the output is sin(2 pi beat / 2) of the host's beat, sample for sample.
    double beat = 3.0;
    for (size_t i = 0; i < 48128; ++i) {
        ASSERT_NEAR(out[0][i], std::sin(6.283185307179586 * std::fmod(beat / 2.0, 1.0)), 1e-6) << i;
        beat += 120.0 / 60.0 / rate;
    }
    // After it the cycle is longer but the output moves on smoothly.
    double largestStep = 0;
    for (size_t i = 1; i < frames; ++i)
        largestStep = std::max(largestStep, std::fabs(out[0][i] - out[0][i - 1]));
    EXPECT_LT(largestStep, 6.283185307179586 * 1.0 / rate * 1.01);
    EXPECT_NEAR(lfo.syncedRate(), 0.75, 1e-12);
    EXPECT_NEAR(out[0][frames - 1], std::sin(6.283185307179586 * std::fmod((host.beat + 90.0 / 60.0 * (block - 1) / rate) / 2.0, 1.0)), 1e-6);
}

TEST_F(LfoTest, SmallHostCorrectionsGlideAndRelocationsJump)
{
    lfo.setSyncMode(2.0, 0.0);
    lfo.setSpeed(1.0, 0.0); // a quarter beat per cycle: 8 Hz at 120
    lfo.receiveTempo(0.0, 120.0);
    lfo.receiveTransport(0.0, 1);
    HostTransport host;
    std::vector<double> beatAtBlock;
    const auto out = run(block * 40, [&](SampleIndex first) {
        if (first > 0)
            host.advance(block);
        if (beatAtBlock.size() == 10)
            host.beat += 0.002; // the host's rounding: glided out
        if (beatAtBlock.size() == 30)
            host.beat += 0.1; // the host relocated: jump
        beatAtBlock.push_back(host.beat);
        lfo.receiveBeatTime(engine.now, host.beat);
    });
    auto onGrid = [](double beat) { return std::sin(6.283185307179586 * std::fmod(beat / 0.25, 1.0)); };
    const double step = 6.283185307179586 * 8.0 / rate;
    double largestBeforeRelocation = 0;
    for (size_t i = 1; i < block * 30; ++i)
        largestBeforeRelocation = std::max(largestBeforeRelocation, std::fabs(out[0][i] - out[0][i - 1]));
    EXPECT_LT(largestBeforeRelocation, step * 1.05);
    EXPECT_NEAR(out[0][block * 20], onGrid(beatAtBlock[20]), 1e-6); // the glide has caught up
    EXPECT_GT(std::fabs(out[0][block * 30] - out[0][block * 30 - 1]), 0.1);
    EXPECT_NEAR(out[0][block * 30], onGrid(beatAtBlock[30]), 1e-6);
    EXPECT_NEAR(out[0][block * 39], onGrid(beatAtBlock[39]), 1e-6);
}

// An LFO locked to a host that plays from the given beat at a steady tempo and
// reports its exact position at every block start.
struct LockedLfo {
    LockedLfo(Index blockSize, double firstBeat, double bpm) : renderer{lfo, engine, {rate, blockSize}}, beat(firstBeat), tempo(bpm)
    {
        installAndPrepare(lfo, engine, {rate, blockSize});
        lfo.setTapTempoSink(&tap);
        lfo.setupObjects();
        lfo.startupObjects();
        lfo.setSyncMode(2.0, 0.0);
        lfo.setSpeed(1.0, 0.0);
        lfo.receiveTempo(0.0, tempo);
        lfo.receiveTransport(0.0, 1);
    }
    SignalVector play(Index frames)
    {
        return renderer.render({}, 1, frames, [&](SampleIndex first) {
            lfo.receiveBeatTime(engine.now, beat + static_cast<double>(first) * tempo / 60.0 / rate);
        })[0];
    }
    TestEngine engine;
    Lfo lfo;
    RecordingTapSink tap;
    Renderer renderer;
    double beat, tempo;
};

TEST(LfoBeatLock, ALongPlayKeepsStepWithTheHostWhateverItsBlocks)
{
    // Late in a long song, where each step of the running position rounds the most:
    // it must keep step with the host's, or the host's position is taken anew at a
    // sample that depends on where the blocks start. Two and a half minutes.
    LockedLfo a(512, 5000.0, 97.0), b(500, 5000.0, 97.0);
    for (int second = 0; second < 150; ++second) {
        const SignalVector x = a.play(48000), y = b.play(48000);
        size_t first = 0;
        while (first < x.size() && std::memcmp(&x[first], &y[first], sizeof(double)) == 0)
            ++first;
        ASSERT_EQ(first, x.size()) << "second " << second << ": first difference at its sample " << first;
    }
}

// What a host does to its transport at a sample (the beat position goes with
// every block; these are the changes).
struct TransportChange {
    SampleIndex sample;
    enum Kind { Tempo, Seek, Nudge, Stop, Start } kind;
    double value; // bpm, the beat sought, the beats nudged; unused for Stop and Start
};

// An LFO in host sync whose tremolos are disengaged until `engagedAt`: meanwhile
// it is moved on as the patcher moves it (skip wherever nothing else is asked of
// it, process with no outputs elsewhere), or processed with both outputs read.
struct SongLfo {
    SongLfo(double firstBeat, double bpm) : beat(firstBeat), tempo(bpm)
    {
        installAndPrepare(lfo, engine, {rate, 2048});
        lfo.setTapTempoSink(&tap);
        lfo.setupObjects();
        lfo.startupObjects();
        lfo.setSyncMode(2.0, 0.0);
        lfo.setSpeed(0.7, 0.0);
        lfo.setPhase(0.25, 0.0);
        lfo.receiveTempo(0.0, tempo);
        lfo.receiveTransport(0.0, 1);
    }
    // syncFrom: before the first block that starts there the LFO runs free (its
    // waveform does not follow the beat position, which nobody then reads).
    SignalVector play(const std::vector<Index>& pattern, SampleIndex frames, SampleIndex engagedAt, bool skipping,
                      const std::vector<TransportChange>& changes, SampleIndex syncFrom = 0)
    {
        SignalVector out1(static_cast<size_t>(frames)), out2(out1.size());
        size_t next = 0;
        bool playing = true;
        if (syncFrom > 0)
            lfo.setSyncMode(0.0, 0.0);
        for (SampleIndex start = 0, k = 0; start < frames; ++k) {
            const Index n = std::min<Index>(pattern[k % pattern.size()], static_cast<Index>(frames - start));
            const MillisecondTime now = static_cast<double>(start) * 1000.0 / rate;
            engine.setTime(now);
            if (syncFrom > 0 && start >= syncFrom && syncedAt == notYet) {
                lfo.setSyncMode(2.0, now);
                syncedAt = start;
            }
            if (reportsPosition)
                lfo.receiveBeatTime(now, reported(k));
            for (; next < changes.size() && changes[next].sample < start + n; ++next) {
                const TransportChange& c = changes[next];
                const MillisecondTime at = now + static_cast<double>(c.sample - start) * 1000.0 / rate;
                switch (c.kind) {
                case TransportChange::Tempo: lfo.receiveTempo(at, c.value); tempo = c.value; break;
                case TransportChange::Seek: lfo.receiveBeatTime(at, c.value); beat = c.value - tempo / 60.0 / rate * static_cast<double>(c.sample - start); break;
                case TransportChange::Nudge: beat += c.value; lfo.receiveBeatTime(at, beat + tempo / 60.0 / rate * static_cast<double>(c.sample - start)); break;
                case TransportChange::Stop: lfo.receiveTransport(at, 0); playing = false; break;
                case TransportChange::Start: lfo.receiveTransport(at, 1); playing = true; break;
                }
            }
            engine.deliverClocksUpTo(now + static_cast<double>(n) * 1000.0 / rate);
            double* outs[] = {out1.data() + start, out2.data() + start};
            if (start + n <= engagedAt && skipping && lfo.canSkip() && lfo.framesBeforeSpeedSample(n) == n) {
                lfo.skip(n);
                ++skippedBlocks;
            } else
                lfo.process(nullptr, 0, start + n <= engagedAt && skipping ? nullptr : outs, 2, n);
            mostStepsWaiting = std::max(mostStepsWaiting, lfo.beatStepsWaiting());
            if (playing)
                beat += tempo / 60.0 / rate * static_cast<double>(n);
            start += n;
        }
        SignalVector engaged(out1.begin() + engagedAt, out1.end());
        engaged.insert(engaged.end(), out2.begin() + engagedAt, out2.end());
        return engaged;
    }
    // With edgeReports, a host whose every report lies about 1/16 of a sample's advance (the
    // most the LFO leaves to the host's rounding) off the LFO's own position, on either side,
    // a few last places inside or beyond it: some are kept, some taken.
    double reported(SampleIndex block) const
    {
        if (!edgeReports)
            return beat;
        static constexpr double edges[] = {1.0 - 1e-3, 1.0 - 1e-12, 1.0 - 1e-15, 1.0, 1.0 + 1e-15, 1.0 + 1e-12, 1.0 - 1e-14};
        const double tolerance = 1.0 / 16.0 * tempo * ((1.0 / rate) / 60.0);
        const double edge = edges[(block / 2) % std::size(edges)];
        return lfo.shownBeat() + (block % 2 == 0 ? 1.0 : -1.0) * tolerance * edge;
    }
    TestEngine engine;
    Lfo lfo;
    RecordingTapSink tap;
    double beat, tempo;
    bool edgeReports = false;
    bool reportsPosition = true; // false: a host that plays without telling its position
    int skippedBlocks = 0;
    Index mostStepsWaiting = 0;
    static constexpr SampleIndex notYet = ~SampleIndex{0};
    SampleIndex syncedAt = notYet;
};

// A song a host plays: its first beat and tempo, its block sizes (repeated) and what it
// does to its transport; engagedAt is where the test changes what the LFO is asked.
struct Song {
    const char* what;
    double firstBeat, bpm;
    std::vector<Index> pattern;
    std::vector<TransportChange> changes;
    SampleIndex engagedAt;
    bool edgeReports = false; // see SongLfo::reported
    bool reportsPosition = true;
};

TEST(LfoBeatLock, ADisengagedStretchWithThePlayingTransportLeavesThePhaseToTheBit)
{
    // Each song is played with the tremolos disengaged until the engagement, then engaged:
    // from there it must give every bit of the same song with the waveform read throughout.
    const Song songs[] = {
        {"a steady song", 3.25, 97.0, {512, 37, 1, 2048, 300, 64}, {}, 150011},
        {"late in a long song", 5000.0, 133.0, {2048, 500, 31}, {}, 96000},
        {"a small correction glided out where the stretch begins", 16.0, 120.0, {256, 1024, 7},
         {{4000, TransportChange::Nudge, 0.004}, {4100, TransportChange::Nudge, -0.002}}, 48000},
        {"a seek, a loop back and a tempo change inside the blocks", 40.0, 110.0, {512, 333, 2048},
         {{20005, TransportChange::Seek, 96.5}, {47999, TransportChange::Tempo, 172.0}, {70001, TransportChange::Seek, 40.0}},
         90000},
        {"stopped and started again", 8.0, 90.0, {128, 2048, 5},
         {{30000, TransportChange::Stop, 0}, {41111, TransportChange::Seek, 64.0}, {52003, TransportChange::Start, 0}},
         80000},
        {"reports at the edge of agreement, from the first beat", 0.001, 97.0, {512, 37, 1, 2048}, {}, 120000, true},
        {"reports at the edge of agreement, late in a long song", 5000.0, 133.0, {64, 2048, 31}, {}, 120000, true},
        {"reports at the edge of agreement, in short blocks", 700.0, 120.0, {32, 300}, {}, 96000, true},
        {"a host that plays without reporting its position", 0.0, 120.0, {512, 37, 2048}, {}, 150000, false, false},
    };
    for (const Song& song : songs) {
        SongLfo skipping(song.firstBeat, song.bpm), reading(song.firstBeat, song.bpm);
        skipping.edgeReports = reading.edgeReports = song.edgeReports;
        skipping.reportsPosition = reading.reportsPosition = song.reportsPosition;
        const SampleIndex frames = song.engagedAt + 48000;
        const SignalVector a = skipping.play(song.pattern, frames, song.engagedAt, true, song.changes);
        const SignalVector b = reading.play(song.pattern, frames, song.engagedAt, false, song.changes);
        size_t first = 0;
        while (first < a.size() && std::memcmp(&a[first], &b[first], sizeof(double)) == 0)
            ++first;
        EXPECT_EQ(first, a.size()) << song.what << ": first difference at " << first % (a.size() / 2)
                                   << " samples after the engagement, output " << 1 + first / (a.size() / 2);
        EXPECT_GT(skipping.skippedBlocks, 20) << song.what << ": the stretch was never skipped";
        // Steps left waiting are made at once when the position is next read: a block that
        // had to make minutes of them would miss its deadline.
        EXPECT_LE(skipping.mostStepsWaiting, Index{48000}) << song.what << ": more than a second of steps waited";
        EXPECT_GT(*std::max_element(a.begin(), a.end()), 0.99) << song.what;
    }
}

TEST(LfoBeatLock, HostSyncTakenDuringPlaybackFindsTheBeatToTheBit)
{
    // Running free while the host plays, the LFO still counts the beat position (nobody
    // reads it). Switched to host sync mid-song, it must follow the very position of
    // one that was in host sync throughout.
    // engagedAt: host sync is taken at the first block that starts there.
    const Song songs[] = {
        {"a steady song", 3.25, 97.0, {512, 37, 1, 2048, 300, 64}, {}, 100000},
        {"late in a long song", 5000.0, 133.0, {2048, 500, 31}, {}, 100000},
        {"small corrections", 16.0, 120.0, {256, 1024, 7},
         {{4000, TransportChange::Nudge, 0.004}, {4100, TransportChange::Nudge, -0.002}, {99990, TransportChange::Nudge, 0.001}},
         100000},
        {"a seek and tempo changes", 40.0, 110.0, {512, 333, 2048},
         {{20005, TransportChange::Seek, 96.5}, {47999, TransportChange::Tempo, 172.0}, {99000, TransportChange::Tempo, 60.5}},
         100000},
        {"stopped and started again", 8.0, 90.0, {128, 2048, 5},
         {{30000, TransportChange::Stop, 0}, {41111, TransportChange::Seek, 64.0}, {52003, TransportChange::Start, 0}},
         100000},
    };
    for (const Song& song : songs) {
        const SampleIndex from = song.engagedAt, frames = from + 48000;
        SongLfo free(song.firstBeat, song.bpm), synced(song.firstBeat, song.bpm);
        const SignalVector a = free.play(song.pattern, frames, from, false, song.changes, from);
        const SignalVector b = synced.play(song.pattern, frames, from, false, song.changes);
        ASSERT_TRUE(free.syncedAt >= from && free.syncedAt < from + 4096) << song.what;
        const size_t half = a.size() / 2, skip = static_cast<size_t>(free.syncedAt - from);
        for (size_t output = 0; output < 2; ++output) {
            size_t first = skip;
            while (first < half && std::memcmp(&a[output * half + first], &b[output * half + first], sizeof(double)) == 0)
                ++first;
            EXPECT_EQ(first, half) << song.what << ": first difference " << first - skip
                                   << " samples after host sync was taken, output " << 1 + output;
        }
    }
}

TEST_F(LfoTest, HostTempoZeroKeepsThePreviousSyncedRate)
{
    lfo.setSyncMode(2.0, 0.0);
    lfo.setSpeed(0.0, 0.0);
    lfo.receiveTempo(0.0, 120.0);
    run(block * 4);
    lfo.receiveTempo(engine.now, 0.0);
    const auto out = run(static_cast<size_t>(rate * 3));
    EXPECT_NEAR(lfo.syncedRate(), 1.0, 1e-12);
    EXPECT_NEAR(measuredFrequency(out[0]), 1.0, 1e-3);
    for (double v : out[0])
        ASSERT_TRUE(std::isfinite(v));
}

TEST_F(LfoTest, MissingOutputsAndTagNames)
{
    lfo.process(nullptr, 0, nullptr, 0, block); // writes its scratch buffer only
    EXPECT_STREQ(lfo.tagName(tagHash("LFO/toggle_obj-105")), "LFO/toggle_obj-105");
    EXPECT_EQ(lfo.tagName(tagHash("LFO/number_obj-99")), nullptr);
    lfo.receiveNumber(tagHash("valin"), tagHash("LFO/toggle_obj-105"), 0.0, 1.0);
    EXPECT_TRUE(lfo.transportRunning());
    lfo.receiveTransport(0.0, 0);
    EXPECT_FALSE(lfo.transportRunning());
}

} // namespace
