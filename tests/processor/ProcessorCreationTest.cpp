/*
 * Builds processors from the embedded description and presets, or from edited copies of them, and
 * checks what a host can ask before a block is played: parameters, version hints, buses and
 * programs. The first tests compare the embedded JSON with the parameter table and with its
 * shorter digest, so the later ones can rely on that data. Edited JSON goes in through a
 * RecordingProcessor, whose patcher has four parameters whatever the description lists. A list
 * that cannot be read is reported on stdout inside the constructor, so those tests start the
 * capture before they construct.
 */
#include "ProcessorTestSupport.h"

#include "BusLayout.h"
#include "ParameterTable.h"
#include "tarvel_resources_patcher.h"

#include <gtest/gtest.h>

using namespace ProcessorTest;
using nlohmann::json;

namespace {

// The 25 members of a parameter entry, in the order of the embedded text. One test uses only the
// count, another the order too. "meta" is not among them, so the embedded parameters carry no
// version hint of their own.
const std::vector<std::string> kParameterKeys = { "type", "index", "name", "paramId", "minimum", "maximum", "exponent",
    "steps", "initialValue", "isEnum", "enumValues", "displayName", "unit", "order", "displayorder", "sendinit",
    "initialized", "debug", "saveable", "transmittable", "visible", "signalIndex", "ioType", "serialId", "constrainFunc" };

// Adds the member or replaces it if present. The edit is made on a copy, so other tests still see
// the embedded description as it was.
json descriptionWith(const char* key, json value)
{
    json d = Patchkit::patcherDescription();
    d[key] = std::move(value);
    return d;
}

json descriptionWithout(const char* key)
{
    json d = Patchkit::patcherDescription();
    d.erase(key);
    return d;
}

// Flattens each bus to one string such as "Input:2", so that a single vector comparison covers
// names, channel counts and bus order, and a failure prints readably.
std::vector<std::string> busNames(const std::vector<Patchkit::BusSpec>& buses)
{
    std::vector<std::string> names;
    for (const auto& b : buses)
        names.push_back(b.name + ":" + std::to_string(b.channels));
    return names;
}

} // namespace

TEST(EmbeddedDescription, CarriesTheParameterTableInStoredKeyOrder)
{
    // Members are read with at(), which throws when one is missing, so an absent member fails the
    // test instead of comparing as null.
    const json& d = Patchkit::patcherDescription();
    ASSERT_TRUE(d.is_object());
    EXPECT_EQ(d.at("numParameters"), 21);
    EXPECT_EQ(d.at("numInputChannels"), 2);
    EXPECT_EQ(d.at("numOutputChannels"), 2);
    EXPECT_EQ(d.at("presetid"), "patchkit");
    EXPECT_EQ(d.at("inports").at(0).at("tag"), "testMsj");
    const json& parameters = d.at("parameters");
    // Must stop the test on a mismatch, because the loop uses one index for both the JSON list and
    // the table.
    ASSERT_EQ(parameters.size(), Patchkit::kParameterTable.size());

    for (size_t i = 0; i < parameters.size(); ++i) {
        SCOPED_TRACE("parameter " + std::to_string(i));
        const json& p = parameters[i];
        const auto& row = Patchkit::kParameterTable[i];
        // Only the number of members is compared here. Their names and order are checked on the
        // raw text in the next test.
        EXPECT_EQ(p.size(), kParameterKeys.size());
        // An entry's index equals its position in the list. The version hint tests below rely on
        // this when they edit entries by position.
        EXPECT_EQ(p.at("index"), i);
        EXPECT_EQ(p.at("name"), row.id);
        EXPECT_EQ(p.at("paramId"), row.id);
        EXPECT_EQ(p.at("minimum"), row.minimum);
        EXPECT_EQ(p.at("maximum"), row.maximum);
        EXPECT_EQ(p.at("initialValue"), row.initialValue);
        EXPECT_EQ(p.at("steps"), row.steps);
        EXPECT_EQ(p.at("order"), row.order);
        EXPECT_EQ(p.at("displayorder"), row.displayOrder);
        EXPECT_EQ(p.at("serialId"), row.serialId);
        EXPECT_EQ(p.at("constrainFunc"), row.constrainFunc);
        EXPECT_TRUE(p.at("signalIndex").is_null());
        EXPECT_FALSE(p.contains("meta"));
    }
}

TEST(EmbeddedDescription, TextKeepsTheParameterKeysInTheirStoredOrder)
{
    // The plain json type sorts object members by key, which would hide the stored order.
    // ordered_json keeps them as they appear in the text.
    const auto ordered = nlohmann::ordered_json::parse(TarvelResources::patcher_description_json);
    for (const auto& p : ordered.at("parameters")) {
        std::vector<std::string> keys;
        for (const auto& item : p.items())
            keys.push_back(item.key());
        EXPECT_EQ(keys, kParameterKeys) << p.at("name");
    }
}

