// Proves that the block callback never allocates: every allocation made on a thread while
// that thread has counting switched on is counted (support/AllocationCounter).

#include "ProcessorTestSupport.h"
#include "support/AllocationCounter.h"

#include <gtest/gtest.h>

using namespace processor_test;

namespace
{
// The input of one block. The scenarios run in list order on the same processor, so each starts
// with the notes, controllers and program that the earlier ones left behind; reordering them
// changes what is tested.
struct Scenario
{
    juce::String name;
    juce::MidiBuffer midi;
    std::function<void(ZorAudioProcessor&)> beforeBlock; // message or host thread, not counted
};

// Counting is on only around processBlock and only for the calling thread, so the preparation and
// the test's own checks stay out of the result. The reset drops whatever an earlier measurement
// left.
int countAllocations(ZorAudioProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    allocation::reset();
    {
        const allocation::ScopedCounting counting;
        p.processBlock(buffer, midi);
    }
    return allocation::count();
}
} // namespace

// Guards the other tests: if the counter saw nothing, their zeros would prove nothing.
TEST(AudioThreadAllocationTest, CountingSeesAnAllocation)
{
    allocation::reset();
    {
        const allocation::ScopedCounting counting;
        // Through volatile pointers, so the compiler cannot drop the pairs.
        std::vector<int>* volatile v = new std::vector<int>(100);
        delete v;
        void* volatile raw = std::malloc(10);
        std::free(raw);
    }
    // The three are the vector object, its storage for 100 ints and the malloc block.
    EXPECT_GE(allocation::count(), 3);
}

TEST(AudioThreadAllocationTest, TheBlockCallbackNeverAllocates)
{
    auto p = makeReadyProcessor(2, 2, 512);
    ASSERT_NE(p, nullptr);
    // With the filter on, program changes are ignored and the two program change scenarios would
    // pass without testing anything.
    p->midiProgramChangeFilter.store(false);

    // A bank of two programs for the program change.
    {
        auto snap = std::make_unique<ZorAudioProcessor::ProgramSnapshot>();
        ZorAudioProcessor::ProgramValues values;
        // Host parameters 0 to 199 belong to the engine and 200 to 226 to the effects, so
        // effects[11] is host parameter 211.
        for (int i = 0; i < 200; ++i)
            values.engine[(size_t) i] = p->getHostParameterValue(i);
        for (int i = 0; i < 27; ++i)
            values.effects[(size_t) i] = p->getHostParameterValue(200 + i);
        snap->programs.push_back(values);
        // The second program must differ in both engine and effect values, so that selecting it
        // gives the block something to apply.
        values.engine[3] = 3.0f;
        values.engine[36] = 2.0f;
        values.effects[11] = 0.5f;
        snap->programs.push_back(values);
        p->publishProgramSnapshot(std::move(snap));
    }

    RecordingListener listener; // receives the block hand-off
    p->addListener(&listener);

    std::vector<Scenario> scenarios;
    {
        Scenario s { "note on with breath", {}, {} };
        // In MIDI, controller 34 carries the low seven bits of controller 2, the breath. Note 60
        // stays held into the following scenarios.
        addMidi(s.midi, 0, 0xb0, 34, 20);
        addMidi(s.midi, 0, 0xb0, 2, 90);
        addMidi(s.midi, 3, 0x90, 60, 100);
        scenarios.push_back(std::move(s));
    }
    for (int step = 0; step < 8; ++step)
    {
        Scenario s { "controller sweep " + juce::String(step), {}, {} };
        for (int i = 0; i < 32; ++i)
        {
            // Eight steps of 32 values run through 0 to 127 twice: step 3 ends at 127 and step 4
            // starts again at 0. The last event lands on sample 31 * 16 + 5 = 501, still inside
            // the 512-sample block.
            const int v = (step * 32 + i) % 128;
            addMidi(s.midi, i * 16, 0xb0, 2, v);      // breath
            addMidi(s.midi, i * 16 + 1, 0xb0, 1, v);  // vibrato
            addMidi(s.midi, i * 16 + 2, 0xb0, 5, v);  // glide
            addMidi(s.midi, i * 16 + 3, 0xe0, v, v);  // pitch bend
            addMidi(s.midi, i * 16 + 4, 0xd0, v);     // channel pressure
            addMidi(s.midi, i * 16 + 5, 0xb0, 65, v); // glide switch
        }
        scenarios.push_back(std::move(s));
    }
    {
        Scenario s { "legato notes", {}, {} };
        // Note 64 starts while 60 is still held, and 60 is let go afterwards, so the notes
        // overlap.
        addMidi(s.midi, 10, 0x90, 64, 90);
        addMidi(s.midi, 200, 0x80, 60, 0);
        // A note-on with velocity 0 counts as a note-off in MIDI; here it names a key that is not
        // held.
        addMidi(s.midi, 300, 0x90, 67, 0);
        scenarios.push_back(std::move(s));
    }
    scenarios.push_back({ "global bypass on", {}, [](ZorAudioProcessor& q) {
                             for (int i = 0; i < 5; ++i)
                                 q.setFxBypass(i, true);
                         } });
    scenarios.push_back({ "global bypass off", {}, [](ZorAudioProcessor& q) {
                             for (int i = 0; i < 5; ++i)
                                 q.setFxBypass(i, false);
                         } });
    scenarios.push_back({ "knob moves on the message thread", {}, [](ZorAudioProcessor& q) {
                             // One engine parameter and one effect parameter (223 is effect value
                             // 23), so the next block meets a change in both.
                             q.setHostParameterValue(3, 4.0f);
                             q.setHostParameterValue(223, 6.0f);
                         } });
    {
        Scenario s { "program change", {}, {} };
        addMidi(s.midi, 0, 0x90, 62, 100);
        // The change comes 64 samples after a note-on, so the program switches in mid-block with
        // notes held.
        addMidi(s.midi, 64, 0xc0, 1);
        scenarios.push_back(std::move(s));
    }
    {
        Scenario s { "program change back and notes off", {}, {} };
        // Sent on channel 6, unlike the change before it, and back to program 0. The note-offs
        // that follow release the remaining notes, which leaves the last scenario nothing but the
        // tail.
        addMidi(s.midi, 0, 0xc5, 0);
        addMidi(s.midi, 100, 0x80, 62, 0);
        addMidi(s.midi, 101, 0x80, 64, 0);
        addMidi(s.midi, 102, 0x80, 67, 0);
        scenarios.push_back(std::move(s));
    }
    scenarios.push_back({ "host automation from another thread", {}, [](ZorAudioProcessor& q) {
                             // The values come from a thread that is neither the message thread
                             // nor the one calling processBlock. Joining it before the block makes
                             // sure that they have all been set when the block starts.
                             std::thread host([&q] {
                                 // Every third parameter is sent its present value again, which
                                 // exercises the notification without altering the sound.
                                 for (int i = 0; i < 227; i += 3)
                                     q.getHostParameter(i)->setValueNotifyingHost(
                                         q.getHostParameter(i)->getValue());
                                 // Read back from the engine at the end of the test, as proof that
                                 // the automation was applied.
                                 q.setHostParameterValue(3, 7.0f);
                                 q.setHostParameterValue(212, 5.0f);
                             });
                             host.join();
                         } });
    scenarios.push_back({ "release tail", {}, {} });

    juce::AudioBuffer<float> buffer(2, 512);
    int total = 0;
    for (auto& s : scenarios)
    {
        if (s.beforeBlock)
            s.beforeBlock(*p);
        // The processor has two inputs, so without clearing, the output of the last block would be
        // fed in as audio input.
        buffer.clear();
        const int n = countAllocations(*p, buffer, s.midi);
        EXPECT_EQ(n, 0) << s.name;
        total += n;
        // The message thread's share of the work (not the audio thread's).
        p->handleDeferredWork();
    }
    EXPECT_EQ(total, 0);
    // One hand-off per block shows that each callback got as far as its listeners, so no zero
    // comes from a block that stopped early.
    EXPECT_EQ(listener.blocks, (int) scenarios.size());
    EXPECT_FLOAT_EQ(p->engine->program.values[3], 7.0f); // the automation did arrive
    // The listener is declared after the processor and destroyed before it, so it must be taken
    // off the list first.
    p->removeListener(&listener);
}

