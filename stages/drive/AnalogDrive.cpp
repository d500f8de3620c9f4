#include "drive/AnalogDrive.h"

#include "drive/HifiCoefficients.h"

namespace Tarvel {

AnalogDrive::AnalogDrive(int channel) : channelIndex(channel == 0 ? 0 : 1)
{
    isMuted = 1;
    coeff.setIndex(coeffIndex);
    registerSignals({&zeroBuffer, &scratchBuffer});
}

void AnalogDrive::initialize()
{
    stage = createChild<DriveStage>("p_obj-21", channelIndex);
    stage->isMuted = 0; // the drive stage always runs when the wrapper runs
}

void AnalogDrive::setupObjects() { stage->setupObjects(); }

void AnalogDrive::allocateBuffers()
{
    stage->allocateBuffers(); // the hifi saturator sizes "coeff" and its histories
    if (coeff.wantsFill()) {
        coeff.markFilled(); // the table is computed on the saturator's next sample
        if (engineRef != nullptr)
            engineRef->notifyDataRefUpdated(coeffIndex);
    }
}

void AnalogDrive::startupObjects()
{
    setEventTime(currentTime());
    stage->setEventTime(eventTime);
    stage->startupObjects();
}

void AnalogDrive::onPrepare(bool)
{
    // A wrapper prepared before the patcher's buffer allocation still gets its table.
    if (coeff.buffer().frames() < hifiTableLength)
        allocateBuffers();
}

void AnalogDrive::setDriveVariant(Patchkit::MillisecondTime time, double variant)
{
    setEventTime(time);
    stage->setEventTime(time);
    stage->setDriveVariant(variant);
}

void AnalogDrive::setDriveLevel(Patchkit::MillisecondTime time, double target)
{
    setEventTime(time);
    stage->setEventTime(time);
    stage->setDriveLevel(target);
}

void AnalogDrive::receiveDataRefUpdate(Patchkit::Index index, Patchkit::MillisecondTime time)
{
    setEventTime(time);
    stage->receiveDataRefUpdate(index, time);
}

void AnalogDrive::process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                          Patchkit::Index numOutputs, Patchkit::Index frames)
{
    beginBlock(frames);
    const double* in[] = {inputOr(inputs, numInputs, 0, zeroBuffer.data())};
    double* out[] = {outputOr(outputs, numOutputs, 0, scratchBuffer.data())};
    stage->process(in, 1, out, 1, frames);
    sampleCount += frames;
}

} // namespace Tarvel
