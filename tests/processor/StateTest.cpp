/*
 * Saves states and loads intact, odd, malformed and random ones, on a processor that has been
 * prepared and has played a block. A state is compact JSON closed by a single NUL. Loading is all
 * or nothing: a refused blob must leave the next saved state byte for byte as it was, and that
 * saved text is what the tests compare. The last test loads and saves while a second thread plays.
 */
#include "ProcessorTestSupport.h"
#include "support/LoopingThread.h"

#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <random>

using namespace ProcessorTest;

namespace {

// Uses the block's size and not its first NUL, so the closing NUL stays in the text and can be
// checked.
std::string textOf(const juce::MemoryBlock& block)
{
    return std::string(static_cast<const char*>(block.getData()), block.getSize());
}

std::vector<float> hostValues(juce::AudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back(parameter->getValue());
    return values;
}

// Tells whether the blob was accepted, which setStateInformation, returning nothing, cannot.
bool load(Patchkit::JuceAudioProcessor& p, const std::string& bytes)
{
    return p.loadStateFromBlob(bytes.data(), bytes.size());
}

// A std::string made from a literal leaves out the literal's NUL, so it is added as a real
// character that counts in size().
std::string withNul(std::string text)
{
    text.push_back('\0');
    return text;
}

struct StateFixture : testing::Test {
    StateFixture()
    {
        // The member p is made before this body runs. The block and the async update let start-up
        // changes settle, so they don't show up later as effects of a load.
        p->prepareToPlay(48000, 64);
        runBlock(*p);
        deliverAsyncUpdate(*p);
    }
    std::unique_ptr<CustomAudioProcessor> p{ createDefaultProcessor() };
};

} // namespace

TEST_F(StateFixture, SaveThenLoadGivesTheSameValuesAndOneNul)
{
    const std::pair<Index, float> changes[] = {
        { Patchkit::Param::Intensity, 0.42f }, { Patchkit::Param::Drive, 1.0f },
        { Patchkit::Param::TapTempo, 0.5f }, { Patchkit::Param::Reverb, 0.13f },
    };
    for (const auto& [index, value] : changes)
        p->getParameters()[static_cast<int>(index)]->setValue(value);
    runBlock(*p);
    const juce::MemoryBlock saved = stateOf(*p);
    const std::string bytes = textOf(saved);
    ASSERT_FALSE(bytes.empty());
    EXPECT_EQ(bytes.back(), '\0');
    // The first NUL is also the last byte, so there is exactly one.
    EXPECT_EQ(bytes.find('\0'), bytes.size() - 1);
    const std::string text = bytes.substr(0, bytes.size() - 1);
    const auto json = nlohmann::json::parse(text);
    // dump() without arguments writes no spaces and sorts the keys, so equality fixes both for the
    // saved text.
    EXPECT_EQ(json.dump(), text); // compact
    EXPECT_EQ(json.at("__presetid"), "patchkit");
    // 0.42f is slightly less than 0.42, so exactly 42 shows that the value was constrained on its
    // way in.
    EXPECT_DOUBLE_EQ(json.at("Intensity").at("value").get<double>(), 42.0);
    // The key ends with a space, which is part of the parameter's id and must be kept for states
    // to load.
    EXPECT_TRUE(json.at("Reverb ").is_object());

    std::unique_ptr<CustomAudioProcessor> other(createDefaultProcessor());
    other->prepareToPlay(48000, 64);
    runBlock(*other);
    deliverAsyncUpdate(*other);
    // Shows that the two processors differ beforehand; otherwise the comparisons below would pass
    // without any load.
    EXPECT_NE(hostValues(*other), hostValues(*p));
    other->setStateInformation(saved.getData(), static_cast<int>(saved.getSize()));
    // Compared right after loading and again after a block and an async update, so the values must
    // be there at once and must not be overwritten by late notifications.
    EXPECT_EQ(hostValues(*other), hostValues(*p));
    runBlock(*other);
    deliverAsyncUpdate(*other);
    EXPECT_EQ(hostValues(*other), hostValues(*p));
    EXPECT_EQ(textOf(stateOf(*other)), bytes);
}

