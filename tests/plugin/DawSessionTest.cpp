// Tarvel.clap as a DAW drives it: projects saved and reopened (in both global
// modes, with the plug-in inactive, idle or running), automation with unusual
// event lists, the texts of every parameter value, and activation at the usual
// rates and block sizes.
#include "PluginTestSupport.h"

#include <atomic>
#include <cmath>
#include <cstring>
#include <thread>

namespace {

using TarvelHost::ClapInstance;
using TarvelHost::ParamChange;
using Patchkit::tagHash;

constexpr double original = 0.0;
constexpr double extended = 1.0;

// A non-default value for every parameter, on a whole step. In Original the
// mode holds Channel Mode at Mono->Mono and limits Sync Mode and FX Route to
// their first two choices, so those get values the mode keeps.
std::vector<ParamChange> sessionSettings(double globalMode)
{
    const bool isOriginal = globalMode == original;
    const struct {
        const char* name;
        double value;
    } rows[] = {
        {"Global Mode", globalMode}, {"Intensity", 0.37}, {"Speed", 0.71}, {"Volume", 0.63},
        {"Dwell", 0.42}, {"Reverb ", 0.29}, {"Tremolo Mode", 1.0}, {"Reverb Mode", 1.0},
        {"Tremolo Bypass", 0.0}, {"Reverb Bypass", 0.0}, {"Sync Mode", isOriginal ? 0.5 : 1.0},
        {"FX Route", isOriginal ? 0.5 : 1.0}, {"Tails", 1.0}, {"Dry", 0.55}, {"Drive", 2.0 / 3.0},
        {"Gain", 0.81}, {"Noise", 0.13}, {"Channel Mode", isOriginal ? 0.0 : 1.0}, {"Phase", 0.27},
        {"Tap", 1.0}, {"Tap Tempo", 9600.0 / 47999.0},
    };
    std::vector<ParamChange> changes;
    for (const auto& row : rows)
        changes.push_back({tagHash(row.name), row.value, 0});
    return changes;
}

std::vector<double> allValues(const ClapInstance& plugin)
{
    std::vector<double> values;
    for (const auto& info : plugin.params())
        values.push_back(plugin.value(info.id).value_or(-1.0));
    return values;
}

// Index of the first value that differs in its bits, or the size when none does.
template <typename T> size_t firstBitDifference(const std::vector<T>& a, const std::vector<T>& b)
{
    for (size_t i = 0; i < std::min(a.size(), b.size()); ++i)
        if (std::memcmp(&a[i], &b[i], sizeof(T)) != 0)
            return i;
    return a.size() == b.size() ? a.size() : std::min(a.size(), b.size());
}

// Activates at 48 kHz and renders a fixed stereo phrase; returns both channels.
std::vector<float> renderPhrase(ClapInstance& plugin)
{
    constexpr uint32_t frames = 256;
    std::vector<float> rendered;
    EXPECT_TRUE(plugin.activate(48000.0, 1, frames));
    EXPECT_TRUE(plugin.startProcessing());
    PluginTests::StereoBlock in(frames), out(frames);
    for (int block = 0; block < 100; ++block) {
        for (uint32_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(block * static_cast<int>(frames) + static_cast<int>(i)) / 48000.0;
            in.left[i] = static_cast<float>(0.4 * std::sin(2.0 * 3.141592653589793 * 220.0 * t));
            in.right[i] = static_cast<float>(0.3 * std::sin(2.0 * 3.141592653589793 * 331.0 * t));
        }
        plugin.process(in.channels(), 2, out.channels(), 2, frames);
        rendered.insert(rendered.end(), out.left.begin(), out.left.end());
        rendered.insert(rendered.end(), out.right.begin(), out.right.end());
    }
    return rendered;
}

class DawSession : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!PluginTests::fileExists(TARVEL_CLAP))
            GTEST_SKIP() << TARVEL_CLAP << " is not built yet";
    }

    PluginTests::Loaded fresh()
    {
        auto loaded = PluginTests::loadFirstPlugin(TARVEL_CLAP);
        EXPECT_NE(loaded.instance, nullptr);
        return loaded;
    }
};