TEST(AudioThreadAllocationTest, LongMonoBlocksNeverAllocate)
{
    auto p = makeReadyProcessor(1, 1, 8192);
    ASSERT_NE(p, nullptr);

    juce::AudioBuffer<float> buffer(1, 8192);
    buffer.clear();
    juce::MidiBuffer midi;
    addMidi(midi, 0, 0xb0, 2, 100);
    addMidi(midi, 0, 0x90, 60, 100);
    // The note ends well inside the block, so note-on, held note and release are all covered by
    // one measurement.
    addMidi(midi, 5000, 0x80, 60, 0);
    EXPECT_EQ(countAllocations(*p, buffer, midi), 0);
    // Audible output shows that the note was really rendered; a silent block could reach zero
    // allocations without doing the work.
    EXPECT_GT(rms(buffer.getReadPointer(0), 8192), 1e-4f);
}

TEST(AudioThreadAllocationTest, AnAllocationInsideTheBlockIsSeen)
{
    // A listener that allocates in its hand-off shows that the counter reaches into the
    // block callback.
    struct Allocating : ZorAudioProcessor::Listener
    {
        // Joining the strings builds new text on the heap, and keeping it in a member makes the
        // result outlive the call.
        void audioBlockProcessed(const juce::AudioBuffer<float>&) override { text = juce::String(42) + "x"; }
        juce::String text;
    } allocating;
    auto p = makeReadyProcessor(2, 2, 256);
    ASSERT_NE(p, nullptr);
    p->addListener(&allocating);
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    EXPECT_GT(countAllocations(*p, buffer, midi), 0);
    p->removeListener(&allocating);
}
