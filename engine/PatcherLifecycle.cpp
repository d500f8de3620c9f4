// The top-level patcher's life: default preset, children, data references,
// set-up and start-up of the objects, prepare, and its message side.
#include "patchmatic.h"

#include "DefaultPresetSource.h"
#include "stages/blocks/VectorMath.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace Patchkit {

namespace {

constexpr MessageTag tagSetup = tagHash("setup");
constexpr MessageTag tagValin = tagHash("valin");
constexpr MessageTag tagValout = tagHash("valout");
constexpr MessageTag tagFormat = tagHash("format");
constexpr MessageTag tagBangin = tagHash("bangin");
constexpr MessageTag tagBangout = tagHash("bangout");
constexpr MessageTag tagStartupbang = tagHash("startupbang");
constexpr MessageTag tagTestMsj = tagHash("testMsj");

constexpr ObjectId idNoise = tagHash("number_obj-63");
constexpr ObjectId idTremoloHardware = tagHash("number_obj-16");
constexpr ObjectId idChannel = tagHash("number_obj-26");
constexpr ObjectId idDriveRouting = tagHash("number_obj-22");
constexpr ObjectId idSpeed = tagHash("number_obj-71");
constexpr ObjectId idFootswitch = tagHash("number_obj-98");
constexpr ObjectId idReport = tagHash("number_obj-74");
constexpr ObjectId idButton = tagHash("button_obj-89");
constexpr ObjectId idDriveLoadbang = tagHash("loadbang_obj-156");

// Start-up clocks on the patcher itself: the drive level ramp and the two
// reverbs' delay offsets.
constexpr ClockId clockDriveLevel = static_cast<ClockId>(static_cast<int64_t>(-871642103));
constexpr ClockId clockRightReverbOffset = 892732297;  // "loadmess_obj-52": 2 ms
constexpr ClockId clockLeftReverbOffset = 29237386;    // "loadmess_obj-162": 0 ms

constexpr double driveLevelTarget = 0.7;

constexpr const char* ownNames[] = {
    "setup", "valin", "valout", "format", "listin", "listout", "bangin", "bangout", "startupbang", "testMsj",
    "message_obj-77", "message_obj-102", "message_obj-140", "message_obj-141", "button_obj-89", "loadbang_obj-156",
    "loadmess_obj-52", "loadmess_obj-162", "toggle_obj-119", "toggle_obj-203", "toggle_obj-205", "toggle_obj-207",
    "toggle_obj-209", "toggle_obj-211", "toggle_obj-214", "toggle_obj-219", "toggle_obj-226", "number_obj-16",
    "number_obj-22", "number_obj-26", "number_obj-63", "number_obj-71", "number_obj-74", "number_obj-98",
};

} // namespace

// --- initialize ----------------------------------------------------------------------

void patchmatic::initialize()
{
    sineTable.setName("PatchkitDefaultSinus");
    sineTable.setType("buffer");
    mtofTable.setName("PatchkitDefaultMtofLookupTable256");
    mtofTable.setType("buffer");
    loadDefaultPresetValues();
    createSubpatchers();
    sineTable.setIndex(0);
    mtofTable.setIndex(1);
    setupObjects();
    allocateBuffers();
    startupObjects();
}

void patchmatic::loadDefaultPresetValues()
{
    for (Index i = 0; i < Param::Count; ++i)
        values[i] = kParameterTable[i].initialValue;
    // Stored as read: the start-up setters clamp and round them.
    if (const auto loaded = Tarvel::readDefaultPreset()) {
        values = *loaded;
        values[Param::Tap] = 0.0;
    }
}

void patchmatic::createSubpatchers()
{
    if (lfo != nullptr)
        return; // initialised once
    tremolo[0] = createChild<Tarvel::TremoloContainer>("Tremolo", "Tremolo");
    lfo = createChild<Tarvel::Lfo>("LFO");
    tremolo[1] = createChild<Tarvel::TremoloContainer>("Tremolo[1]", "Tremolo[1]");
    routing[0] = createChild<Tarvel::OutputRouting>("p_obj-11", "p_obj-11");
    routing[1] = createChild<Tarvel::OutputRouting>("p_obj-132", "p_obj-132");
    reverb[0] = createChild<Tarvel::Reverb>("Reverb", 0);
    reverb[1] = createChild<Tarvel::Reverb>("Reverb[1]", 1);
    analog[0] = createChild<Tarvel::AnalogDrive>("analog[2]", 0);
    analog[1] = createChild<Tarvel::AnalogDrive>("analog[1]", 1);
    lfo->setTapTempoSink(this);
    routing[0]->isMuted = 0; // the left routing always runs
    registerSignals({&zeroBuffer, &dummyBuffer, &safeIn1, &safeIn2, &mainOut[0], &mainOut[1], &testTone, &driveOut[0],
                     &driveOut[1], &tremoloOut[0], &tremoloOut[1], &reverbOut[0], &reverbOut[1], &returnScratch[0],
                     &returnScratch[1], &returnScratch[2]});
}

