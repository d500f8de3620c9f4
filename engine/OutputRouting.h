// "p_obj-11" (left channel) / "p_obj-132" (right channel): the output
// routing stage. Per sample it decides what each effect stage of its channel
// receives in the next block and what the channel puts out: dry, drive,
// tremolo and reverb in parallel, tremolo then reverb, or reverb then
// tremolo, with the dry level and the reverb tail (routeSample below).
// Inputs: dry input, drive output, tremolo output, reverb output.
// Outputs: main output, drive input, tremolo input, reverb input.
//
// What the top-level patcher passes on (each call takes the event time; a
// change acts from its sample in the block being prepared; audio thread):
//   setDriveMode(v)   drive-and-routing value of the Global Mode fan-out
//                     (0: no drive stage in the path)
//   setTremoloOn(n)   normalised Tremolo Bypass (1 = engaged)
//   setReverbOn(n)    normalised Reverb Bypass (1 = engaged)
//   setRoute(v)       FX Route as limited by Global Mode: 0 parallel,
//                     1 tremolo then reverb, 2 reverb then tremolo
//   setTails(v)       Tails (0 or 1)
//   setDryGain(n)     the dry object's value
// A change of controls does not switch at once: all four outputs crossfade
// linearly from the old routing to the new one over switchFadeMs, so a
// footswitch or a route change joins the two signals without a gap or a
// step. A change that arrives during a crossfade starts its own when that
// one has ended (towards the latest controls). The caller keeps a stage that
// the new routing leaves out running until the crossfade is over.
// The right channel's stage starts muted (the channel-mode object unmutes it).
#pragma once

#include "stages/blocks/DisplayNumber.h"

#include "host/patchkit/PatcherBase.h"

#include <string>

namespace Tarvel {

struct RoutingControls {
    double driveMode = 0; // A
    double tremoloOn = 0; // T
    double reverbOn = 0;  // R
    double route = 0;     // F
    double tails = 0;     // L
    double dryGain = 0;   // G

    bool operator==(const RoutingControls& o) const noexcept
    {
        return driveMode == o.driveMode && tremoloOn == o.tremoloOn && reverbOn == o.reverbOn && route == o.route &&
               tails == o.tails && dryGain == o.dryGain;
    }
    bool operator!=(const RoutingControls& o) const noexcept { return !(*this == o); }
};

struct RoutedSample {
    double main = 0;      // o1
    double driveIn = 0;   // o2
    double tremoloIn = 0; // o3
    double reverbIn = 0;  // o4
};

// The routing table. Comparisons are exact: a value between the switch
// positions (T = 0.5, say) falls into the last case (silence).
inline RoutedSample routeSample(const RoutingControls& c, double dry, double drive, double tremolo, double reverb) noexcept
{
    RoutedSample o;
    const double s = c.driveMode != 0.0 ? drive : dry;
    const double dryToDrive = c.driveMode != 0.0 ? dry : 0.0;
    if (c.tremoloOn == 0.0 && c.reverbOn == 0.0) {
        o.main = c.tails == 0.0 ? dry : dry + reverb;
    } else if (c.tremoloOn == 1.0 && c.reverbOn == 0.0) {
        o.driveIn = dryToDrive;
        o.main = tremolo;
        o.tremoloIn = s;
        if (c.tails != 0.0) {
            if (c.route == 2.0)
                o.tremoloIn = s + reverb; // the tail runs through the tremolo
            else
                o.main = tremolo + reverb;
        }
    } else if (c.tremoloOn == 0.0 && c.reverbOn == 1.0) {
        o.main = s * c.dryGain + reverb;
        o.driveIn = dryToDrive;
        o.reverbIn = s;
    } else if (c.tremoloOn == 1.0 && c.reverbOn == 1.0 && c.route == 0.0) {
        o = {tremolo + reverb, dry, s, s};
    } else if (c.tremoloOn == 1.0 && c.reverbOn == 1.0 && c.route == 1.0) {
        o = {tremolo * c.dryGain + reverb, dry, s, tremolo};
    } else if (c.tremoloOn == 1.0 && c.reverbOn == 1.0 && c.route == 2.0) {
        o = {tremolo, dry, s * c.dryGain + reverb, s};
    } else {
        o.driveIn = c.tremoloOn == 1.0 && c.reverbOn == 1.0 ? dry : 0.0;
    }
    return o;
}

// The main output of the dry row (tremolo and reverb disengaged) over samples
// from..to-1: the dry input, plus the reverb's output where its tail is kept.
void dryRowMain(const RoutingControls& c, const double* dry, const double* reverb, double* main, Patchkit::Index from,
                Patchkit::Index to) noexcept;

// routeSample over samples from..to-1 of the four inputs into the four
// outputs, with the case chosen once for the run: the same values, sample for
// sample, without a decision per sample. Outputs must not alias inputs.
void routeSamples(const RoutingControls& c, const double* const in[4], double* const out[4], Patchkit::Index from,
                  Patchkit::Index to) noexcept;

class OutputRouting : public Patchkit::PatcherBase {
public:
    static constexpr double switchFadeMs = 10.0;

