// The shared DSP building blocks of the stages, each written once:
//
//   OnePoleLowPass / OnePoleHighPass  (OnePole.h)          y = a x + (1 - a) y_prev; high-pass = x - LP(x)
//   RampGenerator                     (RampGenerator.h)    segment ramps: setRampSegments + perform
//   RangeMapper / ScaledRamp          (RangeMapper.h)      range mapping with exponent; scaleListToRamp
//   HeldValueSignal                   (HeldValueSignal.h)  per-sample value list with a held value
//   Xoshiro256Plus / BandLimitedNoise (NoiseSource.h)      seeded white noise and the containers' noise band
//   SignalNumberBox                   (SignalNumberBox.h)  "number~": value/monitor mode, rate-limited input report
//   DisplayNumber                     (DisplayNumber.h)    "number"/"toggle" display boxes with format
//   DelayLine                         (DelayLine.h)        power-of-two circular delay line
//
// Common contract: prepare(sampleRate, maxBlockSize) does the allocation and
// the rate-dependent setup; reset() zeroes the state and leaves coefficients
// alone; setters store targets; process functions are noexcept and neither
// allocate nor lock. Blocks never talk to the engine: where something must be
// reported or scheduled, the block returns it and the owning patcher sends it.
#pragma once

#include "DelayLine.h"
#include "DisplayNumber.h"
#include "HeldValueSignal.h"
#include "NoiseSource.h"
#include "OnePole.h"
#include "RampGenerator.h"
#include "RangeMapper.h"
#include "SignalNumberBox.h"
