// "analog[2]" / "analog[1]": the box through which the top-level patcher
// reaches one channel's drive. It holds the drive stage "p_obj-21" and the
// data reference "coeff" (index 2) in which the stage's "hifi" saturator
// keeps its filter coefficients; it adds no processing of its own and
// passes every event on to the drive stage.
//
// What the top-level patcher calls (all on the audio thread unless noted):
//   initialize()                 installing thread; creates the drive stage
//   setupObjects()               after initialize: display set-up, delay line, saturator histories
//   allocateBuffers()            after setupObjects: sizes "coeff" and the hifi histories, announces them
//   startupObjects()             last step of initialize: schedules the drive offset's start-up value
//   setDriveVariant(time, v)     Global Mode fan-out: 2 in Original ("tanh_4x"), 0 in Extended (none)
//   setDriveLevel(time, target)  "startupbang": the level ramp towards 0.7 over 100 ms
//   isMuted                      1 at creation; while 1 the parent skips process and uses zeros
//   process(in, 1, out, 1, n)    one channel in, one out
#pragma once

#include "drive/DriveStage.h"

#include "host/patchkit/DataRef.h"
#include "host/patchkit/PatcherBase.h"

namespace Tarvel {

class AnalogDrive : public Patchkit::PatcherBase {
public:
    using Subpatcher_287 = DriveStage; // "p_obj-21" in "analog[2]"
    using Subpatcher_291 = DriveStage; // "p_obj-21" in "analog[1]"

    static constexpr Patchkit::Index coeffIndex = 2;

    // channel 0 is "analog[2]" (the first channel), 1 is "analog[1]".
    explicit AnalogDrive(int channel = 0);

    void initialize() override;
    Patchkit::Index inputChannelCount() const override { return 1; }
    Patchkit::Index outputChannelCount() const override { return 1; }

    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;

    void setDriveVariant(Patchkit::MillisecondTime time, double variant);
    void setDriveLevel(Patchkit::MillisecondTime time, double target);
    void setupObjects();
    void allocateBuffers();
    void startupObjects();

    void receiveDataRefUpdate(Patchkit::Index index, Patchkit::MillisecondTime time) override;
    Patchkit::Index dataRefCount() const override { return 1; }
    Patchkit::DataRef* dataRef(Patchkit::Index index) override { return index == coeffIndex ? &coeff : nullptr; }

    DriveStage& driveStage() noexcept { return *stage; }
    const Patchkit::Float64Buffer& coefficientTable() const noexcept { return coeff.buffer(); }
    Patchkit::SampleIndex processedSamples() const noexcept { return sampleCount; }

protected:
    void onPrepare(bool changed) override;

private:
    int channelIndex;
    DriveStage* stage = nullptr;
    Patchkit::DataRef coeff{"coeff", "buffer"}; // sized and written by the hifi saturator only
    Patchkit::SignalBuffer zeroBuffer, scratchBuffer;
    Patchkit::SampleIndex sampleCount = 0;
};

} // namespace Tarvel

namespace Patchkit {
using Subpatcher_299 = Tarvel::AnalogDrive;     // "analog[2]"
using Subpatcher_300 = Tarvel::AnalogDrive;     // "analog[1]"
using Subpatcher_287 = Tarvel::DriveStage;
using Subpatcher_291 = Tarvel::DriveStage;
using Subpatcher_284 = Tarvel::TanhSaturator;
using Subpatcher_285 = Tarvel::Tanh4xSaturator;
using Subpatcher_286 = Tarvel::HifiSaturator;
using Subpatcher_288 = Tarvel::TanhSaturator;
using Subpatcher_289 = Tarvel::Tanh4xSaturator;
using Subpatcher_290 = Tarvel::HifiSaturator;
} // namespace Patchkit
