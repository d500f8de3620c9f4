// The JUCE-to-CLAP wrapper through the CLAP ABI, on the probe module: parameter
// ids and values, both directions of change, transport, state, call order.
#include "tests/support/AllocationCounter.h"
#include "PluginTestSupport.h"

#include <cmath>
#include <cstdio>
#include <cstring>

namespace {

using TarvelHost::CapturedEvent;
using TarvelHost::ClapInstance;
using TarvelHost::ParamChange;

// Block length used by the fixture and most tests. Event offsets must stay below it, so `frames -
// 1` (63) is the last sample an event can hit.
constexpr uint32_t frames = 64;
const clap_id gainId = Patchkit::tagHash("Gain");
const clap_id triggerId = Patchkit::tagHash("Trigger");
const clap_id followerId = Patchkit::tagHash("Follower");

// Tests drive the loaded probe through `plugin()`: `processBlock` sends changes in and returns
// audio, `stateText` reads back what the probe recorded, and `pumpAndFlush` collects changes made
// outside processing. With 0.5 as input, the output equals the normalised gain value: 0.25 means
// gain 0.5 and gives 0.25, while 1.0 means gain 2 and gives 1.0. The expected levels below rest on
// that.
class Wrapper : public PluginTests::PluginInstanceTest {
protected:
    void SetUp() override { load(TARVEL_PROBE_CLAP); }

    // One block of constant 0.5 input; returns the left output sample `at` (the first
    // by default). The samples before it must all be alike, and so must those from it on.
    float processBlock(const std::vector<ParamChange>& changes = {}, const clap_event_transport_t* transport = nullptr,
                       uint32_t at = 0)
    {
        PluginTests::StereoBlock in(frames, 0.5f), out(frames);
        EXPECT_EQ(plugin().process(in.channels(), 2, out.channels(), 2, frames, changes, transport),
                  CLAP_PROCESS_CONTINUE);
        // With `at` = 63, samples 1 to 62 are compared with sample 0, and sample 63 with itself,
        // so a change landing early shows up as an uneven start. With `at` = 0 the whole block
        // must match sample 0. `at` must be below `frames`.
        for (uint32_t i = 1; i < frames; ++i)
            EXPECT_EQ(out.left[i], out.left[i < at ? 0 : at]) << "sample " << i;
        return out.left[at];
    }

    std::string stateText()
    {
        const auto blob = plugin().saveState();
        EXPECT_TRUE(blob.has_value());
        // EXPECT_TRUE records a failure but carries on, so a missing blob must be caught here
        // before it is dereferenced. An empty one has no NUL to stop the string constructor below.
        if (!blob || blob->empty())
            return {};
        // Reads up to the first NUL, which relies on the saved state being NUL-terminated text;
        // StateRoundTripsThroughPartialStreams checks that its last byte is 0.
        return std::string(reinterpret_cast<const char*>(blob->data()));
    }