    // instanceName: "p_obj-11" (left) or "p_obj-132" (right).
    explicit OutputRouting(const char* instanceName = "p_obj-11");

    void setDriveMode(double v, Patchkit::MillisecondTime time) noexcept { change(&RoutingControls::driveMode, v, time); }
    void setTremoloOn(double n, Patchkit::MillisecondTime time) noexcept { change(&RoutingControls::tremoloOn, n, time); }
    void setReverbOn(double n, Patchkit::MillisecondTime time) noexcept { change(&RoutingControls::reverbOn, n, time); }
    void setRoute(double v, Patchkit::MillisecondTime time) noexcept { change(&RoutingControls::route, v, time); }
    void setTails(double v, Patchkit::MillisecondTime time) noexcept { change(&RoutingControls::tails, v, time); }
    void setDryGain(double n, Patchkit::MillisecondTime time) noexcept { change(&RoutingControls::dryGain, n, time); }

    // The latest values (including changes still waiting for their sample).
    const RoutingControls& controls() const noexcept { return latest; }
    // Samples a crossfade takes at the prepared rate.
    Patchkit::Index fadeFrames() const noexcept { return fadeLength; }

    // True when the routing in force sends the dry input alone to the main output and
    // silence to the stages, with no change waiting and no crossfade under way. plusZero:
    // the main output is the dry input plus the (silent) reverb, so -0 comes out as +0.
    bool passesDryThrough(bool& plusZero) const noexcept
    {
        if (pendingCount != 0 || fadeLeft != 0 || requested != applied || applied.tremoloOn != 0.0
            || applied.reverbOn != 0.0)
            return false;
        plusZero = applied.tails != 0.0;
        return true;
    }
    // Stands in for process over frames in which passesDryThrough holds.
    void skip(Patchkit::Index frames) noexcept
    {
        beginBlock(frames);
        sampleCounter += frames;
        sampleOffset = 0;
    }
    // Stands in for process over frames in which passesDryThrough holds, for a caller whose
    // stage inputs hold the silence this routing would write again: the main output alone,
    // from the dry input and the reverb's output.
    void processDryMain(const double* dry, const double* reverb, double* main, Patchkit::Index frames) noexcept
    {
        dryRowMain(applied, dry, reverb, main, 0, frames);
        skip(frames);
    }

    Patchkit::Index inputChannelCount() const override { return 4; }
    Patchkit::Index outputChannelCount() const override { return 4; }
    void process(Patchkit::ConstSampleArray inputs, Patchkit::Index numInputs, Patchkit::SampleArray outputs,
                 Patchkit::Index numOutputs, Patchkit::Index frames) override;

protected:
    void onPrepare(bool changed) override;
    const char* ownTagName(Patchkit::MessageTag tag) const override;
    void onNumber(Patchkit::MessageTag tag, Patchkit::ObjectId object, Patchkit::ParameterValue value) override;

private:
    void change(double RoutingControls::*field, double value, Patchkit::MillisecondTime time) noexcept;
    // Samples from..to-1 with the controls in force, crossfading where a fade runs.
    void routeRun(const double* const* in, double* const* out, Patchkit::Index from, Patchkit::Index to) noexcept;

    struct PendingChange {
        Patchkit::Int offset;
        RoutingControls controls;
    };
    static constexpr int maxPendingChanges = 32;

    const std::string numberBoxName;
    const Patchkit::ObjectId numberBoxId;
    DisplayNumber numberBox{6};

    // audio thread only
    RoutingControls applied;  // in force (the destination of a running crossfade)
    RoutingControls requested; // what the changes so far ask for; taken when no crossfade runs
    RoutingControls fadeFrom; // the routing a running crossfade leaves
    Patchkit::Index fadeLeft = 0;
    Patchkit::Index fadeLength = 1;
    RoutingControls latest;
    PendingChange pending[maxPendingChanges];
    int pendingCount = 0;
    Patchkit::MillisecondTime pendingBlockTime = 0; // engine time of the block the changes belong to

    Patchkit::SignalBuffer zeroBuffer, dummyBuffer;
    Patchkit::SampleIndex sampleCounter = 0;
};

using Subpatcher_295 = OutputRouting; // "p_obj-11"
using Subpatcher_296 = OutputRouting; // "p_obj-132"

} // namespace Tarvel
