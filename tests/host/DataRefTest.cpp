#include "DataRef.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/resource.h>
#endif

using namespace Patchkit;

TEST(DataRef, RequestSizeAllocatesOnceAndAsksForFill)
{
    DataRef ref("PatchkitDefaultSinus", "buffer");
    EXPECT_TRUE(ref.requestSize(16384, 1));
    EXPECT_TRUE(ref.wantsFill());
    ref.buffer().data()[0] = 1.0;
    ref.markFilled();
    EXPECT_FALSE(ref.requestSize(16384, 1));
    EXPECT_FALSE(ref.wantsFill());
    EXPECT_EQ(ref.buffer().sample(0), 1.0);
    EXPECT_EQ(ref.buffer().sample(16384), 0.0); // outside: 0
    EXPECT_EQ(ref.buffer().frames(), 16384u);
    EXPECT_EQ(ref.name(), "PatchkitDefaultSinus");
}

#if defined(__linux__)
namespace {
// Page faults this thread takes while it writes every sample of [samples, samples + count).
long faultsWhileWriting(double* samples, size_t count)
{
    rusage before{}, after{};
    getrusage(RUSAGE_THREAD, &before);
    for (size_t i = 0; i < count; i += 64)
        samples[i] = 1.0;
    getrusage(RUSAGE_THREAD, &after);
    return after.ru_minflt - before.ru_minflt + after.ru_majflt - before.ru_majflt;
}
} // namespace

TEST(DataRef, StorageIsBackedBeforeTheAudioThreadWritesIt)
{
    // A delay line of a stage that starts during playback (Original mode switched on) is first
    // written on the audio thread: its pages must have memory by then, or each first write is
    // a page fault there. Lines below and above the size that is mapped from the system.
    std::vector<double> warm(65536, 0.0);
    faultsWhileWriting(warm.data(), warm.size()); // the loop's own code is in memory now
    const struct {
        Index frames, channels;
    } lines[] = {{65536, 1}, {32768, 2}, {6000, 1}, {48000, 2}};
    for (const auto& size : lines) {
        SCOPED_TRACE(size.frames * size.channels);
        DataRef line("delay", "buffer");
        ASSERT_TRUE(line.requestSize(size.frames, size.channels));
        const size_t count = size.frames * size.channels;
        double* samples = line.buffer().data();
        EXPECT_EQ(line.buffer().sample(0), 0.0);
        EXPECT_EQ(line.buffer().sample(size.frames - 1, size.channels - 1), 0.0);
        EXPECT_EQ(faultsWhileWriting(samples, count), 0);
    }
    DataRef line("delay", "buffer");
    ASSERT_TRUE(line.requestSize(65536, 1));
    line.buffer().data()[40000] = 2.0;
    EXPECT_EQ(line.buffer().sample(40000), 2.0);
    ASSERT_TRUE(line.requestSize(32768, 2)); // resized: fresh zeros again
    EXPECT_EQ(line.buffer().sample(40000 / 2, 0), 0.0);
}
#endif
