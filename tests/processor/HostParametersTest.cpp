/*
 * Checks the parameter objects a host sees: their ids, names, ranges and texts, and how a value
 * travels between host and patcher. Host values are normalised to 0..1, and the core object
 * converts them and limits them to whole steps. Where a test needs an id of its own or a count of
 * writes, SpyParameters takes the place of the core object; the other tests build a whole
 * processor and compare it with the parameter table or the recording patcher's description. There
 * a host change can be read back at once, but the patcher receives it only with the next block.
 */
#include "ProcessorTestSupport.h"

#include "HostParameters.h"
#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProcessorTest;

namespace {

// A parameter layout with one parameter of a chosen id, counting the writes.
class SpyParameters final : public Patchkit::ParameterInterface {
public:
    explicit SpyParameters(std::string parameterIdText, double maximum = 100.0) : idText(std::move(parameterIdText)), max(maximum) {}
    Index parameterCount() const override { return 1; }
    std::string parameterName(Index) const override { return idText; }
    std::string parameterId(Index) const override { return idText; }
    ParameterValue parameterValue(Index) const override { return value; }
    // The time is ignored and the value changes at once, with no block needed. The counter goes up
    // even if the value stays the same, so a needless write shows.
    void setNormalizedParameter(Index, ParameterValue v, MillisecondTime) override
    {
        ++writes;
        value = fromNormalized(0, v);
    }
    ParameterValue toNormalized(Index, ParameterValue v) const override { return std::clamp(v / max, 0.0, 1.0); }
    // Rounds to whole units as well as limiting: with a maximum of 100, 0.7 gives 70.
    ParameterValue fromNormalized(Index, ParameterValue n) const override { return std::round(std::clamp(n, 0.0, 1.0) * max); }

    std::string idText;
    double max;
    double value = 0;
    int writes = 0;
};

// Callers pass 101 steps for 0..100, the number of whole values with both ends included.
Patchkit::ParameterInfo infoWithSteps(int steps, double max)
{
    Patchkit::ParameterInfo info;
    info.min = 0;
    info.max = max;
    info.steps = steps;
    return info;
}

} // namespace

TEST(HostParameters, IdsAreTheTagHashInEightLowerCaseHexDigits)
{
    struct Row {
        const char* id;
        const char* expected;
    };
    constexpr Row rows[] = {
        { "abc", "hashed_0x3025f862" },
        { "", "hashed_0x00000000" },
        { "a", "hashed_0x00000061" },
        { "\xff", "hashed_0xffffffff" }, // bytes above 0x7F count as negative
        { "\xc3\xa9", "hashed_0xffc2f0a6" },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.id);
        SpyParameters spy(row.id);
        Patchkit::FloatParameter parameter(0, infoWithSteps(101, 100), spy, 1);
        EXPECT_EQ(parameter.paramID, row.expected);
        // Nine characters of prefix and eight digits, with leading zeros kept.
        EXPECT_EQ(parameter.paramID.length(), 17);
        // substring(9) skips "hashed_0x", so the number is compared with the digits alone.
        EXPECT_EQ(parameter.getHostIdHash(), static_cast<uint32_t>(parameter.paramID.substring(9).getHexValue64()));
    }
}

TEST(HostParameters, TheProcessorsTwentyOneParameters)
{
    std::unique_ptr<CustomAudioProcessor> p(createDefaultProcessor());
    auto& core = p->getCoreObject();
    const auto& parameters = p->getParameters();
    ASSERT_EQ(parameters.size(), 21);
    for (int i = 0; i < parameters.size(); ++i) {
        // All table rows are visible to the host here, so host index and table index are the same.
        const auto& row = Patchkit::kParameterTable[static_cast<size_t>(i)];
        SCOPED_TRACE(row.id);
        auto* parameter = dynamic_cast<Patchkit::FloatParameter*>(parameters[i]);
        ASSERT_NE(parameter, nullptr);
        // Parameters with a few fixed choices are plain numbers here too; none of them shows
        // texts.
        EXPECT_EQ(dynamic_cast<Patchkit::EnumParameter*>(parameters[i]), nullptr);
        EXPECT_EQ(parameter->paramID, Patchkit::makeHostParameterIdText(core, static_cast<Index>(i)));
        EXPECT_TRUE(parameter->paramID.startsWith("hashed_0x"));
        // The two ids differ: paramID holds the hashed form, while getParameterID() answers the
        // plain one.
        EXPECT_EQ(parameter->getParameterID(), row.id);
        EXPECT_EQ(parameter->getName(100), row.id);
        // A name longer than the host's limit is cut, not shortened in some other way.
        EXPECT_EQ(parameter->getName(3), juce::String(row.id).substring(0, 3));
        EXPECT_EQ(parameter->getLabel(), "");
        EXPECT_EQ(parameter->getVersionHint(), 1);
        EXPECT_TRUE(parameter->isAutomatable());
        const auto& range = parameter->getNormalisableRange();
        EXPECT_EQ(range.start, static_cast<float>(row.minimum));
        EXPECT_EQ(range.end, static_cast<float>(row.maximum));
        EXPECT_EQ(range.interval, 1.0f);
        EXPECT_EQ(range.skew, 1.0f);
        EXPECT_FLOAT_EQ(parameter->getDefaultValue(),
                        static_cast<float>(core.toNormalized(static_cast<Index>(i), row.initialValue)));
    }
}