void patchmatic::setupObjects()
{
    struct Box {
        ObjectId id;
        Tarvel::DisplayNumber* box;
        int format;
    };
    const Box boxes[] = {
        {idNoise, &noiseBox, 6},         {idTremoloHardware, &tremoloHardwareBox, 6}, {idChannel, &channelBox, 0},
        {idDriveRouting, &driveRoutingBox, 0}, {idSpeed, &speedBox, 6}, {idFootswitch, &footswitchBox, 0},
        {idReport, &reportBox, 0},
    };
    for (const Box& b : boxes) {
        b.box->setFormat(b.format);
        if (engineRef != nullptr)
            engineRef->sendNumber(tagSetup, b.id, 1.0, eventTime);
    }
    tremolo[0]->setupObjects();
    lfo->setupObjects();
    tremolo[1]->setupObjects();
    reverb[0]->setupObjects();
    reverb[1]->setupObjects();
    analog[0]->setupObjects();
    analog[1]->setupObjects();
}

void patchmatic::allocateBuffers()
{
    reverb[0]->allocateBuffers();
    reverb[1]->allocateBuffers();
    analog[0]->allocateBuffers();
    analog[1]->allocateBuffers();

    sineTable.requestSize(sineTableLength, 1);
    sineTable.buffer().setSampleRate(sr);
    const bool filled = sineTable.wantsFill();
    if (filled) {
        fillSineTable();
        sineTable.markFilled();
        if (engineRef != nullptr)
            engineRef->notifyDataRefUpdated(0);
    }
    // Nothing in the patch reads the lookup table: its 65536 values are made when it is asked for.
    // A table just filled with the cosine period has the period's lowest entry, cos(pi) = -1;
    // one kept from before is read again, once for both reverbs.
    const double* table = sineTable.buffer().data();
    const Index entries = sineTable.buffer().frames();
    const double lowest = filled ? -1.0 : Tarvel::ReverbCore::lowestEntry(table, entries); // cos(pi), entry n/2
    reverb[0]->attachSineTable(table, entries, lowest);
    reverb[1]->attachSineTable(table, entries, lowest);
}

// One period of a cosine, the same for every instance. Its first quarter is
// evaluated once per process, by the first patcher that initialises (on the main
// thread), and each instance's table is mirrored from it, so the period is exactly
// symmetric: cos(pi - x) = -cos(x), cos(2 pi - x) = cos(x). The quarter comes from
// the block cosine (within 4e-16 of cos), which gives the same bits on every lane
// set and platform, where the C library's cos differs between them.
const std::vector<double>& patchmatic::cosineQuarter()
{
    static const std::vector<double> quarter = [] {
        constexpr Index n = sineTableLength;
        std::vector<double> q(n / 4 + 1);
        for (Index i = 0; i <= n / 4; ++i)
            q[i] = 2.0 * 3.141592653589793 * static_cast<double>(i) / static_cast<double>(n);
        Tarvel::VectorMath::cosBlock(q.data(), q.data(), static_cast<Index>(q.size()));
        return q;
    }();
    return quarter;
}

void patchmatic::fillSineTable()
{
    constexpr Index n = sineTableLength;
    constexpr Index quarter = n / 4;
    const double* q = cosineQuarter().data();
    double* t = sineTable.buffer().data();
    for (Index i = 0; i <= quarter; ++i)
        t[i] = q[i];
    for (Index i = 1; i <= quarter; ++i)
        t[quarter + i] = -q[quarter - i]; // t[n/2 - j] = -t[j]
    for (Index i = 1; i < quarter; ++i)
        t[2 * quarter + i] = -q[i];       // t[n - j] = t[j]
    for (Index i = 0; i < quarter; ++i)
        t[3 * quarter + i] = q[quarter - i];
}

// MIDI note to frequency relative to 440 Hz over notes -256 .. 256.
void patchmatic::fillMtofTable()
{
    mtofTable.requestSize(mtofTableLength, 1);
    mtofTable.buffer().setSampleRate(sr);
    if (!mtofTable.wantsFill())
        return;
    mtofTable.markFilled();
    double* s = mtofTable.buffer().data();
    const double last = static_cast<double>(mtofTableLength - 1);
    for (Index i = 0; i < mtofTableLength; ++i)
        s[i] = std::exp((static_cast<double>(i) * 512.0 / last - 256.0 - 69.0) * 0.057762265);
}

