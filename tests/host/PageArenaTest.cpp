#include "PageArena.h"

#include <gtest/gtest.h>

#if defined(__linux__)
#include <sys/mman.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <iterator>
#include <vector>

using namespace Patchkit;

namespace {
long faultsSoFar()
{
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

// Bytes of [block, block + bytes) that are not `value`.
size_t bytesOtherThan(unsigned char* block, size_t bytes, unsigned char value)
{
    size_t other = 0;
    for (size_t i = 0; i < bytes; ++i)
        other += block[i] != value ? 1 : 0;
    return other;
}

bool mapped(const void* block)
{
    unsigned char page = 0;
    return mincore(const_cast<void*>(block), 4096, &page) == 0 || errno != ENOMEM;
}
} // namespace

TEST(PageArena, BlocksAreZeroBackedApartAndGoBackToTheSystem)
{
    ASSERT_TRUE(PageArena::available());
    // With huge pages as the system gives them, and with them off for this process: blocks are
    // then backed one by one.
    for (const bool hugePagesOff : {false, true}) {
        SCOPED_TRACE(hugePagesOff ? "huge pages off" : "huge pages as the system gives them");
        const int set = prctl(PR_SET_THP_DISABLE, hugePagesOff ? 1 : 0, 0, 0, 0);
        if (hugePagesOff && set != 0)
            continue; // a kernel that cannot turn them off for one process shows only the first case
        // Sizes around the page, a delay line's, and one larger than a whole mapping.
        const size_t sizes[] = {1, 4097, 64 * 1024, 512 * 1024, 512 * 1024, (size_t{2} << 20) + 8, 192 * 1024};
        std::vector<unsigned char*> blocks;
        for (size_t s = 0; s < std::size(sizes); ++s) {
            SCOPED_TRACE(sizes[s]);
            auto* block = static_cast<unsigned char*>(PageArena::take(sizes[s]));
            ASSERT_NE(block, nullptr);
            EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 4096, 0u);
            const long before = faultsSoFar();
            EXPECT_EQ(bytesOtherThan(block, sizes[s], 0), 0u);
            std::fill(block, block + sizes[s], static_cast<unsigned char>(s + 1));
            EXPECT_EQ(faultsSoFar() - before, 0) << "written pages were backed";
            blocks.push_back(block);
        }
        for (size_t s = 0; s < std::size(sizes); ++s) // no block wrote into another
            EXPECT_EQ(bytesOtherThan(blocks[s], sizes[s], static_cast<unsigned char>(s + 1)), 0u) << sizes[s];

        // A returned range is handed out again cleared, whole or in part.
        EXPECT_TRUE(PageArena::give(blocks[3], sizes[3]));
        auto* again = static_cast<unsigned char*>(PageArena::take(sizes[3] / 2));
        auto* rest = static_cast<unsigned char*>(PageArena::take(sizes[3] / 2));
        ASSERT_NE(again, nullptr);
        ASSERT_NE(rest, nullptr);
        EXPECT_EQ(bytesOtherThan(again, sizes[3] / 2, 0), 0u);
        EXPECT_EQ(bytesOtherThan(rest, sizes[3] / 2, 0), 0u);
        EXPECT_EQ(bytesOtherThan(blocks[4], sizes[4], 5), 0u) << "the neighbour is untouched";

        int local = 0;
        EXPECT_FALSE(PageArena::give(&local, sizeof local)) << "not the arena's";
        EXPECT_TRUE(PageArena::give(again, sizes[3] / 2));
        EXPECT_TRUE(PageArena::give(rest, sizes[3] / 2));
        for (size_t s = 0; s < std::size(sizes); ++s) {
            if (s != 3) {
                EXPECT_TRUE(PageArena::give(blocks[s], sizes[s]));
            }
        }
        for (size_t s = 0; s < std::size(sizes); ++s) {
            EXPECT_FALSE(mapped(blocks[s])) << "the mapping of " << sizes[s] << " went back";
        }
    }
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
}
#endif
