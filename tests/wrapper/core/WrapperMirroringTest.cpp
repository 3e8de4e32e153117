#include "WrapperFixture.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <thread>

using namespace wrappertest;

namespace
{
std::vector<std::pair<int, float>> writesOf(Log& log)
{
    std::lock_guard<std::mutex> g(log.lock);
    return log.writes;
}
} // namespace

TEST_F(WrapperTest, AHostChangeReachesTheInstrumentAtTheNextBlockWithoutComingBack)
{
    makeReady();
    wrapper->getWrapperParameter(0)->setValueNotifyingHost(1.0f);
    EXPECT_TRUE(writesOf(*log).empty()) << "written only by the block";

    processBlock();
    EXPECT_EQ(writesOf(*log), (std::vector<std::pair<int, float>> { { 0, 1.0f } }));
    EXPECT_EQ(instrument().getParameters()[0]->getValue(), 1.0f);

    // The instrument reported the write; that echo never reaches the host.
    pumpFor(60);
    EXPECT_EQ(host.edits, (std::vector<std::pair<int, float>> { { 0, 1.0f } }));
}

TEST_F(WrapperTest, AnInstrumentEditReachesTheHostOnceAndGoesBackOnce)
{
    makeReady();
    edit(120, 0.75f); // from the instrument's own editor
    EXPECT_TRUE(host.edits.empty()) << "only the message thread's poll tells the host";

    ASSERT_TRUE(pumpUntil([this] { return ! host.edits.empty(); }));
    EXPECT_EQ(host.edits, (std::vector<std::pair<int, float>> { { 120, 0.75f } }));
    EXPECT_FLOAT_EQ(wrapper->getWrapperParameter(120)->getValue(), 0.75f);

    // The host's copy goes back into the instrument once; its notification is swallowed.
    processBlock();
    processBlock();
    pumpFor(60);
    EXPECT_EQ(writesOf(*log), (std::vector<std::pair<int, float>> { { 120, 0.75f } }));
    EXPECT_EQ(host.edits.size(), 1u);
}

TEST_F(WrapperTest, AnInstrumentThatDoesNotEchoStillMirrorsItsOwnEdits)
{
    // A hosted VST3 does not report values its host wrote. A flag per write would stay
    // set and swallow the instrument's next real edit.
    Script script;
    script.notifyOnSetValue = false;
    makeReady(script);

    wrapper->getWrapperParameter(5)->setValueNotifyingHost(0.5f);
    processBlock();
    edit(5, 0.2f);
    ASSERT_TRUE(pumpUntil([this] { return host.edits.size() == 2; }));
    EXPECT_EQ(host.edits[1], std::make_pair(5, 0.2f));
}

TEST_F(WrapperTest, TwoThousandHostChangesBetweenBlocksApplyInOrderAndLoseNone)
{
    // More changes between two blocks than the queue holds (live automation on a bypassed
    // track): the first 1023 arrive in order, and every parameter ends on its latest value.
    makeReady();
    std::vector<std::pair<int, float>> sent;
    std::map<int, float> latest;
    for (int k = 0; k < 2000; ++k)
    {
        const int index = (k * 7) % 227;
        const float value = (float) (k % 1000) / 1000.0f + 0.0001f;
        wrapper->getWrapperParameter(index)->setValueNotifyingHost(value);
        sent.emplace_back(index, value); // the normalised value travels as the host gave it
        latest[index] = value;
    }

    processBlock();
    const auto written = writesOf(*log);
    ASSERT_GT(written.size(), 1023u);
    const std::vector<std::pair<int, float>> first(sent.begin(), sent.begin() + 1023);
    const std::vector<std::pair<int, float>> queued(written.begin(), written.begin() + 1023);
    EXPECT_EQ(queued, first);
    // The latest value as the host gave it, or as the host's parameter holds it (snapped to
    // its steps) where it came after the queue was full.
    std::map<int, float> last;
    for (const auto& [index, value] : written)
        last[index] = value;
    ASSERT_EQ(last.size(), latest.size());
    for (const auto& [index, value] : latest)
        EXPECT_TRUE(last[index] == value || last[index] == wrapper->getWrapperParameter(index)->getValue())
            << "parameter " << index << " ends on " << last[index] << ", not " << value;

    processBlock();
    EXPECT_EQ(writesOf(*log).size(), written.size()) << "nothing is written twice";
}

TEST_F(WrapperTest, HostChangesDuringBlocksOnTheAudioThreadKeepTheirOrder)
{
    makeReady();
    // Automation arrives on the audio thread (the thread that runs the blocks).
    std::thread audio([this] {
        processBlock();
        for (int k = 0; k < 10; ++k)
            wrapper->getWrapperParameter(k)->setValueNotifyingHost(0.5f);
        processBlock();
    });
    audio.join();
    const auto written = writesOf(*log);
    ASSERT_EQ(written.size(), 10u);
    for (int k = 0; k < 10; ++k)
        EXPECT_EQ(written[(size_t) k].first, k);
}

