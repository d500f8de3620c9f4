#include "DataRef.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#include <unistd.h>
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
// Pages of [data, data + bytes) that memory holds (mincore); reading a page would map one.
size_t residentPages(const void* data, size_t bytes)
{
    const auto page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    const auto first = reinterpret_cast<uintptr_t>(data) / page * page;
    const size_t count = (reinterpret_cast<uintptr_t>(data) + bytes - first + page - 1) / page;
    std::vector<unsigned char> resident(count);
    if (mincore(reinterpret_cast<void*>(first), count * page, resident.data()) != 0)
        return SIZE_MAX;
    size_t held = 0;
    for (unsigned char r : resident)
        held += r & 1;
    return held;
}
} // namespace

TEST(DataRef, LargeStorageIsBackedOnlyWhereItIsWritten)
{
    // A delay line that nothing runs through (a disengaged stage) must cost no memory: its
    // zeros come from fresh pages, not from writing every one of them when it is made.
    DataRef line("delay", "buffer");
    ASSERT_TRUE(line.requestSize(65536, 1));
    double* samples = line.buffer().data();
    EXPECT_EQ(residentPages(samples, 65536 * sizeof(double)), 0u);
    samples[0] = 1.0;
    samples[40000] = 2.0;
    EXPECT_EQ(residentPages(samples, 65536 * sizeof(double)), 2u);
    EXPECT_EQ(line.buffer().sample(1), 0.0);
    EXPECT_EQ(line.buffer().sample(65535), 0.0);
    EXPECT_EQ(line.buffer().sample(40000), 2.0);
    ASSERT_TRUE(line.requestSize(32768, 2)); // resized: fresh zeros again
    EXPECT_EQ(line.buffer().sample(0), 0.0);
}
#endif
