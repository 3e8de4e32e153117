#pragma once

#include "processor/core/ProcessorTestSupport.h"
#include "support/HeadlessUi.h"
#include "ui/shell/ZorAudioProcessorEditor.h"

#include <memory>

namespace shell_test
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
    static juce::AudioProcessorEditor* makeEditor (ZorAudioProcessor& p) { return new ZorAudioProcessorEditor (p); }

    void SetUp() override
    {
        ZorAudioProcessor::setEditorFactory (&makeEditor);
        processor = std::make_unique<ZorAudioProcessor>();
    }

    void TearDown() override
    {
        closeEditor();
        processor.reset();
    }

    ZorAudioProcessorEditor& openEditor()
    {
        editor.reset (dynamic_cast<ZorAudioProcessorEditor*> (processor->createEditorIfNeeded()));
        EXPECT_NE (editor, nullptr);
        return *editor;
    }

    void closeEditor()
    {
        if (editor != nullptr)
            processor->editorBeingDeleted (editor.get());
        editor.reset();
    }

    // The view's scale as drawn: its transform applied to its width.
    static float viewScale (const juce::Component& view)
    {
        return view.getTransform().mat00;
    }

    std::unique_ptr<ZorAudioProcessor> processor;
    std::unique_ptr<ZorAudioProcessorEditor> editor;
};

} // namespace shell_test
