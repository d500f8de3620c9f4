#include "Denormals.h"
#include "List.h"
#include "PatcherBase.h"
#include "Platform.h"
#include "Signals.h"
#include "Types.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

using namespace Patchkit;

static_assert(tagHash("abc") == 0x3025F862u);
static_assert(tagHash("") == 0u);

TEST(TagHash, BytesAboveAsciiCountAsNegative)
{
    EXPECT_EQ(tagHash("abc"), 0x3025F862u);
    // 0xC3 is -61 as a signed byte: h = -61 mod 2^32.
    EXPECT_EQ(tagHash("\xC3"), static_cast<uint32_t>(-61));
    EXPECT_EQ(tagHash(nullptr), 0u);
}

TEST(RoundToNearest, HalvesAwayFromZero)
{
    struct Row { double x, expected; };
    constexpr Row rows[] = {{0.5, 1}, {-0.5, -1}, {2.5, 3}, {2.4, 2}, {-2.5, -3}, {0, 0}, {42.5, 43}, {1.9999, 2}};
    for (const Row& row : rows)
        EXPECT_EQ(roundToNearest(row.x), row.expected) << row.x;
}

TEST(Lists, GrowthPopSegmentAndBoundedRead)
{
    list l;
    l.push(1);
    EXPECT_EQ(l.allocated(), 8u);
    for (int i = 0; i < 8; ++i)
        l.push(i);
    EXPECT_EQ(l.size(), 9u);
    EXPECT_EQ(l.allocated(), 16u);

    list two{4, 5};
    list segment = popSegment(two);
    EXPECT_EQ(segment.size(), 2u);
    EXPECT_TRUE(two.empty());
    list five{1, 2, 3, 4, 5};
    EXPECT_EQ(popSegment(five).size(), 3u);
    ASSERT_EQ(five.size(), 2u);
    EXPECT_EQ(five[0], 4);

    testing::internal::CaptureStdout();
    EXPECT_EQ(five[7], 0.0);
    EXPECT_EQ(five[8], 0.0);
    const std::string reported = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(platform().listIndexErrorReported);
    EXPECT_LE(reported.size(), std::string("[ERROR] list index out of range\n").size()); // once at most

    list copy;
    copyList(copy, l);
    EXPECT_EQ(copy.size(), 9u);
    assignList(copy, copy);
    EXPECT_EQ(copy.size(), 9u);
}

TEST(Signals, PowerOfTwoAndResize)
{
    EXPECT_EQ(nextPowerOfTwo(1000), 1024u);
    EXPECT_EQ(nextPowerOfTwo(1024), 1024u);
    EXPECT_EQ(nextPowerOfTwo(1), 1u);
    EXPECT_EQ(nextPowerOfTwo(0), 0u);
    double* s = resizeSignal(nullptr, 0, 4);
    s[0] = 5;
    s = resizeSignal(s, 4, 8);
    EXPECT_EQ(s[0], 5);
    EXPECT_EQ(s[7], 0);
    platform().free(s);
}

TEST(SeedRandomState, ZeroSeedStartsSplitMix64AtZero)
{
    RandomState state;
    seedRandomState(0.0, state);
    // The published first output of SplitMix64 from state 0.
    EXPECT_EQ(state.s[0], 0xE220A8397B1DCDAFull);
    RandomState nanState;
    seedRandomState(std::numeric_limits<double>::quiet_NaN(), nanState); // no fault
    EXPECT_NE(nanState.s[0], 0u);
}

TEST(SetEventTime, OffsetsAreClampedToTheBlock)
{
    struct Probe : PatcherBase {
        using PatcherBase::beginBlock;
        Int offset() const { return sampleOffset; }
    } probe;
    probe.prepare(48000, 512, false);
    probe.beginBlock(512);
    probe.setEventTime(5.0);
    EXPECT_EQ(probe.offset(), 240);
    probe.setEventTime(-3.0);
    EXPECT_EQ(probe.offset(), 0);
    probe.setEventTime(1000.0);
    EXPECT_EQ(probe.offset(), 511);
}

TEST(Platform, LogLinesHaveTheirPrefixAndMemoryServicesWork)
{
    testing::internal::CaptureStdout();
    platform().log(PlatformInterface::LogLevel::Info, "hello");
    platform().log(PlatformInterface::LogLevel::Warning, "careful");
    platform().error("broken");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[INFO] hello\n[WARNING] careful\n[ERROR] broken\n");
    platform().free(nullptr);
    void* block = platform().allocate(16);
    platform().fillZero(block, 16);
    EXPECT_EQ(static_cast<unsigned char*>(block)[15], 0);
    platform().free(block);
}

#if defined(PATCHKIT_DENORMALS_X86)
TEST(Denormals, GuardFlushesAndRestores)
{
    const unsigned int before = _mm_getcsr();
    {
        ScopedDenormalFlush guard;
        EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
        volatile double tiny = 1e-310;
        volatile double product = tiny * 0.5;
        EXPECT_EQ(product, 0.0);
    }
    EXPECT_EQ(_mm_getcsr(), before);
}
#endif
