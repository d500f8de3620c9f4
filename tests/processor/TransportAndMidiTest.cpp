/*
 * Runs a processor around a recording patcher and checks what reaches that patcher from the host:
 * play head values, MIDI and audio. A processor is prepared before its first block, blocks go
 * through runBlock or processBlock, and the test then reads the lists the patcher has gathered.
 * Those lists grow from block to block, so an expectation covers the whole run so far and an event
 * sent twice shows up as an extra entry. The transport tests share a fixture and edit its play
 * head between blocks; the other tests build their own processor and buffers.
 */
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace ProcessorTest;

namespace {

// The processor is given a pointer to head, so a change to head.info is what the next block reads.
// The start state is 120 BPM, position 0, stopped.
struct TransportFixture : testing::Test {
    TransportFixture()
    {
        r.processor->prepareToPlay(48000, 64);
        r.processor->setPlayHead(&head);
        head.info.setBpm(120.0);
        head.info.setPpqPosition(0.0);
        head.info.setIsPlaying(false);
    }
    RecordingProcessor r;
    TestPlayHead head;
};

} // namespace

TEST_F(TransportFixture, ChangedHostValuesBecomeEventsOnce)
{
    auto& patcher = *r.patcher;
    runBlock(*r.processor);
    EXPECT_EQ(patcher.tempos, std::vector<double>{ 120.0 });
    EXPECT_TRUE(patcher.transports.empty()); // stopped, as the stored state starts
    EXPECT_TRUE(patcher.signatures.empty()); // no time signature given
    EXPECT_EQ(patcher.beatTimes, std::vector<double>{ 0.0 });

    // Nothing in the head has changed, so both sizes stay at 1: a value is sent when it differs
    // from the last one sent, not once per block.
    runBlock(*r.processor);
    EXPECT_EQ(patcher.tempos.size(), 1u);
    EXPECT_EQ(patcher.beatTimes.size(), 1u);

    head.info.setIsPlaying(true);
    head.info.setPpqPosition(0.5);
    head.info.setTimeSignature(juce::AudioPlayHead::TimeSignature{ 3, 4 });
    // The second of these two blocks sees the same values as the first and must add nothing to the
    // lists.
    runBlock(*r.processor);
    runBlock(*r.processor);
    EXPECT_EQ(patcher.transports, std::vector<int>{ 1 });
    EXPECT_EQ(patcher.beatTimes, (std::vector<double>{ 0.0, 0.5 }));
    EXPECT_EQ(patcher.signatures, (std::vector<std::pair<int, int>>{ { 3, 4 } }));

    // Stopping now sends 0 because the last state sent was 1; the same stopped state sent nothing
    // in the first block.
    head.info.setIsPlaying(false);
    head.info.setBpm(90.0);
    runBlock(*r.processor);
    EXPECT_EQ(patcher.transports, (std::vector<int>{ 1, 0 }));
    EXPECT_EQ(patcher.tempos, (std::vector<double>{ 120.0, 90.0 }));
}

TEST_F(TransportFixture, NoPositionOrNonFiniteValuesSendNothing)
{
    auto& patcher = *r.patcher;
    head.hasPosition = false;
    runBlock(*r.processor);
    EXPECT_TRUE(patcher.tempos.empty());
    EXPECT_TRUE(patcher.beatTimes.empty());

    head.hasPosition = true;
    // NaN compares unequal even to itself, so a test for change alone would let it through in
    // every block.
    head.info.setBpm(std::nan(""));
    head.info.setPpqPosition(INFINITY);
    runBlock(*r.processor);
    EXPECT_TRUE(patcher.tempos.empty());
    EXPECT_TRUE(patcher.beatTimes.empty());

    // The position is still infinite, which shows that a bad position does not hold back a good
    // tempo.
    head.info.setBpm(120.0);
    runBlock(*r.processor);
    EXPECT_EQ(patcher.tempos, std::vector<double>{ 120.0 });

    r.processor->setPlayHead(nullptr);
    runBlock(*r.processor);
    EXPECT_EQ(patcher.tempos.size(), 1u);
}

