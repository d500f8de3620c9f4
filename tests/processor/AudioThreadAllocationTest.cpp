// The audio thread must not allocate in steady state: count the allocations
// this thread makes while blocks run with host changes and a moving transport.
#include "ProcessorTestSupport.h"

#include "ParameterTable.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <new>

#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
#define TARVEL_SANITIZED 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define TARVEL_SANITIZED 1
#endif

namespace {
thread_local bool countingAllocations = false;
thread_local long allocationsCounted = 0;
} // namespace

// Sanitizers bring their own allocator; counting is left to the plain builds.
#if !defined(TARVEL_SANITIZED)
void* operator new(std::size_t size)
{
    if (countingAllocations)
        ++allocationsCounted;
    if (void* p = std::malloc(size == 0 ? 1 : size))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
#endif

using namespace ProcessorTest;

TEST(AudioThread, SteadyStateBlocksDoNotAllocate)
{
#if defined(TARVEL_SANITIZED)
    GTEST_SKIP() << "allocation counting is off in sanitizer builds";
#endif
    std::unique_ptr<CustomAudioProcessor> p(createDefaultProcessor());
    TestPlayHead head;
    head.info.setBpm(120.0);
    head.info.setIsPlaying(true);
    head.info.setTimeSignature(juce::AudioPlayHead::TimeSignature{ 4, 4 });
    p->setPlayHead(&head);
    p->prepareToPlay(48000, 256);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    auto* intensity = p->getParameters()[Patchkit::Param::Intensity];
    auto* speed = p->getParameters()[Patchkit::Param::Speed];
    auto* dwell = p->getParameters()[Patchkit::Param::Dwell];

    const auto block = [&](int i, int frames) {
        head.info.setPpqPosition(i * 0.01);
        if (i % 3 == 0)
            intensity->setValue(static_cast<float>(i % 100) / 100.0f);
        else if (i % 3 == 1) {
            speed->setValue(static_cast<float>(i % 50) / 100.0f);
            dwell->setValue(static_cast<float>(i % 70) / 100.0f);
        }
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, frames);
        p->processBlock(view, midi);
    };
    for (int i = 0; i < 50; ++i)
        block(i, 256);
    deliverAsyncUpdate(*p);

    // The counter itself works.
    countingAllocations = true;
    int* volatile probe = new int(1);
    delete probe;
    countingAllocations = false;
    ASSERT_EQ(allocationsCounted, 1);
    allocationsCounted = 0;

    countingAllocations = true;
    for (int i = 50; i < 350; ++i)
        block(i, i % 3 == 0 ? 100 : 256); // hosts vary the block length
    countingAllocations = false;
    EXPECT_EQ(allocationsCounted, 0);
}
