#pragma once

// The instrument's editor opened and closed the way a host does it: the processor creates it
// (and knows it as its active editor), and is told before it is deleted.

#include "processor/ZorAudioProcessor.h"
#include "ui/app/ZorAudioProcessorEditor.h"

#include <memory>

namespace zor::test
{
// The factory the processor's createEditor calls: install with ZorAudioProcessor::setEditorFactory.
inline juce::AudioProcessorEditor* makeInstrumentEditor (ZorAudioProcessor& p) { return new ZorAudioProcessorEditor (p); }

inline std::unique_ptr<ZorAudioProcessorEditor> openInstrumentEditor (ZorAudioProcessor& p)
{
    return std::unique_ptr<ZorAudioProcessorEditor> (dynamic_cast<ZorAudioProcessorEditor*> (p.createEditorIfNeeded()));
}

inline void closeInstrumentEditor (std::unique_ptr<ZorAudioProcessorEditor>& editor)
{
    if (editor != nullptr)
        editor->processor.editorBeingDeleted (editor.get());
    editor.reset();
}
} // namespace zor::test