TEST(EmbeddedDescription, DigestCarriesAllTheProcessorReads)
{
    // The default processor is made from the digest: every member but the parameter entries
    // as they stand, and of each entry its index and meta (the version hint), nothing else.
    const json& full = Patchkit::patcherDescription();
    const json& digest = Patchkit::patcherDescriptionDigest();
    ASSERT_TRUE(digest.is_object());
    // Equal sizes here, together with finding each key of the full description below, prove that
    // the digest has no extra member either.
    ASSERT_EQ(digest.size(), full.size());
    for (const auto& [key, value] : full.items())
        if (key != "parameters")
            EXPECT_EQ(digest.at(key), value) << key;
    const json& entries = digest.at("parameters");
    ASSERT_EQ(entries.size(), full.at("parameters").size());
    for (size_t i = 0; i < entries.size(); ++i) {
        const json& p = full.at("parameters")[i];
        // The expected entry is built whole and compared whole, so an additional member in the
        // digest fails just as a missing one does.
        json expected = {{"index", p.at("index")}};
        if (p.contains("meta"))
            expected["meta"] = p.at("meta");
        EXPECT_EQ(entries[i], expected) << i;
    }
    // The digest must stay under a quarter of the full text. Multiplying avoids the rounding of an
    // integer division: for a full size of 1003, 250 passes and 251 fails.
    EXPECT_LT(TarvelResources::patcher_description_digest_json_size * 4, TarvelResources::patcher_description_json_size);

    // Made from either, a processor answers the host alike.
    CustomAudioProcessor fromFull(full, Patchkit::patcherPresets(), Patchkit::EmbeddedDataFiles{});
    CustomAudioProcessor fromDigest(digest, Patchkit::patcherPresets(), Patchkit::EmbeddedDataFiles{});
    // JUCE's bus calls take true for the input side and false for the output side.
    for (bool input : {true, false}) {
        ASSERT_EQ(fromDigest.getBusCount(input), fromFull.getBusCount(input));
        EXPECT_EQ(fromDigest.getBus(input, 0)->getName(), fromFull.getBus(input, 0)->getName());
        EXPECT_EQ(fromDigest.getBus(input, 0)->getDefaultLayout(), fromFull.getBus(input, 0)->getDefaultLayout());
    }
    const auto& expected = fromFull.getParameters();
    const auto& made = fromDigest.getParameters();
    // Guards the loop below, which indexes both lists with the same i.
    ASSERT_EQ(made.size(), expected.size());
    const auto hintOf = [](juce::AudioProcessorParameter* p) {
        return dynamic_cast<juce::AudioProcessorParameterWithID*>(p)->getVersionHint();
    };
    for (int i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(made[i]->getName(64), expected[i]->getName(64));
        EXPECT_EQ(hintOf(made[i]), hintOf(expected[i]));
    }
}

TEST(EmbeddedPresets, OneProgramNamedTarvelSettingAll21Parameters)
{
    const json& presets = Patchkit::patcherPresets();
    ASSERT_TRUE(presets.is_array());
    ASSERT_EQ(presets.size(), 1u);
    EXPECT_EQ(presets[0].at("name"), "Tarvel");
    const json& preset = presets[0].at("preset");
    // Goes by the table and not by the preset, so a parameter the preset leaves out is found: at()
    // throws for it.
    for (const auto& row : Patchkit::kParameterTable)
        EXPECT_TRUE(preset.at(row.id).at("value").is_number()) << row.id;
    EXPECT_EQ(preset.at("__sps").size(), 9u);
}

