// The wrapper's block path allocates nothing: not while loading, not while it drains host
// values into the instrument, and not when host automation and instrument reports pass
// through the queues on the audio thread.

#include "support/AllocationCounter.h"

#include "wrapper/core/WrapperFixture.h"

using namespace wrappertest;

namespace
{
// An instrument whose block and parameter writes allocate nothing themselves.
struct QuietScript : Script
{
    QuietScript()
    {
        notifyOnSetValue = true;
        withEditor = false;
        record = false;
    }
};
} // namespace

class WrapperAllocationTest : public WrapperTest
{
protected:
    int allocationsOfBlock()
    {
        juce::AudioBuffer<float> buffer(2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize(256);
        midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        allocation::reset();
        {
            const allocation::ScopedCounting counting;
            wrapper->processBlock(buffer, midi);
        }
        return allocation::count();
    }
};

TEST_F(WrapperAllocationTest, LoadingBlocksAllocateNothing)
{
    makeLoading();
    allocationsOfBlock(); // the first block learns its thread
    EXPECT_EQ(allocationsOfBlock(), 0);
}

TEST_F(WrapperAllocationTest, ReadyBlocksAllocateNothingWhileTheyMirror)
{
    makeReady(QuietScript {});
    wrapper->removeListener(&host); // the test's own listener records into vectors
    allocationsOfBlock();

    // Host automation queued on the audio thread, drained into the instrument, whose
    // reports of the writes (echoes) come back on the same thread.
    juce::AudioBuffer<float> buffer(2, 256);
    juce::MidiBuffer midi;
    allocation::reset();
    {
        const allocation::ScopedCounting counting;
        for (int k = 0; k < 200; ++k)
            wrapper->getWrapperParameter(k)->setValueNotifyingHost(0.5f);
    }
    EXPECT_EQ(allocation::count(), 0);
    EXPECT_EQ(allocationsOfBlock(), 0);
    EXPECT_FLOAT_EQ(instrument().getParameters()[199]->getValue(), 0.5f) << "the values did arrive";
}
