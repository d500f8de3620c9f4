/*
 * Checks which parameter changes the processor reports to its host, and in what form: as a
 * gesture, as a plain set or not at all. The tests run blocks on their own thread and then call
 * deliverAsyncUpdate() to play the message thread, so a notice queued by a block is seen only
 * after that call. A HostLog added as listener turns what the host hears into lines such as "value
 * 1 0.700". When it is added decides what a test covers: after a delivery it misses the start-up
 * notices, before prepareToPlay() it catches them. Program and latency changes are checked along
 * the same path.
 */
#include "ProcessorTestSupport.h"

#include "ParameterTable.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;
using Patchkit::ParameterEvent;
using Patchkit::PresetEvent;
using Patchkit::StartupEvent;

namespace {

struct NotificationFixture : testing::Test {
    NotificationFixture()
    {
        // One block and one delivery use up the start-up notices before the log is attached, so
        // each test begins with an empty log.
        r.processor->prepareToPlay(48000, 64);
        runBlock(*r.processor);
        deliverAsyncUpdate(*r.processor);
        r.processor->addListener(&log);
    }
    ~NotificationFixture() override { r.processor->removeListener(&log); }

    // Members are destroyed in reverse order, the log before the processor, which is why the
    // destructor removes the listener first.
    RecordingProcessor r;
    HostLog log;
};

// The value is in the parameter's own units, not normalised: 10 for a range of 0..100 reaches the
// host as 0.1.
ParameterEvent patcherChange(Index index, double value)
{
    ParameterEvent e;
    e.index = index;
    e.value = value;
    return e;
}

} // namespace

TEST_F(NotificationFixture, APatcherSideChangeReachesTheHostAsOneGesture)
{
    // The host moves Level; the patcher then moves Follower (host index 1) and Hidden (no host parameter).
    r.processor->getParameters()[0]->setValue(0.3f);
    runBlocksFor(*r.processor, 20);
    EXPECT_TRUE(log.lines.empty()); // nothing before the message thread runs
    deliverAsyncUpdate(*r.processor);
    // The test patcher sets Follower to 100 minus Level, so Level 30 gives 70. Comparing the whole
    // list also shows that the host's own move of Level is not echoed and that Hidden leaves no
    // line.
    EXPECT_EQ(log.lines, (std::vector<std::string>{ "begin 1", "value 1 0.700", "end 1" }));
    EXPECT_FLOAT_EQ(r.processor->getParameters()[1]->getValue(), 0.7f);

    // Delivered once: the next blocks bring nothing new.
    runBlocksFor(*r.processor, 40);
    deliverAsyncUpdate(*r.processor);
    EXPECT_EQ(log.lines.size(), 3u);
}

TEST_F(NotificationFixture, WhileStartUpOrAPresetIsAppliedTheHostGetsPlainSets)
{
    auto& processor = *r.processor;
    auto* follower = processor.getParameters()[1];
    struct Row {
        const char* name;
        std::function<void()> begin, end;
    };
    const Row rows[] = {
        { "start-up", [&] { processor.onStartupEvent(StartupEvent{ 0, StartupEvent::Begin }); },
          [&] { processor.onStartupEvent(StartupEvent{ 0, StartupEvent::End }); } },
        { "preset", [&] { processor.onPresetEvent(PresetEvent{ 0, PresetEvent::ApplyBegin, nullptr, nullptr }); },
          [&] { processor.onPresetEvent(PresetEvent{ 0, PresetEvent::ApplyEnd, nullptr, nullptr }); } },
    };
    // Each event gets a value not used before (10, 11, 12, then 30, 31, 32), so a missing line
    // cannot be explained by an unchanged value.
    double value = 10;
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        log.lines.clear();
        row.begin();
        // The event handler is called directly on this thread, so its effect shows at once without
        // deliverAsyncUpdate().
        processor.onParameterEvent(patcherChange(1, value));
        EXPECT_TRUE(log.lines.empty());
        EXPECT_FLOAT_EQ(follower->getValue(), static_cast<float>(value / 100.0));
        // Other preset sub-types change nothing.
        processor.onPresetEvent(PresetEvent{ 0, PresetEvent::Touched, nullptr, nullptr });
        processor.onParameterEvent(patcherChange(1, value + 1));
        EXPECT_TRUE(log.lines.empty());
        row.end();
        // After the end event the same kind of change is a gesture again, exactly one for this
        // value.
        processor.onParameterEvent(patcherChange(1, value + 2));
        EXPECT_EQ(log.count("begin 1"), 1);
        EXPECT_EQ(log.count("end 1"), 1);
        value += 20;
    }
}

