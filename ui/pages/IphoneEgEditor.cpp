/*
 * Builds the page of one envelope in a fixed order: add the controls, bind them, then finish.
 */
#include "ui/pages/IphoneEgEditor.h"

using namespace pages;

IphoneEgEditor::IphoneEgEditor(ZorAudioProcessor* p, FlickListener* f, int index)
    : SectionPage(p, f), egIndex(index)
{
    // Each envelope takes five consecutive parameters, so index 2 starts at 56 + 10 = 66 with
    // attack and ends at 70 with retrigger.
    const int base = 56 + 5 * index;
    addRows({
        knob(base, mid(-228, 80, 56, 56), 0, 10, 0.1, green),      // attack
        title("EG " + juce::String(index + 1), at(8, 8, 88, 24)),
        knob(base + 1, mid(-96, 80, 56, 56), 0, 10, 0.1, green),   // decay
        knob(base + 2, mid(40, 80, 56, 56), 0, 10, 0.1, green),    // sustain
        knob(base + 3, mid(172, 80, 56, 56), 0, 10, 0.1, green),   // release
        toggle("RETRIGGER", base + 4, at(104, 8, 120, 24)),
        label("ATTACK", mid(-236, 48, 72, 24)),
        label("DECAY", mid(-104, 48, 72, 24)),
        label("SUSTAIN", mid(24, 48, 88, 24)),
        label("RELEASE", mid(156, 48, 88, 24)),
    });
    bindRows({ base + 4, base, base + 1, base + 2, base + 3 });
    finishPage();
}

IphoneEgEditor::~IphoneEgEditor()
{
    // Done here so that callbacks stop before the base destructors run.
    releaseControls();
}
