#pragma once

#include "processor/core/ProcessorTestSupport.h"
#include "support/HeadlessUi.h"
#include "support/InstrumentEditor.h"
#include "ui/app/ZorAudioProcessorEditor.h"

#include <memory>

namespace app_test
{

// These tests never use an X server (set before the test environment starts the framework).
inline const bool detachedFromDisplay = [] {
    zor::test::detachFromAnyDisplay();
    return true;
}();

// A processor whose createEditor gives the instrument's editor, and that editor opened the
// way a host or the standalone window opens it (so the processor knows it as its editor).
struct EditorFixture : ::testing::Test
{
    void SetUp() override
    {
        ZorAudioProcessor::setEditorFactory (&zor::test::makeInstrumentEditor);
        processor = std::make_unique<ZorAudioProcessor>();
    }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
    }

    ZorAudioProcessorEditor& openEditor()
    {
        editor = zor::test::openInstrumentEditor (*processor);
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    void closeEditor() { zor::test::closeInstrumentEditor (editor); }

    // The view's scale as drawn: its transform applied to its width.
    static float viewScale (const juce::Component& view)
    {
        return view.getTransform().mat00;
    }

    std::unique_ptr<ZorAudioProcessor> processor;
    std::unique_ptr<ZorAudioProcessorEditor> editor;
};

} // namespace app_test
