/*
 * Compares a delay line's block-wise cubic read with the same work done one sample at a time, and
 * checks when the block form is refused. A line works on storage that the caller owns and
 * attaches, so the vectors must outlive its use. A read is prepared once from a delay with
 * cubicReadAfterWrite, and canWriteAndReadCubic has to accept it before writeAndReadCubic may run.
 */
#include "stages/blocks/DelayLine.h"
#include "stages/blocks/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

using Tarvel::DelayLine;

namespace {

// The block form of a cubic read gives the bits of write, readCubic, step
// sample by sample, across the wrap of the storage and whatever the block
// length, on every lane set the CPU runs.
TEST(DelayLine, BlockCubicReadGivesTheBitsOfSampleBySampleReads)
{
    using Tarvel::VectorMath::LaneSet;
    constexpr DelayLine::Index size = 256;
    const std::vector<DelayLine::Index> blockLengths = {1, 5, 63, 64, 65, 200, 300}; // 300: longer than the storage
    // The lane set is shared by all code that uses VectorMath, so the one in use is kept here and
    // put back after the loops.
    const LaneSet before = Tarvel::VectorMath::laneSetInUse();
    for (const LaneSet set : {LaneSet::Sse2, LaneSet::Avx2, LaneSet::Avx512})
    for (double delay : {1.0, 1.5, 2.75, 7.3, 12.999}) {
        if (!Tarvel::VectorMath::useLaneSet(set))
            continue;
        SCOPED_TRACE("lane set " + std::to_string(static_cast<int>(set)));
        std::vector<double> a(size), b(size);
        DelayLine stepwise, block;
        stepwise.attach(a.data(), size, size - 1);
        block.attach(b.data(), size, size - 1);
        // One tap serves both lines in every round, although their write positions move on.
        const DelayLine::CubicRead tap = stepwise.cubicReadAfterWrite(delay);
        ASSERT_TRUE(block.canWriteAndReadCubic(tap)) << delay;
        double phase = 0;
        // The seven lengths come round again from round 7. In all 896 samples pass through 256
        // places, so the storage wraps three times.
        for (int round = 0; round < 12; ++round) {
            const DelayLine::Index n = blockLengths[static_cast<size_t>(round) % blockLengths.size()];
            std::vector<double> in(n), expected(n), actual(n);
            for (auto& x : in)
                x = std::sin(phase += 0.37) * 0.8;
            for (DelayLine::Index i = 0; i < n; ++i) {
                stepwise.write(in[i]);
                expected[i] = stepwise.readCubic(tap);
                stepwise.step();
            }
            block.writeAndReadCubic(in.data(), actual.data(), n, tap);
            // Comparing bytes is stricter than ==, which would take 0.0 and -0.0 as equal.
            ASSERT_EQ(0, std::memcmp(expected.data(), actual.data(), n * sizeof(double))) << "delay " << delay << ", round " << round;
            ASSERT_EQ(stepwise.position(), block.position());
            ASSERT_EQ(stepwise.beforeWrite(), block.beforeWrite());
        }
        ASSERT_EQ(0, std::memcmp(a.data(), b.data(), size * sizeof(double))) << delay;
    }
    Tarvel::VectorMath::useLaneSet(before);
}

TEST(DelayLine, BlockCubicReadIsOfferedOnlyWhereItHolds)
{
    constexpr DelayLine::Index size = 256;
    std::vector<double> samples(size);
    DelayLine line;
    EXPECT_FALSE(line.canWriteAndReadCubic(line.cubicReadAfterWrite(2.5))) << "no storage";
    line.attach(samples.data(), size, size - 1);
    // Below a delay of 1, a cubic would need a sample newer than the one just written.
    EXPECT_FALSE(line.canWriteAndReadCubic(line.cubicReadAfterWrite(0.5))) << "a linear read";
    // The test above has 12.999 accepted with the same storage size, so the limit lies between
    // that and 40.5.
    EXPECT_FALSE(line.canWriteAndReadCubic(line.cubicReadAfterWrite(40.5))) << "reaching too far back";
    std::vector<double> small(64);
    DelayLine shortLine;
    shortLine.attach(small.data(), 64, 63);
    // Only the storage is at issue here: delays of 1.5 and 2.75 are accepted with 256 samples.
    EXPECT_FALSE(shortLine.canWriteAndReadCubic(shortLine.cubicReadAfterWrite(2.5))) << "storage too short";
}

} // namespace
