/*
 * Drives the wrapper's editor through opening, resizing, loading, failure and state restore, and
 * checks its bounds, child components and painted pixels. Each test first brings the processor to
 * ready, loading or failed with the scripted format, then opens the editor and calls tick() by
 * hand, so that settling and the switch away from the loading panel happen at a chosen point.
 * Sizes follow the ratio 1752 / 960 = 1.825 between 438 by 240 and 3504 by 1920. The saved width
 * and height in the processor carry a size from one editor to the next.
 */
#include "WrapperFixture.h"

#include "wrapper/WrapperStateChunk.h"
#include "wrapper/ZOR3_WrapperAudioProcessorEditor.h"

using namespace wrappertest;
using Editor = ZOR3_WrapperAudioProcessorEditor;

namespace
{
// Pixels of the painted editor that are (nearly) black.
int blackPixels(const juce::Image& image, juce::Rectangle<int> area)
{
    // Each channel may reach 15, so slightly blended text pixels count too. Alpha is ignored, so
    // the area has to lie inside an opaque image.
    int count = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            count += (c.getRed() < 16 && c.getGreen() < 16 && c.getBlue() < 16) ? 1 : 0;
        }
    return count;
}
} // namespace

class WrapperEditorTest : public WrapperTest
{
protected:
    void TearDown() override
    {
        // The base TearDown destroys the wrapper, which the editor still refers to.
        editor.reset(); // editors go before their processor
        WrapperTest::TearDown();
    }
    Editor& open()
    {
        // The fixture owns the editor from here. Call close() before opening again:
        // createEditorIfNeeded hands back an editor that is still active, and resetting to that
        // same pointer would delete it.
        editor.reset(static_cast<Editor*>(wrapper->createEditorIfNeeded()));
        return *editor;
    }
    void close() { editor.reset(); }

    std::unique_ptr<Editor> editor;
};

TEST_F(WrapperEditorTest, OpensAtTheSavedWidthWithinLimitsAndTheAspectRatio)
{
    makeReady();
    const struct
    {
        // A saved -1 gives the default size, 100 and 5000 land on the limits, and 1000 gets the
        // rounded height: 1000 / 1.825 = 547.9, so 548.
        int saved, width, height;
    } cases[] = { { -1, 1752, 960 }, { 100, 438, 240 }, { 5000, 3504, 1920 }, { 1000, 1000, 548 }, { 1460, 1460, 800 } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.saved);
        wrapper->savedWrapperEditorWidth.store(c.saved);
        auto& e = open();
        EXPECT_EQ(e.getWidth(), c.width);
        EXPECT_EQ(e.getHeight(), c.height);
        close();
    }
}

TEST_F(WrapperEditorTest, SettlesToTheAspectRatioAndStoresTheSize)
{
    makeReady();
    wrapper->savedWrapperEditorWidth.store(1000);
    auto& e = open();
    ASSERT_NE(e.getHostedEditor(), nullptr);
    EXPECT_TRUE(e.isResizePending());

    e.tick(100); // not yet settled
    EXPECT_EQ(e.getWidth(), 1000);
    EXPECT_EQ(wrapper->savedWrapperEditorWidth.load(), 1000);

    e.tick(150);
    // The expected numbers are whole pixels cut down, not rounded: 1000 / 1.825 = 547.9 gives 547,
    // and 547 * 1.825 = 998.3 gives 998.
    EXPECT_EQ(e.getBounds().getWidth(), 998);
    EXPECT_EQ(e.getHeight(), 547);
    EXPECT_FALSE(e.isResizePending());
    EXPECT_EQ(wrapper->savedWrapperEditorWidth.load(), 998);
    EXPECT_EQ(wrapper->savedWrapperEditorHeight.load(), 547);
    // The instrument keeps the ratio by itself: 998 / 1.825 = 546.8, cut to 546, one row less than
    // the window.
    EXPECT_EQ(e.getHostedEditor()->getBounds(), juce::Rectangle<int>(0, 0, 998, 546));

    close();
    auto& again = open();
    EXPECT_EQ(again.getWidth(), 998);
    EXPECT_EQ(again.getHeight(), 547);
    again.tick(150);
    // Since 998 by 547 is again not exact, a reopened editor settles once more: height 546, then
    // 546 * 1.825 = 996.4, cut to 996.
    EXPECT_EQ(again.getWidth(), 996);
    EXPECT_EQ(again.getHeight(), 546);

    // A size on the ratio stays as it is.
    again.setSize(1752, 960);
    again.tick(150);
    EXPECT_EQ(again.getBounds(), juce::Rectangle<int>(0, 0, 1752, 960));
}

TEST_F(WrapperEditorTest, AWiderWindowShowsTheInstrumentFromTheLeftAndSettlesToIt)
{
    makeReady();
    auto& e = open();
    e.setSize(2000, 960);
    // The height decides here: 960 * 1.825 = 1752, which leaves 248 columns free on the right
    // until the window settles.
    EXPECT_EQ(e.getHostedEditor()->getBounds(), juce::Rectangle<int>(0, 0, 1752, 960));
    e.tick(150);
    EXPECT_EQ(e.getWidth(), 1752);
    EXPECT_EQ(e.getHeight(), 960);
}

