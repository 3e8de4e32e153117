/*
 * Builds the page of one delay: the index, added to delay1, picks the effect, while the titles
 * count from one, so index 1 shows DELAY 2. The five knobs stand in one row, 100 apart and centred
 * on 0.
 */
#include "ui/pages/IphoneDelayEditor.h"

using namespace pages;

IphoneDelayEditor::IphoneDelayEditor(ZorAudioProcessor* p, FlickListener* f, int index)
    : EffectPage(p, f, delay1 + index, "ZOR Delay" + juce::String(index + 1), "DELAY " + juce::String(index + 1)),
      delayIndex(index)
{
    addKnob(1, "TIME", -200, 88, 0.001, 2, 0.001, silver, 0.5).setLookAndFeel(&secLookAndFeel);
    addKnob(2, "FEEDBACK", -100, 88, 0, 10, 0.1, yellow);
    addKnob(3, "LOWPASS", 0, 88, 10, 20000, 10, cyan, 0.25).setLookAndFeel(&hzLookAndFeel);
    addKnob(4, "HIGHPASS", 100, 88, 10, 20000, 10, cyan, 0.25).setLookAndFeel(&hzLookAndFeel);
    addKnob(5, "WET/DRY", 200, 88, 0, 10, 0.1, red);
    finishEffectPage();
}

IphoneDelayEditor::~IphoneDelayEditor()
{
    releaseControls(); // before the look-and-feels go
}