TEST_F(StateFixture, HostileBlobsFailAndChangeNothing)
{
    const std::string before = textOf(stateOf(*p));
    // Deep enough to exhaust the stack of a parser that recurses for each bracket.
    const std::string deepArrays = withNul(std::string(100000, '['));
    std::string deepObjects;
    for (int i = 0; i < 200; ++i)
        deepObjects += "{\"a\":";
    // Closes the 200 objects properly, so the text is valid JSON and its depth is the only reason
    // to refuse it.
    deepObjects += "1" + std::string(200, '}');

    struct Row {
        const char* name;
        std::string bytes;
    };
    // Several rows hold a usable Intensity next to the fault, such as the bad number list. They
    // must still fail as a whole, without setting Intensity to 1 from its default of 80.
    const std::vector<Row> rows = {
        { "empty", "" },
        { "only a NUL", std::string(1, '\0') },
        { "garbage", withNul("not json at all") },
        { "truncated", withNul(before.substr(0, before.size() / 2)) },
        { "an array", withNul("[1,2,3]") },
        { "a string", withNul("\"Tarvel\"") },
        { "null", withNul("null") },
        { "NaN", withNul(R"({"Intensity":{"value":NaN}})") },
        { "too large", withNul(R"({"Intensity":{"value":1e999}})") },
        { "text value", withNul(R"({"Intensity":{"value":"loud"}})") },
        { "bool value", withNul(R"({"Intensity":{"value":true}})") },
        { "list value", withNul(R"({"Intensity":{"value":[1,2]}})") },
        { "number instead of a sub-state", withNul(R"({"Intensity":5})") },
        { "sub-state without value", withNul(R"({"Intensity":{"other":1}})") },
        { "bad number list", withNul(R"({"Intensity":{"value":1},"x":[1,"a"]})") },
        { "invalid UTF-8", withNul("{\"In\xff\xfe\":{\"value\":1}}") },
        { "deep arrays", deepArrays },
        { "deep objects", withNul(deepObjects) },
        { "over a megabyte", withNul(R"({"Intensity":{"value":1},"pad":")" + std::string(1 << 20, 'x') + "\"}") },
        { "valid then trailing garbage", withNul(R"({"Intensity":{"value":1}} trailing)") },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_FALSE(load(*p, row.bytes));
        // The host's way in has no result to check, so it gets the same blob and is judged by the
        // state afterwards.
        p->setStateInformation(row.bytes.data(), static_cast<int>(row.bytes.size()));
        // Gives a change that was queued by mistake the chance to take effect before the
        // comparison.
        runBlock(*p);
        EXPECT_EQ(textOf(stateOf(*p)), before);
    }
    // A null pointer with a length and a negative size are refused before the content matters.
    EXPECT_FALSE(p->loadStateFromBlob(nullptr, 10));
    EXPECT_FALSE(p->setStateInformationChecked(before.data(), -1));
}

TEST_F(StateFixture, AcceptedOddButHarmlessBlobs)
{
    struct Row {
        const char* name;
        std::string bytes;
        // Intensity after the row. The rows share one processor, so their order counts: the empty
        // object leaves the default 80, and the empty sub-state leaves the 12 set by the row
        // before it.
        double intensity;
    };
    const std::vector<Row> rows = {
        { "an empty object", withNul("{}"), 80 },
        { "unknown keys", withNul(R"({"Unknown":{"value":3},"Intensity":{"value":12}})"), 12 },
        { "an empty sub-state", withNul(R"({"Intensity":{}})"), 12 },
        { "huge but finite, clamped", withNul(R"({"Intensity":{"value":1e308}})"), 100 },
        { "bytes after the NUL", withNul(R"({"Intensity":{"value":7}})") + "junk", 7 },
        { "without a NUL, read to its size", R"({"Intensity":{"value":9}})", 9 },
        { "null, boolean and array entries skipped", withNul(R"({"Intensity":{"value":13},"Speed":null,"Dwell":true,"Volume":[1,2]})"), 13 },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_TRUE(load(*p, row.bytes));
        runBlock(*p);
        EXPECT_EQ(p->getCoreObject().engine().patcher().parameterValue(Patchkit::Param::Intensity), row.intensity);
    }
    // An entry that is null leaves its parameter alone and the rest of the state loads.
    EXPECT_TRUE(load(*p, withNul(R"({"Speed":{"value":11},"Intensity":null})")));
    runBlock(*p);
    EXPECT_EQ(p->getCoreObject().engine().patcher().parameterValue(Patchkit::Param::Speed), 11);
    // Still the 13 from the last row of the table.
    EXPECT_EQ(p->getCoreObject().engine().patcher().parameterValue(Patchkit::Param::Intensity), 13);
}

