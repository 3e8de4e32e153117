#include "ui/pages/IphoneExciterEditor.h"

using namespace pages;

IphoneExciterEditor::IphoneExciterEditor(ZorAudioProcessor* p, FlickListener* f)
    : SectionPage(p, f)
{
    addRows({
        title("EXCITER", at(8, 8, 112, 24)),
        title("ENHANCER", at(240, 8, 128, 24)),
        knob(123, mid(-228, 80, 56, 56), 0, 10, 0.1, blue),     // exciter frequency
        knob(124, mid(-128, 80, 56, 56), -10, 10, 0.1, red),    // exciter mix
        knob(125, mid(-28, 80, 56, 56), 0, 50, 0.1, silver),    // enhancer delay L (ms)
        knob(126, mid(72, 80, 56, 56), 0, 50, 0.1, silver),     // enhancer delay R (ms)
        // Only the upper half of the enhancer mix: a negative value shows at the minimum
        // and stays in the parameter until the knob is moved.
        knob(127, mid(172, 80, 56, 56), 0, 10, 0.1, red),
        label("FREQ", mid(-244, 48, 88, 24)),
        label("MIX", mid(-144, 48, 88, 24)),
        label("DELAY L", mid(-44, 48, 88, 24)),
        label("DELAY R", mid(56, 48, 88, 24)),
        label("MIX", mid(156, 48, 88, 24)),
    });
    bindRows();
    finishPage();
}

IphoneExciterEditor::~IphoneExciterEditor()
{
    releaseControls();
}
