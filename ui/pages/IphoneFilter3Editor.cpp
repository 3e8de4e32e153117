/*
 * Builds the page of the third filter on the fixed parameters 47 to 51, with the on/off toggle
 * first and the mix last.
 */
#include "ui/pages/IphoneFilter3Editor.h"

using namespace pages;

IphoneFilter3Editor::IphoneFilter3Editor(ZorAudioProcessor* p, FlickListener* f)
    : SectionPage(p, f)
{
    // Stages move in whole steps from 2 to 24; resonance and mix run from -10 to 10, so their
    // midpoint is 0.
    addRows({
        title("FILTER 3", at(8, 8, 120, 24)),
        toggle("ENABLED", 47, at(168, 8, 112, 24)),
        knob(48, mid(-228, 80, 56, 56), 2, 24, 1, blue),     // stages
        knob(49, mid(-96, 80, 56, 56), 0, 10, 0.1, blue),    // frequency
        knob(50, mid(40, 80, 56, 56), -10, 10, 0.1, blue),   // resonance
        knob(51, mid(172, 80, 56, 56), -10, 10, 0.1, red),   // mix
        label("STAGES", mid(-236, 48, 72, 24)),
        label("FREQUENCY", mid(-120, 48, 104, 24)),
        label("RESONANCE", mid(16, 48, 104, 24)),
        label("MIX", mid(164, 48, 72, 24)),
    });
    bindRows();
    finishPage();
}

IphoneFilter3Editor::~IphoneFilter3Editor()
{
    releaseControls();
}
