#include "ui/pages/IphoneAmpEditor.h"

using namespace pages;

IphoneAmpEditor::IphoneAmpEditor(ZorAudioProcessor* p, FlickListener* f)
    : SectionPage(p, f)
{
    const juce::String breathSources = "BREATH|BRxEG1|BRxEG2|BRxEG3|BRxEG4";
    addRows({
        title("AMP 1", at(8, 8, 88, 24)),
        knob(52, mid(-228, 80, 56, 56), 0, 10, 0.1, red),     // amp 1 level
        knob(53, mid(-96, 80, 56, 56), 0, 10, 0.1, yellow),   // amp 1 breath
        knob(54, mid(40, 80, 56, 56), 0, 10, 0.1, red),       // amp 2 level
        knob(55, mid(172, 80, 56, 56), 0, 10, 0.1, yellow),   // amp 2 breath
        label("LEVEL", mid(-236, 48, 72, 24)),
        title("AMP 2", mid(8, 8, 88, 24)),
        label("LEVEL", mid(32, 48, 72, 24)),
        // Each breath-source box stands over its breath knob as that knob's label.
        combo(148, mid(-120, 48, 104, 24), breathSources),
        combo(149, mid(148, 48, 104, 24), breathSources),
    });
    bindRows();
    finishPage();
}

IphoneAmpEditor::~IphoneAmpEditor()
{
    releaseControls();
}
