#include "ui/pages/IphoneLfoEditor.h"

#include "engine/ZorCore.h"

using namespace pages;

IphoneLfoEditor::IphoneLfoEditor(ZorAudioProcessor* p, FlickListener* f)
    : SectionPage(p, f)
{
    const int first = addRows({
        plainTitle("LFO 1", at(8, 8, 88, 24)),
        knob(79, mid(-164, 80, 56, 56), 0, 10, 0.1, green),   // LFO 1 speed
        knob(83, mid(108, 80, 56, 56), 0, 10, 0.1, green),    // LFO 2 speed
        toggle("NOTE", 77, mid(-92, 80, 80, 24)),
        toggle("BPM", 78, mid(-92, 112, 80, 24)),
        toggle("NOTE", 81, mid(180, 80, 80, 24)),
        toggle("BPM", 82, mid(180, 112, 80, 24)),
        plainTitle("LFO 2", mid(8, 8, 88, 24)),
        combo(76, mid(-252, 96, 72, 24), "SAW|TRI|SQU"),
        combo(80, mid(20, 96, 72, 24), "SAW|TRI|SQU"),
        label("WAVE", mid(-252, 48, 72, 24)),
        label("RATE", mid(-172, 48, 72, 24)),
        label("SYNC", mid(-92, 48, 72, 24)),
        label("WAVE", mid(20, 48, 72, 24)),
        label("RATE", mid(100, 48, 72, 24)),
        label("SYNC", mid(180, 48, 72, 24)),
    });
    speedRow = first + 1;
    // "LFO 2" shows in the look-and-feel's own label colour.
    control<juce::Label>(first + 7).removeColour(juce::Label::textColourId);

    ledRow = addPicture(std::make_unique<ZorLed>(), -1, mid(-114, 78, 8, 8));
    addPicture(std::make_unique<ZorLed>(), -1, mid(158, 78, 8, 8));
    beatRow = addRows({
        knob(138, mid(-164, 80, 56, 56), 0, 22, 1, green),    // LFO 1 beat
        knob(139, mid(108, 80, 56, 56), 0, 22, 1, green),     // LFO 2 beat
    });

    for (int n = 0; n < numLfos; ++n)
        activityLed(n).setLedColour(juce::Colour(0xffff0000));
    showSyncedKnobs();

    bindRows({ 79, 83, 76, 80, 77, 81, 78, 82, 138, 139 });
    for (int n = 0; n < numLfos; ++n)
        beatKnob(n).setLookAndFeel(&bpmLookAndFeel);
    finishPage();
}

IphoneLfoEditor::~IphoneLfoEditor()
{
    releaseControls(); // before the flag and the look-and-feel go
}

void IphoneLfoEditor::parameterValueChanged(int parameterIndex, float newValue)
{
    SectionPage::parameterValueChanged(parameterIndex, newValue);
    syncDisplayDirty.store(true);
}

void IphoneLfoEditor::timerCallback()
{
    SectionPage::timerCallback();

    // The audio thread adds every rendered sample's LFO output to the sum and 1 to the
    // count; each is taken and restarted in one step, so no sample is lost between a read
    // and a reset. Without samples (no audio running) the LED keeps the last level.
    auto& engine = *processor->engine;
    for (int n = 0; n < numLfos; ++n)
    {
        const float sum = engine.lfoActivitySum[n].exchange(0.0f);
        const int count = engine.lfoActivityCount[n].exchange(0);
        const float level = count > 0 ? sum / static_cast<float>(count) : engine.lfoActivityAverage[n].load();
        engine.lfoActivityAverage[n].store(level);
        activityLed(n).setValue(level);
    }

    if (syncDisplayDirty.exchange(false))
        showSyncedKnobs();
}

void IphoneLfoEditor::showSyncedKnobs()
{
    for (int n = 0; n < numLfos; ++n)
    {
        const bool synced = processor->getHostParameterValue(tempoSyncParameter(n)) >= 0.5f;
        beatKnob(n).setVisible(synced);
        speedKnob(n).setVisible(!synced);
    }
}