TEST_F(DawSession, ValuesSetWhileInactiveAreSavedAndComeBackBitForBit)
{
    // A host that sets values while the plug-in is inactive (a project being
    // built, a generic editor before playback) and then saves: the state must
    // hold those values, not the ones of the last processed block.
    for (double mode : {original, extended}) {
        SCOPED_TRACE(mode == original ? "Original" : "Extended");
        auto first = fresh();
        ASSERT_NE(first.instance, nullptr);
        first.instance->flush(sessionSettings(mode));
        const auto set = allValues(*first.instance);
        const auto state = first.instance->saveState();
        ASSERT_TRUE(state.has_value());

        auto second = fresh();
        ASSERT_NE(second.instance, nullptr);
        ASSERT_TRUE(second.instance->loadState(*state));
        const auto restored = allValues(*second.instance);
        const size_t differs = firstBitDifference(set, restored);
        EXPECT_EQ(differs, set.size()) << "parameter " << (differs < set.size() ? first.instance->params()[differs].name : "")
                                       << ": " << (differs < set.size() ? set[differs] : 0) << " set, "
                                       << (differs < restored.size() ? restored[differs] : 0) << " restored";

        // The same input through both then sounds the same, sample for sample. Original
        // adds the hardware's noise floor, whose generators each instance seeds from the
        // clock, so only Extended can be compared bit for bit.
        if (mode == extended) {
            const auto a = renderPhrase(*first.instance);
            const auto b = renderPhrase(*second.instance);
            const size_t sample = firstBitDifference(a, b);
            EXPECT_EQ(sample, a.size()) << "block " << sample / 512 << " differs";
        }
    }
}

TEST_F(DawSession, AChangeQueuedBeforeAStateLoadDoesNotOverwriteTheState)
{
    const clap_id intensity = tagHash("Intensity");
    auto source = fresh();
    ASSERT_NE(source.instance, nullptr);
    source.instance->flush({{intensity, 0.61, 0}});
    const auto state = source.instance->saveState();
    ASSERT_TRUE(state.has_value());

    // Inactive, and idle after processing: the host's change has not met a block yet.
    for (bool processedBefore : {false, true}) {
        SCOPED_TRACE(processedBefore ? "idle" : "inactive");
        auto target = fresh();
        ASSERT_NE(target.instance, nullptr);
        auto& plugin = *target.instance;
        if (processedBefore) {
            ASSERT_TRUE(plugin.activate(48000.0, 1, 128));
            ASSERT_TRUE(plugin.startProcessing());
            PluginTests::StereoBlock in(128), out(128);
            plugin.process(in.channels(), 2, out.channels(), 2, 128);
            plugin.stopProcessing();
        }
        plugin.flush({{intensity, 0.05, 0}});
        ASSERT_TRUE(plugin.loadState(*state));
        if (!plugin.isActive()) {
            ASSERT_TRUE(plugin.activate(48000.0, 1, 128));
        }
        ASSERT_TRUE(plugin.startProcessing());
        PluginTests::StereoBlock in(128), out(128);
        plugin.process(in.channels(), 2, out.channels(), 2, 128);
        EXPECT_NEAR(plugin.value(intensity).value_or(-1), 0.61, 1e-6);
        const auto saved = plugin.saveState();
        ASSERT_TRUE(saved.has_value());
        EXPECT_NE(std::string(reinterpret_cast<const char*>(saved->data())).find("\"Intensity\":{\"value\":61.0"),
                  std::string::npos);
    }
}