    // Pumps the main thread until the plug-in asks for a flush or pushed events.
    std::vector<CapturedEvent> pumpAndFlush()
    {
        // Gives up after 100 rounds of 5 ms, about half a second, so a plug-in that stays quiet
        // makes the caller's checks fail instead of hanging the run.
        for (int i = 0; i < 100 && plugin().record().flushRequests.load() == 0; ++i)
            plugin().pumpFor(std::chrono::milliseconds(5));
        return plugin().flush();
    }
};

TEST_F(Wrapper, ParametersUseTheHashOfTheirIdsAndNormalisedValues)
{
    const auto params = plugin().params();
    // Fatal on purpose: the loop below indexes `expected` by parameter position, and a fourth
    // parameter would read past its end.
    ASSERT_EQ(params.size(), 3u);
    const struct {
        const char* name;
        double defaultValue;
    } expected[] = {{"Gain", 0.5}, {"Trigger", 0.0}, {"Follower", 0.0}};
    for (size_t i = 0; i < params.size(); ++i) {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(params[i].id, Patchkit::tagHash(expected[i].name));
        EXPECT_EQ(params[i].name, expected[i].name);
        EXPECT_EQ(params[i].minValue, 0.0);
        EXPECT_EQ(params[i].maxValue, 1.0);
        EXPECT_NEAR(params[i].defaultValue, expected[i].defaultValue, 1e-6);
        EXPECT_TRUE(params[i].flags & CLAP_PARAM_IS_AUTOMATABLE);
        // -1.0 lies outside the 0..1 range, so a missing value can't pass for a real one. The
        // other `value_or(-1)` calls work the same way.
        EXPECT_EQ(plugin().value(params[i].id).value_or(-1.0), params[i].defaultValue);
    }
    // An unknown id must give no answer at all, not a default value or text.
    EXPECT_FALSE(plugin().value(12345).has_value());
    EXPECT_FALSE(plugin().valueToText(12345, 0.5).has_value());

    // Texts come from the JUCE parameter: 0.25 of 0..100 is 25.
    EXPECT_EQ(plugin().valueToText(followerId, 0.25).value_or("").substr(0, 4), "25.0");
    const auto back = plugin().textToValue(followerId, "25.0");
    ASSERT_TRUE(back.has_value());
    EXPECT_NEAR(*back, 0.25, 1e-6);
    // Text without a number must be refused; treating it as 0 would let a typing mistake move the
    // parameter.
    EXPECT_FALSE(plugin().textToValue(followerId, "loud").has_value());
    EXPECT_FALSE(plugin().textToValue(followerId, "").has_value());

    // A tiny buffer gets a cut, terminated text.
    auto* ext = plugin().extension<clap_plugin_params_t>(CLAP_EXT_PARAMS);
    // Filled with 'x' so that a zero in the last byte can only have been written by the plug-in.
    // Three bytes leave room for "25" and the NUL.
    char small[3] = {'x', 'x', 'x'};
    ASSERT_TRUE(ext->value_to_text(plugin().plugin(), followerId, 0.25, small, sizeof(small)));
    EXPECT_EQ(small[2], 0);
    EXPECT_FALSE(ext->value_to_text(plugin().plugin(), followerId, std::nan(""), small, sizeof(small)));
}

TEST_F(Wrapper, AHostChangeReachesTheProcessorInItsBlockAndIsNotEchoed)
{
    startAudio();
    EXPECT_FLOAT_EQ(processBlock(), 0.5f); // gain 1
    // Late in the block: the change acts from its own sample on.
    EXPECT_FLOAT_EQ(processBlock({{gainId, 1.0, frames - 1}}, nullptr, frames - 1), 1.0f); // gain 2
    EXPECT_TRUE(plugin().outputEvents().empty());
    EXPECT_NEAR(plugin().value(gainId).value_or(-1), 1.0, 1e-6);

    // Out-of-range and non-finite host values are clamped or ignored.
    EXPECT_FLOAT_EQ(processBlock({{gainId, 7.0, 0}}), 1.0f);
    // NaN can't be clamped to a range, so the event is dropped and the gain stays at the 1.0 set
    // before.
    EXPECT_FLOAT_EQ(processBlock({{gainId, std::nan(""), 0}}), 1.0f);
    // The unknown id travels in the same list as a valid change and must not cost the valid one:
    // gain 0.5 on 0.5 input gives 0.25.
    EXPECT_FLOAT_EQ(processBlock({{gainId, 0.25, 0}, {98765, 0.5, 0}}), 0.25f);

    // The listeners hear of the change on the main thread; nothing goes back.
    plugin().pumpFor(std::chrono::milliseconds(40));
    // An echo could leave by either route, with a processed block or with a flush, so both are
    // checked after the main thread has run.
    processBlock();
    EXPECT_TRUE(plugin().outputEvents().empty());
    EXPECT_TRUE(plugin().flush().empty());
}

TEST_F(Wrapper, SteadyProcessingAllocatesNothing)
{
    if (!PluginTests::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";
    startAudio();
    // Three blocks' worth of changes: one event at the start, two events for different parameters
    // inside the block, and none. Splitting a block at an event must be as allocation-free as a
    // plain block.
    EXPECT_EQ(allocationsWhileProcessing(frames, 0.5f, {{{gainId, 0.25, 0}}, {{gainId, 0.75, 3}, {followerId, 0.5, 9}}, {}}),
              0u);
}

TEST_F(Wrapper, FlushAppliesHostChangesWhileNotProcessing)
{
    // Nothing has been activated yet, so the flush is the only way in. The value must then survive
    // activation and be heard in the first block: gain 1.5 on 0.5 gives 0.75.
    EXPECT_TRUE(plugin().flush({{gainId, 0.75}}).empty());
    EXPECT_NEAR(plugin().value(gainId).value_or(-1), 0.75, 1e-6);
    startAudio();
    EXPECT_FLOAT_EQ(processBlock(), 0.75f);
}

TEST_F(Wrapper, APluginSideChangeReachesTheHostWithAGesture)
{
    startAudio();
    processBlock({{triggerId, 1.0, 0}});
    // The probe answers on the message thread, which the host's timer drives.
    std::vector<CapturedEvent> events;
    // Both calls are needed in each round: pumping lets the probe set Follower, and the next block
    // carries the change out. The loop stops at the first block with events, so the gesture begin,
    // value and end must arrive together.
    for (int i = 0; i < 100 && events.empty(); ++i) {
        plugin().pumpFor(std::chrono::milliseconds(5));
        processBlock();
        events = plugin().outputEvents();
    }
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(events[1].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_EQ(events[2].type, CLAP_EVENT_PARAM_GESTURE_END);
    for (const auto& e : events)
        EXPECT_EQ(e.paramId, followerId);
    EXPECT_NEAR(events[1].value, 0.75, 1e-6);
    // While blocks are running, the process call itself delivers the events, so a flush request
    // would be redundant.
    EXPECT_EQ(plugin().record().flushRequests.load(), 0) << "asked for a flush while processing";
}

TEST_F(Wrapper, APluginSideChangeWhileNotProcessingAsksForAFlush)
{
    startAudio();
    processBlock({{triggerId, 1.0, 0}});
    // Stopping before the message thread is pumped means no later block can carry the probe's
    // answer, which leaves a flush as the only way out.
    plugin().stopProcessing();
    const auto events = pumpAndFlush();
    EXPECT_GT(plugin().record().flushRequests.load(), 0);
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[0].type, CLAP_EVENT_PARAM_GESTURE_BEGIN);
    EXPECT_EQ(events[1].type, CLAP_EVENT_PARAM_VALUE);
    EXPECT_NEAR(events[1].value, 0.75, 1e-6);
    EXPECT_EQ(events[2].type, CLAP_EVENT_PARAM_GESTURE_END);
    // What the host was told and what it reads back must agree.
    EXPECT_NEAR(plugin().value(followerId).value_or(-1), 0.75, 1e-6);
}

TEST(WrapperWithoutHostTimers, OnMainThreadCallbacksStillDriveJuceMessages)
{
    // These tests create their own instances instead of using the fixture, so they make this call
    // themselves, before the module is opened.
    PluginTests::isolateUserFolders();
    std::string error;
    // Declared before the instance so that it is destroyed after it; unloading the module first
    // would leave the plug-in's code unmapped while its destructor still needs it.
    auto library = TarvelHost::ClapLibrary::open(TARVEL_PROBE_CLAP, error);
    ASSERT_NE(library, nullptr) << error;
    auto plugin = ClapInstance::create(*library, "Kovalt.Tarvel plugin", error, false);
    ASSERT_NE(plugin, nullptr) << error;
    // Confirms the premise: with no timer registered, the message loop can't be running on one.
    EXPECT_TRUE(plugin->timers().empty());
    ASSERT_TRUE(plugin->activate(48000.0, 1, 512));
    ASSERT_TRUE(plugin->startProcessing());
    PluginTests::StereoBlock in(frames), out(frames);
    plugin->process(in.channels(), 2, out.channels(), 2, frames, {{triggerId, 1.0, 0}});
    std::vector<CapturedEvent> events;
    for (int i = 0; i < 200 && events.empty(); ++i) {
        plugin->pumpFor(std::chrono::milliseconds(5));
        plugin->process(in.channels(), 2, out.channels(), 2, frames);
        events = plugin->outputEvents();
    }
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].paramId, followerId);
    // Shows which route did the work: the plug-in asked the host for main-thread callbacks.
    EXPECT_GT(plugin->record().callbackRequests.load(), 0);
}