TEST_F(NotificationFixture, EventsForParametersWithoutAHostParameterAreIgnored)
{
    r.processor->onParameterEvent(patcherChange(2, 50)); // invisible
    r.processor->onParameterEvent(patcherChange(99, 50)); // unknown
    r.processor->onParameterEvent(patcherChange(Patchkit::INVALID_INDEX, 50));
    EXPECT_TRUE(log.lines.empty());
    // The invisible parameter 2 has no host index, so those after it move down by one: patcher
    // index 3 is host index 2. Code that mixes the two numberings would address the wrong
    // parameter.
    EXPECT_EQ(r.processor->hostParameterIndex(2), -1);
    EXPECT_EQ(r.processor->hostParameterIndex(3), 2);
}

TEST_F(NotificationFixture, AHostStateLoadReachesTheHostWithoutGesturesAndIsNotEchoed)
{
    const std::string blob = R"({"Level":{"value":80},"Choice":{"value":2}})";
    // The size includes the terminating NUL, hence the + 1.
    ASSERT_TRUE(r.processor->setStateInformationChecked(blob.c_str(), static_cast<int>(blob.size() + 1)));
    // Applied at once on this thread: the host values already read the new state. Hosts take
    // gestures for the user's edits, so the applied values come as plain sets, and the host
    // is asked to read them again.
    EXPECT_FLOAT_EQ(r.processor->getParameters()[0]->getValue(), 0.8f);
    // The blob does not name Follower; its 0.2 comes from the patcher's own rule, 100 - 80 = 20.
    EXPECT_FLOAT_EQ(r.processor->getParameters()[1]->getValue(), 0.2f);
    EXPECT_FLOAT_EQ(r.processor->getParameters()[2]->getValue(), 1.0f);
    EXPECT_EQ(log.count("begin"), 0);
    EXPECT_EQ(log.count("end"), 0);

    // The load itself may have logged plain sets, so the later check compares with this count and
    // not with zero.
    const size_t heard = log.lines.size();
    // Delivering both before and after the blocks brings out notices queued by the load as well as
    // those queued by the blocks that follow it.
    for (int i = 0; i < 3; ++i) {
        deliverAsyncUpdate(*r.processor);
        runBlocksFor(*r.processor, 20);
    }
    deliverAsyncUpdate(*r.processor);
    EXPECT_EQ(log.lines.size(), heard);
    EXPECT_EQ(r.patcher->values[0], 80.0);
    // Choice has index 3 in the patcher but index 2 at the host.
    EXPECT_EQ(r.patcher->values[3], 2.0);
}

TEST(HostNotification, StartUpValuesReachNoHostGesture)
{
    std::unique_ptr<CustomAudioProcessor> p(createDefaultProcessor());
    HostLog log;
    // Added before prepareToPlay(), unlike in the fixture, so that the whole start-up is heard.
    p->addListener(&log);
    p->prepareToPlay(48000, 128);
    for (int i = 0; i < 4; ++i) {
        runBlock(*p, 128);
        deliverAsyncUpdate(*p);
    }
    EXPECT_EQ(log.count("begin"), 0) << (log.lines.empty() ? "" : log.lines.front());
    p->removeListener(&log);
}

TEST(HostNotification, TheProgramIsAppliedWithTheNextBlock)
{
    const nlohmann::json presets = nlohmann::json::array(
        { { { "name", "Loud" }, { "preset", { { "Level", { { "value", 90 } } } } } } });
    RecordingProcessor r({}, Patchkit::patcherDescription(), presets);
    r.processor->prepareToPlay(48000, 64);
    EXPECT_EQ(r.processor->getProgramName(0), "Loud");
    r.processor->setCurrentProgram(0);
    EXPECT_EQ(r.processor->getCurrentProgram(), 0);
    // The program number changes at once, but the patcher keeps Level at its initial 25 until a
    // block applies the preset.
    EXPECT_EQ(r.patcher->values[0], 25.0);
    runBlock(*r.processor);
    EXPECT_EQ(r.patcher->values[0], 90.0);
    deliverAsyncUpdate(*r.processor);
    EXPECT_FLOAT_EQ(r.processor->getParameters()[0]->getValue(), 0.9f);

    // The list holds one preset, so 5 lies outside it; the number is still reported back.
    r.processor->setCurrentProgram(5); // stored, nothing applied
    EXPECT_EQ(r.processor->getCurrentProgram(), 5);
}