TEST(HostParameters, TextIsThePatchersValueWithTwoDecimalsAndReadsBackNormalised)
{
    std::unique_ptr<CustomAudioProcessor> p(createDefaultProcessor());
    struct Row {
        Index index;
        float normalised;
        const char* text;
    };
    const Row rows[] = {
        { Patchkit::Param::Intensity, 0.5f, "50.00" },
        { Patchkit::Param::Intensity, 0.0f, "0.00" },
        { Patchkit::Param::Drive, 0.5f, "2.00" },
        { Patchkit::Param::SyncMode, 0.3f, "1.00" },
        { Patchkit::Param::TapTempo, 0.0f, "20.00" },
        { Patchkit::Param::TapTempo, 1.0f, "500.00" },
    };
    for (const auto& row : rows) {
        auto* parameter = p->getParameters()[static_cast<int>(row.index)];
        SCOPED_TRACE(parameter->getName(100) + " " + juce::String(row.normalised));
        EXPECT_EQ(parameter->getText(row.normalised, 100), row.text);
        EXPECT_EQ(parameter->getText(row.normalised, 2), juce::String(row.text).substring(0, 2));
        const float back = parameter->getValueForText(row.text);
        // The texts are compared, not the normalised numbers, since those may move to a whole
        // step: SyncMode at 0.3 shows "1.00", and reading that back need not give 0.3.
        EXPECT_EQ(parameter->getText(back, 100), row.text);
    }
    auto* intensity = p->getParameters()[Patchkit::Param::Intensity];
    EXPECT_FLOAT_EQ(intensity->getValueForText("80"), 0.8f);
    // Blanks around the number are ignored, and 250 is limited to the maximum of 100, hence 1.0.
    EXPECT_FLOAT_EQ(intensity->getValueForText(" 250 "), 1.0f);
    // Text without a number reads as 0, not as an error.
    EXPECT_FLOAT_EQ(intensity->getValueForText("nonsense"), 0.0f);
}

TEST(HostParameters, SetValueWritesThroughTheCoreObjectOnlyWhenItChanges)
{
    SpyParameters spy("Level");
    // Set directly, so the count of writes stays at 0.
    spy.value = 40;
    Patchkit::FloatParameter parameter(0, infoWithSteps(101, 100), spy, 1);
    EXPECT_FLOAT_EQ(parameter.getValue(), 0.4f);
    // 0.4 is already the current value (40 of 100), so nothing is written.
    parameter.setValue(0.4f);
    EXPECT_EQ(spy.writes, 0);
    // NaN and infinity are dropped before they reach the core object.
    parameter.setValue(std::nanf(""));
    parameter.setValue(INFINITY);
    EXPECT_EQ(spy.writes, 0);
    parameter.setValue(0.7f);
    EXPECT_EQ(spy.writes, 1);
    EXPECT_FLOAT_EQ(parameter.getValue(), 0.7f);
}

TEST(HostParameters, AHostChangeReadsBackAtOnceAndReachesThePatcherWithTheNextBlock)
{
    std::unique_ptr<CustomAudioProcessor> p(createDefaultProcessor());
    p->prepareToPlay(48000, 64);
    runBlock(*p); // start-up
    auto* intensity = p->getParameters()[Patchkit::Param::Intensity];
    // 0.425 of 100 is 42.5, which rounds up to 43, so the host reads back 0.43 and not what it
    // sent.
    intensity->setValue(0.425f); // constrained to a whole step
    EXPECT_FLOAT_EQ(intensity->getValue(), 0.43f);
    auto& patcher = p->getCoreObject().engine().patcher();
    // The host already sees the new value while the patcher still holds the old one; a block has
    // to run in between.
    EXPECT_NE(patcher.parameterValue(Patchkit::Param::Intensity), 43.0);
    runBlock(*p);
    EXPECT_EQ(patcher.parameterValue(Patchkit::Param::Intensity), 43.0);
}

TEST(HostParameters, EnumParametersShowTheirTexts)
{
    RecordingProcessor r;
    const auto& parameters = r.processor->getParameters();
    // Only the visible parameters count: Level, Follower and Choice.
    ASSERT_EQ(parameters.size(), 3);
    auto* choice = dynamic_cast<Patchkit::EnumParameter*>(parameters[2]);
    ASSERT_NE(choice, nullptr);
    EXPECT_EQ(choice->getParameterID(), "Choice");
    EXPECT_EQ(choice->getText(0.0f, 100), "Off");
    EXPECT_EQ(choice->getText(0.5f, 100), "On");
    // "Auto" cut to the two characters allowed.
    EXPECT_EQ(choice->getText(1.0f, 2), "Au");
    EXPECT_FLOAT_EQ(choice->getValueForText("Auto"), 1.0f);
    // A number is accepted in place of a text: value 1 in the range 0..2 is 0.5.
    EXPECT_FLOAT_EQ(choice->getValueForText("1"), 0.5f);
    EXPECT_EQ(parameters[0]->getLabel(), "%");
    // Level starts at 25 of 100.
    EXPECT_FLOAT_EQ(parameters[0]->getDefaultValue(), 0.25f);
}
