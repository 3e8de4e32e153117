/*
 * Builds the phaser page from five knobs through the shared effect page and gives the rate knob a
 * look-and-feel of its own.
 */
#include "ui/pages/IphonePhaserEditor.h"

using namespace pages;

IphonePhaserEditor::IphonePhaserEditor(ZorAudioProcessor* p, FlickListener* f)
    : EffectPage(p, f, phaser, "ZOR Phaser", "PHASER")
{
    addKnob(1, "STEREO", -200, 72, 0, 10, 0.1, silver);
    // The knob only refers to hzLookAndFeel, which stays owned by this page.
    addKnob(2, "RATE", -100, 64, 0.02, 10, 0.02, green, 0.5).setLookAndFeel(&hzLookAndFeel);
    addKnob(3, "FEEDBACK", 0, 96, -10, 10, 0.1, cyan);
    addKnob(4, "HIGH DAMP", 100, 88, 0, 10, 0.1, cyan);
    addKnob(5, "WET/DRY", 200, 72, -10, 10, 0.1, red);
    finishEffectPage();
}

IphonePhaserEditor::~IphonePhaserEditor()
{
    releaseControls(); // before the look-and-feel goes
}
