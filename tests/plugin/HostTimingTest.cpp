// Tarvel.clap and the host's side of time, through the CLAP ABI: the same
// input and the same timed changes sound the same whatever the host's block
// pattern (in Original, but for its noise floor); host changes act at their
// sample; footswitches join the signals without gaps or steps; a reverb cut
// off comes back from silence; the drive's clean copy lines up with the
// saturated signal.
#include "PluginTestSupport.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <complex>
#include <cstring>
#include <map>
#include <string>

namespace {

using Patchkit::tagHash;
using TarvelHost::ClapInstance;
using TarvelHost::ParamChange;

constexpr double rate = 48000.0;
constexpr uint32_t maxFrames = 2048;
constexpr double twoPi = 6.283185307179586;

struct TimedChange {
    uint32_t sample; // absolute position in the render
    const char* name;
    double value;    // normalised
};

struct Stereo {
    std::vector<float> left, right;
};

// A plucked phrase: a few decaying partials on each channel.
Stereo phrase(uint32_t frames)
{
    Stereo in{std::vector<float>(frames), std::vector<float>(frames)};
    const double notes[] = {196.0, 246.9, 293.7, 392.0};
    for (uint32_t i = 0; i < frames; ++i) {
        const double t = i / rate;
        const int note = static_cast<int>(t / 0.35) % 4;
        const double since = std::fmod(t, 0.35);
        const double envelope = std::exp(-since * 6.0);
        const double f = notes[note];
        in.left[i] = static_cast<float>(0.5 * envelope * (std::sin(twoPi * f * t) + 0.3 * std::sin(twoPi * 3 * f * t)));
        in.right[i] = static_cast<float>(0.4 * envelope * std::sin(twoPi * 1.5 * f * t));
    }
    return in;
}

Stereo sine(uint32_t frames, double hz, double amplitude)
{
    Stereo in{std::vector<float>(frames), std::vector<float>(frames)};
    for (uint32_t i = 0; i < frames; ++i)
        in.left[i] = in.right[i] = static_cast<float>(amplitude * std::sin(twoPi * hz * i / rate));
    return in;
}

// A fresh instance at 48 kHz with the given maximum block.
class TimedRender {
public:
    explicit TimedRender(uint32_t maxBlock = maxFrames) : loaded(PluginTests::loadFirstPlugin(TARVEL_CLAP))
    {
        ok = loaded.instance != nullptr && plugin().activate(rate, 1, maxBlock) && plugin().startProcessing();
    }
    ClapInstance& plugin() { return *loaded.instance; }

    // How the host lays out its buffers: outputs apart from the inputs, the outputs
    // being the inputs (processing in place), or each output the other channel's input;
    // or one input channel (the left one) for both, apart or as the first output.
    enum class Buffers { Apart, InPlace, Crossed, MonoApart, MonoInPlace };

