/*
 * Pins down the exact results of the small helpers the patchers build on: hashing, rounding,
 * lists, signal buffers, random seeding, event offsets, platform services and denormal handling.
 * Most tests feed edge values to one function and compare with fixed numbers. The event time tests
 * instead build objects derived from PatcherBase, prepare them, begin a block and then send
 * events, since an offset depends on rate, block length and block start. The platform object is
 * shared by all tests in the process, so a flag set in one can be seen in another.
 */
#include "Denormals.h"
#include "List.h"
#include "PatcherBase.h"
#include "Platform.h"
#include "Signals.h"
#include "Types.h"

#include "support/TestEngine.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <cmath>
#include <string>
#include <vector>
#include <vector>

using namespace Patchkit;

// Evaluated by the compiler: tagHash must stay constexpr, and a changed hash stops the build.
static_assert(tagHash("abc") == 0x3025F862u);
static_assert(tagHash("") == 0u);

// Whether plain char is signed depends on the platform, so the hash has to fix the sign itself.
// Read as unsigned, 0xC3 would count as 195 instead of -61, and the same tag would hash
// differently.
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
    // The negative halves rule out floor(x + 0.5), which turns -2.5 into -2; 2.5 to 3 rules out
    // rounding halves to even.
    constexpr Row rows[] = {{0.5, 1}, {-0.5, -1}, {2.5, 3}, {2.4, 2}, {-2.5, -3}, {0, 0}, {42.5, 43}, {1.9999, 2}};
    for (const Row& row : rows)
        EXPECT_EQ(roundToNearest(row.x), row.expected) << row.x;
}

TEST(Lists, GrowthPopSegmentAndBoundedRead)
{
    list l;
    l.push(1);
    EXPECT_EQ(l.allocated(), 8u);
    // The first push reserved 8 places. These eight make nine elements, so the last one forces the
    // step to 16.
    for (int i = 0; i < 8; ++i)
        l.push(i);
    EXPECT_EQ(l.size(), 9u);
    EXPECT_EQ(l.allocated(), 16u);

    list two{4, 5};
    list segment = popSegment(two);
    EXPECT_EQ(segment.size(), 2u);
    EXPECT_TRUE(two.empty());
    list five{1, 2, 3, 4, 5};
    // A segment takes at most three values from the front: 1, 2, 3 leave and 4, 5 move up. The
    // list of two above is taken whole.
    EXPECT_EQ(popSegment(five).size(), 3u);
    ASSERT_EQ(five.size(), 2u);
    EXPECT_EQ(five[0], 4);

    testing::internal::CaptureStdout();
    // Reads past the end give 0 and leave the list as it is; the second one checks that the
    // message is not repeated.
    EXPECT_EQ(five[7], 0.0);
    EXPECT_EQ(five[8], 0.0);
    const std::string reported = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(platform().listIndexErrorReported);
    // An upper bound and not an exact match: the flag lives in the shared platform object, so an
    // earlier test may already have used up the one message.
    EXPECT_LE(reported.size(), std::string("[ERROR] list index out of range\n").size()); // once at most

    list copy;
    copyList(copy, l);
    EXPECT_EQ(copy.size(), 9u);
    // Assigning a list to itself must not release the storage it is about to copy from.
    assignList(copy, copy);
    EXPECT_EQ(copy.size(), 9u);
}