TEST_F(StateFixture, FuzzedBlobsNeverCrashAndFailCleanly)
{
    const std::string valid = textOf(stateOf(*p));
    // The fixed seed makes a failing iteration repeatable by its number.
    std::mt19937 random(20240229u);
    const auto byte = [&] { return static_cast<char>(random() & 0xFF); };
    const char structural[] = "{}[]\":,0123456789.eE+-nultrfase \\";
    for (int iteration = 0; iteration < 3000; ++iteration) {
        // Each blob is damaged afresh from the same valid text, so damage does not add up, while
        // accepted blobs do change the processor from one round to the next.
        std::string blob = valid;
        switch (random() % 5) {
        case 0: // random bytes
            blob.assign(random() % 64, '\0');
            for (auto& c : blob)
                c = byte();
            break;
        case 1: // flipped bytes
            for (int k = 0, n = 1 + static_cast<int>(random() % 4); k < n; ++k)
                blob[random() % blob.size()] = byte();
            break;
        case 2: // structural characters in place of others
            // The range stops before the last byte, so the closing NUL stays, and sizeof minus one
            // leaves out the array's own NUL.
            for (int k = 0, n = 1 + static_cast<int>(random() % 4); k < n; ++k)
                blob[random() % (blob.size() - 1)] = structural[random() % (sizeof(structural) - 1)];
            break;
        case 3: // cut anywhere
            // Removes at least one byte. If that is just the NUL, the blob is still valid, since a
            // state may come without one.
            blob.resize(random() % blob.size());
            break;
        default: // inserted bytes
            blob.insert(random() % blob.size(), 1 + random() % 8, structural[random() % (sizeof(structural) - 1)]);
            break;
        }
        // Taken anew in each round, because an accepted blob may have changed the state.
        const std::string before = textOf(stateOf(*p));
        const bool accepted = load(*p, blob);
        const std::string after = textOf(stateOf(*p));
        if (!accepted) {
            ASSERT_EQ(after, before) << "iteration " << iteration;
        }
        auto& core = p->getCoreObject();
        for (Index i = 0; i < Patchkit::Param::Count; ++i) {
            const double v = core.engine().patcher().parameterValue(i);
            // Bounds as the patcher constrains them (Tap Tempo's snapping can pass 500 by a hair).
            const double lowest = core.constrainValue(i, Patchkit::kParameterTable[i].minimum);
            const double highest = core.constrainValue(i, Patchkit::kParameterTable[i].maximum);
            // Checked after accepted and refused blobs alike. Written as two positive comparisons,
            // it also fails for NaN.
            ASSERT_TRUE(v >= lowest && v <= highest) << "iteration " << iteration << " parameter " << i << " = " << v;
        }
    }
}

TEST_F(StateFixture, LoadingWhileTheAudioThreadRunsKeepsTheLastState)
{
    juce::AudioBuffer<float> buffer(2, 64);
    juce::MidiBuffer midi;
    // The buffer and the MIDI belong to this thread alone while it runs; the main thread only
    // loads and saves.
    TestSupport::LoopingThread audio([&] {
        buffer.clear();
        p->processBlock(buffer, midi);
    });
    for (int i = 60; i <= 100; ++i) {
        const std::string blob = withNul(R"({"Intensity":{"value":)" + std::to_string(i) + "}}");
        ASSERT_TRUE(load(*p, blob));
        (void) stateOf(*p);
    }
    // The audio thread is stopped before the last save, so nothing can change the state while it
    // is judged.
    audio.stop();
    // c_str() makes the parser stop at the NUL, which it would otherwise refuse as trailing text.
    const auto json = nlohmann::json::parse(textOf(stateOf(*p)).c_str());
    // The last of the 41 loads wins; an older value here would mean that the audio thread had put
    // back an earlier state.
    EXPECT_EQ(json.at("Intensity").at("value"), 100.0);
}
