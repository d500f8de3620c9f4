// The audio thread must never allocate or free: count its heap calls (malloc
// and free, which operator new and delete go through) while blocks run with
// host changes, a moving transport, state loads and program changes.
#include "ProcessorTestSupport.h"

#include "ParameterTable.h"
#include "tests/support/AllocationCounter.h"

#include <gtest/gtest.h>

#include <string>

using namespace ProcessorTest;
using PluginTests::CountAllocations;
namespace Param = Patchkit::Param;

namespace {

class AudioThread : public testing::Test {
protected:
    void SetUp() override
    {
        if (!PluginTests::allocationCountingAvailable())
            GTEST_SKIP() << "allocation counting is off in this build";
        p.reset(createDefaultProcessor());
        head.info.setBpm(120.0);
        head.info.setIsPlaying(true);
        head.info.setTimeSignature(juce::AudioPlayHead::TimeSignature{ 4, 4 });
        p->setPlayHead(&head);
        p->prepareToPlay(48000, 256);
        // The counter itself works.
        CountAllocations probe;
        int* volatile allocated = new int(1);
        delete allocated;
        ASSERT_EQ(probe.count(), 2u);
    }

    void block(int i, int frames)
    {
        head.info.setPpqPosition(i * 0.01);
        juce::AudioBuffer<float> view(buffer.getArrayOfWritePointers(), 2, frames);
        for (int c = 0; c < 2; ++c)
            for (int s = 0; s < frames; ++s)
                view.setSample(c, s, 0.3f * static_cast<float>(std::sin(0.05 * (i * frames + s))));
        p->processBlock(view, midi);
    }

    juce::AudioProcessorParameter& parameter(Index index) { return *p->getParameters()[static_cast<int>(index)]; }

    std::unique_ptr<CustomAudioProcessor> p;
    TestPlayHead head;
    juce::AudioBuffer<float> buffer{ 2, 256 };
    juce::MidiBuffer midi;
};

} // namespace

TEST_F(AudioThread, SteadyStateBlocksDoNotAllocate)
{
    auto& intensity = parameter(Param::Intensity);
    auto& speed = parameter(Param::Speed);
    auto& dwell = parameter(Param::Dwell);
    const auto step = [&](int i, int frames) {
        if (i % 3 == 0)
            intensity.setValue(static_cast<float>(i % 100) / 100.0f);
        else if (i % 3 == 1) {
            speed.setValue(static_cast<float>(i % 50) / 100.0f);
            dwell.setValue(static_cast<float>(i % 70) / 100.0f);
        }
        block(i, frames);
    };
    for (int i = 0; i < 50; ++i)
        step(i, 256);
    deliverAsyncUpdate(*p);

    CountAllocations counter;
    for (int i = 50; i < 350; ++i)
        step(i, i % 3 == 0 ? 100 : 256); // hosts vary the block length
    EXPECT_EQ(counter.count(), 0u);
}

// Every route, channel mode, tremolo and reverb mode in both global modes, with
// every other parameter automated, and a host state load and a program change
// (both from the message thread, applied by the audio thread) in the middle.
TEST_F(AudioThread, NoConfigurationAllocatesUnderAutomationStateLoadsAndProgramChanges)
{
    p->processingStarted(); // as the CLAP wrapper announces the host's run
    juce::MemoryBlock otherState;
    {
        // A state of another configuration, to load in the middle.
        parameter(Param::GlobalMode).setValue(1.0f);
        parameter(Param::ChannelMode).setValue(1.0f);
        parameter(Param::Intensity).setValue(0.2f);
        for (int i = 0; i < 4; ++i)
            block(i, 256);
        p->getStateInformation(otherState);
    }
    const Index automated[] = { Param::Intensity, Param::Speed,  Param::Volume, Param::Dwell,      Param::Reverb,
                                Param::TremoloBypass, Param::ReverbBypass, Param::SyncMode, Param::Tails, Param::Dry,
                                Param::Drive, Param::Gain, Param::Noise, Param::Phase, Param::Tap, Param::TapTempo };
    int blockIndex = 10;
    for (int global = 0; global < 2; ++global)
        for (int tremolo = 0; tremolo < 2; ++tremolo)
            for (int reverb = 0; reverb < 2; ++reverb)
                for (int route = 0; route < 3; ++route)
                    for (int channels = 0; channels < 3; ++channels) {
                        const std::string row = "global " + std::to_string(global) + ", tremolo " + std::to_string(tremolo) +
                                                ", reverb " + std::to_string(reverb) + ", route " + std::to_string(route) +
                                                ", channels " + std::to_string(channels);
                        SCOPED_TRACE(row);
                        std::size_t heapCalls = 0;
                        const auto counted = [&](auto&& audioThreadWork) {
                            CountAllocations counter;
                            audioThreadWork();
                            heapCalls += counter.count();
                        };
                        // The configuration comes as host changes inside a counted block.
                        counted([&] {
                            parameter(Param::GlobalMode).setValue(static_cast<float>(global));
                            parameter(Param::TremoloMode).setValue(static_cast<float>(tremolo));
                            parameter(Param::ReverbMode).setValue(static_cast<float>(reverb));
                            parameter(Param::FxRoute).setValue(static_cast<float>(route) / 2.0f);
                            parameter(Param::ChannelMode).setValue(static_cast<float>(channels) / 2.0f);
                            block(blockIndex++, 256);
                        });
                        for (int i = 0; i < 40; ++i) {
                            if (i == 12) // the message thread: a host state load
                                p->setStateInformation(otherState.getData(), static_cast<int>(otherState.getSize()));
                            if (i == 24)
                                p->setCurrentProgram(0);
                            if (i % 8 == 7)
                                deliverAsyncUpdate(*p);
                            counted([&] {
                                for (int k = 0; k < 3; ++k) {
                                    const Index which = automated[(i * 3 + k) % std::size(automated)];
                                    parameter(which).setValue(static_cast<float>((i * 7 + k * 13) % 100) / 100.0f);
                                }
                                block(blockIndex++, i % 5 == 0 ? 97 : 256);
                            });
                        }
                        EXPECT_EQ(heapCalls, 0u);
                    }
    p->processingStopped();
}