TEST_F(WrapperEditorTest, TheGripDragKeepsLimitsAndRatio)
{
    makeReady();
    auto& e = open();
    auto& grip = e.getResizerOverlay();
    grip.beginDrag({ 1000, 1000 });
    // The pointer moves by -6000 both ways, more than the whole size of 1752 by 960.
    grip.drag({ -5000, -5000 }); // far above and to the left: asks for 1 by 1
    EXPECT_EQ(e.getWidth(), 438);
    EXPECT_EQ(e.getHeight(), 240);
    EXPECT_EQ(e.getPosition(), juce::Point<int>(0, 0)) << "the top-left corner stays";

    grip.beginDrag({ 0, 0 });
    grip.drag({ 400, 0 });
    // Drags count from the size at beginDrag: 438 + 400 = 838. The tolerance below covers the
    // height's rounding to a whole pixel.
    EXPECT_EQ(e.getWidth(), 838);
    EXPECT_NEAR((double) e.getWidth() / e.getHeight(), 1.825, 0.01);
}

TEST_F(WrapperEditorTest, TheLoadingPanelGivesWayToTheInstrumentsEditor)
{
    makeLoading();
    auto& e = open();
    auto* panel = e.getLoadingComponent();
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->getBounds(), e.getLocalBounds());
    EXPECT_EQ(panel->getLabel().getText(), "Loading plugin...");
    // The label is centred on x = 876, half of 1752, and ends 28 pixels above the middle at y =
    // 480.
    EXPECT_EQ(panel->getLabel().getBounds(), juce::Rectangle<int>(876 - 80, 480 - 52, 160, 24));
    EXPECT_EQ(panel->getNumChildComponents(), 2);
    EXPECT_EQ(panel->getChildComponent(0)->getBounds(), juce::Rectangle<int>(876 - 16, 480 - 16, 32, 32));
    auto image = e.createComponentSnapshot(e.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(10, 10), juce::Colours::black);
    EXPECT_EQ(image.getPixelAt(1700, 900), juce::Colours::black);

    // A resize while loading does not end loading.
    e.setSize(1460, 800);
    e.tick(200);
    ASSERT_NE(e.getLoadingComponent(), nullptr);
    EXPECT_EQ(e.getLoadingComponent()->getBounds(), juce::Rectangle<int>(0, 0, 1460, 800));

    deliver();
    // Delivery makes the processor ready, but the open editor swaps its content in tick(); no time
    // has to pass for that.
    e.tick(0);
    EXPECT_EQ(e.getLoadingComponent(), nullptr);
    ASSERT_NE(e.getHostedEditor(), nullptr);
    image = e.createComponentSnapshot(e.getLocalBounds());
    EXPECT_EQ(image.getPixelAt(10, 10), juce::Colour(ScriptedEditor::colour));
    EXPECT_EQ(image.getPixelAt(1450, 790), juce::Colour(ScriptedEditor::colour));
}

TEST_F(WrapperEditorTest, WithoutAnInstrumentEditorTheFailureTextShows)
{
    auto checkFailureText = [](Editor& e) {
        EXPECT_EQ(e.getLoadingComponent(), nullptr);
        EXPECT_EQ(e.getHostedEditor(), nullptr);
        const auto image = e.createComponentSnapshot(e.getLocalBounds());
        const auto background = e.getLookAndFeel().findColour(juce::ResizableWindow::backgroundColourId);
        EXPECT_EQ(image.getPixelAt(5, 5), background);
        // One line of black text in the middle, nothing elsewhere.
        EXPECT_GT(blackPixels(image, { 700, 470, 352, 20 }), 100);
        EXPECT_EQ(blackPixels(image, { 0, 0, 1752, 400 }), 0);
    };

    {
        SCOPED_TRACE("failed before opening");
        makeFailed();
        checkFailureText(open());
        close();
        // Each block builds its own wrapper, so the old one goes first, after its editor. The last
        // block leaves this to TearDown.
        wrapper->removeListener(&host);
        wrapper.reset();
    }
    {
        SCOPED_TRACE("failed while the editor waits");
        Script script;
        script.fail = true;
        makeLoading(script);
        auto& e = open();
        ASSERT_NE(e.getLoadingComponent(), nullptr);
        // The fixture's own deliver() asserts that the wrapper becomes ready, so a failing
        // creation goes through the format directly.
        format->deliver();
        e.tick(0);
        checkFailureText(e);
        close();
        wrapper->removeListener(&host);
        wrapper.reset();
    }
    {
        SCOPED_TRACE("an instrument without editor");
        Script script;
        script.withEditor = false;
        makeReady(script);
        checkFailureText(open());
    }
}

TEST_F(WrapperEditorTest, ARestoredSizeReachesTheOpenEditorLimitedAndSettled)
{
    makeReady();
    auto& e = open();
    e.tick(150);

    zor::wrapper::WrapperStateChunk chunk;
    // Both values are out of range and far off the ratio, which shows that width and height are
    // limited separately: 3504 and 240.
    chunk.editorWidth = 5000;
    chunk.editorHeight = 100;
    const auto block = chunk.write();
    wrapper->setStateInformation(block.getData(), (int) block.getSize());
    EXPECT_EQ(e.getWidth(), 1752) << "the message thread applies it";

    EXPECT_TRUE(pumpUntil([&] { return e.getWidth() != 1752; }));
    EXPECT_EQ(e.getWidth(), 3504);
    EXPECT_EQ(e.getHeight(), 240);
    e.tick(150);
    // Now the height decides: 240 * 1.825 = 438.
    EXPECT_EQ(e.getWidth(), 438);
    EXPECT_EQ(e.getHeight(), 240);
    EXPECT_EQ(wrapper->savedWrapperEditorWidth.load(), 438);

    // Width 0 keeps the editor's size.
    chunk.editorWidth = 0;
    chunk.editorHeight = 960;
    const auto zero = chunk.write();
    wrapper->setStateInformation(zero.getData(), (int) zero.getSize());
    // No change is expected, so there is no condition to wait for; the loop runs a fixed time to
    // let a wrong resize show.
    pumpFor(50);
    EXPECT_EQ(e.getWidth(), 438);
}