TEST_F(WrapperTest, AHostEditReachesTheInstrumentWithoutABlockAndBeforeASave)
{
    makeReady();
    wrapper->removeListener(&host); // its record is not made for two threads
    const auto& theirs = instrument().getParameters();
    std::vector<float> seenAtSave;
    instrument().onSave = [&] { seenAtSave.push_back(theirs[7]->getValue()); };

    // Prepared, and no block: the save brings the edit in before it reads the instrument.
    wrapper->prepareToPlay(48000.0, 256);
    wrapper->getWrapperParameter(7)->setValueNotifyingHost(0.6f);
    juce::MemoryBlock saved;
    wrapper->getStateInformation(saved);

    // Released, the edit and the save on a host's thread while the message thread runs.
    wrapper->releaseResources();
    std::atomic<bool> done { false };
    std::thread hostThread([&] {
        wrapper->getWrapperParameter(7)->setValueNotifyingHost(0.3f);
        juce::MemoryBlock block;
        wrapper->getStateInformation(block);
        done.store(true);
    });
    ASSERT_TRUE(pumpUntil([&] { return done.load(); }));
    hostThread.join();
    EXPECT_EQ(seenAtSave, (std::vector<float> { 0.6f, 0.3f }));

    // Nor does an edit that no save follows wait for a block.
    wrapper->getWrapperParameter(8)->setValueNotifyingHost(0.2f);
    EXPECT_TRUE(pumpUntil([&] { return theirs[8]->getValue() == 0.2f; }));
    pumpFor(30);
    EXPECT_EQ(writesOf(*log), (std::vector<std::pair<int, float>> { { 7, 0.6f }, { 7, 0.3f }, { 8, 0.2f } }));
}

TEST_F(WrapperTest, WhileBlocksRunEachSaveHoldsTheEditMadeBeforeIt)
{
    // The blocks and the saves take turns writing the instrument; neither loses an edit.
    makeReady();
    wrapper->removeListener(&host);
    const auto& theirs = instrument().getParameters();
    std::vector<float> seenAtSave;
    instrument().onSave = [&] { seenAtSave.push_back(theirs[10]->getValue()); };

    std::atomic<bool> stop { false };
    std::thread audio([&] {
        while (! stop.load())
            processBlock();
    });
    std::vector<float> edits;
    for (int k = 1; k <= 200; ++k)
    {
        edits.push_back((float) k / 1000.0f);
        wrapper->getWrapperParameter(10)->setValueNotifyingHost(edits.back());
        juce::MemoryBlock saved;
        wrapper->getStateInformation(saved);
    }
    stop.store(true);
    audio.join();
    EXPECT_EQ(seenAtSave, edits);
}

TEST_F(WrapperTest, ValuesTouchedWhileLoadingReachTheInstrumentAfterItsPendingState)
{
    makeLoading();
    wrapper->getWrapperParameter(3)->setValueNotifyingHost(0.4f);
    wrapper->getWrapperParameter(226)->setValueNotifyingHost(0.9f);
    deliver();

    const auto calls = log->snapshot();
    ASSERT_GE(calls.size(), 4u);
    EXPECT_EQ(calls[2], "param 3 0.4");
    EXPECT_EQ(calls[3], "param 226 0.9");
    EXPECT_EQ(calls.size(), 4u) << "untouched parameters keep the instrument's values";
}

TEST_F(WrapperTest, AnInstrumentWithFewerParametersIgnoresTheMissingPositions)
{
    Script script;
    script.numParameters = 100;
    makeLoading(script);
    wrapper->getWrapperParameter(150)->setValueNotifyingHost(0.3f); // touched while loading
    deliver();

    wrapper->getWrapperParameter(99)->setValueNotifyingHost(0.6f);
    wrapper->getWrapperParameter(100)->setValueNotifyingHost(0.6f);
    wrapper->getWrapperParameter(226)->setValueNotifyingHost(0.6f);
    processBlock();
    EXPECT_EQ(writesOf(*log), (std::vector<std::pair<int, float>> { { 99, 0.6f } }));
}

TEST_F(WrapperTest, InstrumentNotificationsBeyondTheWrappersListAreIgnored)
{
    Script script;
    script.numParameters = 230; // like a hosted VST3 with bypass and program after the 227
    makeReady(script);
    edit(228, 0.5f);
    edit(226, 0.5f);
    ASSERT_TRUE(pumpUntil([this] { return ! host.edits.empty(); }));
    pumpFor(30);
    EXPECT_EQ(host.edits, (std::vector<std::pair<int, float>> { { 226, 0.5f } }));
}

