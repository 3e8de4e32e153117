#include "ui/views/IphoneMainComponent.h"

#include "ui/shell/ZorAudioProcessorEditor.h"

IphoneMainComponent::IphoneMainComponent (ZorAudioProcessor* p)
    : StandInView (p, "IphoneMainComponent", 568, 320)
{
    addButton (TRANS ("Settings"), [this] {
        if (auto* editor = ZorAudioProcessorEditor::of (*processor))
            editor->showSettings (true);
    });
    addButton (TRANS ("Programs"), [this] {
        if (auto* editor = ZorAudioProcessorEditor::of (*processor))
            editor->showProgramList (true, false);
    });
}
