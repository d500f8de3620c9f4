// Cost of one channel's analog drive (wrapper, drive stage, chosen saturator)
// on a 512-sample block at 48 kHz; the argument is the drive variant
// (0 none, 1 tanh, 2 tanh_4x, 3 hifi).
#include "drive/AnalogDrive.h"

#include "StageBench.h"

#include "host/patchkit/Denormals.h"

namespace {

using StageBench::blockSize;

void BM_AnalogDrive(benchmark::State& state)
{
    Patchkit::ScopedDenormalFlush flush;
    Tarvel::AnalogDrive drive(0);
    drive.initialize();
    drive.prepare(StageBench::sampleRate, blockSize, false);
    drive.setupObjects();
    drive.allocateBuffers();
    drive.startupObjects();
    drive.setDriveVariant(0, static_cast<double>(state.range(0)));
    drive.setDriveLevel(0, 0.7);

    StageBench::runMonoBlocks(state, drive, StageBench::sineBlock(0.5, 0.057));
}
BENCHMARK(BM_AnalogDrive)->DenseRange(0, 3)->ArgName("variant");

} // namespace