TEST_F(DawSession, AStateLoadedWhileTheAudioThreadRunsIsReadAgainByTheHost)
{
    // States of both modes, and what a plug-in that loaded them while idle reports.
    std::vector<uint8_t> states[2];
    std::vector<double> expected[2];
    for (int k = 0; k < 2; ++k) {
        auto source = fresh();
        ASSERT_NE(source.instance, nullptr);
        source.instance->flush(sessionSettings(k == 0 ? original : extended));
        states[k] = source.instance->saveState().value_or(std::vector<uint8_t>{});
        auto idle = fresh();
        ASSERT_NE(idle.instance, nullptr);
        ASSERT_TRUE(idle.instance->loadState(states[k]));
        expected[k] = allValues(*idle.instance);
    }

    auto loaded = fresh();
    ASSERT_NE(loaded.instance, nullptr);
    auto& plugin = *loaded.instance;
    // What the host knows: the values it read at its last rescan.
    std::vector<double> hostView;
    plugin.record().onRescan = [&](clap_param_rescan_flags flags) {
        if (flags & CLAP_PARAM_RESCAN_VALUES)
            hostView = allValues(plugin);
    };
    // Long blocks keep the audio thread inside one most of the time.
    constexpr uint32_t frames = 8192;
    ASSERT_TRUE(plugin.activate(48000.0, 1, frames));
    ASSERT_TRUE(plugin.startProcessing());
    std::atomic<bool> stop{false};
    std::thread audio([&] {
        PluginTests::StereoBlock in(frames, 0.1f), out(frames);
        while (!stop.load())
            plugin.process(in.channels(), 2, out.channels(), 2, frames);
    });

    // A running block holds the state back to the next one, and the host may serve the
    // load's own rescan before that: it must be asked again once the state is in.
    int stale = 0;
    for (int round = 0; round < 20; ++round) {
        const int k = round % 2;
        hostView.clear();
        ASSERT_TRUE(plugin.loadState(states[k]));
        plugin.pumpMainThread();
        for (int i = 0; i < 200 && hostView != expected[k]; ++i)
            plugin.pumpFor(std::chrono::milliseconds(5));
        if (hostView != expected[k])
            ++stale;
        EXPECT_EQ(allValues(plugin), expected[k]) << "round " << round;
    }
    stop = true;
    audio.join();
    plugin.record().onRescan = nullptr;
    EXPECT_EQ(stale, 0) << "rounds in which the host kept the values from before the load";
}

// Input events as a host may hand them over, in its own order.
struct RawEvents {
    std::vector<std::vector<uint8_t>> storage;
    clap_input_events_t list{};

    RawEvents()
    {
        list.ctx = this;
        list.size = [](const clap_input_events_t* l) {
            return static_cast<uint32_t>(static_cast<RawEvents*>(l->ctx)->storage.size());
        };
        list.get = [](const clap_input_events_t* l, uint32_t i) -> const clap_event_header_t* {
            auto& all = static_cast<RawEvents*>(l->ctx)->storage;
            return i < all.size() ? reinterpret_cast<const clap_event_header_t*>(all[i].data()) : nullptr;
        };
    }
    template <typename E> void add(const E& e)
    {
        std::vector<uint8_t> bytes(sizeof(E));
        std::memcpy(bytes.data(), &e, sizeof(E));
        storage.push_back(std::move(bytes));
    }
    void value(clap_id id, double v, uint32_t time) { add(clapParamValueEvent(id, v, time)); }
    void gesture(clap_id id, uint16_t type, uint32_t time)
    {
        clap_event_param_gesture_t e{};
        e.header = {sizeof(e), time, CLAP_CORE_EVENT_SPACE_ID, type, 0};
        e.param_id = id;
        add(e);
    }
};

