// The analog wrapper and its drive stage: selector, clean path, gains, start-up.
#include "drive/AlignmentDelay.h"
#include "drive/AnalogDrive.h"

#include "host/patchkit/PatcherState.h"
#include "support/Render.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>

using namespace TarvelTest;
using Tarvel::AlignmentDelay;
using Tarvel::AnalogDrive;
using Tarvel::DriveStage;

namespace {

constexpr double rate = 48000.0;
constexpr double cleanAndOutput = 0.15848931924611134; // -4 dB then -12 dB

// A wrapper set up the way the top-level patcher does it, start-up value fired.
struct DriveFixture {
    explicit DriveFixture(int channel = 0) : drive(channel), renderer(drive, engine, {rate, 64})
    {
        installAndPrepare(drive, engine, {rate, 64});
        drive.setupObjects();
        drive.allocateBuffers();
        drive.startupObjects();
    }
    SignalVector run(const SignalVector& in) { return renderer.render({in}, 1, in.size())[0]; }
    DriveStage& stage() { return drive.driveStage(); }

    TestEngine engine;
    AnalogDrive drive;
    Renderer renderer;
};

// Amplitude of the `hz` component of y over [from, to) (whole periods), by correlation.
double amplitudeAt(const SignalVector& y, double hz, size_t from, size_t to)
{
    double i = 0, q = 0;
    for (size_t n = from; n < to; ++n) {
        const double w = 6.283185307179586 * hz * static_cast<double>(n) / rate;
        i += y[n] * std::sin(w);
        q += y[n] * std::cos(w);
    }
    return 2.0 * std::sqrt(i * i + q * q) / static_cast<double>(to - from);
}

// Output for `in` less the output for silence: removes the slow swing that
// the drive offset makes while the level ramps, leaving the small-signal path.
// The variants are selected in turn before the render (the last one plays).
SignalVector smallSignalResponse(std::initializer_list<double> variants, const SignalVector& in)
{
    DriveFixture withSignal, silent;
    for (DriveFixture* f : {&withSignal, &silent}) {
        for (double v : variants)
            f->drive.setDriveVariant(0, v);
        f->drive.setDriveLevel(0, 0.7);
    }
    SignalVector out = withSignal.run(in);
    const SignalVector rest = silent.run(constant(in.size(), 0.0));
    for (size_t n = 0; n < out.size(); ++n)
        out[n] -= rest[n];
    return out;
}

// Complex small-signal response at `hz`, correlated over whole periods after the start-up sweep.
std::complex<double> responseAt(std::initializer_list<double> variants, double hz)
{
    constexpr double amplitude = 1e-4;
    const SignalVector out = smallSignalResponse(variants, sine(hz, rate, 24000, amplitude));
    double i = 0, q = 0;
    for (size_t n = 14400; n < 24000; ++n) {
        const double w = 6.283185307179586 * hz * static_cast<double>(n) / rate;
        i += out[n] * std::sin(w);
        q += out[n] * std::cos(w);
    }
    return std::complex<double>(i, q) * (2.0 / (9600.0 * amplitude));
}

} // namespace

TEST(DriveStage, CleanCopyLinesUpWithEachSaturator)
{
    constexpr struct {
        double variant;
        const char* name;
        double delay; // the saturator's own delay, in samples
    } rows[] = {{1, "tanh", 0.0}, {2, "tanh_4x", 2.75}, {3, "hifi", 12.0}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Variant 0 after the saturator keeps its clean-path delay: the clean copy alone.
        const double cleanAtLow = std::abs(responseAt({row.variant, 0}, 200.0));
        for (const double hz : {200.0, 8000.0, 15000.0}) {
            const std::complex<double> total = responseAt({row.variant}, hz);
            const std::complex<double> clean = responseAt({row.variant, 0}, hz);
            const double w = 6.283185307179586 * hz / rate;
            const double phaseError = std::arg(clean * std::polar(1.0, w * row.delay));
            EXPECT_NEAR(phaseError, 0.0, 0.1) << hz << " Hz: the clean copy is not delayed " << row.delay << " samples";
            // Against the two paths added in phase, the clean one flat.
            const double aligned = std::abs(total - clean) + cleanAtLow;
            const double db = 20.0 * std::log10(std::abs(total) / aligned);
            EXPECT_LT(std::fabs(db), 0.5) << hz << " Hz: " << db << " dB from the aligned sum";
        }
    }
}

TEST(DriveStage, StartUpSetsTheOffsetAndReportsTheDisplays)
{
    DriveFixture f;
    f.run(constant(64, 0.0)); // delivers the start-up clock
    EXPECT_DOUBLE_EQ(f.stage().driveOffset(), 0.05);
    const auto negated = f.engine.messagesWith("valout", "analog[2]/p_obj-21/number_obj-40");
    ASSERT_EQ(negated.size(), 1u);
    EXPECT_DOUBLE_EQ(negated[0].value, -0.05);
    EXPECT_EQ(f.engine.messagesWith("setup").size(), 8u);
    EXPECT_STREQ(f.drive.tagName(tagHash("analog[2]/p_obj-21/meter~_obj-36")), "analog[2]/p_obj-21/meter~_obj-36");
}

