// After the first block nothing on the audio thread allocates: neither the
// engine's process with the whole patcher nor the setters run between blocks.
// Counted through global operator new/delete (this test executable) and a
// counting platform allocator.
#include "PatcherTestSupport.h"

#include "host/patchkit/Platform.h"

#include <atomic>
#include <cstdlib>
#include <new>

namespace {
// Gates the heap counter. The replaced operators serve the whole executable, so without the gate
// the test framework and the harness set-up would be counted too.
std::atomic<bool> counting{false};
std::atomic<long> heapCalls{0};

// Shared by the throwing and nothrow forms of operator new. The relaxed order is enough because
// the counter guards no other data.
void* countedAllocate(std::size_t size)
{
    if (counting.load(std::memory_order_relaxed))
        heapCalls.fetch_add(1, std::memory_order_relaxed);
    // malloc may return null for a size of zero, which would look like exhausted memory here, so a
    // zero request becomes one byte.
    if (void* p = std::malloc(size != 0 ? size : 1))
        return p;
    throw std::bad_alloc();
}

// Deleting a null pointer releases nothing, so it goes uncounted. A real release counts just like
// an allocation, since it is equally unwelcome on the audio thread.
void countedFree(void* p) noexcept
{
    if (p != nullptr && counting.load(std::memory_order_relaxed))
        heapCalls.fetch_add(1, std::memory_order_relaxed);
    std::free(p);
}
} // namespace

void* operator new(std::size_t size) { return countedAllocate(size); }
void* operator new[](std::size_t size) { return countedAllocate(size); }
// Goes through the same counter and turns the bad_alloc into the null result that nothrow callers
// expect. Letting the exception out of a noexcept function would end the program.
void* operator new(std::size_t size, const std::nothrow_t&) noexcept
{
    try {
        return countedAllocate(size);
    } catch (...) {
        return nullptr;
    }
}
void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept { return operator new(size, tag); }
void operator delete(void* p) noexcept { countedFree(p); }
void operator delete[](void* p) noexcept { countedFree(p); }
// The size is not needed because the block came from malloc, but the sized forms must be replaced
// as well so that such deletes are counted.
void operator delete(void* p, std::size_t) noexcept { countedFree(p); }
void operator delete[](void* p, std::size_t) noexcept { countedFree(p); }

namespace PatcherTests {
namespace {

// Counts calls to the platform allocator, which the operators above need not see, and forwards
// them to the standard implementation. Counting runs from construction on, so the test zeroes it
// before the measured part.
class CountingPlatform : public PlatformInterfaceStdLib {
public:
    void* allocate(size_t bytes) override { ++calls; if (counting) lastBytes = bytes; return PlatformInterfaceStdLib::allocate(bytes); }
    void* reallocate(void* block, size_t bytes) override { ++calls; if (counting) lastBytes = bytes; return PlatformInterfaceStdLib::reallocate(block, bytes); }
    void free(void* block) override
    {
        if (block != nullptr)
            ++calls;
        PlatformInterfaceStdLib::free(block);
    }
    void* allocateZeroed(size_t bytes) override { ++calls; if (counting) lastBytes = bytes; return PlatformInterfaceStdLib::allocateZeroed(bytes); }
    void freeZeroed(void* block, size_t bytes) override
    {
        if (block != nullptr)
            ++calls;
        PlatformInterfaceStdLib::freeZeroed(block, bytes);
    }
    std::atomic<long> calls{0};
    // Written only while the gate is open, so a failure message gives a size requested by the
    // measured blocks and not by the set-up.
    size_t lastBytes = 0;
};

// Declared after the platform in the test, so it is destroyed first and the global pointer is
// reset while the platform still exists.
struct ScopedPlatform {
    explicit ScopedPlatform(PlatformInterface* p) { setPlatform(p); }
    ~ScopedPlatform() { setPlatform(nullptr); }
};

TEST(PatcherAllocation, NothingAllocatesAfterTheFirstBlock)
{
    CountingPlatform platform;
    ScopedPlatform installed(&platform);
    {
        // The inner scope destroys the harness while the counting platform is still installed, so
        // memory is released through the allocator that supplied it.
        PatcherHarness h;
        h.set(Param::Tails, 1);
        h.set(Param::ChannelMode, 2);
        const Index n = h.blockSize();
        std::vector<double> a(n), b(n), l(n), r(n);
        const double* ins[] = {a.data(), b.data()};
        double* outs[] = {l.data(), r.data()};
        for (Index i = 0; i < n; ++i)
            a[i] = b[i] = std::sin(0.05 * static_cast<double>(i));
        // The warm-up block, run with the gate closed, in which allocation is still allowed.
        h.engine.process(ins, 2, outs, 2, n);

        // Reset before the gate opens. The heap counter needs no reset because it moves only while
        // the gate is open.
        platform.calls = 0;
        counting = true;
        for (int block = 0; block < 300; ++block) {
            // Every setter between blocks, as the engine delivers them.
            const double t = static_cast<double>(block);
            // The remainder by 101 keeps the values at whole numbers from 0 to 100: block 14 gives
            // 98 and block 15 gives 105 - 101 = 4.
            h.set(Param::Speed, std::fmod(t * 7.0, 101.0));
            h.set(Param::Intensity, std::fmod(t * 3.0, 101.0));
            h.set(Param::Phase, std::fmod(t * 11.0, 101.0));
            h.set(Param::Dwell, std::fmod(t * 5.0, 101.0));
            h.set(Param::FxRoute, block % 3);
            h.set(Param::SyncMode, block % 3);
            h.set(Param::TremoloMode, block % 2);
            h.set(Param::ReverbMode, (block / 2) % 2);
            // The divisors 3 and 5 make the two footswitches drift apart, so blocks with one, both
            // or neither engaged all occur.
            h.set(Param::TremoloBypass, (block / 3) % 2);
            h.set(Param::ReverbBypass, (block / 5) % 2);
            h.set(Param::Tap, block % 2);
            // Blocks 0, 50, 100 and so on select modes 0, 1, 0 in turn, so the linked rewrites are
            // measured in both directions.
            if (block % 50 == 0)
                h.set(Param::GlobalMode, (block / 50) % 2);
            h.engine.process(ins, 2, outs, 2, n);
        }
        // Closed before the checks and the harness's destruction, both of which may use the heap.
        counting = false;
        EXPECT_EQ(heapCalls.load(), 0) << "operator new/delete in the audio path";
        EXPECT_EQ(platform.calls.load(), 0) << "platform allocations in the audio path, last " << platform.lastBytes << " bytes";
    }
}

} // namespace
} // namespace PatcherTests