TEST_F(DawSession, UnusualAutomationListsAreTakenSafely)
{
    auto loaded = fresh();
    ASSERT_NE(loaded.instance, nullptr);
    auto& plugin = *loaded.instance;
    ASSERT_TRUE(plugin.activate(48000.0, 1, 256));
    ASSERT_TRUE(plugin.startProcessing());
    const clap_id intensity = tagHash("Intensity");
    const clap_id dwell = tagHash("Dwell");

    uint32_t outputEvents = 0;
    auto run = [&](RawEvents& events, uint32_t frames) {
        PluginTests::StereoBlock in(frames, 0.2f), out(frames);
        clap_audio_buffer_t inBuffer{};
        inBuffer.data32 = in.pointers;
        inBuffer.channel_count = 2;
        clap_audio_buffer_t outBuffer{};
        outBuffer.data32 = out.pointers;
        outBuffer.channel_count = 2;
        clap_output_events_t outEvents{};
        outEvents.ctx = &outputEvents;
        outEvents.try_push = [](const clap_output_events_t* l, const clap_event_header_t*) {
            ++*static_cast<uint32_t*>(l->ctx);
            return true;
        };
        clap_process_t p{};
        p.steady_time = -1;
        p.frames_count = frames;
        p.audio_inputs = &inBuffer;
        p.audio_outputs = &outBuffer;
        p.audio_inputs_count = p.audio_outputs_count = 1;
        p.in_events = &events.list;
        p.out_events = &outEvents;
        EXPECT_EQ(plugin.plugin()->process(plugin.plugin(), &p), CLAP_PROCESS_CONTINUE);
        for (uint32_t i = 0; i < frames; ++i)
            ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << "sample " << i;
    };

    // A recorded gesture with values out of order, past the block, out of range and for
    // unknown ids: every value is taken in list order, clamped, each at its sample or,
    // when stamped before the one ahead of it, with that one (past the block: its last sample).
    RawEvents gesture;
    gesture.gesture(intensity, CLAP_EVENT_PARAM_GESTURE_BEGIN, 0);
    gesture.value(intensity, 0.9, 200);
    gesture.value(intensity, 0.1, 10);
    gesture.value(12345, 0.3, 5);
    gesture.gesture(12345, CLAP_EVENT_PARAM_GESTURE_END, 5);
    gesture.value(dwell, 7.0, 100000);
    gesture.value(intensity, -3.0, 300);
    gesture.gesture(intensity, CLAP_EVENT_PARAM_GESTURE_END, 255);
    run(gesture, 256);
    EXPECT_EQ(plugin.value(intensity).value_or(-1), 0.0);
    EXPECT_EQ(plugin.value(dwell).value_or(-1), 1.0);

    // A block of no frames that only carries a value.
    RawEvents only;
    only.value(intensity, 0.5, 0);
    run(only, 0);
    EXPECT_NEAR(plugin.value(intensity).value_or(-1), 0.5, 1e-6);

    for (int i = 0; i < 10; ++i) {
        plugin.pumpFor(std::chrono::milliseconds(3));
        RawEvents none;
        run(none, 256);
    }
    EXPECT_EQ(outputEvents, 0u) << "host changes came back to the host";
}

TEST_F(DawSession, EveryValueOfEveryParameterShowsATextThatReadsBackToIt)
{
    auto loaded = fresh();
    ASSERT_NE(loaded.instance, nullptr);
    auto& plugin = *loaded.instance;
    auto* ext = plugin.extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    ASSERT_NE(ext, nullptr);
    const int steps[] = {2, 101, 101, 101, 101, 101, 2, 2, 2, 2, 3, 3, 2, 101, 4, 101, 101, 3, 101, 2, 48000};
    const auto params = plugin.params();
    ASSERT_EQ(params.size(), std::size(steps));
    for (size_t p = 0; p < params.size(); ++p) {
        SCOPED_TRACE(params[p].name);
        int faults = 0;
        for (int k = 0; k < steps[p] && faults < 3; ++k) {
            const double value = static_cast<double>(k) / (steps[p] - 1);
            const auto text = plugin.valueToText(params[p].id, value);
            const auto back = text ? plugin.textToValue(params[p].id, *text) : std::nullopt;
            const double backValue = back.has_value() ? *back : -1.0;
            const auto again = back ? plugin.valueToText(params[p].id, backValue) : std::nullopt;
            if (!again || *again != *text) {
                ADD_FAILURE() << "value " << value << " shows '" << text.value_or("(none)") << "', which reads back as "
                              << backValue << " shown as '" << again.value_or("(none)") << "'";
                ++faults;
            }
        }

        // Small buffers: nothing written without room, a cut and terminated text otherwise.
        for (uint32_t capacity : {0u, 1u, 2u, 4u}) {
            char buffer[8];
            std::memset(buffer, 'x', sizeof(buffer));
            const bool written = ext->value_to_text(plugin.plugin(), params[p].id, 1.0, buffer, capacity);
            EXPECT_EQ(written, capacity > 0) << "capacity " << capacity;
            EXPECT_EQ(buffer[capacity], 'x') << "capacity " << capacity << " overrun";
            if (capacity > 0) {
                EXPECT_NE(std::memchr(buffer, 0, capacity), nullptr) << "capacity " << capacity << " not terminated";
            }
        }
    }

    // Texts that are no number are refused, not read as 0.
    const clap_id intensity = tagHash("Intensity");
    for (const char* text : {"abc5", "x", "Original", "", "  ", "-", ".", "nan", "inf"})
        EXPECT_FALSE(plugin.textToValue(intensity, text).has_value()) << "'" << text << "'";
    const struct {
        const char* text;
        double value;
    } accepted[] = {{" 50 ", 0.5}, {"50%", 0.5}, {"-5", 0.0}, {"+25", 0.25}, {".6", 0.01}, {"1e2", 1.0}, {"250", 1.0}};
    for (const auto& a : accepted)
        EXPECT_NEAR(plugin.textToValue(intensity, a.text).value_or(-1), a.value, 1e-6) << "'" << a.text << "'";
}

