/*
 * Builds the controls of the performance view, hands their addresses to the base class and then
 * calls initialize(). The view keeps ownership of the controls, while the base's handleButton()
 * serves every click except the one on MAIN VIEW. Held notes are released on both ways out, the
 * MAIN VIEW click and the destructor.
 */
#include "ui/views/IphoneLiveViewComponent.h"

#include "ui/shell/Controls.h"
#include "ui/views/ViewControls.h"
#include "widgets/Q7Led.h"

IphoneLiveViewComponent::IphoneLiveViewComponent (ZorAudioProcessor* p)
    : MainComponentBase (p)
{
    using zor::controls::makeLabel;
    using zor::controls::makeTextButton;
    using zor::controls::place;
    const auto left = juce::Justification::centredLeft;

    visualiserView = std::make_unique<juce::AudioVisualiserComponent> (1);
    place (*this, *visualiserView);
    mainViewButton = makeTextButton ("MAIN VIEW");
    place (*this, *mainViewButton, { 8, 280, 72, 24 });
    previousButton = makeTextButton ("<");
    place (*this, *previousButton, { 16, 72, 120, 112 });
    followingButton = makeTextButton (">");
    place (*this, *followingButton, { 152, 72, 120, 112 });
    // Entry n of both lists shares a row; the rows go up from y = 168 to y = 72 in steps of 24.
    indicators.addTo (*this, 15.0f,
                      { { 296, 168, 72, 16 }, { 296, 144, 72, 16 }, { 296, 120, 72, 16 }, { 296, 96, 72, 16 }, { 296, 72, 72, 16 } },
                      { { 376, 168, 176, 16 }, { 376, 144, 176, 16 }, { 376, 120, 176, 16 }, { 376, 96, 176, 16 }, { 376, 72, 176, 16 } });
    nameLabel = zor::controls::makeProgramNameLabel ("Program Name", 50.0f, left);
    place (*this, *nameLabel, { 120, 8, 432, 56 });
    numberLabel = makeLabel ("000", 50.0f, juce::Justification::centredRight);
    place (*this, *numberLabel, { 16, 8, 104, 56 });
    keys.addTo (*this, keyboardState, 200);
    for (auto* b : { mainViewButton.get(), previousButton.get(), followingButton.get(), keys.octaveUp.get(), keys.octaveDown.get() })
        b->addListener (this);

    visualiser = visualiserView.get();
    prevButton = previousButton.get();
    nextButton = followingButton.get();
    indicators.fillSlots (pitchBendLed, glideLed, rawVibratoLed, vibratoLed, breathLed);
    programNameLabel = nameLabel.get();
    programNumberLabel = numberLabel.get();
    keyboard = keys.keyboard.get();
    octaveUpButton = keys.octaveUp.get();
    octaveDownButton = keys.octaveDown.get();

    // This calls resized(), which uses the visualiser and the keys, so both must exist by now.
    setSize (568, 320);
    initialize();
}

IphoneLiveViewComponent::~IphoneLiveViewComponent()
{
    // The audio thread hands blocks to the visualiser through the listener: unregister before
    // anything is deleted. Then let go of any key still held.
    stopListening();
    // The note-offs go out through the keyboard state's listeners, so this must come before the
    // view is removed as one.
    releaseHeldNotes();
    keyboardState.removeListener (this);
}

void IphoneLiveViewComponent::releaseHeldNotes()
{
    keyboardState.allNotesOff (0); // every channel
}

void IphoneLiveViewComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void IphoneLiveViewComponent::resized()
{
    MainComponentBase::resized(); // the keyboard's key width
    const int w = getWidth();
    visualiserView->setBounds (0, 264, w, 56);
    keys.layOut (w);
}

void IphoneLiveViewComponent::buttonClicked (juce::Button* button)
{
    if (button != mainViewButton.get())
    {
        handleButton (button);
        return;
    }
    // Without a main view as its parent, the view stays open and the click does nothing.
    if (auto* mainView = dynamic_cast<MainComponentBase*> (getParentComponent()))
    {
        // Done while the view is still whole: after the next call neither the view nor the button
        // may be touched.
        releaseHeldNotes();
        mainView->setLiveView (false); // deletes this view
    }
}