    // Renders the input in blocks of the pattern (repeated), with the changes at their samples.
    // With a transport, it goes with every block and moves on by the block's frames.
    Stereo render(const Stereo& in, const std::vector<uint32_t>& pattern, std::vector<TimedChange> changes = {},
                  Buffers buffers = Buffers::Apart, TarvelHost::TransportState* transport = nullptr)
    {
        std::stable_sort(changes.begin(), changes.end(),
                         [](const TimedChange& a, const TimedChange& b) { return a.sample < b.sample; });
        const uint32_t total = static_cast<uint32_t>(in.left.size());
        Stereo out{std::vector<float>(total), std::vector<float>(total)};
        const uint32_t longest = std::max(maxFrames, *std::max_element(pattern.begin(), pattern.end()));
        std::vector<float> inL(longest), inR(longest), outL(longest), outR(longest);
        float* ins[] = {inL.data(), inR.data()};
        float* outs[] = {outL.data(), outR.data()};
        if (buffers == Buffers::InPlace) {
            outs[0] = inL.data();
            outs[1] = inR.data();
        } else if (buffers == Buffers::Crossed) {
            outs[0] = inR.data();
            outs[1] = inL.data();
        } else if (buffers == Buffers::MonoInPlace) {
            outs[0] = inL.data();
        }
        const bool mono = buffers == Buffers::MonoApart || buffers == Buffers::MonoInPlace;
        size_t next = 0;
        for (uint32_t done = 0, k = 0; done < total; ++k) {
            const uint32_t n = std::min(pattern[k % pattern.size()], total - done);
            std::copy_n(in.left.begin() + done, n, inL.begin());
            std::copy_n(in.right.begin() + done, n, inR.begin());
            std::vector<ParamChange> events;
            while (next < changes.size() && changes[next].sample < done + n) {
                const auto& c = changes[next++];
                events.push_back({tagHash(c.name), c.value, c.sample >= done ? c.sample - done : 0});
            }
            const auto clapTransport = transport != nullptr ? transport->toClap() : clap_event_transport_t{};
            plugin().process(ins, mono ? 1 : 2, outs, 2, n, events, transport != nullptr ? &clapTransport : nullptr);
            if (transport != nullptr)
                transport->advance(n, rate);
            std::copy_n(outs[0], n, out.left.begin() + done);
            std::copy_n(outs[1], n, out.right.begin() + done);
            done += n;
        }
        position += total;
        return out;
    }

    bool ok = false;
    uint32_t position = 0;

private:
    PluginTests::Loaded loaded;
};

// First sample whose bits differ, or the size when none does; and the largest difference.
struct Comparison {
    size_t first;
    double largest;
};
Comparison compare(const std::vector<float>& a, const std::vector<float>& b)
{
    Comparison c{a.size(), 0.0};
    for (size_t i = 0; i < a.size(); ++i) {
        if (std::memcmp(&a[i], &b[i], sizeof(float)) != 0 && c.first == a.size())
            c.first = i;
        c.largest = std::max(c.largest, std::fabs(static_cast<double>(a[i]) - b[i]));
    }
    return c;
}

double rmsDb(const std::vector<float>& x, size_t from, size_t to)
{
    double sum = 0.0;
    for (size_t i = from; i < to; ++i)
        sum += static_cast<double>(x[i]) * x[i];
    const double rms = std::sqrt(sum / static_cast<double>(to - from));
    return rms > 0.0 ? 20.0 * std::log10(rms) : -999.0;
}

// The longest run of exact zeros in [from, to).
size_t longestSilentRun(const std::vector<float>& x, size_t from, size_t to)
{
    size_t longest = 0, run = 0;
    for (size_t i = from; i < to; ++i) {
        run = x[i] == 0.0f ? run + 1 : 0;
        longest = std::max(longest, run);
    }
    return longest;
}

// The largest step between neighbouring samples in [from, to).
double largestStep(const std::vector<float>& x, size_t from, size_t to)
{
    double step = 0.0;
    for (size_t i = std::max<size_t>(from, 1); i < to; ++i)
        step = std::max(step, std::fabs(static_cast<double>(x[i]) - x[i - 1]));
    return step;
}

// A plain value of the plug-in's saved state.
double savedValue(ClapInstance& plugin, const char* name)
{
    const auto blob = plugin.saveState();
    if (!blob || blob->empty())
        return -1.0;
    const auto state = nlohmann::json::parse(reinterpret_cast<const char*>(blob->data()), nullptr, false);
    if (!state.is_object() || !state.contains(name) || !state[name].contains("value"))
        return -1.0;
    return state[name]["value"].get<double>();
}

class HostTiming : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PluginTests::fileExists(TARVEL_CLAP))
            GTEST_SKIP() << TARVEL_CLAP << " is not built yet";
    }
};

// --- block pattern -----------------------------------------------------------------