TEST_F(WrapperTest, InstrumentEditsFromAForeignThreadReachTheHostOnTheMessageThread)
{
    makeReady();
    struct ThreadCheck : juce::AudioProcessorListener
    {
        bool allOnMessageThread = true;
        int count = 0;
        std::vector<std::pair<int, float>> edits;
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
        {
            ++count;
            edits.emplace_back(index, value);
            allOnMessageThread &= juce::MessageManager::getInstance()->isThisTheMessageThread();
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
    } check;
    wrapper->addListener(&check);

    std::thread foreign([&] {
        for (int k = 0; k < 50; ++k)
            edit(k, 0.01f * (float) (k + 1));
    });
    foreign.join();
    ASSERT_TRUE(pumpUntil([&] { return check.count == 50; }));
    EXPECT_TRUE(check.allOnMessageThread);
    for (int k = 0; k < 50; ++k)
        EXPECT_EQ(check.edits[(size_t) k], std::make_pair(k, 0.01f * (float) (k + 1)));
    wrapper->removeListener(&check);
}

TEST_F(WrapperTest, InstrumentGesturesBecomeHostGesturesOnTheMessageThread)
{
    makeReady();
    auto* parameter = instrument().getParameters()[42];

    std::thread foreign([&] {
        parameter->beginChangeGesture();
        parameter->endChangeGesture();
    });
    foreign.join();
    EXPECT_TRUE(host.gestures.empty()) << "a foreign thread's gesture waits for the message thread";
    ASSERT_TRUE(pumpUntil([this] { return host.gestures.size() == 2; }));
    EXPECT_EQ(host.gestures, (std::vector<std::pair<int, bool>> { { 42, true }, { 42, false } }));

    // One outside the list is ignored.
    wrapper->AUParameterGestureChanged(300, true);
    wrapper->AUParameterGestureChanged(-1, false);
    pumpFor(30);
    EXPECT_EQ(host.gestures.size(), 2u);
}

TEST_F(WrapperTest, AnInstrumentDragReachesTheHostAsStartValuesEnd)
{
    makeReady();
    // The instrument's editor drags on the message thread: start, two values, end.
    struct Order : juce::AudioProcessorListener
    {
        std::vector<std::string> events;
        void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float v) override
        {
            events.push_back("value " + std::to_string(index) + " " + juce::String(v).toStdString());
        }
        void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin(juce::AudioProcessor*, int index) override
        {
            events.push_back("start " + std::to_string(index));
        }
        void audioProcessorParameterChangeGestureEnd(juce::AudioProcessor*, int index) override
        {
            events.push_back("end " + std::to_string(index));
        }
    } order;
    wrapper->addListener(&order);

    auto* parameter = instrument().getParameters()[121];
    parameter->beginChangeGesture();
    edit(121, 0.25f);
    edit(121, 0.5f);
    parameter->endChangeGesture();
    ASSERT_TRUE(pumpUntil([&] { return order.events.size() == 4; }));
    EXPECT_EQ(order.events, (std::vector<std::string> { "start 121", "value 121 0.25", "value 121 0.5", "end 121" }));
    wrapper->removeListener(&order);
}

TEST_F(WrapperTest, NoMirroringBeforeTheInstrumentIsReady)
{
    makeLoading();
    wrapper->getWrapperParameter(9)->setValueNotifyingHost(0.3f);
    processBlock();
    wrapper->AUParameterGestureChanged(9, true);
    pumpFor(30);
    EXPECT_TRUE(host.gestures.empty());
    EXPECT_TRUE(writesOf(*log).empty());
}

TEST_F(WrapperTest, TheHostTakesTheInstrumentsValuesWhenItArrivesExceptTheOnesItTouched)
{
    makeLoading();
    wrapper->getWrapperParameter(3)->setValueNotifyingHost(0.4f);
    host.edits.clear();
    format->deliver(); // every scripted parameter starts at 0
    ASSERT_EQ(wrapper->getLoadState(), ZOR3_WrapperAudioProcessor::ready);

    const auto& theirs = instrument().getParameters();
    int told = 0;
    for (int i = 0; i < 227; ++i)
    {
        if (i == 3)
            continue;
        EXPECT_EQ(wrapper->getWrapperParameter(i)->getValue(), theirs[i]->getValue()) << "parameter " << i;
        told += wrapper->getWrapperParameter(i)->getDefaultValue() != 0.0f ? 1 : 0;
    }
    // The host heard each value that differs from its default, as an instrument edit.
    EXPECT_GT(told, 20);
    EXPECT_EQ((int) host.edits.size(), told);
    for (const auto& [index, value] : host.edits)
        EXPECT_EQ(value, 0.0f) << "parameter " << index;

    // The touched one keeps the host's value, which went into the instrument; nothing
    // goes back into the instrument for the others.
    EXPECT_FLOAT_EQ(theirs[3]->getValue(), 0.4f);
    processBlock();
    EXPECT_EQ(writesOf(*log), (std::vector<std::pair<int, float>> { { 3, 0.4f } }));
}