TEST(ProcessorMidi, IncomingMidiKeepsArrivalOrderAndAtMostThreeBytes)
{
    RecordingProcessor r({ 2, 2, 1, 1 });
    EXPECT_TRUE(r.processor->acceptsMidi());
    EXPECT_TRUE(r.processor->producesMidi());
    r.processor->prepareToPlay(48000, 64);
    runBlock(*r.processor);
    // Read between blocks, this is the start of the next block in milliseconds. An event adds its
    // own offset: sample 3 at 48000 Hz gives t + 0.0625, sample 12 gives t + 0.25.
    const double t = r.processor->getCoreObject().currentTime();

    juce::MidiBuffer midi;
    midi.addEvent(juce::MidiMessage::noteOn(1, 60, uint8_t{ 100 }), 12);
    midi.addEvent(juce::MidiMessage::noteOn(1, 64, uint8_t{ 100 }), 12);
    // Added last but placed at sample 3, so it arrives first. The two notes at sample 12 keep the
    // order in which they were added, 60 before 64.
    midi.addEvent(juce::MidiMessage::noteOff(1, 60), 3);
    const uint8_t sysex[] = { 0xF0, 0x7D, 0x01, 0x02, 0x03, 0xF7 };
    midi.addEvent(sysex, 6, 40);
    juce::AudioBuffer<float> buffer(2, 64);
    buffer.clear();
    r.processor->processBlock(buffer, midi);

    const auto& received = r.patcher->midi;
    ASSERT_EQ(received.size(), 4u);
    EXPECT_DOUBLE_EQ(received[0].time, t + 3 * 1000.0 / 48000.0);
    EXPECT_EQ(received[0].bytes[1], 60);
    EXPECT_DOUBLE_EQ(received[1].time, t + 12 * 1000.0 / 48000.0);
    EXPECT_EQ(received[1].bytes[1], 60);
    EXPECT_EQ(received[2].bytes[1], 64);
    EXPECT_EQ(received[3].bytes, (std::vector<uint8_t>{ 0xF0, 0x7D, 0x01 }));
    EXPECT_TRUE(midi.isEmpty()); // incoming MIDI does not pass through
}

TEST(ProcessorMidi, OutgoingMidiReplacesTheHostBuffer)
{
    RecordingProcessor r({ 2, 2, 0, 1 });
    r.processor->prepareToPlay(48000, 64);
    r.patcher->sendMidiEachBlock = true;
    juce::MidiBuffer midi;
    // A note-off for note 10 differs in type and number from what the patcher sends, so an
    // incoming event left in the buffer would fail the checks in the loop.
    midi.addEvent(juce::MidiMessage::noteOff(1, 10), 5);
    juce::AudioBuffer<float> buffer(2, 64);
    r.processor->processBlock(buffer, midi);
    // The incoming note at sample 5 starts a second piece of the block, which sends its own note.
    ASSERT_EQ(midi.getNumEvents(), 2);
    int expectedPosition = 0;
    for (const auto event : midi) {
        EXPECT_EQ(event.samplePosition, expectedPosition);
        EXPECT_TRUE(event.getMessage().isNoteOn());
        EXPECT_EQ(event.getMessage().getNoteNumber(), 60);
        expectedPosition = 5;
    }
}

TEST(ProcessorAudio, BothPrecisionsRunThePatcherOnTheHostChannels)
{
    RecordingProcessor r;
    r.processor->prepareToPlay(44100, 32);
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> single(2, 32);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(single.getWritePointer(c), c == 0 ? 1.0f : -0.5f, 32);
    r.processor->processBlock(single, midi);
    // The patcher halves its input, 1.0 to 0.5 and -0.5 to -0.25. Halving is exact in binary, so
    // the results are compared without a tolerance.
    EXPECT_EQ(single.getSample(0, 31), 0.5f);
    EXPECT_EQ(single.getSample(1, 0), -0.25f);

    juce::AudioBuffer<double> twice(2, 32);
    for (int c = 0; c < 2; ++c)
        juce::FloatVectorOperations::fill(twice.getWritePointer(c), 0.25, 32);
    r.processor->processBlock(twice, midi);
    EXPECT_EQ(twice.getSample(1, 17), 0.125);
    // Both precisions reach the same patcher, so its count covers the float block and the double
    // block.
    EXPECT_EQ(r.patcher->blocks, 2);
}
