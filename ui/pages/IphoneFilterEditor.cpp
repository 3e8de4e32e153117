/*
 * Builds the page of filter 1 or 2 from one layout, with the index choosing the parameters and the
 * title.
 */
#include "ui/pages/IphoneFilterEditor.h"

using namespace pages;

IphoneFilterEditor::IphoneFilterEditor(ZorAudioProcessor* p, FlickListener* f, int index)
    : SectionPage(p, f), filterIndex(index)
{
    // Index 1 gives 41, so that filter uses 41 (type) to 45 (breath amount); its breath source
    // lies outside this block, at 146 + 1 = 147.
    const int base = 36 + 5 * index;
    // The combo texts are placeholders: initialize replaces them when the bound parameter is a
    // choice.
    addRows({
        title("FILTER " + juce::String(index + 1), at(8, 8, 120, 24)),
        knob(base + 1, mid(-128, 80, 56, 56), 0, 10, 0.1, blue),     // cutoff
        knob(base + 2, mid(-28, 80, 56, 56), 0, 10, 0.1, blue),      // resonance
        knob(base + 4, mid(72, 80, 56, 56), -10, 10, 0.1, yellow),   // breath amount
        knob(base + 3, mid(172, 80, 56, 56), -10, 10, 0.1, yellow),  // key tracking
        combo(base, mid(-244, 96, 88, 24), "LPF24|LPF12|HPF12|BPF12"),
        combo(146 + index, at(332, 48, 104, 24), "BREATH|BRxEG1|BRxEG2|BRxEG3|BRxEG4"),
        label("FREQ", mid(-128, 48, 56, 24)),
        label("RESO", mid(-28, 48, 56, 24)),
        label("KEY TRK", mid(164, 48, 72, 24)),
        label("TYPE", mid(-236, 48, 72, 24)),
    });
    bindRows();
    finishPage();
}

IphoneFilterEditor::~IphoneFilterEditor()
{
    releaseControls();
}