TEST_F(DawSession, RatesNoAudioInterfaceRunsAreRefused)
{
    auto loaded = fresh();
    ASSERT_NE(loaded.instance, nullptr);
    auto& plugin = *loaded.instance;
    for (double rate : {1e19, 1e-5, 0.1, 10.0, 7999.0, 768001.0, 1e300}) {
        SCOPED_TRACE(rate);
        EXPECT_FALSE(plugin.activate(rate, 1, 256));
    }
    // The ends of the range work.
    for (double rate : {8000.0, 768000.0}) {
        SCOPED_TRACE(rate);
        ASSERT_TRUE(plugin.activate(rate, 1, 256));
        ASSERT_TRUE(plugin.startProcessing());
        PluginTests::StereoBlock in(256, 0.25f), out(256);
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(plugin.process(in.channels(), 2, out.channels(), 2, 256), CLAP_PROCESS_CONTINUE);
        plugin.stopProcessing();
        plugin.deactivate();
    }
}

TEST_F(DawSession, ActivationAtTheUsualRatesAndBlockSizes)
{
    auto loaded = fresh();
    ASSERT_NE(loaded.instance, nullptr);
    auto& plugin = *loaded.instance;
    auto* p = plugin.plugin();
    auto* tail = plugin.extension<clap_plugin_tail_t>(CLAP_EXT_TAIL);
    ASSERT_NE(tail, nullptr);
    EXPECT_EQ(tail->get(p), 0u);

    // Flush while inactive, before the first activation.
    plugin.flush({{tagHash("Intensity"), 0.9, 0}, {tagHash("Sync Mode"), 1.0, 0}});
    EXPECT_NEAR(plugin.value(tagHash("Intensity")).value_or(-1), 0.9, 1e-6);

    TarvelHost::TransportState noTempo;
    noTempo.hasTempo = false;
    noTempo.playing = true;
    const double rates[] = {44100.0, 48000.0, 96000.0, 192000.0};
    const uint32_t maxima[] = {1, 7, 333, 4096};
    for (size_t r = 0; r < std::size(rates); ++r) {
        for (uint32_t maximum : maxima) {
            SCOPED_TRACE(std::to_string(rates[r]) + " Hz, at most " + std::to_string(maximum) + " frames");
            ASSERT_TRUE(plugin.activate(rates[r], 1, maximum));
            ASSERT_TRUE(plugin.startProcessing());
            // Full blocks, an odd shorter one and a single frame; with and without transport.
            // The wet-only default sound starts after the stages' delay of 32 samples, so
            // small blocks run more rounds after the reset.
            const uint32_t sizes[] = {maximum, std::max(1u, maximum / 2 + 1), 1u};
            const int rounds = 3 + static_cast<int>(64 / maximum);
            double energy = 0.0;
            for (int round = 0; round < rounds; ++round) {
                for (uint32_t frames : sizes) {
                    const auto transport = noTempo.toClap();
                    PluginTests::StereoBlock in(frames, 0.25f), out(frames);
                    ASSERT_EQ(plugin.process(in.channels(), 2, out.channels(), 2, frames, {},
                                             round == 1 ? &transport : nullptr),
                              CLAP_PROCESS_CONTINUE);
                    noTempo.advance(frames, rates[r]);
                    for (uint32_t i = 0; i < frames; ++i) {
                        ASSERT_TRUE(std::isfinite(out.left[i]) && std::isfinite(out.right[i])) << "sample " << i;
                        energy += static_cast<double>(out.left[i]) * out.left[i];
                    }
                }
                if (round == 1)
                    p->reset(p);
            }
            EXPECT_GT(energy, 0.0) << "silent";
            plugin.stopProcessing();
            plugin.deactivate(); // the next row activates at another rate
        }
    }
    EXPECT_NEAR(plugin.value(tagHash("Intensity")).value_or(-1), 0.9, 1e-6);
    plugin.flush({{tagHash("Intensity"), 0.3, 0}});
    EXPECT_NEAR(plugin.value(tagHash("Intensity")).value_or(-1), 0.3, 1e-6);
}

} // namespace