TEST(ProcessorCreation, HostAnswers)
{
    std::unique_ptr<CustomAudioProcessor> p(createDefaultProcessor());
    EXPECT_EQ(p->getName(), "Tarvel");
    EXPECT_EQ(p->getTailLengthSeconds(), 0.0);
    EXPECT_FALSE(p->acceptsMidi());
    EXPECT_FALSE(p->producesMidi());
    EXPECT_FALSE(p->isMidiEffect());
    EXPECT_FALSE(p->supportsDoublePrecisionProcessing());
    EXPECT_EQ(p->getParameters().size(), 21);
    // No preset counts as chosen until one is applied; getCurrentProgram gives the same -1 in the
    // Programs test.
    EXPECT_EQ(p->editorSessionState.currentPresetIndex, -1);
    EXPECT_TRUE(p->editorSessionState.splashState.splashActive);
    EXPECT_EQ(p->editorSessionState.splashState.splashAlpha, 0.0f);
    EXPECT_EQ(p->editorSessionState.splashState.splashCounter, 0);
    // The worker thread runs as soon as the processor exists, with no prepareToPlay before it.
    EXPECT_TRUE(p->getDataFileWorker().isThreadRunning());
    EXPECT_EQ(p->getDataFileWorker().getThreadName(), "fileLoadAndDealloc");

    // Both counts are asserted first, since getBus gives a null pointer for a bus that does not
    // exist and the next lines dereference it.
    ASSERT_EQ(p->getBusCount(true), 1);
    ASSERT_EQ(p->getBusCount(false), 1);
    EXPECT_EQ(p->getBus(true, 0)->getName(), "Input");
    EXPECT_EQ(p->getBus(false, 0)->getName(), "Output");
    EXPECT_EQ(p->getBus(true, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    EXPECT_EQ(p->getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::stereo());
    // One channel in and four out differs from the stereo default and between the two sides, so
    // accepting it shows that the layout is not tied to either.
    juce::AudioProcessor::BusesLayout monoToQuad;
    monoToQuad.inputBuses.add(juce::AudioChannelSet::mono());
    monoToQuad.outputBuses.add(juce::AudioChannelSet::quadraphonic());
    EXPECT_TRUE(p->checkBusesLayoutSupported(monoToQuad));
}

TEST(ProcessorCreation, WorksThroughThePluginEntryFunction)
{
    // createPluginFilter is the function JUCE's plugin wrappers call to get their processor, so
    // this takes the same way in as a real host.
    std::unique_ptr<juce::AudioProcessor> p(createPluginFilter());
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->getName(), "Tarvel");
}

// Buses are built by grouping signal ports under a bus name and counting one channel for each
// port. When the port lists cannot be used, the patcher's own channel counts stand in.
TEST(BusLayout, ReadFromSignalPortsOrFallBack)
{
    const json signal1 = { { "type", "signal" }, { "index", 1 }, { "tag", "in1" }, { "meta", "" } };
    const json signal2 = { { "type", "signal" }, { "index", 2 }, { "tag", "in2" }, { "meta", "" } };
    // The only port that names a bus. The other signal ports fall under the default, "Input" or
    // "Output" by side.
    const json sideBus = { { "type", "signal" }, { "index", 3 }, { "tag", "in3" }, { "meta", { { "bus", "Aux" } } } };
    const json message = { { "type", "event" }, { "index", 3 }, { "tag", "in3" }, { "meta", "" } };
    const json noTag = { { "type", "signal" }, { "index", 3 }, { "meta", "" } };
    const json noIndex = { { "type", "signal" }, { "tag", "in3" }, { "meta", "" } };

    struct Row {
        const char* name;
        json description;
        // The channel counts the patcher would report. They matter only in the fallback rows, and
        // a count of 0 there means no bus at all.
        Index patcherIns, patcherOuts;
        std::vector<std::string> ins, outs;
    };
    // In the sorted row, in1 and in2 give Input two channels and in3 gives Aux one; Aux comes
    // first by name although in1 was listed first. The fallback replaces both sides together: with
    // inlets missing, the one signal outlet would make "Output:1", yet the patcher's 2 gives
    // "Output:2". An empty list is different from a missing one: it is valid and gives no bus.
    const std::vector<Row> rows = {
        { "embedded", Patchkit::patcherDescription(), 2, 2, { "Input:2" }, { "Output:2" } },
        { "bus names sorted", { { "inlets", { signal1, sideBus, signal2 } }, { "outlets", { signal1 } } }, 2, 2,
          { "Aux:1", "Input:2" }, { "Output:1" } },
        { "non-signal ports add nothing", { { "inlets", { signal1, message, noTag, noIndex } }, { "outlets", json::array() } },
          2, 2, { "Input:1" }, {} },
        { "no inlets: fallback", { { "outlets", { signal1 } } }, 2, 2, { "Input:2" }, { "Output:2" } },
        { "no outlets: fallback", { { "inlets", { signal1 } } }, 1, 2, { "Input:1" }, { "Output:2" } },
        { "no inputs: no input bus", json::object(), 0, 2, {}, { "Output:2" } },
        { "not an object", json::array(), 2, 0, { "Input:2" }, {} },
        { "inlets not an array", { { "inlets", 5 }, { "outlets", json::array() } }, 2, 2, { "Input:2" }, { "Output:2" } },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        const auto layout = Patchkit::busLayoutFromDescription(row.description, row.patcherIns, row.patcherOuts);
        EXPECT_EQ(busNames(layout.inputs), row.ins);
        EXPECT_EQ(busNames(layout.outputs), row.outs);
    }
}

TEST(BusLayout, ProcessorWithoutInletsUsesThePatchersChannelCounts)
{
    // The options are no inputs, one output and no MIDI ports. Without "inlets" the processor
    // falls back to these counts, so 0 gives no input bus and 1 gives a mono output.
    RecordingProcessor monoOut({ 0, 1, 0, 0 }, descriptionWithout("inlets"));
    EXPECT_EQ(monoOut.processor->getBusCount(true), 0);
    ASSERT_EQ(monoOut.processor->getBusCount(false), 1);
    EXPECT_EQ(monoOut.processor->getBus(false, 0)->getDefaultLayout(), juce::AudioChannelSet::mono());
}

TEST(VersionHints, ReadFromParameterMetaOrOne)
{
    json d = Patchkit::patcherDescription();
    // The description lists 21 parameters and this patcher has four. A hint reaches its parameter
    // through the patcher index, here 1 and 3.
    d["parameters"][1]["meta"] = { { "versionhint", 7 } };
    d["parameters"][3]["meta"] = { { "versionhint", "not a number" } };
    RecordingProcessor r({}, d);
    const auto& parameters = r.processor->getParameters();
    ASSERT_EQ(parameters.size(), 3); // "Hidden" gets no host parameter
    // Takes a host index, not a patcher index. Hidden (patcher index 2) is left out, so host index
    // 2 is Choice, patcher index 3.
    const auto hintOf = [&](int i) { return dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[i])->getVersionHint(); };
    EXPECT_EQ(hintOf(0), 1);
    EXPECT_EQ(hintOf(1), 7);
    EXPECT_EQ(hintOf(2), 1); // patcher index 3: a hint that is not a number is skipped
}