TEST_F(HostTiming, TheSameInputAndChangesSoundTheSameWhateverTheBlockPattern)
{
    // Extended mode: Original adds the hardware's noise floor, which each instance seeds anew.
    const std::vector<uint32_t> varying = {512, 128, 1, 512, 300, 7, 64, 2048, 511, 33, 1000, 2, 256};
    const struct {
        const char* label;
        std::vector<TimedChange> settings;
    } cases[] = {
        {"default preset (parallel)", {}},
        {"tremolo then reverb, tails",
         {{0, "FX Route", 0.5}, {0, "Tails", 1.0}, {9000, "Tremolo Mode", 1.0}, {30001, "Reverb Bypass", 0.0},
          {52000, "Reverb Bypass", 1.0}}},
        {"reverb then tremolo, dry 40, phase, stereo",
         {{0, "FX Route", 1.0}, {0, "Dry", 0.4}, {0, "Channel Mode", 1.0}, {0, "Phase", 0.5},
          {20000, "Speed", 0.9}, {40000, "Tremolo Bypass", 0.0}, {47500, "Tremolo Bypass", 1.0}}},
        {"levels and modes moving, tapped tempo",
         {{0, "Sync Mode", 0.5}, {3001, "Tap", 1.0}, {3100, "Tap", 0.0}, {27001, "Tap", 1.0}, {5000, "Dwell", 0.1},
          {5000, "Reverb ", 0.9}, {12345, "Intensity", 0.2}, {12346, "Volume", 0.95}, {20011, "Reverb Mode", 1.0},
          {33333, "Dwell", 1.0}, {41000, "Tremolo Mode", 1.0}, {52001, "Channel Mode", 0.5}}},
    };
    const Stereo in = phrase(72000);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        TimedRender fixed, pattern;
        ASSERT_TRUE(fixed.ok && pattern.ok);
        const Stereo a = fixed.render(in, {512}, row.settings);
        const Stereo b = pattern.render(in, varying, row.settings);
        for (const auto* channel : {"left", "right"}) {
            const bool left = channel[0] == 'l';
            const Comparison c = compare(left ? a.left : a.right, left ? b.left : b.right);
            EXPECT_EQ(c.first, in.left.size()) << channel << ": first difference at sample " << c.first
                                               << ", largest " << c.largest;
        }
    }
}

const char* layoutName(TimedRender::Buffers buffers)
{
    switch (buffers) {
    case TimedRender::Buffers::Apart: return "apart";
    case TimedRender::Buffers::InPlace: return "in place";
    case TimedRender::Buffers::Crossed: return "crossed";
    case TimedRender::Buffers::MonoApart: return "mono, apart";
    case TimedRender::Buffers::MonoInPlace: return "mono, in place";
    }
    return "";
}

// Renders the input, in varying blocks with engagements and modes moving, with the host's
// buffers laid out each way, and expects the bits of the render with the outputs apart.
void expectLayoutsSoundAsApart(const Stereo& in, std::initializer_list<TimedRender::Buffers> layouts)
{
    const std::vector<uint32_t> varying = {512, 128, 1, 300, 2048, 33};
    const std::vector<TimedChange> settings = {{0, "Channel Mode", 1.0}, {7000, "FX Route", 0.5}, {20000, "Tremolo Bypass", 0.0},
                                               {26000, "Reverb Bypass", 0.0}, {26000, "Tremolo Bypass", 0.0}};
    TimedRender apart;
    ASSERT_TRUE(apart.ok);
    const Stereo reference = apart.render(in, varying, settings);
    for (const auto buffers : layouts) {
        SCOPED_TRACE(layoutName(buffers));
        TimedRender other;
        ASSERT_TRUE(other.ok);
        const Stereo out = other.render(in, varying, settings, buffers);
        EXPECT_EQ(compare(reference.left, out.left).first, in.left.size());
        EXPECT_EQ(compare(reference.right, out.right).first, in.right.size());
    }
}