TEST(DriveStage, SecondChannelNamesItsObjectsAndDelayUnderItsOwnPath)
{
    DriveFixture f(1);
    EXPECT_STREQ(f.drive.tagName(tagHash("analog[1]/p_obj-21/number_obj-28")), "analog[1]/p_obj-21/number_obj-28");
    EXPECT_EQ(f.drive.tagName(tagHash("analog[2]/p_obj-21/number_obj-28")), nullptr);
    EXPECT_EQ(f.stage().delayDataRefIndex(), 2u);
    EXPECT_STREQ(f.stage().delayDataRefName(), "delaytilde_02_del_bufferobj");
    EXPECT_EQ(f.stage().cleanDelay().bufferSize(), 65536u);
    EXPECT_EQ(f.stage().cleanDelay().maximumDelay(), 48000u);
}

TEST(DriveStage, SelectorTable)
{
    struct Row {
        double variant;
        int tanhMuted, tanh4xMuted, hifiMuted;
        double alignDelay;
    };
    // Applied in sequence: values other than 0..3 leave everything as it was; 0 keeps the delay.
    constexpr Row rows[] = {{3, 1, 1, 0, 12}, {0, 1, 1, 1, 12},   {1, 0, 1, 1, 0},     {5, 0, 1, 1, 0},
                            {2, 1, 0, 1, 2.75}, {2, 1, 0, 1, 2.75}, {2.5, 1, 0, 1, 2.75}, {-1, 1, 0, 1, 2.75}};
    DriveFixture f;
    for (const Row& row : rows) {
        f.drive.setDriveVariant(0, row.variant);
        SCOPED_TRACE("variant " + std::to_string(row.variant));
        EXPECT_EQ(f.stage().tanhSaturator().isMuted, row.tanhMuted);
        EXPECT_EQ(f.stage().tanh4xSaturator().isMuted, row.tanh4xMuted);
        EXPECT_EQ(f.stage().hifiSaturator().isMuted, row.hifiMuted);
        EXPECT_EQ(f.stage().alignDelay(), row.alignDelay);
    }
    // Each accepted call reports all three toggles, also when they keep their value.
    EXPECT_EQ(f.engine.messagesWith("valout", "analog[2]/p_obj-21/toggle_obj-9").size(), 5u);
}

TEST(DriveStage, VariantZeroLeavesTheCleanPathAlone)
{
    DriveFixture f;
    f.drive.setDriveLevel(0, 0.7);
    f.drive.setDriveVariant(0, 0);
    const SignalVector in = whiteNoise(4800, 3, 0.5);
    const SignalVector out = f.run(in);
    SignalVector expected(in.size(), 0.0);
    for (size_t n = 0; n < in.size(); ++n)
        expected[n] = in[n] * cleanAndOutput; // no saturator chosen yet: no delay
    EXPECT_SIGNALS_NEAR(expected, out, 1e-15, "drive_variant0");
}

TEST(DriveStage, SmallSignalGainWithTanhAtLevelPointSeven)
{
    const SignalVector out = smallSignalResponse({1}, sine(1000, rate, 24000, 1e-3));
    // +0.4 dB drive, +10.8 dB make-up, -12 dB output, plus the clean copy.
    const double expected = std::pow(10.0, 0.4 / 20) * std::pow(10.0, 10.8 / 20) * std::pow(10.0, -12.0 / 20) + cleanAndOutput;
    EXPECT_NEAR(amplitudeAt(out, 1000, 14400, 24000) / 1e-3, expected, 0.01 * expected);
}

TEST(DriveStage, StartUpSweepRaisesTheGainOverTheFirstHundredMilliseconds)
{
    const SignalVector out = smallSignalResponse({1}, sine(1000, rate, 9600, 1e-3));
    // Small-signal gain 10^(16 L / 20) x 0.251 + 0.158 with L rising linearly to 0.7 over 4800 samples.
    auto gainAt = [](double level) { return std::pow(10.0, 16.0 * level / 20) * std::pow(10.0, -12.0 / 20) + cleanAndOutput; };
    struct Window {
        size_t from, to;
        double level; // the ramp's level in the middle of the window
    };
    constexpr Window windows[] = {{0, 480, 0.035}, {2160, 2640, 0.35}, {4320, 4800, 0.665}, {7200, 9600, 0.7}};
    for (const Window& w : windows)
        EXPECT_NEAR(amplitudeAt(out, 1000, w.from, w.to) / 1e-3, gainAt(w.level), 0.02 * gainAt(w.level))
            << "window from " << w.from;
}

