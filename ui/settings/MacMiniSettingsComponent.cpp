#include "ui/settings/MacMiniSettingsComponent.h"

#include "ui/shell/ZorAudioProcessorEditor.h"
#include "ui/shell/StandaloneServices.h"

MacMiniSettingsComponent::MacMiniSettingsComponent (ZorAudioProcessor* p)
    : StandInView (p, "MacMiniSettingsComponent", 568, 320)
{
    addButton ("X", [this] {
        if (auto* editor = ZorAudioProcessorEditor::of (*processor))
            editor->showSettings (false);
    });
    addButton (TRANS ("Audio/MIDI"), [] { showAudioSettings(); });
    addButton (TRANS ("Desktop View"), [this] { processor->setMobileEditor (false); });
}