TEST(WrapperInstances, JuceStaysAliveWhileAnyInstanceLives)
{
    PluginTests::isolateUserFolders();
    std::string error;
    auto library = TarvelHost::ClapLibrary::open(TARVEL_PROBE_CLAP, error);
    ASSERT_NE(library, nullptr) << error;
    auto first = ClapInstance::create(*library, "Kovalt.Tarvel plugin", error);
    auto second = ClapInstance::create(*library, "Kovalt.Tarvel plugin", error);
    ASSERT_TRUE(first && second) << error;
    // The instance created first goes first, so JUCE must not be tied to the one that started it.
    // The Trigger round trip below needs a live message loop, which makes it the proof.
    first.reset();

    ASSERT_TRUE(second->activate(44100.0, 1, 256));
    ASSERT_TRUE(second->startProcessing());
    PluginTests::StereoBlock in(frames), out(frames);
    second->process(in.channels(), 2, out.channels(), 2, frames, {{triggerId, 1.0, 0}});
    std::vector<CapturedEvent> events;
    for (int i = 0; i < 100 && events.empty(); ++i) {
        second->pumpFor(std::chrono::milliseconds(5));
        second->process(in.channels(), 2, out.channels(), 2, frames);
        events = second->outputEvents();
    }
    EXPECT_EQ(events.size(), 3u) << "the remaining instance lost JUCE's message loop";

    // And a fresh instance after the last one went starts JUCE again.
    second.reset();
    // The library stays open, so this instance starts in a module whose static state has already
    // been through a full shutdown.
    auto third = ClapInstance::create(*library, "Kovalt.Tarvel plugin", error);
    ASSERT_NE(third, nullptr) << error;
    EXPECT_EQ(third->params().size(), 3u);
}

