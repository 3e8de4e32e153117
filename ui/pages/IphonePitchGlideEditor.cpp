/*
 * Builds the pitch and glide page from one table of rows and lets the base class bind and finish
 * it.
 */
#include "ui/pages/IphonePitchGlideEditor.h"

using namespace pages;

IphonePitchGlideEditor::IphonePitchGlideEditor(ZorAudioProcessor* p, FlickListener* f)
    : SectionPage(p, f)
{
    addRows({
        title("PITCH", at(8, 8, 94, 24)),
        knob(116, mid(-228, 80, 56, 56), -24, 24, 1, cyan),  // transpose
        knob(117, mid(-148, 80, 56, 56), 0, 24, 1, cyan),    // bend range, whole semitones
        knob(120, mid(-28, 80, 56, 56), 0, 10, 0.1, cyan),   // glide speed
        toggle("MIDI CONTROL", 118, at(344, 8, 144, 24)),
        title("GLIDE", at(248, 8, 94, 24)),
        combo(119, at(344, 88, 80, 24), "Time|Rate"),
        label("TRANS", mid(-236, 48, 72, 24)),
        label("BEND", mid(-156, 48, 72, 24)),
        label("RATE", mid(-36, 48, 72, 24)),
        leftLabel("MODE", mid(60, 48, 56, 24)),
        knob(150, mid(172, 80, 56, 56), 0, 10, 0.1, cyan),   // minimum glide speed
        label("MINIMUM", mid(164, 48, 72, 24)),
    });
    // With no list given, binding follows the table: 116, 117, 120, 118, 119, 150. Moving a row
    // therefore also moves its place in the binding order.
    bindRows();
    finishPage();
}

IphonePitchGlideEditor::~IphonePitchGlideEditor()
{
    releaseControls();
}