TEST(HostNotification, OriginalModeRewritingChannelModeReachesTheHostAsAGesture)
{
    std::unique_ptr<CustomAudioProcessor> p(createDefaultProcessor());
    p->prepareToPlay(48000, 64);
    runBlocksFor(*p, 20);
    deliverAsyncUpdate(*p);
    auto* globalMode = p->getParameters()[Patchkit::Param::GlobalMode];
    auto* channelMode = p->getParameters()[Patchkit::Param::ChannelMode];
    // Channel Mode is accepted only in the extended mode, so the global mode is switched and a
    // block run before Channel Mode is set.
    globalMode->setValue(1.0f);
    runBlock(*p);
    channelMode->setValue(1.0f);
    runBlocksFor(*p, 20);
    deliverAsyncUpdate(*p);

    // Attached after the preparing changes were delivered, so the log holds only what the switch
    // back causes.
    HostLog log;
    p->addListener(&log);
    globalMode->setValue(0.0f);
    runBlocksFor(*p, 20);
    deliverAsyncUpdate(*p);
    p->removeListener(&log);
    // Other limited parameters (Drive) may be rewritten too; Global Mode itself is not echoed.
    const auto index = static_cast<int>(Patchkit::Param::ChannelMode);
    EXPECT_TRUE(log.linesFor(Patchkit::Param::GlobalMode).empty());
    EXPECT_EQ(log.linesFor(index), (std::vector<std::string>{ "begin 17", "value 17 0.000", "end 17" }));
    EXPECT_EQ(channelMode->getValue(), 0.0f);
}

TEST(HostNotification, TheLatencyMessageSetsTheProcessorsLatency)
{
    RecordingProcessor r;
    r.processor->prepareToPlay(48000, 64);
    struct Row {
        const char* name;
        Patchkit::MessageTag tag;
        Patchkit::ObjectId objectId;
        double value;
        int latency;
    };
    constexpr Patchkit::MessageTag latencyTag = 0xF0EC649Cu;
    // The rows share one processor and their order counts. 128.7 is cut to 128, not rounded; the
    // next three rows must leave that 128 alone, and the last shows that a valid 0 is taken and
    // not mistaken for "no value".
    const Row rows[] = {
        { "latency", latencyTag, 0, 128.7, 128 },
        { "another object", latencyTag, 5, 64, 128 },
        { "another tag", Patchkit::tagHash("valout"), 0, 64, 128 },
        { "not a number", latencyTag, 0, std::nan(""), 128 },
        { "back to zero", latencyTag, 0, 0, 0 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The patcher sends this in the next block, and the latency is read after the delivery
        // that follows.
        r.patcher->messageToSend = std::make_tuple(row.tag, row.objectId, row.value);
        runBlock(*r.processor);
        deliverAsyncUpdate(*r.processor);
        EXPECT_EQ(r.processor->getLatencySamples(), row.latency);
    }
}

TEST(HostNotification, AHostChangeBeforeTheFirstAsyncUpdateSurvivesTheStartUpNotices)
{
    // The start-up values are still queued for the message thread when the host
    // moves a parameter; delivering them must not put the old value back.
    std::unique_ptr<CustomAudioProcessor> p(createDefaultProcessor());
    p->prepareToPlay(48000, 128);
    auto& patcher = p->getCoreObject().engine().patcher();
    auto* channelMode = p->getParameters()[Patchkit::Param::ChannelMode];
    p->getParameters()[Patchkit::Param::GlobalMode]->setValue(1.0f); // Extended accepts Channel Mode
    runBlock(*p, 128);
    channelMode->setValue(1.0f);
    runBlock(*p, 128);
    // The normalised 1.0 is the top value 2; the patcher must hold it before the old notices are
    // delivered, or the test would prove nothing.
    ASSERT_EQ(patcher.parameterValue(Patchkit::Param::ChannelMode), 2.0);

    HostLog log;
    p->addListener(&log);
    // The first delivery since creation: notices from start-up, with the older Channel Mode, are
    // handled only now.
    deliverAsyncUpdate(*p);
    EXPECT_EQ(channelMode->getValue(), 1.0f);
    runBlocksFor(*p, 40, 128);
    deliverAsyncUpdate(*p);
    p->removeListener(&log);
    EXPECT_EQ(channelMode->getValue(), 1.0f);
    EXPECT_TRUE(log.linesFor(Patchkit::Param::ChannelMode).empty()); // the host's own change is not echoed
}
