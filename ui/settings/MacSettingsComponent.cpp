#include "ui/settings/MacSettingsComponent.h"

#include "ui/shell/ZorAudioProcessorEditor.h"
#include "ui/shell/StandaloneServices.h"

MacSettingsComponent::MacSettingsComponent (ZorAudioProcessor* p)
    : StandInView (p, "MacSettingsComponent", 876, 444)
{
    setTransform (juce::AffineTransform::scale (2.0f));

    addButton ("X", [this] {
        if (auto* editor = ZorAudioProcessorEditor::of (*processor))
            editor->showSettings (false);
    });
    addButton (TRANS ("Audio/MIDI"), [] { showAudioSettings(); });
    addButton (TRANS ("Mobile View"), [this] { processor->setMobileEditor (true); });
}