TEST(VersionHints, AMalformedParameterListKeepsTheHintsReadSoFar)
{
    json d = Patchkit::patcherDescription();
    d["parameters"][0]["meta"] = { { "versionhint", 3 } };
    d["parameters"][1]["index"] = -5; // out of range: reading stops here
    d["parameters"][1]["meta"] = { { "versionhint", 4 } };
    d["parameters"][3]["meta"] = { { "versionhint", 9 } };
    // The report is printed while the constructor runs, so the capture has to begin before it and
    // end after it.
    testing::internal::CaptureStdout();
    RecordingProcessor r({}, d);
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("exception reading parameters json "), std::string::npos);
    const auto& parameters = r.processor->getParameters();
    // Entry 0 was read before the bad one, and its hint is kept. Host index 2 is patcher index 3,
    // whose hint of 9 lies behind the bad entry, so it keeps the default of 1.
    EXPECT_EQ(dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[0])->getVersionHint(), 3);
    EXPECT_EQ(dynamic_cast<juce::AudioProcessorParameterWithID*>(parameters[2])->getVersionHint(), 1);
}

TEST(Programs, OneEmbeddedProgram)
{
    std::unique_ptr<CustomAudioProcessor> p(createDefaultProcessor());
    EXPECT_EQ(p->getNumPrograms(), 1);
    EXPECT_EQ(p->getCurrentProgram(), -1);
    EXPECT_EQ(p->getProgramName(0), "Tarvel");
    // One past the end and one below zero are both legal questions and must be answered without
    // failing.
    EXPECT_EQ(p->getProgramName(1), "");
    EXPECT_EQ(p->getProgramName(-1), "");
}

TEST(Programs, NullEmptyOrMalformedPresetsLeaveNoProgramList)
{
    struct Row {
        const char* name;
        json presets;
        // Whether the constructor should print a report. Null and empty containers count as having
        // no presets, while a filled list of the wrong shape counts as an error.
        bool reported;
    };
    const std::vector<Row> rows = {
        { "null", nullptr, false },
        { "empty array", json::array(), false },
        { "empty object", json::object(), false },
        { "not an array", { { "name", "x" } }, true },
        { "entry without preset", json::array({ { { "name", "x" } } }), true },
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        testing::internal::CaptureStdout();
        RecordingProcessor r({}, Patchkit::patcherDescription(), row.presets);
        const std::string out = testing::internal::GetCapturedStdout();
        // Compares found with expected, so an unwanted report on an empty list fails as well as a
        // missing one. The captured text is printed on failure.
        EXPECT_EQ(out.find("exception reading presets json ") != std::string::npos, row.reported) << out;
        // The host is still told of one program although there is no list behind it.
        EXPECT_EQ(r.processor->getNumPrograms(), 1);
        EXPECT_EQ(r.processor->getProgramName(0), "");
        r.processor->setCurrentProgram(0); // nothing to apply, nothing stored
        EXPECT_EQ(r.processor->getCurrentProgram(), -1);
    }
}

TEST(ExternalData, AMalformedListIsReportedAndConstructionGoesOn)
{
    testing::internal::CaptureStdout();
    // The entry's id is a number, which the reader of this list does not accept.
    RecordingProcessor r({}, descriptionWith("externalDataRefs", json::array({ { { "id", 3 } } })));
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("exception reading/loading externalDataRefs"), std::string::npos);
    // The three visible parameters show that the constructor went on to the end after the report.
    EXPECT_EQ(r.processor->getParameters().size(), 3);
}
