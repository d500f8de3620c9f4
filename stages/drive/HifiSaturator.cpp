#include "drive/HifiSaturator.h"

#include "drive/HifiCoefficients.h"
#include "host/patchkit/Signals.h"

#include <cmath>

namespace Tarvel {

namespace {

constexpr Patchkit::Index inputHistory = 5;
constexpr Patchkit::Index taps = hifiTableLength / hifiOversampling; // 13

const char* const firstChannelNames[HifiSaturator::historyCount] = {
    "gen_14_processed5_bufferobj", "gen_14_processed4_bufferobj", "gen_14_processed3_bufferobj",
    "gen_14_processed2_bufferobj", "gen_14_processed1_bufferobj", "gen_14_input_bufferobj"};
const char* const secondChannelNames[HifiSaturator::historyCount] = {
    "gen_16_processed5_bufferobj", "gen_16_processed4_bufferobj", "gen_16_processed3_bufferobj",
    "gen_16_processed2_bufferobj", "gen_16_processed1_bufferobj", "gen_16_input_bufferobj"};

} // namespace

HifiSaturator::HifiSaturator(int channel)
    : channelIndex(channel == 0 ? 0 : 1), firstHistoryIndex(channel == 0 ? 4 : 3)
{
    isMuted = 1;
    registerSignals({&zeroBuffer, &scratchBuffer});
    for (Patchkit::Index h = 0; h < historyCount; ++h) {
        historyRefs[h].setName(historyName(h));
        historyRefs[h].setType("buffer");
        historyRefs[h].setIndex(historyIndex(h));
    }
}

Patchkit::DataRef* HifiSaturator::dataRef(Patchkit::Index index)
{
    if (index < firstHistoryIndex || index >= firstHistoryIndex + historyCount)
        return nullptr;
    return &historyRefs[index - firstHistoryIndex];
}

Patchkit::DataRef* HifiSaturator::wrapperCoefficients() const
{
    Patchkit::PatcherBase* stage = parentPatcher();
    Patchkit::PatcherBase* wrapper = stage != nullptr ? stage->parentPatcher() : nullptr;
    return wrapper != nullptr ? wrapper->dataRef(2) : nullptr;
}

void HifiSaturator::attachWrapperCoefficients() noexcept
{
    if (Patchkit::DataRef* coeff = wrapperCoefficients())
        attachCoefficients(coeff->buffer().data(), coeff->buffer().frames() * coeff->buffer().channels());
    else
        attachCoefficients(table, tableCount);
}

const char* HifiSaturator::historyName(Patchkit::Index history) const noexcept
{
    if (history >= historyCount)
        return nullptr;
    return channelIndex == 0 ? firstChannelNames[history] : secondChannelNames[history];
}

void HifiSaturator::attachCoefficients(double* coefficientTable, Patchkit::Index count) noexcept
{
    table = count > 0 ? coefficientTable : nullptr;
    tableCount = table != nullptr ? count : 0;
    fastPath = false;
    if (table != nullptr && tableCount == hifiTableLength) {
        for (Patchkit::Index k = 0; k < hifiOversampling; ++k)
            for (Patchkit::Index i = 0; i < taps; ++i)
                phaseTaps[k][i] = table[hifiOversampling * i + k];
        fastPath = true;
        for (auto& line : histories)
            fastPath = fastPath && line.hasStorage() && line.maximumDelay() >= taps;
    }
}

void HifiSaturator::recomputeCoefficients() noexcept
{
    computeHifiCoefficients(table, tableCount, sr);
    attachCoefficients(table, tableCount);
}

void HifiSaturator::setUpHistories()
{
    const auto request = Patchkit::makeBufferSizeRequest(static_cast<double>(historyLength),
                                                         Patchkit::nextPowerOfTwo(historyLength < 2 ? 2 : historyLength));
    for (Patchkit::Index h = 0; h < historyCount; ++h) {
        historyRefs[h].requestSize(request.bufferSize, 1);
        historyRefs[h].markFilled();
        histories[h].attach(historyRefs[h].buffer().data(), historyRefs[h].buffer().frames(), request.sampleCount);
        histories[h].reset();
        if (engineRef != nullptr)
            engineRef->notifyDataRefUpdated(historyIndex(h));
    }
    attachWrapperCoefficients();
}

void HifiSaturator::allocateBuffers()
{
    if (Patchkit::DataRef* coeff = wrapperCoefficients()) {
        if (coeff->buffer().frames() < hifiTableLength)
            coeff->requestSize(hifiTableLength, 1);
        coeff->buffer().setSampleRate(sr);
    }
    setUpHistories();
}

void HifiSaturator::setupObjects()
{
    setUpHistories();
    previousRate = 0; // the next sample rebuilds the table
}

void HifiSaturator::onPrepare(bool) { setUpHistories(); }

void HifiSaturator::receiveDataRefUpdate(Patchkit::Index index, Patchkit::MillisecondTime time)
{
    setEventTime(time);
    if (Patchkit::DataRef* own = dataRef(index)) {
        const Patchkit::Index h = index - firstHistoryIndex;
        histories[h].attach(own->buffer().data(), own->buffer().frames(), historyLength);
        attachCoefficients(table, tableCount); // the fast path depends on every history
    } else if (index == 2) {
        attachWrapperCoefficients();
    }
}

double HifiSaturator::processSample(double x) noexcept
{
    DelayLine& input = histories[inputHistory];
    input.write(5.0 * x);
    double recent[taps];
    for (Patchkit::Index i = 0; i < taps; ++i)
        recent[i] = input.tap(i);

    for (Patchkit::Index k = 0; k < hifiOversampling; ++k) {
        double u = 0.0;
        for (Patchkit::Index i = 0; i < taps; ++i)
            u += phaseTaps[k][i] * recent[i];
        histories[k].write(std::tanh(u));
    }

    double y = 0.0;
    for (Patchkit::Index k = 0; k < hifiOversampling; ++k) {
        const auto& taps4 = phaseTaps[hifiOversampling - 1 - k];
        const DelayLine& stream = histories[k];
        for (Patchkit::Index i = 0; i < taps; ++i)
            y += taps4[i] * stream.tap(i);
    }
    for (auto& line : histories)
        line.step();
    return y;
}

// Any table length: taps per phase = N / 5 rounded up, delays past the
// history read at its end, coefficients past the table read 0.
double HifiSaturator::processSampleChecked(double x) noexcept
{
    const double tapsPerPhase = static_cast<double>(tableCount) / static_cast<double>(hifiOversampling);
    auto coefficient = [this](Patchkit::Index j) { return j < tableCount ? table[j] : 0.0; };

    DelayLine& input = histories[inputHistory];
    input.write(5.0 * x);
    for (Patchkit::Index k = 0; k < hifiOversampling; ++k) {
        double u = 0.0;
        for (Patchkit::Index i = 0; static_cast<double>(i) < tapsPerPhase; ++i)
            u += coefficient(hifiOversampling * i + k) * input.readAt(i);
        histories[k].write(std::tanh(u));
    }
    double y = 0.0;
    for (Patchkit::Index i = 0; static_cast<double>(i) < tapsPerPhase; ++i)
        for (Patchkit::Index k = 0; k < hifiOversampling; ++k)
            y += coefficient(hifiOversampling * i + hifiOversampling - 1 - k) * histories[k].readAt(i);
    for (auto& line : histories)
        line.step();
    return y;
}

void HifiSaturator::process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                            Patchkit::Index numOutputs, Patchkit::Index frames)
{
    beginBlock(frames);
    const double* in = numInputs > 0 && inputs[0] != nullptr ? inputs[0] : zeroBuffer.data();
    double* out = numOutputs > 0 && outputs[0] != nullptr ? outputs[0] : scratchBuffer.data();

    for (Patchkit::Index n = 0; n < frames; ++n) {
        if (sr != previousRate) {
            recomputeCoefficients();
            previousRate = sr;
            samplesSinceRateChange = 0;
        } else {
            ++samplesSinceRateChange;
        }
        out[n] = fastPath ? processSample(in[n]) : processSampleChecked(in[n]);
    }
    sampleCount += frames;
}

} // namespace Tarvel
