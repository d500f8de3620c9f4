// Initialisation, start-up order, state, data references and the default
// preset as the patcher receives it from its source.
#include "PatcherTestSupport.h"

#include "host/patchkit/PatcherState.h"
#include "host/patchkit/PatcherStateJson.h"
#include "tests/support/TestEngine.h"

#include <cmath>

namespace PatcherTests {
namespace {

TEST(PatcherLifecycle, ChildrenExistInMemberOrder)
{
    PatcherHarness h;
    // Sub-state names under "__sps", the entry that holds the children. A saved state finds a
    // child by its name, so a renamed child would lose its part of older saves.
    const char* names[] = {"Tremolo", "LFO", "Tremolo[1]", "p_obj-11", "p_obj-132", "Reverb", "Reverb[1]", "analog[2]", "analog[1]"};
    PatcherState state;
    h.patcher().getState(state);
    const PatcherState* sps = state.findSubState("__sps");
    // Asserted because the loop dereferences it. The checks inside the loop are expectations, so
    // one run reports each missing name.
    ASSERT_NE(sps, nullptr);
    for (const char* name : names)
        EXPECT_NE(sps->findSubState(name), nullptr) << name;
    EXPECT_EQ(h.patcher().parameterCount(), 21u);
}

TEST(PatcherLifecycle, TagNamesOfTheTopLevelAreNeverNull)
{
    PatcherHarness h;
    EXPECT_STREQ(h.patcher().tagName(tagHash("valout")), "valout");
    // The top level also resolves the path of an object nested in a child, with a slash between
    // the two names.
    EXPECT_STREQ(h.patcher().tagName(tagHash("p_obj-11/number_obj-10")), "p_obj-11/number_obj-10");
    // An unknown hash and the hash 0 both give an empty string, so a caller may use the result as
    // a C string without a null check.
    ASSERT_NE(h.patcher().tagName(tagHash("no object is called this")), nullptr);
    EXPECT_STREQ(h.patcher().tagName(tagHash("no object is called this")), "");
    EXPECT_STREQ(h.patcher().tagName(0), "");
}

// Builds a state from a plain list of values, in parameter index order, and compares it with the
// patcher's own save. The JSON text covers the whole tree in one comparison, names and values
// alike.
TEST(PatcherLifecycle, ASaveFromParameterValuesIsTheSaveOfThePatcher)
{
    PatcherHarness h;
    PatcherState direct, fromValues;
    h.patcher().getState(direct);
    std::vector<ParameterValue> values;
    for (Index i = 0; i < h.patcher().parameterCount(); ++i)
        values.push_back(h.patcher().parameterValue(i));
    ASSERT_TRUE(h.patcher().stateOfParameterValues(values.data(), values.size(), fromValues));
    EXPECT_EQ(patcherStateToJsonText(fromValues), patcherStateToJsonText(direct));
    PatcherState tooFew;
    // With 20 values for 21 parameters the call must refuse rather than save a state with a gap.
    EXPECT_FALSE(h.patcher().stateOfParameterValues(values.data(), 20, tooFew));
}

TEST(PatcherLifecycle, StartUpSendsEveryParameterWithGlobalModeLast)
{
    TarvelTest::TestEngine engine;
    patchmatic p;
    // An empty source, so the patcher falls back on the initial values declared in its table.
    ScopedDefaultPreset none(std::nullopt);
    p.setEngineAndPatcher(&engine, nullptr);
    p.initialize();
    std::vector<Index> order;
    for (const auto& call : engine.scheduledParameters)
        order.push_back(call.index);
    // Mostly ascending, with 10, 11 and 14 moved behind 20 and Global Mode, index 0, at the end.
    // Its setter rewrites linked parameters, so coming last it limits values that are already in
    // place.
    const std::vector<Index> expected{1, 2, 3, 4, 5, 6, 7, 8, 9, 12, 13, 15, 16, 17, 18, 19, 20, 10, 11, 14, 0};
    EXPECT_EQ(order, expected);
    // Position 1 in the list holds parameter 2, as the expected order above shows.
    EXPECT_EQ(engine.scheduledParameters[1].value, 45.0) << "the declared initial Speed without a default preset";
}

TEST(PatcherLifecycle, StateRoundTripKeepsAll21Values)
{
    PatcherHarness a;
    // Index 0 puts Global Mode at 1, where the 2 chosen for a linked parameter is not cut down as
    // it would be in Original.
    const double chosen[Param::Count] = {1, 42, 13, 77, 91, 8, 1, 1, 0, 1, 2, 2, 1, 55, 3, 64, 12, 2, 50, 0, 133.0};
    for (Index i = 0; i < Param::Count; ++i)
        a.set(i, chosen[i]);
    a.renderSilence(1);
    const SharedPatcherState saved = a.engine.getState();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(saved->getText("__presetid"), "patchkit");

    // Started without the default preset, so that agreement with the first patcher comes from the
    // restored state and not from equal starting values.
    PatcherHarness b(std::nullopt);
    b.engine.setState(saved);
    b.renderSilence(1);
    for (Index i = 0; i < Param::Count; ++i)
        EXPECT_EQ(b.value(i), a.value(i)) << kParameterTable[i].id;
}

TEST(PatcherLifecycle, StateWithOnlyGlobalModeChangesGlobalModeAlone)
{
    PatcherHarness h;
    // A value that Original would reduce to 1. It shows that the Global Mode 1 in the state runs
    // its linked writes without changing them.
    h.set(Param::FxRoute, 2);
    std::array<double, Param::Count> before{};
    for (Index i = 0; i < Param::Count; ++i)
        before[i] = h.value(i);
    PatcherState state;
    state.getSubState("Global Mode").add("value", 1.0);
    // A name that belongs to no parameter must be ignored without disturbing the others.
    state.getSubState("Bogus").add("value", 3.0);
    state.getSubState("Speed"); // empty: skipped
    h.patcher().setState(h.engine.currentTime(), state);
    for (Index i = 0; i < Param::Count; ++i)
        EXPECT_EQ(h.value(i), before[i]) << kParameterTable[i].id;
}

TEST(PatcherLifecycle, DataReferencesHoldTheSineAndLookupTables)
{
    PatcherHarness h;
    DataRef* sine = h.patcher().dataRef(0);
    DataRef* mtof = h.patcher().dataRef(1);
    ASSERT_NE(sine, nullptr);
    ASSERT_NE(mtof, nullptr);
    // One past the last table: an index out of range gives null, which is how a caller finds the
    // end.
    EXPECT_EQ(h.patcher().dataRef(2), nullptr);
    EXPECT_EQ(sine->name(), "PatchkitDefaultSinus");
    EXPECT_EQ(mtof->name(), "PatchkitDefaultMtofLookupTable256");
    ASSERT_EQ(sine->buffer().frames(), 16384u);
    ASSERT_EQ(mtof->buffer().frames(), 65536u);
    // The table starts at the peak, so it holds a cosine: entry 4096 is a quarter period (0) and
    // entry 8192 half a period (-1).
    EXPECT_EQ(sine->buffer().sample(0), 1.0);
    EXPECT_NEAR(sine->buffer().sample(4096), 0.0, 1e-15);
    EXPECT_NEAR(sine->buffer().sample(8192), -1.0, 1e-15);
    // The entries follow exp((note - 69) * 0.057762265), where the factor is ln 2 / 12. The first
    // entry is for note -256, as -256 - 69 = -325, and the last for note 256.
    EXPECT_DOUBLE_EQ(mtof->buffer().sample(0), std::exp(-325.0 * 0.057762265));
    EXPECT_DOUBLE_EQ(mtof->buffer().sample(65535), std::exp((256.0 - 69.0) * 0.057762265));
}

// The sine table is one cosine period made from its first quarter: exactly symmetric,
// and every entry within 1e-15 of cos(2 pi i / N) as the C library gives it.
TEST(PatcherLifecycle, SineTableIsOneSymmetricCosinePeriod)
{
    PatcherHarness h;
    const Float64Buffer& sine = h.patcher().dataRef(0)->buffer();
    const Index n = sine.frames();
    ASSERT_EQ(n, 16384u);
    // The largest error is collected and checked once after the loop, while the symmetry checks
    // stop at the first entry that fails.
    double worst = 0;
    for (Index i = 0; i < n; ++i) {
        const double expected = std::cos(2.0 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(n));
        worst = std::max(worst, std::fabs(sine.sample(i) - expected));
        // Mirrors around the start: entry 1 pairs with 16383. The remainder maps i = 0 to itself
        // instead of to n, which lies past the end.
        ASSERT_EQ(sine.sample(i), sine.sample((n - i) % n)) << i;
        // The second half of the period is already tied to the first by the check above. Entry n /
        // 4 pairs with itself, so equality with its own negative would demand an exact zero.
        if (i <= n / 2 && i != n / 4) { // the quarter point is cos(pi / 2) rounded, not 0
            ASSERT_EQ(sine.sample(i), -sine.sample(n / 2 - i)) << i;
        }
    }
    EXPECT_LE(worst, 1e-15);
    // The patcher hands the reverbs the half-period entry as the table's lowest without reading it.
    EXPECT_EQ(Tarvel::ReverbCore::lowestEntry(sine.data(), n), sine.sample(n / 2));
    EXPECT_EQ(sine.sample(n / 2), -1.0);

    PatcherHarness second;
    const Float64Buffer& again = second.patcher().dataRef(0)->buffer();
    for (Index i = 0; i < n; ++i)
        ASSERT_EQ(again.sample(i), sine.sample(i)) << "every instance gets the same table, " << i;
}

TEST(PatcherDefaultPreset, ValuesAreStoredAsReadAndClampedByTheStartUp)
{
    Tarvel::StartingValues values = embeddedDefaultValues();
    values[Param::Speed] = 300;       // out of range
    values[Param::Dwell] = 12.5;      // between steps
    values[Param::TapTempo] = 0;      // a key missing from the file
    values[Param::Tap] = 1;           // has no key: always 0
    TarvelTest::TestEngine engine;
    patchmatic p;
    {
        // The source is needed only while initialize runs. It is gone before the scheduled values
        // are delivered, which shows that the patcher keeps its own copy.
        ScopedDefaultPreset source(values);
        p.setEngineAndPatcher(&engine, nullptr);
        p.initialize();
    }
    // Between initialize and the start-up calls the raw value is visible, even outside the
    // parameter's range.
    EXPECT_EQ(p.parameterValue(Param::Speed), 300.0) << "stored without a setter";
    EXPECT_EQ(p.parameterValue(Param::Dwell), 12.5);
    EXPECT_EQ(p.parameterValue(Param::TapTempo), 0.0);
    EXPECT_EQ(p.parameterValue(Param::Tap), 0.0);
    EXPECT_TRUE(engine.parameterChanges.empty()) << "nobody is told before the start-up";

    // Now the setters apply their limits: Speed 300 becomes 100, Dwell 12.5 goes to the step at
    // 13, and Tap Tempo 0 is raised to its lower limit.
    for (const auto& call : engine.scheduledParameters)
        p.setParameter(call.index, call.value, call.time);
    EXPECT_EQ(p.parameterValue(Param::Speed), 100.0);
    EXPECT_EQ(p.parameterValue(Param::Dwell), 13.0);
    EXPECT_DOUBLE_EQ(p.parameterValue(Param::TapTempo), 20.000416675347402);
    EXPECT_EQ(p.parameterValue(Param::GlobalMode), 1.0);
}

TEST(PatcherDefaultPreset, WithoutAFileTheDeclaredValuesStay)
{
    PatcherHarness h(std::nullopt);
    for (Index i = 0; i < Param::Count; ++i) {
        // Original mode limits Drive and keeps the others as declared.
        EXPECT_EQ(h.value(i), constrainParameter(i, kParameterTable[i].initialValue)) << kParameterTable[i].id;
    }
}

} // namespace
} // namespace PatcherTests
