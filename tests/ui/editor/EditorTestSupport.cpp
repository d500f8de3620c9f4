/*
 * Backs the editor tests with a fixed parameter table and a silent processor that logs what the
 * editor sends to the host. TableCore holds the values in real units; the processor's host-facing
 * parameters store nothing and convert to and from 0..1 through the core on each access. The
 * processor listens to itself, so announced changes and gestures return as callbacks and land in
 * hostEvents in order. One index addresses the table row, the core value and the host parameter
 * alike.
 */
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace juce {
bool dispatchNextMessageOnSystemQueue(bool returnIfNoPendingMessages);
}

namespace EditorTest {
namespace {

// One message manager for the whole test program, on the test thread.
class JuceEnvironment : public ::testing::Environment {
public:
    void SetUp() override { gui = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
    void TearDown() override { gui.reset(); }

private:
    // Reset in TearDown, because googletest keeps the environment object until program exit, which
    // is too late to shut JUCE down in good order.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> gui;
};

// Runs during static initialisation, so the environment is registered before the tests start;
// googletest owns the object.
const auto* const environment = ::testing::AddGlobalTestEnvironment(new JuceEnvironment);

struct Row {
    const char* id;
    double min, max, initial;
    // Counts the positions including both ends, so it must be at least 2: the spacing is 1 /
    // (steps - 1).
    int steps;
};

// Row order is the parameter index; setParameter relies on Tap Tempo being row 20. The trailing
// blank in "Reverb " belongs to the id.
constexpr Row table[] = {
    {"Global Mode", 0, 1, 0, 2},   {"Intensity", 0, 100, 80, 101}, {"Speed", 0, 100, 45, 101},
    {"Volume", 0, 100, 80, 101},   {"Dwell", 0, 100, 85, 101},     {"Reverb ", 0, 100, 50, 101},
    {"Tremolo Mode", 0, 1, 0, 2},  {"Reverb Mode", 0, 1, 0, 2},    {"Tremolo Bypass", 0, 1, 1, 2},
    {"Reverb Bypass", 0, 1, 1, 2}, {"Sync Mode", 0, 2, 0, 3},      {"FX Route", 0, 2, 0, 3},
    {"Tails", 0, 1, 1, 2},         {"Dry", 0, 100, 100, 101},      {"Drive", 0, 3, 2, 4},
    {"Gain", 0, 100, 30, 101},     {"Noise", 0, 100, 0, 101},      {"Channel Mode", 0, 2, 0, 3},
    {"Phase", 0, 100, 0, 101},     {"Tap", 0, 1, 0, 2},            {"Tap Tempo", 20, 500, 120, 48000},
};
constexpr int tableSize = (int) (sizeof(table) / sizeof(table[0]));

double roundHalfAway(double v) { return v < 0 ? -std::floor(-v + 0.5) : std::floor(v + 0.5); }

// A host-facing parameter over the table, like the plug-in's: no value of its own.
class TableParameter : public juce::AudioProcessorParameter {
public:
    TableParameter(TableCore& c, int i) : core(c), index(i) {}
    float getValue() const override { return (float) core.toNormalized((Patchkit::Index) index, core.parameterValue((Patchkit::Index) index)); }
    void setValue(float n) override { core.setParameter((Patchkit::Index) index, core.fromNormalized((Patchkit::Index) index, n), 0); }
    float getDefaultValue() const override { return 0.0f; }
    juce::String getName(int) const override { return table[index].id; }
    juce::String getLabel() const override { return {}; }
    float getValueForText(const juce::String&) const override { return 0.0f; }

private:
    TableCore& core;
    int index;
};

} // namespace

void pumpMessages()
{
    // Ends as soon as the queue is empty; the cap stops a message that keeps reposting itself from
    // hanging the test.
    for (int i = 0; i < 1000 && juce::dispatchNextMessageOnSystemQueue(true); ++i) {
    }
}

TableCore::TableCore()
{
    for (const auto& row : table)
        values.push_back(row.initial);
}

Patchkit::Index TableCore::parameterCount() const { return (Patchkit::Index) tableSize; }

std::string TableCore::parameterId(Patchkit::Index i) const { return i < (Patchkit::Index) tableSize ? table[i].id : "bogus"; }

void TableCore::parameterInfo(Patchkit::Index i, Patchkit::ParameterInfo* info) const
{
    if (i >= (Patchkit::Index) tableSize)
        return;
    info->min = table[i].min;
    info->max = table[i].max;
    info->initialValue = table[i].initial;
    info->steps = table[i].steps;
}

Patchkit::ParameterValue TableCore::parameterValue(Patchkit::Index i) const
{
    return i < values.size() ? values[i] : 0.0;
}

void TableCore::setParameter(Patchkit::Index i, Patchkit::ParameterValue v, Patchkit::MillisecondTime)
{
    if (i >= values.size())
        return;
    v = juce::jlimit(table[i].min, table[i].max, v);
    // Tap Tempo keeps its fraction; the others become whole numbers, so an Intensity of 79.5 is
    // stored as 80.
    values[i] = i == 20 ? v : roundHalfAway(v);
}

Patchkit::ParameterValue TableCore::toNormalized(Patchkit::Index i, Patchkit::ParameterValue v) const
{
    if (i >= (Patchkit::Index) tableSize)
        return 0.0;
    const auto& r = table[i];
    const double step = 1.0 / (r.steps - 1);
    const double n = (juce::jlimit(r.min, r.max, v) - r.min) / (r.max - r.min);
    // Snaps to the nearest step. Tap Tempo 120 gives n = 0.20833, step 9999.79, rounded to 10000,
    // so converting back yields about 120.002.
    return roundHalfAway(n / step) * step;
}

Patchkit::ParameterValue TableCore::fromNormalized(Patchkit::Index i, Patchkit::ParameterValue n) const
{
    if (i >= (Patchkit::Index) tableSize)
        return 0.0;
    const auto& r = table[i];
    const double step = 1.0 / (r.steps - 1);
    // Snaps before scaling: Drive at 0.5 is step 1.5, rounded to 2, which gives the value 2.
    return roundHalfAway(juce::jlimit(0.0, 1.0, n) / step) * step * (r.max - r.min) + r.min;
}

TableProcessor::TableProcessor()
    : AudioProcessor(BusesProperties()
                         .withInput("Input", juce::AudioChannelSet::stereo())
                         .withOutput("Output", juce::AudioChannelSet::stereo()))
{
    for (int i = 0; i < tableSize; ++i)
        addParameter(new TableParameter(core, i));
    addListener(this);
}

TableProcessor::~TableProcessor() { removeListener(this); }

int TableProcessor::indexOf(const juce::String& id) const
{
    for (int i = 0; i < tableSize; ++i)
        if (id == table[i].id)
            return i;
    return -1;
}

void TableProcessor::hostSets(int index, float normalised)
{
    hostIsSetting = true;
    auto* p = getParameters()[index];
    p->setValue(normalised);
    // Announces the value read back, already snapped to a step, not the raw argument. Listeners
    // run inside this call, so the flag covers them.
    p->sendValueChangedMessageToListeners(p->getValue());
    hostIsSetting = false;
}

void TableProcessor::audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value)
{
    if (!hostIsSetting)
        hostEvents.push_back({HostEvent::value, index, value});
}

void TableProcessor::audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index)
{
    // Gestures are logged even while hostIsSetting is true. The fixed 0.0f lets tests compare
    // events with ==.
    hostEvents.push_back({HostEvent::begin, index, 0.0f});
}

void TableProcessor::audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index)
{
    hostEvents.push_back({HostEvent::end, index, 0.0f});
}

} // namespace EditorTest