TEST_F(Wrapper, TransportReachesTheProcessorsPlayHead)
{
    startAudio();
    // The state text reports the transport the probe saw while processing, so a block has to run
    // before each look at it. Without a transport it shows -1 and 0 as placeholders.
    processBlock();
    EXPECT_NE(stateText().find("bpm=-1.000 playing=0 ppq=-1.000 tsig=0/0"), std::string::npos) << stateText();

    TarvelHost::TransportState transport;
    transport.tempo = 96.0;
    transport.numerator = 6;
    transport.denominator = 8;
    transport.beats = 2.5;
    transport.playing = true;
    // Kept in a named variable because the process call takes a pointer to it.
    const auto clap = transport.toClap();
    processBlock({}, &clap);
    EXPECT_NE(stateText().find("bpm=96.000 playing=1 ppq=2.500 tsig=6/8"), std::string::npos) << stateText();

    // Only what the flags announce is given.
    TarvelHost::TransportState bare;
    // A transport is passed this time, but with its flags cleared. The text must return to the
    // placeholders, so the 96 bpm and 6/8 of the previous block must not linger either.
    bare.hasTempo = bare.hasTimeSignature = bare.hasTimeline = false;
    const auto none = bare.toClap();
    processBlock({}, &none);
    EXPECT_NE(stateText().find("bpm=-1.000 playing=0 ppq=-1.000 tsig=0/0"), std::string::npos) << stateText();
}

TEST_F(Wrapper, StateRoundTripsThroughPartialStreams)
{
    ASSERT_FALSE(plugin().flush({{gainId, 0.3}, {followerId, 0.6}}).size());
    // Such short writes force the wrapper to continue from where the stream stopped; taking one
    // write as complete would lose the rest.
    const auto saved = plugin().saveState(3); // three bytes per write
    ASSERT_TRUE(saved.has_value());
    ASSERT_FALSE(saved->empty());
    EXPECT_EQ(saved->back(), 0);

    // Moves both parameters away from the saved values, so the load has to restore them for the
    // checks to pass.
    plugin().flush({{gainId, 0.9}, {followerId, 0.1}});
    EXPECT_TRUE(plugin().loadState(*saved, 1)); // one byte per read
    EXPECT_NEAR(plugin().value(gainId).value_or(-1), 0.3, 1e-5);
    EXPECT_NEAR(plugin().value(followerId).value_or(-1), 0.6, 1e-5);
}

