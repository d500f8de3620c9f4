// Cost of one channel's reverb container (high-pass, noise, core, tone
// stage) on a 512-sample block at 48 kHz; the argument is the hardware-mode
// flag (1: Original, with the noise generator running).
#include "reverb/Reverb.h"

#include "StageBench.h"

#include "host/patchkit/Denormals.h"

#include <cmath>
#include <vector>

namespace {

using StageBench::blockSize;

void BM_Reverb(benchmark::State& state)
{
    Patchkit::ScopedDenormalFlush flush;
    std::vector<double> sine(Tarvel::ReverbCore::sineTableLength);
    for (size_t i = 0; i < sine.size(); ++i)
        sine[i] = std::cos(6.283185307179586 * static_cast<double>(i) / static_cast<double>(sine.size()));

    Tarvel::Reverb reverb(0);
    reverb.initialize();
    reverb.prepare(StageBench::sampleRate, blockSize, false);
    reverb.setupObjects();
    reverb.allocateBuffers();
    reverb.attachSineTable(sine.data(), sine.size());
    reverb.startupObjects();
    reverb.setDwell(0, 0.85);
    reverb.setReverbLevel(0, 0.5);
    reverb.setHardwareMode(0, static_cast<double>(state.range(0)));

    StageBench::runMonoBlocks(state, reverb, StageBench::sineBlock(0.5, 0.057));
}
BENCHMARK(BM_Reverb)->Arg(0)->Arg(1)->ArgName("original");

} // namespace