void patchmatic::startupObjects()
{
    setEventTime(currentTime());
    lfo->startupObjects();
    reverb[0]->startupObjects();
    reverb[1]->startupObjects();
    analog[0]->startupObjects();
    analog[1]->startupObjects();
    if (engineRef != nullptr) {
        engineRef->scheduleClock(this, clockDriveLevel, eventTime);
        engineRef->scheduleClock(this, clockRightReverbOffset, eventTime);
        engineRef->scheduleClock(this, clockLeftReverbOffset, eventTime);
    }
    scheduleStartupParameters();
}

void patchmatic::scheduleStartupParameters()
{
    // Every value once more through the engine, so it passes the constraints and,
    // with Global Mode last, the limits of the Original mode.
    if (engineRef == nullptr)
        return;
    for (Index index : parameterStartupOrder())
        engineRef->scheduleParameterChange(index, values[index], 0.0);
}

// --- prepare and data references ---------------------------------------------------------

void patchmatic::onPrepare(bool changed)
{
    if (changed || !oscillatorsReady) {
        testPhase = 0;
        // The truncation of -1000 x 2^32 / rate, taken modulo 2^32: the phase runs backwards.
        const double increment = -1000.0 * 4294967296.0 / sr;
        testIncrement = static_cast<uint32_t>(static_cast<int64_t>(increment));
        oscillatorsReady = true;
    }
}

DataRef* patchmatic::dataRef(Index index)
{
    if (index == 0)
        return &sineTable;
    if (index == 1) {
        fillMtofTable();
        return &mtofTable;
    }
    return nullptr;
}

void patchmatic::receiveDataRefUpdate(Index index, MillisecondTime time)
{
    setEventTime(time);
    for (const auto& child : childList())
        child->receiveDataRefUpdate(index, time);
}

MessageInfo patchmatic::messageInfo(Index index) const
{
    if (index == 0)
        return {"testMsj", 0, ""};
    return {};
}

// --- messages ------------------------------------------------------------------------------

const char* patchmatic::tagName(MessageTag tag) const
{
    const char* text = PatcherBase::tagName(tag);
    return text != nullptr ? text : "";
}

const char* patchmatic::ownTagName(MessageTag tag) const
{
    for (const char* text : ownNames)
        if (tagHash(text) == tag)
            return text;
    return nullptr;
}

void patchmatic::report(ObjectId object, double value)
{
    if (engineRef != nullptr)
        engineRef->sendNumber(tagValout, object, value, eventTime);
}

void patchmatic::onNumber(MessageTag tag, ObjectId object, ParameterValue value)
{
    if (tag == tagTestMsj) {
        testGain = std::isfinite(value) ? value : 0.0;
        return;
    }
    struct Box {
        ObjectId id;
        Tarvel::DisplayNumber patchmatic::*box;
    };
    static constexpr Box boxes[] = {
        {idNoise, &patchmatic::noiseBox},         {idTremoloHardware, &patchmatic::tremoloHardwareBox},
        {idChannel, &patchmatic::channelBox},     {idDriveRouting, &patchmatic::driveRoutingBox},
        {idSpeed, &patchmatic::speedBox},         {idFootswitch, &patchmatic::footswitchBox},
        {idReport, &patchmatic::reportBox},
    };
    // The display boxes show what they are given; they feed nothing audible.
    for (const Box& b : boxes) {
        if (b.id != object)
            continue;
        if (tag == tagValin)
            report(object, (this->*(b.box)).set(value));
        else if (tag == tagFormat)
            (this->*(b.box)).setFormat(value);
        return;
    }
}

void patchmatic::onBang(MessageTag tag, ObjectId object)
{
    if (tag == tagStartupbang && object == idDriveLoadbang) {
        analog[0]->setDriveLevel(eventTime, driveLevelTarget);
        analog[1]->setDriveLevel(eventTime, driveLevelTarget);
    } else if (tag == tagBangin && object == idButton && engineRef != nullptr) {
        engineRef->sendBang(tagBangout, idButton, eventTime);
    }
}

void patchmatic::onClock(ClockId id, bool, ParameterValue)
{
    if (id == clockDriveLevel)
        onBang(tagStartupbang, idDriveLoadbang);
    else if (id == clockRightReverbOffset)
        reverb[1]->setDelayOffset(eventTime, 2.0);
    else if (id == clockLeftReverbOffset)
        reverb[0]->setDelayOffset(eventTime, 0.0);
    else if (id == tailClock)
        muteReverbTails();
    else if (id == muteClock)
        applyDecidedMutes(false);
}

// Transport is kept and passed on to the children (the LFO acts on it).
void patchmatic::onTempo(double bpm) { tempo = bpm; }
void patchmatic::onTransport(int state) { transportState = state; }
void patchmatic::onBeatTime(double beats)
{
    if (static_cast<float>(beats) != static_cast<float>(beatTime))
        beatTime = beats;
}
void patchmatic::onTimeSignature(int numerator, int denominator)
{
    timeSigNumerator = numerator;
    timeSigDenominator = denominator;
}

} // namespace Patchkit
