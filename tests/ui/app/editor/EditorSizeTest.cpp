// The editor's size and the view's scale for every view size, saved size and view mode.

#include "EditorTestSupport.h"

#include "ui/views/IphoneMainComponent.h"
#include "ui/views/MacCardComponent.h"

namespace
{
using app_test::EditorFixture;

struct SizeCase
{
    const char* name;
    bool mobile;            // view mode saved in the processor before the editor opens
    int savedWidth;         // saved editor size (-1: none)
    int savedHeight;
    int applySize;          // 0: none; else the view size applied after opening
    int width, height;      // expected editor size
    float scale;            // expected scale of the view shown
};

const SizeCase sizeCases[] = {
    { "first start",              false,   -1,  -1, 0, 1752, 960, 1.0f },
    { "desktop Tiny",             false,   -1,  -1, 1,  876, 480, 0.5f },
    { "desktop Small",            false,   -1,  -1, 2, 1168, 640, 1168.0f / 1752.0f },
    { "desktop Medium",           false,   -1,  -1, 3, 1314, 720, 0.75f },
    { "desktop Large (not 1402)", false,   -1,  -1, 4, 1401, 768, 1401.0f / 1752.0f },
    { "desktop Huge",             false,   -1,  -1, 5, 1460, 800, 1460.0f / 1752.0f },
    { "desktop size 0 is Huge",   false,   -1,  -1, -7, 1460, 800, 1460.0f / 1752.0f },
    { "desktop size 9 is Huge",   false,   -1,  -1, 9, 1460, 800, 1460.0f / 1752.0f },
    { "mobile 1x",                true,    -1,  -1, 1,  568, 320, 1.0f },
    { "mobile 2x",                true,    -1,  -1, 2, 1136, 640, 2.0f },
    { "mobile size 3 is 1x",      true,    -1,  -1, 3,  568, 320, 1.0f },
    { "saved 1401 x 768",         false, 1401, 768, 0, 1401, 768, 1401.0f / 1752.0f },
    { "saved mobile 1136 x 640",  true,  1136, 640, 0, 1136, 640, 2.0f },
    { "negative saved width",     false,   -1, 768, 0, 1752, 960, 1.0f },
    { "mobile first start",       true,    -1,  -1, 0,  568, 320, 1.0f },
    { "negative saved height",    true,   900,  -5, 0,  568, 320, 1.0f },
};

class EditorSize : public EditorFixture, public ::testing::WithParamInterface<SizeCase> {};

TEST_P (EditorSize, SizeAndScaleFollowTheViewSizes)
{
    const auto& c = GetParam();
    processor->mobileEditor = c.mobile;
    processor->editorWidth = c.savedWidth;
    processor->editorHeight = c.savedHeight;

    auto& e = openEditor();
    if (c.applySize != 0)
    {
        if (c.mobile)
            e.applyMobileViewSize (c.applySize);
        else
            e.applyDesktopViewSize (c.applySize);
    }

    EXPECT_EQ (e.getWidth(), c.width);
    EXPECT_EQ (e.getHeight(), c.height);

    auto* view = e.getCurrentView();
    ASSERT_NE (view, nullptr);
    EXPECT_EQ (view, c.mobile ? static_cast<juce::Component*> (e.getMobileView())
                              : static_cast<juce::Component*> (e.getDesktopView()));
    // The view keeps its own size and is drawn scaled to the editor's width.
    EXPECT_EQ (view->getWidth(), c.mobile ? 568 : 1752);
    EXPECT_EQ (view->getHeight(), c.mobile ? 320 : 960);
    EXPECT_FLOAT_EQ (viewScale (*view), c.scale);
    // The whole view is shown: scaled to the editor's width, it is no taller than the editor.
    EXPECT_LE (view->getHeight() * viewScale (*view), e.getHeight() + 0.5f);

    // The size travels in the state.
    EXPECT_EQ (processor->editorWidth, c.width);
    EXPECT_EQ (processor->editorHeight, c.height);
    // The host keeps the view's proportions.
    ASSERT_NE (e.getConstrainer(), nullptr);
    EXPECT_DOUBLE_EQ (e.getConstrainer()->getFixedAspectRatio(), c.mobile ? 568.0 / 320.0 : 1752.0 / 960.0);
}

INSTANTIATE_TEST_SUITE_P (Table, EditorSize, ::testing::ValuesIn (sizeCases),
                          [] (const auto& info) {
                              return juce::String (info.param.name).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
                          });

using EditorSizing = EditorFixture;

TEST_F (EditorSizing, ViewSizesOfTheOtherModeChangeNothing)
{
    auto& e = openEditor();
    e.applyMobileViewSize (2);
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 1752, 960));

    processor->setMobileEditor (true);
    e.applyDesktopViewSize (1);
    EXPECT_EQ (e.getBounds(), juce::Rectangle<int> (0, 0, 568, 320));
}

TEST_F (EditorSizing, ARestoredStateResizesTheOpenEditorOnItsTimer)
{
    processor->editorWidth = 1168;
    processor->editorHeight = 640;
    processor->mobileEditor = false;
    juce::MemoryBlock state;
    processor->getStateInformation (state);
    processor->editorWidth = -1;
    processor->editorHeight = -1;

    auto& e = openEditor();
    ASSERT_EQ (e.getWidth(), 1752);

    processor->setStateInformation (state.getData(), (int) state.getSize());
    ASSERT_TRUE (zor::test::deliverPostedMessages()); // the state's message-thread half

    // Not before the timer: the host may still be settling its window.
    EXPECT_EQ (e.getWidth(), 1460); // the state's desktop size 5 was applied at once
    e.timerCallback();
    EXPECT_EQ (e.getWidth(), 1168);
    EXPECT_EQ (e.getHeight(), 640);
    e.timerCallback(); // nothing pending any more
    EXPECT_EQ (e.getWidth(), 1168);
}
} // namespace