TEST_F(Wrapper, HostileBlobsFailAndChangeNothing)
{
    // 0.3 differs from the default of 0.5, so a failed load that resets the parameters is caught
    // as well as one that applies them.
    plugin().flush({{gainId, 0.3}});
    const auto good = plugin().saveState();
    ASSERT_TRUE(good.has_value());
    std::vector<uint8_t> noNul(good->begin(), good->end() - 1);
    // Eight bytes of valid state with a NUL added: the blob passes for terminated text, so it has
    // to be refused for its content.
    std::vector<uint8_t> truncated(good->begin(), good->begin() + 8);
    truncated.push_back(0);
    const struct {
        const char* label;
        std::vector<uint8_t> blob;
        // SIZE_MAX leaves the stream free of errors; the last case pairs a valid blob with a small
        // limit, so only the read error can make it fail.
        size_t failAfter;
    } cases[] = {
        {"empty", {}, SIZE_MAX},
        {"garbage", {0xde, 0xad, 0xbe, 0xef, 0x00, 0xff}, SIZE_MAX},
        {"no terminating NUL", noNul, SIZE_MAX},
        {"truncated", truncated, SIZE_MAX},
        {"stream error midway", *good, 4},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(plugin().loadState(c.blob, 2, c.failAfter)) << c.label;
        EXPECT_NEAR(plugin().value(gainId).value_or(-1), 0.3, 1e-5) << c.label;
    }
    // The earlier refusals must not leave the plug-in unable to load a valid state.
    EXPECT_TRUE(plugin().loadState(*good));
}

TEST_F(Wrapper, WrongCallOrderIsRefusedOrAnsweredSafely)
{
    auto* p = plugin().plugin();
    PluginTests::StereoBlock in(frames), out(frames);
    EXPECT_EQ(plugin().process(in.channels(), 2, out.channels(), 2, frames), CLAP_PROCESS_ERROR) << "before activate";
    EXPECT_FALSE(p->start_processing(p)) << "start before activate";
    p->deactivate(p); // not active: nothing happens
    p->reset(p);
    // Refused activations must leave the plug-in inactive, or the valid one below would be turned
    // down as a second activation.
    EXPECT_FALSE(p->activate(p, 0.0, 1, 512)) << "no sample rate";
    EXPECT_FALSE(p->activate(p, 48000.0, 1, 0)) << "no frames";

    ASSERT_TRUE(plugin().activate(48000.0, 1, 512));
    // Called on the raw plug-in pointer so that the plug-in itself has to refuse.
    EXPECT_FALSE(p->activate(p, 48000.0, 1, 512)) << "activate twice";
    EXPECT_EQ(plugin().process(in.channels(), 2, out.channels(), 2, frames), CLAP_PROCESS_ERROR)
        << "process before start_processing";
    auto* activation = plugin().extension<clap_plugin_audio_ports_activation_t>(CLAP_EXT_AUDIO_PORTS_ACTIVATION);
    EXPECT_FALSE(activation->set_active(p, true, 0, false, 32)) << "port activation while active";
    ASSERT_TRUE(plugin().startProcessing());

    // Blocks larger than announced, and missing buffers, still work.
    PluginTests::StereoBlock bigIn(2000, 0.5f), bigOut(2000);
    EXPECT_EQ(plugin().process(bigIn.channels(), 2, bigOut.channels(), 2, 2000), CLAP_PROCESS_CONTINUE);
    // The last of 2000 samples, far beyond the announced 512, must still carry the input at the
    // default gain of 1. Since 2000 is 3 × 512 + 464, it also lies past the last whole 512.
    EXPECT_FLOAT_EQ(bigOut.right[1999], 0.5f);
    EXPECT_EQ(plugin().process(nullptr, 0, out.channels(), 2, frames), CLAP_PROCESS_CONTINUE);
    // With no input buffers the processor must be given silence, not leftovers from the larger
    // block before.
    EXPECT_EQ(out.left[0], 0.0f);
    EXPECT_EQ(plugin().process(in.channels(), 2, nullptr, 0, frames), CLAP_PROCESS_CONTINUE);
    EXPECT_EQ(p->process(p, nullptr), CLAP_PROCESS_ERROR);

    // Destroyed while active and processing: the wrapper tears down in order.
    plugin().destroyAsIs();
}

