/*
 * Builds one page for two neighbouring matrix slots from a single table whose parameters are
 * shifted by the slot given to the constructor.
 */
#include "ui/pages/IphoneModEditor.h"

using namespace pages;

IphoneModEditor::IphoneModEditor(ZorAudioProcessor* p, FlickListener* f, int slot)
    : SectionPage(p, f), firstSlot(slot), parameterOffset(4 * slot)
{
    // Each slot takes four parameters: slot 2 gives 84 + 8 = 92, so the page covers 92 to 95 and
    // 96 to 99.
    const int a = firstParameter + parameterOffset; // slot A; slot B from a + 4
    addRows({
        title("MOD 1", at(8, 8, 88, 24)),
        title("MOD 2", mid(8, 8, 88, 24)),
        knob(a + 3, mid(-104, 80, 56, 56), -10, 10, 0.1, yellow),
        knob(a + 7, mid(164, 80, 56, 56), -10, 10, 0.1, yellow),
        combo(a, mid(-256, 64, 108, 24)),
        combo(a + 1, mid(-256, 104, 108, 24)),
        combo(a + 2, mid(-122, 48, 108, 24)),
        combo(a + 4, mid(12, 64, 108, 24)),
        combo(a + 5, mid(12, 104, 108, 24)),
        combo(a + 6, mid(146, 48, 108, 24)),
    });
    // The titles must stay rows 0 and 1; slot 2 shows MOD 3 and MOD 4.
    control<juce::Label>(0).setText("MOD " + juce::String(slot + 1), juce::dontSendNotification);
    control<juce::Label>(1).setText("MOD " + juce::String(slot + 2), juce::dontSendNotification);

    bindRows({ a, a + 1, a + 2, a + 3, a + 4, a + 5, a + 6, a + 7 });
    finishPage();
}

IphoneModEditor::~IphoneModEditor()
{
    releaseControls();
}