TEST_F(HostTiming, OutputsApartInPlaceOrCrossingTheInputsSoundAlike)
{
    expectLayoutsSoundAsApart(phrase(36000), {TimedRender::Buffers::InPlace, TimedRender::Buffers::Crossed});
}

TEST_F(HostTiming, AMonoInputFeedsBothChannelsApartOrInPlace)
{
    // One input channel read by both: as the same input on both channels.
    const Stereo phrase36 = phrase(36000);
    expectLayoutsSoundAsApart({phrase36.left, phrase36.left},
                              {TimedRender::Buffers::MonoApart, TimedRender::Buffers::MonoInPlace});
}

double rmsOfDifference(const std::vector<float>& a, const std::vector<float>& b)
{
    double sum = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        sum += (static_cast<double>(a[i]) - b[i]) * (static_cast<double>(a[i]) - b[i]);
    return std::sqrt(sum / static_cast<double>(a.size()));
}

TEST_F(HostTiming, OriginalSoundsTheSameWhateverTheBlockPatternButForItsNoiseFloor)
{
    // Original adds the hardware's noise floor, seeded anew by each instance, so two
    // instances never agree bit for bit. Whatever the blocks, the difference must stay
    // that of two instances given the same blocks: the noise floors alone.
    const std::vector<uint32_t> varying = {512, 128, 1, 512, 300, 7, 64, 2048, 511, 33, 1000, 2, 256};
    const std::vector<TimedChange> settings = {
        {0, "Global Mode", 0.0}, {0, "Tails", 1.0}, {777, "Intensity", 0.9}, {5003, "Speed", 0.8},
        {9001, "Tremolo Mode", 1.0}, {15000, "Reverb Bypass", 0.0}, {21007, "Reverb Bypass", 1.0},
        {30001, "FX Route", 0.5}, {36011, "Tremolo Bypass", 0.0}, {41000, "Tremolo Bypass", 1.0},
        {45000, "Dry", 0.3}, {47001, "Reverb Mode", 1.0}, {50001, "Volume", 0.3}};
    const Stereo in = phrase(60000);
    TimedRender fixed, again, pattern;
    ASSERT_TRUE(fixed.ok && again.ok && pattern.ok);
    const Stereo a = fixed.render(in, {512}, settings);
    const Stereo noiseOnly = again.render(in, {512}, settings);
    const Stereo b = pattern.render(in, varying, settings);
    const double floor = rmsOfDifference(a.left, noiseOnly.left);
    ASSERT_GT(floor, 0.0) << "the noise floor is on";
    EXPECT_LT(rmsOfDifference(a.left, b.left), 1.3 * floor);
    EXPECT_LT(compare(a.left, b.left).largest, 3.0 * compare(a.left, noiseOnly.left).largest);
}

