#include "ui/views/MacCardComponent.h"

#include "ui/shell/StandaloneServices.h"
#include "ui/shell/ZorAudioProcessorEditor.h"

MacCardComponent::MacCardComponent (ZorAudioProcessor* p)
    : StandInView (p, "MacCardComponent", 1752, 960)
{
    auto withEditor = [this] (auto action) {
        return [this, action] {
            if (auto* editor = ZorAudioProcessorEditor::of (*processor))
                action (*editor);
        };
    };

    addButton (TRANS ("Settings"), withEditor ([] (ZorAudioProcessorEditor& e) { e.showSettings (true); }));
    addButton (TRANS ("Info"), withEditor ([] (ZorAudioProcessorEditor& e) { e.showInfo (true); }));
    addButton (TRANS ("Programs"), withEditor ([] (ZorAudioProcessorEditor& e) {
        e.showProgramList (! e.isProgramListOpen(), false);
    }));
    if (isStandaloneApplication())
        addButton (TRANS ("Load"), [this] { processor->loadCurrentProgramWithUI(); });
}
