/*
 * Builds the reverb page from four knobs through the shared effect page, and releases them before
 * this class's own part is destroyed.
 */
#include "ui/pages/IphoneReverbEditor.h"

using namespace pages;

IphoneReverbEditor::IphoneReverbEditor(ZorAudioProcessor* p, FlickListener* f)
    : EffectPage(p, f, reverb, "ZOR Reverb", "REVERB")
{
    addKnob(1, "ROOM SIZE", -200, 88, 0, 10, 0.1, silver);
    addKnob(2, "WIDTH", -68, 72, 0, 10, 0.1, silver);
    addKnob(3, "HIGH DAMP", 68, 88, 0, 10, 0.1, cyan);
    addKnob(4, "WET/DRY", 200, 88, 0, 10, 0.1, red);
    finishEffectPage();
}

IphoneReverbEditor::~IphoneReverbEditor()
{
    releaseControls();
}