TEST_F(HostTiming, APlayingTransportSoundsTheSameWhateverTheBlocksAndOnEveryRun)
{
    // A DAW sends its transport with every block while it plays, and may activate with
    // any longest block. Reference: blocks of 512 of an instance activated for 2048.
    // Original adds a noise floor seeded by each instance: there the difference must
    // stay that of two instances given the same blocks.
    const struct {
        const char* label;
        std::vector<TimedChange> settings;
    } cases[] = {
        {"default preset (free speed)", {}},
        {"DAW sync, parallel, stereo", {{0, "Sync Mode", 1.0}, {0, "Channel Mode", 1.0}, {0, "Phase", 0.5}}},
        {"DAW sync, tremolo then reverb, amplitude, speed moving",
         {{0, "Sync Mode", 1.0}, {0, "FX Route", 0.5}, {0, "Tremolo Mode", 1.0}, {0, "Tails", 1.0},
          {20011, "Speed", 0.9}, {41000, "Speed", 0.2}}},
        {"DAW sync, reverb then tremolo, mono into stereo",
         {{0, "Sync Mode", 1.0}, {0, "FX Route", 1.0}, {0, "Channel Mode", 0.5}, {0, "Dry", 0.4},
          {30001, "Tremolo Bypass", 0.0}, {36007, "Tremolo Bypass", 1.0}}},
        {"free speed, stereo, speed moving",
         {{0, "Channel Mode", 1.0}, {5003, "Speed", 0.8}, {33333, "Speed", 0.1}}},
        {"Original, DAW sync, tremolo then reverb",
         {{0, "Global Mode", 0.0}, {0, "Sync Mode", 1.0}, {0, "FX Route", 0.5}, {20011, "Speed", 0.9}}},
    };
    const struct {
        const char* label;
        uint32_t longest; // the activation's
        std::vector<uint32_t> pattern;
    } hosts[] = {
        {"single frames", 1, {1}},
        {"short odd blocks", 31, {7, 1, 31, 3}},
        {"blocks of 37", 37, {37}},
        {"varying blocks", maxFrames, {512, 128, 1, 512, 300, 7, 64, 2048, 511, 33, 1000, 2, 256}},
        {"blocks of 32768", 32768, {32768}},
    };
    const Stereo in = phrase(60000);
    const auto playing = [] {
        TarvelHost::TransportState t;
        t.tempo = 97.0;
        t.beats = 3.25;
        t.seconds = 3.25 * 60.0 / 97.0;
        t.playing = true;
        return t;
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        auto transport = playing();
        TimedRender first;
        ASSERT_TRUE(first.ok);
        const Stereo reference = first.render(in, {512}, row.settings, TimedRender::Buffers::Apart, &transport);
        const bool original = !row.settings.empty() && row.settings.front().name == std::string("Global Mode");
        double noiseFloor = 0.0;
        if (original) {
            transport = playing();
            TimedRender again;
            ASSERT_TRUE(again.ok);
            noiseFloor = rmsOfDifference(reference.left,
                                         again.render(in, {512}, row.settings, TimedRender::Buffers::Apart, &transport).left);
            ASSERT_GT(noiseFloor, 0.0) << "the noise floor is on";
        }
        for (const auto& host : hosts) {
            SCOPED_TRACE(host.label);
            for (int run = 0; run < 2; ++run) {
                transport = playing();
                TimedRender other(host.longest);
                ASSERT_TRUE(other.ok);
                const Stereo out = other.render(in, host.pattern, row.settings, TimedRender::Buffers::Apart, &transport);
                if (original) {
                    EXPECT_LT(rmsOfDifference(reference.left, out.left), 1.3 * noiseFloor) << "run " << run + 1;
                    continue;
                }
                for (const bool left : {true, false}) {
                    const Comparison c = compare(left ? reference.left : reference.right, left ? out.left : out.right);
                    EXPECT_EQ(c.first, in.left.size()) << (left ? "left" : "right") << ", run " << run + 1
                                                       << ": first difference at sample " << c.first << ", largest "
                                                       << c.largest;
                }
            }
        }
    }
}

// --- changes at their sample ------------------------------------------------------------

TEST_F(HostTiming, TapsHalfASecondApartGiveOneHundredTwentyAtAnyBlockSizeAndOffset)
{
    for (const uint32_t block : {64u, 512u, 2048u}) {
        for (const uint32_t offset : {0u, 17u, 63u, 400u, 1999u}) {
            SCOPED_TRACE("blocks of " + std::to_string(block) + ", first tap at offset " + std::to_string(offset));
            TimedRender r(block);
            ASSERT_TRUE(r.ok);
            const uint32_t first = 4 * 2048 + offset;
            const uint32_t second = first + static_cast<uint32_t>(rate / 2); // 500 ms later
            r.render(sine(second + 4096, 220.0, 0.2), {block},
                     {{0, "Sync Mode", 0.5}, {100, "Tap", 1.0}, {first, "Tap", 0.0}, {second, "Tap", 1.0}});
            // To the Tap Tempo grid: 480 BPM in 47999 steps.
            EXPECT_NEAR(savedValue(r.plugin(), "Tap Tempo"), 120.0, 480.0 / 47999.0);
        }
    }
}

