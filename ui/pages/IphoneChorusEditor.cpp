/*
 * Sets up the chorus page with three knobs on effect parameters 1 to 3.
 */
#include "ui/pages/IphoneChorusEditor.h"

using namespace pages;

IphoneChorusEditor::IphoneChorusEditor(ZorAudioProcessor* p, FlickListener* f)
    : EffectPage(p, f, chorus, "ZOR Chorus", "CHORUS")
{
    // The skew of 0.5 gives low rates more travel: the middle of the knob is about 2.5, not 5.
    addKnob(1, "RATE", -200, 88, 0.02, 10, 0.02, green, 0.5).setLookAndFeel(&hzLookAndFeel);
    addKnob(2, "DEPTH", 0, 88, 0, 10, 0.1, yellow);
    addKnob(3, "MIX", 200, 88, 0, 10, 0.1, red);
    finishEffectPage();
}

IphoneChorusEditor::~IphoneChorusEditor()
{
    releaseControls(); // before the look-and-feel goes
}