TEST_F(WrapperTest, ARestoreAndAProgramChangeShowTheInstrumentsValuesWhenTheCallReturns)
{
    makeReady();
    const char state[] { (char) 200, 1, 2 };
    wrapper->setStateInformation(state, (int) sizeof(state));
    EXPECT_FLOAT_EQ(wrapper->getWrapperParameter(12)->getValue(), 200.0f / 255.0f) << "no poll needed";

    wrapper->setCurrentProgram(5);
    EXPECT_FLOAT_EQ(wrapper->getWrapperParameter(11)->getValue(), 5.0f / 127.0f);

    // The host heard both; the instrument keeps them.
    EXPECT_NE(std::find(host.edits.begin(), host.edits.end(), std::make_pair(12, 200.0f / 255.0f)), host.edits.end());
    processBlock();
    pumpFor(30);
    EXPECT_FLOAT_EQ(instrument().getParameters()[12]->getValue(), 200.0f / 255.0f);
    EXPECT_FLOAT_EQ(instrument().getParameters()[11]->getValue(), 5.0f / 127.0f);
}

TEST_F(WrapperTest, AHostChangeRightAfterTheMarksAreReadReachesTheInstrument)
{
    makeLoading();
    bool held = false;
    // Creation stops where the marks have been read and the wrapper is not ready yet; a
    // host thread changes a parameter there.
    wrapper->onMarksClosed = [this, &held] {
        std::thread hostThread([this] { wrapper->getWrapperParameter(3)->setValueNotifyingHost(0.4f); });
        hostThread.join();
        held = true;
    };
    deliver();
    ASSERT_TRUE(held);

    processBlock();
    EXPECT_FLOAT_EQ(instrument().getParameters()[3]->getValue(), 0.4f);
    EXPECT_FLOAT_EQ(wrapper->getWrapperParameter(3)->getValue(), 0.4f);
}

TEST_F(WrapperTest, HostChangesThroughoutCreationAllEndInTheInstrument)
{
    // A host thread moves a parameter the whole time the instrument is being set up; once
    // it stops, host and instrument agree on its last value.
    for (int round = 0; round < 20; ++round)
    {
        SCOPED_TRACE("round " + std::to_string(round));
        wrapper.reset();
        log = std::make_shared<Log>();
        makeLoading();
        wrapper->removeListener(&host); // its record is not made for two threads

        std::atomic<bool> stop { false };
        std::atomic<float> last { 0.0f };
        std::thread hostThread([&] {
            for (int k = 1; ! stop.load(); ++k)
            {
                const float value = (float) (k % 1000) / 1000.0f;
                wrapper->getWrapperParameter(4)->setValueNotifyingHost(value);
                last.store(value);
                if (k % 16 == round % 16)
                    std::this_thread::yield();
            }
        });
        format->deliver();
        stop.store(true);
        hostThread.join();

        processBlock();
        EXPECT_FLOAT_EQ(instrument().getParameters()[4]->getValue(), last.load());
        EXPECT_FLOAT_EQ(wrapper->getWrapperParameter(4)->getValue(), last.load());
    }
}

// Echoes are told apart by what caused them, never by their value.
class WrapperEchoTest : public WrapperTest, public ::testing::WithParamInterface<bool>
{
};

TEST_P(WrapperEchoTest, APlayersClicksBetweenBlocksAllReachTheHost)
{
    Script script;
    script.notifyOnSetValue = GetParam();
    makeReady(script);
    constexpr int keySync = 77; // "LFO 1 Key Sync", a switch

    wrapper->getWrapperParameter(keySync)->setValueNotifyingHost(1.0f);
    processBlock(); // the host's On is in the instrument
    pumpFor(30);

    // The player clicks Off and On again in the instrument's editor, no block between.
    edit(keySync, 0.0f);
    edit(keySync, 1.0f);
    ASSERT_TRUE(pumpUntil([this] { return host.edits.size() >= 3; }));
    EXPECT_EQ(host.edits, (std::vector<std::pair<int, float>> { { keySync, 1.0f }, { keySync, 0.0f }, { keySync, 1.0f } }));

    processBlock();
    processBlock();
    pumpFor(30);
    EXPECT_EQ(instrument().getParameters()[keySync]->getValue(), 1.0f);
    EXPECT_EQ(wrapper->getWrapperParameter(keySync)->getValue(), 1.0f);
    EXPECT_EQ(host.edits.size(), 3u) << "writes the wrapper made are not reported back";
}

INSTANTIATE_TEST_SUITE_P(Instruments, WrapperEchoTest, ::testing::Values(true, false),
                         [](const auto& info) { return info.param ? "Echoing" : "Silent"; });