// --- footswitches ---------------------------------------------------------------------------

// Each effect engaged and released on a steady sine: the output never falls silent and
// never steps further from one sample to the next than the signal does on its own.
TEST_F(HostTiming, EngagingAndReleasingAnEffectLeavesNoGapAndNoStep)
{
    constexpr uint32_t engage = 24000, release = 48000, total = 72000;
    constexpr uint32_t window = 4800; // 100 ms after a switch
    const struct {
        const char* label;
        std::vector<TimedChange> changes;
    } cases[] = {
        {"tremolo (Extended)",
         {{0, "Tremolo Bypass", 0.0}, {0, "Reverb Bypass", 0.0}, {engage, "Tremolo Bypass", 1.0},
          {release, "Tremolo Bypass", 0.0}}},
        {"reverb (Extended)",
         {{0, "Tremolo Bypass", 0.0}, {0, "Reverb Bypass", 0.0}, {engage, "Reverb Bypass", 1.0},
          {release, "Reverb Bypass", 0.0}}},
        {"tremolo beside the reverb (Extended, parallel)",
         {{0, "Tremolo Bypass", 0.0}, {engage, "Tremolo Bypass", 1.0}, {release, "Tremolo Bypass", 0.0}}},
        {"tremolo and with it the drive (Original)",
         {{0, "Global Mode", 0.0}, {0, "Tremolo Bypass", 0.0}, {0, "Reverb Bypass", 0.0},
          {engage, "Tremolo Bypass", 1.0}, {release, "Tremolo Bypass", 0.0}}},
        {"drive in and out through the mode (tremolo on)",
         {{0, "Reverb Bypass", 0.0}, {engage, "Global Mode", 0.0}, {release, "Global Mode", 1.0}}},
    };
    const Stereo in = sine(total, 440.0, 0.5);
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        TimedRender r(512);
        ASSERT_TRUE(r.ok);
        const Stereo out = r.render(in, {512}, row.changes);
        for (const uint32_t at : {engage, release}) {
            SCOPED_TRACE(at == engage ? "engaging" : "releasing");
            // The signal's own steps: before the switch and once the switch is over.
            const double own = std::max(largestStep(out.left, at - 2 * window, at),
                                        largestStep(out.left, at + 2 * window, at + 4 * window));
            const double step = largestStep(out.left, at, at + window);
            EXPECT_LE(step, 1.05 * own) << "a step of " << step << " against the signal's " << own;
            EXPECT_LE(longestSilentRun(out.left, at, at + window), 1u);
        }
    }
}

// --- reverb tails --------------------------------------------------------------------------

// A phrase for one second, then silence; the reverb alone, Tails off. The reverb is
// switched off half a second after the input stops and on again two seconds later.
TEST_F(HostTiming, AReverbCutOffComesBackFromSilence)
{
    constexpr uint32_t inputEnd = 48000, cut = 72000, back = 168000, total = 192000;
    Stereo in = phrase(total);
    std::fill(in.left.begin() + inputEnd, in.left.end(), 0.0f);
    std::fill(in.right.begin() + inputEnd, in.right.end(), 0.0f);
    const std::vector<TimedChange> reverbAlone = {{0, "Tremolo Bypass", 0.0}, {0, "Dwell", 1.0},
                                                  {0, "Channel Mode", 1.0}};
    const struct {
        const char* label;
        std::vector<TimedChange> switches;
        bool rightChannel;
    } cases[] = {
        {"footswitch", {{cut, "Reverb Bypass", 0.0}, {back, "Reverb Bypass", 1.0}}, false},
        {"channel mode 2 -> 0 -> 2", {{cut, "Channel Mode", 0.0}, {back, "Channel Mode", 1.0}}, true},
    };
    for (const auto& row : cases) {
        SCOPED_TRACE(row.label);
        TimedRender r(512);
        ASSERT_TRUE(r.ok);
        std::vector<TimedChange> changes = reverbAlone;
        changes.insert(changes.end(), row.switches.begin(), row.switches.end());
        const Stereo out = r.render(in, {512}, changes);
        const auto& channel = row.rightChannel ? out.right : out.left;
        EXPECT_GT(rmsDb(channel, cut - 4800, cut), -60.0) << "no tail before the cut";
        EXPECT_LT(rmsDb(channel, back, back + 24000), -140.0) << "the old tail came back";
    }
}

