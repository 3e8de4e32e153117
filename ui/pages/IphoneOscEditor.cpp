/*
 * Builds one oscillator page from a table shared by all four oscillators, with the parameters
 * offset by the oscillator index. The last oscillator keeps the same controls and changes two
 * captions. The page also paints a short bar on the shared background.
 */
#include "ui/pages/IphoneOscEditor.h"

using namespace pages;

IphoneOscEditor::IphoneOscEditor(ZorAudioProcessor* p, FlickListener* f, int n)
    : SectionPage(p, f), oscIndex(n)
{
    // Nine parameters in a row per oscillator: index 3 uses 27 to 35, while its waveform choice
    // sits apart at 130 + 3 = 133.
    const int base = 9 * n;
    addRows({
        title("OSC 1", at(8, 8, 94, 24)),
        toggle("SYNC", base, at(256, 8, 80, 24)),
        toggle("OUT 1", base + 7, at(352, 8, 80, 24)),
        toggle("OUT 2", base + 8, at(448, 8, 80, 24)),
        knob(base + 1, mid(-228, 80, 56, 56), -36, 36, 1, cyan),   // semitones
        knob(base + 2, mid(-148, 80, 56, 56), -50, 50, 1, cyan),   // tune (cents)
        knob(base + 3, mid(-68, 80, 56, 56), 0, 10, 0.1, red),     // saw level
        knob(base + 4, mid(12, 80, 56, 56), 0, 10, 0.1, red),      // second waveform level
        knob(base + 5, mid(92, 80, 56, 56), 0, 10, 0.1, red),      // pulse (osc 4: noise) level
        knob(base + 6, mid(172, 80, 56, 56), 0, 10, 0.1, yellow),  // pulse width (osc 4: lo-fi)
        combo(130 + n, at(280, 48, 88, 24), "TRI").justified(juce::Justification::centred),
        label("SEMI", mid(-228, 48, 56, 24)),
        label("TUNE", mid(-148, 48, 56, 24)),
        label("SAW", mid(-68, 48, 56, 24)),
        label("PWM\n", mid(92, 48, 56, 24)),
        label("WIDTH", mid(172, 48, 56, 24)),
    });

    control<juce::Label>(0).setText("OSC " + juce::String(n + 1), juce::dontSendNotification);
    if (n == 3)
    {
        // 14 and 15 are the rows of the PWM and WIDTH labels; a row inserted above them in the
        // table would shift both.
        control<juce::Label>(14).setText("NOISE", juce::dontSendNotification);
        control<juce::Label>(15).setText("LO-FI", juce::dontSendNotification);
    }

    bindRows({ base, base + 1, base + 2, base + 3, base + 4, base + 5, base + 6, base + 7, base + 8, 130 + n });
    finishPage();
}

IphoneOscEditor::~IphoneOscEditor()
{
    releaseControls();
}

void IphoneOscEditor::paint(juce::Graphics& g)
{
    // The base fills the whole page, so it must paint before the bar.
    SectionPage::paint(g);
    // The bar between the pulse and width labels.
    g.setColour(juce::Colour(textColour));
    g.fillRect(430, 59, 24, 2);
}
