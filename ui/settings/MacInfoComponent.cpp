#include "ui/settings/MacInfoComponent.h"

#include "ui/shell/ZorAudioProcessorEditor.h"

MacInfoComponent::MacInfoComponent (ZorAudioProcessor* p)
    : StandInView (p, "MacInfoComponent", 1752, 888)
{
    addButton ("X", [this] {
        if (auto* editor = ZorAudioProcessorEditor::of (*processor))
            editor->showInfo (false);
    });
}