TEST(Lists, SortedWithTheirCompanionList)
{
    const auto values = [](const list& l) {
        std::vector<double> v;
        for (UInt i = 0; i < l.size(); ++i)
            v.push_back(l.data()[i]);
        return v;
    };
    struct Row {
        const char* name;
        list keys, companion;
        // Both ends are included, so an empty range has last = first - 1. For an empty list that
        // is -1, hence the signed type.
        Int first, last;
        std::vector<double> sortedKeys, movedCompanion;
    };
    // The order among equal keys is part of the expectation, and the sort is not stable: keys 2,
    // 1, 2, 1 with companions 0, 1, 2, 3 end as 3, 1, 0, 2, so the later 1 comes first. With the
    // short companion, place 0 receives the missing value of key 1, which is 0, and the 30 is lost
    // because its new place does not exist.
    const Row rows[] = {
        {"shuffled", {3, 1, 2}, {30, 10, 20}, 0, 2, {1, 2, 3}, {10, 20, 30}},
        {"equal keys", {2, 1, 2, 1}, {0, 1, 2, 3}, 0, 3, {1, 1, 2, 2}, {3, 1, 0, 2}},
        {"already in order", {1, 2, 3, 4}, {4, 3, 2, 1}, 0, 3, {1, 2, 3, 4}, {4, 3, 2, 1}},
        {"reversed", {5, 4, 3, 2, 1}, {1, 2, 3, 4, 5}, 0, 4, {1, 2, 3, 4, 5}, {5, 4, 3, 2, 1}},
        {"part of the list", {9, 3, 2, 1, 0}, {0, 1, 2, 3, 4}, 1, 3, {9, 1, 2, 3, 0}, {0, 3, 2, 1, 4}},
        {"one element", {2, 1}, {0, 1}, 1, 1, {2, 1}, {0, 1}},
        {"empty range", {2, 1}, {0, 1}, 1, 0, {2, 1}, {0, 1}},
        {"empty lists", {}, {}, 0, -1, {}, {}},
        // A companion shorter than the keys: its missing places read as 0 and take nothing.
        {"short companion", {3, 1, 2}, {30}, 0, 2, {1, 2, 3}, {0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // The sort works in place and the rows are const, so each case sorts copies.
        list keys = row.keys, companion = row.companion;
        sortListsByKey(keys, companion, row.first, row.last);
        EXPECT_EQ(values(keys), row.sortedKeys);
        EXPECT_EQ(values(companion), row.movedCompanion);
    }
    // A sorted list (the worst case of this pivot rule) keeps the recursion shallow.
    list many, along;
    for (int i = 0; i < 3000; ++i) {
        // The companion is the negated key, so a pair that was torn apart would show.
        many.push(i);
        along.push(-i);
    }
    sortListsByKey(many, along, 0, 2999);
    EXPECT_EQ(many[2999], 2999);
    EXPECT_EQ(along[2999], -2999);
}

TEST(Lists, TheDefaultPitchListAndTheSixValueList)
{
    const list pitch = defaultPitchList();
    ASSERT_EQ(pitch.size(), 25u);
    EXPECT_EQ(pitch.data()[0], 12);
    EXPECT_EQ(pitch.data()[1], 100);
    EXPECT_EQ(pitch.data()[21], 1100);
    EXPECT_EQ(pitch.data()[22], 0);
    EXPECT_EQ(pitch.data()[23], 2);
    EXPECT_EQ(pitch.data()[24], 1);
    // Layout: 12 at index 0, then eleven pairs, then 2 and 1. Step 11 fills indexes 21 and 22, so
    // the size is 1 + 22 + 2 = 25.
    for (UInt step = 1; step <= 11; ++step) {
        EXPECT_EQ(pitch.data()[2 * step - 1], 100.0 * static_cast<double>(step));
        EXPECT_EQ(pitch.data()[2 * step], 0.0);
    }
    const list six = makeSixValueList(1, -2, 3.5, 0, 1e300, -0.0);
    ASSERT_EQ(six.size(), 6u);
    EXPECT_EQ(six.allocated(), 8u);
    EXPECT_EQ(six.data()[4], 1e300);
    // -0.0 compares equal to 0.0, so only the sign bit shows that it was kept.
    EXPECT_TRUE(std::signbit(six.data()[5]));
}

TEST(Signals, PowerOfTwoAndResize)
{
    // The result is the smallest power of two not below the argument: an exact power stays as it
    // is, and 0 stays 0.
    EXPECT_EQ(nextPowerOfTwo(1000), 1024u);
    EXPECT_EQ(nextPowerOfTwo(1024), 1024u);
    EXPECT_EQ(nextPowerOfTwo(1), 1u);
    EXPECT_EQ(nextPowerOfTwo(0), 0u);
    EXPECT_EQ(nextPowerOfTwo(3), 4u);
    EXPECT_EQ(nextPowerOfTwo((uint64_t(1) << 62) + 1), uint64_t(1) << 63);
    EXPECT_EQ(nextPowerOfTwo(uint64_t(1) << 63), uint64_t(1) << 63);
    // No 64-bit power of two lies above 2^63: nothing, at once.
    EXPECT_EQ(nextPowerOfTwo((uint64_t(1) << 63) + 1), 0u);
    EXPECT_EQ(nextPowerOfTwo(UINT64_MAX), 0u);
    // Converting a negative, NaN or too large double to an unsigned integer is undefined in C++,
    // so the limits must be applied before the cast. Negative and NaN give 0, too large gives the
    // maximum, and a fraction is cut off: 4800.7 becomes 4800.
    EXPECT_EQ(makeBufferSizeRequest(-5.0, 8).sampleCount, 0u);
    EXPECT_EQ(makeBufferSizeRequest(std::nan(""), 8).sampleCount, 0u);
    EXPECT_EQ(makeBufferSizeRequest(1e30, 8).sampleCount, UINT64_MAX);
    EXPECT_EQ(makeBufferSizeRequest(4800.7, 8192).sampleCount, 4800u);
    double* s = resizeSignal(nullptr, 0, 4);
    s[0] = 5;
    // Growing keeps the old samples and zeroes the new ones. The returned pointer replaces the old
    // one, which must not be used again.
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
    // NaN has no integer value to seed from, yet the generator must still get a state that is not
    // zero.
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
    // At 48000 Hz a millisecond is 48 samples, so 5 ms is sample 240. A time before the block
    // gives 0, and 1000 ms would be 48000, held at 511, the last sample of the block.
    EXPECT_EQ(probe.offset(), 240);
    probe.setEventTime(-3.0);
    EXPECT_EQ(probe.offset(), 0);
    probe.setEventTime(1000.0);
    EXPECT_EQ(probe.offset(), 511);
}

// Tempo, transport and beat position go to every object in member order, each taking the
// event at its own sample (its own rate and block; an object made before its parent had an
// engine counts from time 0), as setEventTime gives it.
TEST(SetEventTime, TransportReachesEveryObjectInMemberOrderAtItsOwnSample)
{
    struct Seen {
        std::string who, what;
        MillisecondTime time;
        Int offset;
        double value;
    };
    std::vector<Seen> seen;
    struct Node : PatcherBase {
        // Children are constructed with an empty name, so the names expected in the log must come
        // from createChild.
        explicit Node(std::vector<Seen>* log, const char* own = "") : log(log) { name = own; }
        using PatcherBase::beginBlock;
        using PatcherBase::createChild;
        void onTempo(double bpm) override { note("tempo", bpm); }
        void onTransport(int state) override { note("transport", state); }
        void onBeatTime(double beats) override { note("beats", beats); }
        // Records the time and offset the object holds during the call, so both must be set before
        // the handler runs.
        void note(const char* what, double value) { log->push_back({name, what, eventTime, sampleOffset, value}); }
        // One log for all nodes, owned by the test; a log per node would not show the order
        // between objects.
        std::vector<Seen>* log;
    };
    TarvelTest::TestEngine engine;
    Node root(&seen, "root");
    Node* early = root.createChild<Node>("early", &seen); // made before the engine was attached
    root.setEngineAndPatcher(&engine, nullptr);
    Node* left = root.createChild<Node>("left", &seen);
    Node* inner = left->createChild<Node>("inner", &seen);
    Node* right = root.createChild<Node>("right", &seen);
    root.prepare(48000, 512, false);
    // At twice the rate, the same 2.5 ms is sample 240 here and 120 in left.
    inner->prepare(96000, 2048, false);
    root.beginBlock(512);
    early->beginBlock(64);
    left->beginBlock(512);
    inner->beginBlock(1024);
    right->beginBlock(100);
    // Offsets count from this time: 1002.5 is 2.5 ms into the block. The early child counts from 0
    // instead, so its 1002.5 ms lies far beyond its 64 samples and ends at 63.
    engine.setTime(1000.0);

    root.receiveTempo(1002.5, 97.0);     // 2.5 ms into the block
    root.receiveTransport(1000.0, 1);    // at its start
    root.receiveBeatTime(1010.0, 3.25);  // beyond the shorter blocks
    // Each event visits a child's own children before the next sibling: inner comes after left and
    // before right. At 1010 ms the offset is 480 in root and left and 960 in inner, while right,
    // with 100 samples, stops at 99.
    const Seen expected[] = {
        {"root", "tempo", 1002.5, 120, 97},   {"early", "tempo", 1002.5, 63, 97},  {"left", "tempo", 1002.5, 120, 97},
        {"inner", "tempo", 1002.5, 240, 97},  {"right", "tempo", 1002.5, 99, 97},  {"root", "transport", 1000, 0, 1},
        {"early", "transport", 1000, 63, 1},  {"left", "transport", 1000, 0, 1},   {"inner", "transport", 1000, 0, 1},
        {"right", "transport", 1000, 0, 1},   {"root", "beats", 1010, 480, 3.25},  {"early", "beats", 1010, 63, 3.25},
        {"left", "beats", 1010, 480, 3.25},   {"inner", "beats", 1010, 960, 3.25}, {"right", "beats", 1010, 99, 3.25},
    };
    // Must stop the test on a mismatch, because the loop below indexes expected by the length of
    // seen.
    ASSERT_EQ(seen.size(), std::size(expected));
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(seen[i].who + " " + seen[i].what, expected[i].who + " " + expected[i].what) << "call " << i;
        EXPECT_EQ(seen[i].time, expected[i].time) << seen[i].who << " " << seen[i].what;
        EXPECT_EQ(seen[i].offset, expected[i].offset) << seen[i].who << " " << seen[i].what;
        EXPECT_EQ(seen[i].value, expected[i].value) << seen[i].who << " " << seen[i].what;
    }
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
    // Zeroed blocks below and above the size that is mapped from the system: every byte reads
    // 0, the whole block can be written, and each goes back with its own byte count.
    for (size_t bytes : {size_t{1}, size_t{4096}, size_t{64 * 1024 - 8}, size_t{64 * 1024}, size_t{1} << 20}) {
        SCOPED_TRACE(bytes);
        auto* zeroed = static_cast<unsigned char*>(platform().allocateZeroed(bytes));
        ASSERT_NE(zeroed, nullptr);
        // Counted and checked once, since the largest block would otherwise need over a million
        // expectations.
        size_t nonZero = 0;
        for (size_t i = 0; i < bytes; ++i)
            nonZero += zeroed[i] != 0 ? 1 : 0;
        EXPECT_EQ(nonZero, 0u);
        std::fill(zeroed, zeroed + bytes, static_cast<unsigned char>(0xA5));
        EXPECT_EQ(zeroed[bytes - 1], 0xA5);
        platform().freeZeroed(zeroed, bytes);
    }
    // Null is accepted whatever size comes with it.
    platform().freeZeroed(nullptr, 1 << 20);
}

#if defined(PATCHKIT_DENORMALS_X86)
TEST(Denormals, GuardFlushesAndRestores)
{
    const unsigned int before = _mm_getcsr();
    {
        ScopedDenormalFlush guard;
        // In the SSE control register these two bits flush denormal results to zero and read
        // denormal operands as zero.
        EXPECT_EQ(_mm_getcsr() & 0x8040u, 0x8040u);
        // Volatile keeps the compiler from working out the product itself, without the guard's
        // mode. 1e-310 lies below the smallest normal double, about 2.2e-308; without flushing,
        // half of it would still be a nonzero denormal.
        volatile double tiny = 1e-310;
        volatile double product = tiny * 0.5;
        EXPECT_EQ(product, 0.0);
    }
    // Compares the whole register, so the guard must put back everything it found and not just
    // clear its two bits.
    EXPECT_EQ(_mm_getcsr(), before);
}
#endif