// With Tails on, a reverb switched off rings out just as one left on (its input is silent by then).
TEST_F(HostTiming, WithTailsOnAReverbSwitchedOffRingsOut)
{
    constexpr uint32_t inputEnd = 48000, cut = 72000, total = 168000;
    Stereo in = phrase(total);
    std::fill(in.left.begin() + inputEnd, in.left.end(), 0.0f);
    std::fill(in.right.begin() + inputEnd, in.right.end(), 0.0f);
    const std::vector<TimedChange> reverbAlone = {{0, "Tremolo Bypass", 0.0}, {0, "Tails", 1.0}};
    TimedRender on, off;
    ASSERT_TRUE(on.ok && off.ok);
    const Stereo kept = on.render(in, {512}, reverbAlone);
    std::vector<TimedChange> withCut = reverbAlone;
    withCut.push_back({cut, "Reverb Bypass", 0.0});
    const Stereo ringing = off.render(in, {512}, withCut);
    const Comparison c = compare(kept.left, ringing.left);
    EXPECT_EQ(c.first, kept.left.size()) << "differs from sample " << c.first << " by up to " << c.largest;
    EXPECT_GT(rmsDb(ringing.left, total - 24000, total), -90.0) << "the tail was cut";
}

// --- drive ----------------------------------------------------------------------------------

// Original mode's drive (the four-times oversampled tanh) alone in the path: tremolo
// off, reverb on at level 0. Its small-signal response is a delay of the return
// line (32 samples) plus the saturator's own 2.75, with the clean copy in phase.
TEST_F(HostTiming, OriginalDriveRespondsAsOneDelayedPathUpTo15Kilohertz)
{
    constexpr double amplitude = 1e-3;
    constexpr uint32_t total = 48000, from = 24000; // after the start-up sweep and the level glide
    std::map<double, std::complex<double>> response;
    for (const double hz : {200.0, 8000.0, 15000.0}) {
        TimedRender r(512);
        ASSERT_TRUE(r.ok);
        const Stereo in = sine(total, hz, amplitude);
        const Stereo out = r.render(in, {512},
                                    {{0, "Global Mode", 0.0}, {0, "Tremolo Bypass", 0.0}, {0, "Reverb Bypass", 1.0},
                                     {0, "Reverb ", 0.0}});
        double i = 0, q = 0;
        for (uint32_t n = from; n < total; ++n) {
            const double w = twoPi * hz * n / rate;
            i += out.left[n] * std::sin(w);
            q += out.left[n] * std::cos(w);
        }
        response[hz] = std::complex<double>(i, q) * (2.0 / ((total - from) * amplitude));
    }
    for (const auto& [hz, h] : response) {
        const double w = twoPi * hz / rate;
        const double phase = std::arg(h * std::polar(1.0, w * (32.0 + 2.75)));
        const double db = 20.0 * std::log10(std::abs(h) / std::abs(response[200.0]));
        EXPECT_NEAR(phase, 0.0, 0.1) << hz << " Hz";
        // The saturator's own interpolation takes about 2.3 dB at 15 kHz; a clean copy
        // out of line with it took 3.6 dB more (and 1.9 dB at 8 kHz).
        EXPECT_GT(db, hz < 10000.0 ? -0.5 : -2.8) << hz << " Hz";
    }
}

} // namespace