TEST_F(Wrapper, PortsLatencyTailAndRender)
{
    auto* p = plugin().plugin();
    auto* ports = plugin().extension<clap_plugin_audio_ports_t>(CLAP_EXT_AUDIO_PORTS);
    for (bool isInput : {true, false}) {
        SCOPED_TRACE(isInput ? "input" : "output");
        ASSERT_EQ(ports->count(p, isInput), 1u);
        clap_audio_port_info_t info{};
        ASSERT_TRUE(ports->get(p, 0, isInput, &info));
        EXPECT_EQ(info.channel_count, 2u);
        EXPECT_STREQ(info.port_type, CLAP_PORT_STEREO);
        // Compared as a whole value, not bit by bit, so any additional flag, such as one for
        // 64-bit support, fails.
        EXPECT_EQ(info.flags, static_cast<uint32_t>(CLAP_AUDIO_PORT_IS_MAIN)) << "32-bit only";
        EXPECT_EQ(info.in_place_pair, CLAP_INVALID_ID);
        // The only valid index is 0, so 1 is just past the end.
        EXPECT_FALSE(ports->get(p, 1, isInput, &info));
    }
    auto* notes = plugin().extension<clap_plugin_note_ports_t>(CLAP_EXT_NOTE_PORTS);
    EXPECT_EQ(notes->count(p, true), 0u);
    EXPECT_EQ(notes->count(p, false), 0u);

    auto* activation = plugin().extension<clap_plugin_audio_ports_activation_t>(CLAP_EXT_AUDIO_PORTS_ACTIVATION);
    EXPECT_FALSE(activation->can_activate_while_processing(p));
    EXPECT_FALSE(activation->set_active(p, true, 0, true, 64)) << "64-bit refused";
    EXPECT_FALSE(activation->set_active(p, true, 1, true, 32)) << "no second port";
    // Must come before activation, because the port can't be switched while the plug-in is active.
    // The effect is checked at the end of the test.
    EXPECT_TRUE(activation->set_active(p, true, 0, false, 32));

    ASSERT_TRUE(plugin().activate(48000.0, 1, 512));
    auto* tail = plugin().extension<clap_plugin_tail_t>(CLAP_EXT_TAIL);
    // Half a second at 48000 Hz. The tail is given in samples, so it is read after activation has
    // set the rate.
    EXPECT_EQ(tail->get(p), 24000u);
    auto* latency = plugin().extension<clap_plugin_latency_t>(CLAP_EXT_LATENCY);
    EXPECT_EQ(latency->get(p), 0u);
    auto* render = plugin().extension<clap_plugin_render_t>(CLAP_EXT_RENDER);
    EXPECT_FALSE(render->has_hard_realtime_requirement(p));
    EXPECT_TRUE(render->set(p, CLAP_RENDER_OFFLINE));
    // 7 is neither of CLAP's two render modes, realtime and offline.
    EXPECT_FALSE(render->set(p, 7));
    auto* track = plugin().extension<clap_plugin_track_info_t>(CLAP_EXT_TRACK_INFO);
    track->changed(p);

    // With the input port off, the processor hears silence.
    ASSERT_TRUE(plugin().startProcessing());
    // `processBlock` still sends 0.5, so 0.0 shows that the wrapper withholds the host's buffer
    // from the processor.
    EXPECT_FLOAT_EQ(processBlock(), 0.0f);
}

} // namespace
