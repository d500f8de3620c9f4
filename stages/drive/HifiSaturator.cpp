/*
 * Runs a signal through tanh at five times its sample rate, one input sample at a time. process()
 * refills the coefficients when the rate has changed, then picks the fixed 13-tap routine or the
 * general one. Both routines work on the same delay lines in the same order: write the input,
 * write the five phase streams, read those back, and step every line last. The coefficient table
 * is a raw view of storage held elsewhere, while the delay lines sit on the buffers of
 * historyRefs. A change to either has to end in attachCoefficients(), which decides again which
 * routine may run.
 */
#include "drive/HifiSaturator.h"

#include "drive/HifiCoefficients.h"
#include "host/patchkit/Signals.h"
#include "blocks/Tanh.h"

#include <cmath>

namespace Tarvel {

namespace {

constexpr Patchkit::Index inputHistory = 5;
constexpr Patchkit::Index taps = hifiTableLength / hifiOversampling; // 13

// Names count down while the history index counts up: history 0, phase stream 0, is "processed5"
// and history 5 is the input.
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
    // Index 2 lies below both channels' ranges, so it gives null here and receiveDataRefUpdate()
    // can treat it as the coefficient table.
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
    Patchkit::DataRef* coeff = wrapperCoefficients();
    if (coeff == nullptr) {
        // With no wrapper the current table stays, but the fast path is still decided again
        // because the histories may have changed.
        attachCoefficients(table, tableCount);
        return;
    }
    double* fresh = coeff->buffer().data();
    const Patchkit::Index count = coeff->buffer().frames() * coeff->buffer().channels();
    // This comparison has to precede attachCoefficients(), which overwrites both members it looks
    // at.
    if (fresh != table || count != tableCount)
        previousRate = 0; // new storage holds no coefficients yet: fill it on the next sample
    attachCoefficients(fresh, count);
}

const char* HifiSaturator::historyName(Patchkit::Index history) const noexcept
{
    if (history >= historyCount)
        return nullptr;
    return channelIndex == 0 ? firstChannelNames[history] : secondChannelNames[history];
}

void HifiSaturator::attachCoefficients(double* coefficientTable, Patchkit::Index count) noexcept
{
    // Pointer and count are kept consistent: either both describe a table or they are null and 0.
    // With no table the checked routine sums nothing and outputs 0.
    table = count > 0 ? coefficientTable : nullptr;
    tableCount = table != nullptr ? count : 0;
    fastPath = false;
    if (table != nullptr && tableCount == hifiTableLength) {
        // Phase 2, for example, takes table[2], table[7] and so on up to table[62]. This is a
        // copy, so later writes to the table stay unheard on the fast path until the next attach.
        for (Patchkit::Index k = 0; k < hifiOversampling; ++k)
            for (Patchkit::Index i = 0; i < taps; ++i)
                phaseTaps[k][i] = table[hifiOversampling * i + k];
        fastPath = true;
        // The fast path reads taps 0 to 12 of all six lines, so one short or unattached history
        // sends the whole saturator to the checked routine.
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
        // Attached only after the size request, since that may change the buffer's storage.
        histories[h].attach(historyRefs[h].buffer().data(), historyRefs[h].buffer().frames(), request.sampleCount);
        histories[h].reset();
        if (engineRef != nullptr)
            engineRef->notifyDataRefUpdated(historyIndex(h));
    }
    // Comes last because the fast-path test needs all six histories attached.
    attachWrapperCoefficients();
}

void HifiSaturator::allocateBuffers()
{
    if (Patchkit::DataRef* coeff = wrapperCoefficients()) {
        // Only ever raises the size. A longer buffer is kept, and its count then differs from 65,
        // which selects the checked routine.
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

// The flag is ignored: every prepare resets the histories, while the coefficients are refilled
// only if the rate or their storage changed.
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

namespace {

// The 13 newest samples of a history, newest first.
inline void gather(const DelayLine& line, double* recent) noexcept
{
    for (Patchkit::Index i = 0; i < taps; ++i)
        recent[i] = line.tap(i);
}

// 13-tap dot product with four partial sums: short dependency chains
// instead of one chain of 13 additions.
inline double dot13(const double* a, const double* b) noexcept
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    for (Patchkit::Index i = 0; i < 12; i += 4) {
        s0 += a[i] * b[i];
        s1 += a[i + 1] * b[i + 1];
        s2 += a[i + 2] * b[i + 2];
        s3 += a[i + 3] * b[i + 3];
    }
    // The loop covers elements 0 to 11; the thirteenth is added here. The length is fixed in this
    // function, so it must change together with taps.
    s0 += a[12] * b[12];
    return (s0 + s1) + (s2 + s3);
}

} // namespace

double HifiSaturator::processSample(double x) noexcept
{
    double recent[taps];
    DelayLine& input = histories[inputHistory];
    // The 65 coefficients sum to 1, so one phase sums to only about 1/5; the factor 5 restores the
    // level. The way down uses all five phases and needs no factor.
    input.write(5.0 * x);
    gather(input, recent);
    for (Patchkit::Index k = 0; k < hifiOversampling; ++k)
        histories[k].write(tanhViaExp(dot13(phaseTaps[k].data(), recent)));

    // Stream k meets the coefficients of phase 4 - k on the way down.
    double partial[hifiOversampling];
    for (Patchkit::Index k = 0; k < hifiOversampling; ++k) {
        gather(histories[k], recent);
        // The output is the filter at fine sample 5 n + 4. Stream 0 lies four fine samples before
        // that, so it meets h[4], h[9] up to h[64], and stream 4 meets h[0] up to h[60].
        partial[k] = dot13(phaseTaps[hifiOversampling - 1 - k].data(), recent);
    }
    // Stepping waits until all reads are done, as tap 0 must still be the sample just written.
    for (auto& line : histories)
        line.step();
    return ((partial[0] + partial[1]) + (partial[2] + partial[3])) + partial[4];
}

// Any table length: taps per phase = N / 5 rounded up, delays past the
// history read at its end, coefficients past the table read 0.
double HifiSaturator::processSampleChecked(double x) noexcept
{
    // Kept fractional so that the loops round up: 63 coefficients give 12.6, so i runs from 0 to
    // 12, and the indices 63 and 64 read as 0.
    const double tapsPerPhase = static_cast<double>(tableCount) / static_cast<double>(hifiOversampling);
    auto coefficient = [this](Patchkit::Index j) { return j < tableCount ? table[j] : 0.0; };

    DelayLine& input = histories[inputHistory];
    input.write(5.0 * x);
    for (Patchkit::Index k = 0; k < hifiOversampling; ++k) {
        double u = 0.0;
        for (Patchkit::Index i = 0; static_cast<double>(i) < tapsPerPhase; ++i)
            u += coefficient(hifiOversampling * i + k) * input.readAt(i);
        histories[k].write(tanhViaExp(u));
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
    const double* in = inputOr(inputs, numInputs, 0, zeroBuffer.data());
    double* out = outputOr(outputs, numOutputs, 0, scratchBuffer.data());

    for (Patchkit::Index n = 0; n < frames; ++n) {
        // Tested per sample, but after a refill it stays false until the rate changes or
        // previousRate is set back to 0.
        if (sr != previousRate) {
            recomputeCoefficients();
            previousRate = sr;
            samplesSinceRateChange = 0;
        } else {
            ++samplesSinceRateChange;
        }
        // fastPath is read after the refill, which may have changed it. in[n] is read before
        // out[n] is written, so both may be the same array.
        out[n] = fastPath ? processSample(in[n]) : processSampleChecked(in[n]);
    }
    sampleCount += frames;
}

} // namespace Tarvel
