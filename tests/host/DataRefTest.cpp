#include "DataRef.h"

#include <gtest/gtest.h>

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
