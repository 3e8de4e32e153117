/*
 * Builds the page of breath and master controls from one table of rows, binds them in an order of
 * its own and finishes the page.
 */
#include "ui/pages/IphoneMasterEditor.h"

using namespace pages;

IphoneMasterEditor::IphoneMasterEditor(ZorAudioProcessor* p, FlickListener* f)
    : SectionPage(p, f)
{
    addRows({
        plainTitle("MASTER", at(112, 8, 128, 24)),
        knob(121, mid(-76, 80, 56, 56), -18, 18, 0.1, blue),    // EQ low gain
        knob(122, mid(12, 80, 56, 56), -18, 18, 0.1, blue),     // EQ high gain
        knob(128, mid(100, 80, 56, 56), -50, 50, 1, cyan),      // tune (cents)
        knob(129, mid(188, 80, 56, 56), 0, 10, 0.1, red),       // volume
        label("EQ LOW", mid(-92, 48, 88, 24)),
        label("EQ HIGH", mid(-4, 48, 88, 24)),
        label("TUNE", mid(84, 48, 88, 24)),
        label("VOLUME", mid(172, 48, 88, 24)),
        knob(144, mid(-260, 80, 56, 56), 0, 25, 0.1, green),    // breath response
        label("RESPONSE", mid(-276, 48, 88, 24)),
        plainTitle("BREATH", at(8, 8, 128, 24)),
        knob(151, mid(-164, 80, 56, 56), 0, 10, 0.1, cyan),     // analog
        label("ANALOG", mid(-180, 48, 88, 24)),
    });
    // Binding follows this list, not the table: rows 9 and 12 come first, then rows 1 to 4. A knob
    // left out here would stay unbound.
    bindRows({ 144, 151, 121, 122, 128, 129 });
    finishPage();
}

IphoneMasterEditor::~IphoneMasterEditor()
{
    releaseControls();
}