TEST(DriveStage, HifiAlignsTheCleanPathAndSwitchingBackCrossfades)
{
    DriveFixture f;
    f.drive.setDriveVariant(0, 3);
    f.run(constant(64, 0.0));
    EXPECT_EQ(f.stage().cleanDelay().currentDelay(), 12.0);
    f.drive.setDriveVariant(0, 1);
    f.run(constant(64, 0.0));
    EXPECT_EQ(f.stage().cleanDelay().currentDelay(), 0.0);
    EXPECT_EQ(f.stage().cleanDelay().crossfadeLength(), 2400u);
}

TEST(AlignmentDelay, ChangeOfDelayMovesTheReadPointLinearlyOverFiftyMilliseconds)
{
    AlignmentDelay delay;
    Patchkit::DataRef storage;
    delay.prepare(rate, storage);
    // A rising ramp shows the effective delay directly: y = n - delay.
    const size_t n = 8000, switchAt = 1000;
    SignalVector in(n), out(n);
    for (size_t i = 0; i < n; ++i)
        in[i] = static_cast<double>(i);
    delay.process(in.data(), out.data(), switchAt, 13);
    delay.process(in.data() + switchAt, out.data() + switchAt, n - switchAt, 0);
    auto effectiveDelay = [&](size_t i) { return in[i] - out[i]; };
    EXPECT_DOUBLE_EQ(effectiveDelay(switchAt - 1), 13.0);
    EXPECT_DOUBLE_EQ(effectiveDelay(switchAt), 13.0);
    EXPECT_NEAR(effectiveDelay(switchAt + 1200), 6.5, 0.01);
    EXPECT_DOUBLE_EQ(effectiveDelay(switchAt + 2400), 0.0); // a requested 0 is the input itself
    for (size_t i = switchAt + 1; i < switchAt + 2400; ++i)
        ASSERT_LT(effectiveDelay(i), effectiveDelay(i - 1) + 1e-9) << "sample " << i;
}

TEST(DriveStage, MissingBuffersAndEmptyBlocksAreSafe)
{
    DriveFixture f;
    f.drive.setDriveVariant(0, 3);
    double* noOutputs[] = {nullptr};
    f.drive.process(nullptr, 0, noOutputs, 1, 64); // zeros in, scratch out
    const auto before = f.stage().processedSamples();
    f.drive.process(nullptr, 0, nullptr, 0, 0);
    EXPECT_EQ(f.stage().processedSamples(), before);
    EXPECT_EQ(f.drive.processedSamples(), 64u);
}

TEST(AnalogDrive, CoefficientTableIsFilledByTheHifiSaturator)
{
    DriveFixture f;
    EXPECT_EQ(f.drive.coefficientTable().frames(), 65u);
    f.drive.setDriveVariant(0, 3);
    f.run(constant(64, 0.1));
    double sum = 0;
    for (Index j = 0; j < 65; ++j)
        sum += f.drive.coefficientTable().data()[j];
    EXPECT_NEAR(sum, 1.0, 1e-12);
}

TEST(AnalogDrive, CoeffUpdateReattachesTheHifiView)
{
    DriveFixture f;
    f.drive.setDriveVariant(0, 3);
    f.run(constant(64, 0.0)); // table filled at the running rate
    Patchkit::DataRef* coeff = f.drive.dataRef(2);
    ASSERT_NE(coeff, nullptr);
    EXPECT_EQ(coeff->name(), "coeff");
    EXPECT_EQ(f.drive.dataRef(3), nullptr);
    ASSERT_NE(f.stage().dataRef(3), nullptr);
    EXPECT_EQ(f.stage().dataRef(3)->name(), "delaytilde_01_del_bufferobj");
    EXPECT_EQ(f.stage().hifiSaturator().coefficients(), coeff->buffer().data());

    coeff->requestSize(70, 1); // moves the storage
    f.drive.receiveDataRefUpdate(2, 0);
    EXPECT_EQ(f.stage().hifiSaturator().coefficients(), coeff->buffer().data());
    EXPECT_EQ(f.stage().hifiSaturator().coefficientCount(), 70u);
    f.drive.setDriveVariant(0, 3);
    f.run(constant(64, 0.0));
    double sum = 0;
    for (Index j = 0; j < 70; ++j)
        sum += coeff->buffer().data()[j];
    EXPECT_NEAR(sum, 1.0, 1e-12) << "the new storage is filled on the next sample";
}

TEST(AnalogDrive, StateNestsTheDriveStageAndItsSaturators)
{
    DriveFixture f;
    Patchkit::PatcherState state;
    f.drive.getState(state);
    const Patchkit::PatcherState& stage = state.subState("__sps").subState("p_obj-21");
    for (const char* saturator : {"tanh", "tanh_4x", "hifi"})
        EXPECT_TRUE(stage.subState("__sps").containsValue(saturator)) << saturator;
}
