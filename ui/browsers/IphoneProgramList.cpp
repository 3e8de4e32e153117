/*
 * Hosts the preset and community lists on tabs above an audition keyboard, and keeps a browsing
 * session open for its own lifetime. The constructor builds both lists before it calls
 * ProgramBrowsing::begin, and the destructor ends with restore. Keys played on the keyboard change
 * keyboardState, whose callbacks hand the notes on with the processor. Opening the browser and
 * sliding the keyboard both end in relayout, which sizes the tabs and pages according to
 * keyboardShown.
 */
#include "ui/browsers/IphoneProgramList.h"

#include "processor/ZorAudioProcessor.h"
#include "ui/browsers/IphoneCommunityListComponent.h"
#include "ui/browsers/IphonePresetListComponent.h"
#include "ui/browsers/ProgramBrowsing.h"
#include "ui/shell/Controls.h"
#include "ui/shell/MainComponentBase.h"

namespace
{
// In force only while the pages are being added; the constructor replaces it with tabDepth
// afterwards.
constexpr int initialTabDepth = 29;

// Every slide of the browser: linear start, easing out, no proxy, fully opaque at the end.
void slide (juce::Component& component, juce::Rectangle<int> to)
{
    // The component reaches its target only after slideMs, so its position read right after this
    // call is not yet the final one.
    juce::Desktop::getInstance().getAnimator().animateComponent (&component, to, 1.0f, IphoneProgramList::slideMs, false,
                                                                 1.0, 0.0);
}
} // namespace

//==============================================================================
IphoneProgramList::MyTab::MyTab()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
}

void IphoneProgramList::MyTab::currentTabChanged (int newIndex, const juce::String&)
{
    // The index is negative when no tab is current, and there is no page to look at then.
    if (newIndex < 0 || newIndex >= getNumTabs())
        return;
    // The argument true includes the page's children, so a focused search box inside it loses the
    // focus as well.
    if (auto* page = getTabContentComponent (newIndex); page != nullptr && page->hasKeyboardFocus (true))
        page->giveAwayKeyboardFocus();
}

//==============================================================================
IphoneProgramList::IphoneProgramList (ZorAudioProcessor* p)
    : processor (p)
{
    tabs = std::make_unique<MyTab>();
    addAndMakeVisible (*tabs);
    tabs->setTabBarDepth (initialTabDepth);
    const juce::Colour tab (tabColour);
    // The last argument makes the tab box own the page and delete it. The order of the two calls
    // fixes the indices 0 and 1 that getPresetList and getCommunityList rely on.
    tabs->addTab (TRANS ("Presets"), tab, new IphonePresetListComponent (processor), true);
    tabs->addTab (TRANS ("Community"), tab, new IphoneCommunityListComponent (processor), true);
    tabs->setCurrentTabIndex (0);
    tabs->setBounds (0, 0, width, height);

    keyboardButton = zor::controls::makeIconButton (zor::images::HeaderIcon::keyboard);
    keyboardButton->addListener (this);
    addAndMakeVisible (*keyboardButton);

    // The keyboard refers to keyboardState, which is declared before it in the class and is
    // therefore destroyed after it.
    keyboard = std::make_unique<ZorKeyboard> (keyboardState);
    addAndMakeVisible (*keyboard);

    octaveUpButton = zor::controls::makeOctaveButton (TRANS (">"));
    octaveDownButton = zor::controls::makeOctaveButton (TRANS ("<"));
    for (auto* button : { octaveUpButton.get(), octaveDownButton.get() })
    {
        button->addListener (this);
        addAndMakeVisible (*button);
    }

    // The backup is the program current once the lists exist; the bank is then read again.
    ProgramBrowsing::begin (*processor);
    processor->reloadProgramBank (false);

    tabs->setOutline (0);
    tabs->setIndent (0);
    tabs->setTabBarDepth (tabDepth);

    // Runs resized(), so the keyboard and the buttons must exist by now. It also gives the
    // keyboard the width of 510 that the key width below is divided from; before this call that
    // width would not be set.
    setSize (width, height);

    keyboard->setAvailableRange (MainComponentBase::keyboardLowestKey, MainComponentBase::keyboardHighestKey);
    keyboard->setKeyWidth (static_cast<float> (keyboard->getWidth()) / MainComponentBase::keyboardWhiteKeys);
    keyboardState.addListener (this);

    // resized() has already put the keyboard in view, so only the flag is set here. The tabs and
    // pages still need relayout, as resized() does not place them.
    keyboardShown = true;
    relayout();
}

IphoneProgramList::~IphoneProgramList()
{
    // Keys still held are released in the engine (note off, breath 0) before the keyboard goes.
    keyboardState.allNotesOff (0);
    // Removed only after allNotesOff, because the note offs reach the engine through this
    // listener. Channel 0 there stands for all channels.
    keyboardState.removeListener (this);

    // Closed without OK or Cancel (with its editor): the auditioned program goes, the one
    // current at opening comes back, and program changes by MIDI or a host work again.
    ProgramBrowsing::restore (*processor);
}

void IphoneProgramList::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (groundColour));
}

void IphoneProgramList::resized()
{
    const int w = getWidth();
    const int h = getHeight();
    // At a width of 568 the button lands at x 8, and y 32 puts it below the tab bar of 24.
    keyboardButton->setBounds (w - 560, 32, 24, 24);
    // At a width of 568 the three parts fill the bottom strip without a gap: octave down from 0 to
    // 29, the keyboard from 29 to 539, octave up from 539 to 568.
    keyboard->setBounds (w / 2 - keyboardWidth / 2, h - keyboardHeight, keyboardWidth, keyboardHeight);
    octaveUpButton->setBounds (w - octaveButtonWidth, h - keyboardHeight, octaveButtonWidth, keyboardHeight);
    octaveDownButton->setBounds (0, h - keyboardHeight, octaveButtonWidth, keyboardHeight);
}

void IphoneProgramList::relayout()
{
    const int w = getWidth();
    const int h = getHeight();
    // Only the height is read, and a slide does not change it, so the result is right even while
    // the keyboard is still moving.
    const int k = keyboardShown ? keyboard->getHeight() : 0;
    const int d = tabs->getTabBarDepth();

    // At 568 x 320 with the keyboard shown, the tab box becomes 320 - 64 = 256 high and each page
    // 256 - 24 = 232. With it away they are 320 and 296. The pages are animated along with the tab
    // box so that they move together.
    slide (*tabs, { 0, 0, w, h - k });
    for (int i = 0; i < tabs->getNumTabs(); ++i)
        if (auto* page = tabs->getTabContentComponent (i))
            slide (*page, { 0, d, w, h - k - d });
}

void IphoneProgramList::slideKeyboard (bool show)
{
    const int w = getWidth();
    const int h = getHeight();
    // The present sizes are carried into the targets, so the slides change positions only.
    const int kw = keyboard->getWidth(), kh = keyboard->getHeight();
    const int bw = octaveUpButton->getWidth(), bh = octaveUpButton->getHeight();

    if (show)
    {
        for (juce::Component* c : { (juce::Component*) keyboard.get(), (juce::Component*) octaveUpButton.get(),
                                    (juce::Component*) octaveDownButton.get() })
            c->setVisible (true);
        slide (*keyboard, { (w - kw) / 2, h - kh, kw, kh });
        slide (*octaveUpButton, { w - bw, h - kh, bw, bh });
        slide (*octaveDownButton, { 0, h - kh, bw, bh });
    }
    else
    {
        // Out of view below and beside the panel, keeping their sizes.
        slide (*keyboard, { (w - kw) / 2, h, kw, kh });
        slide (*octaveUpButton, { w, h, bw, bh });
        slide (*octaveDownButton, { -bw, h, bw, bh });
    }
    // Must be set before relayout, which reads it to decide how much height the keyboard takes.
    keyboardShown = show;
    relayout();
}

void IphoneProgramList::buttonClicked (juce::Button* button)
{
    if (button == keyboardButton.get())
        slideKeyboard (! keyboardShown);
    else if (button == octaveUpButton.get() || button == octaveDownButton.get())
        MainComponentBase::stepKeyboardOctave (*keyboard, button == octaveUpButton.get());
}

void IphoneProgramList::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    // Note on and note off take the same route and differ only in the flag.
    MainComponentBase::sendKeyboardNote (processor, true, channel, note, velocity);
}

void IphoneProgramList::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    MainComponentBase::sendKeyboardNote (processor, false, channel, note, velocity);
}

IphonePresetListComponent* IphoneProgramList::getPresetList() const
{
    // The cast gives null when the page at this index is of another type.
    return dynamic_cast<IphonePresetListComponent*> (tabs->getTabContentComponent (0));
}

IphoneCommunityListComponent* IphoneProgramList::getCommunityList() const
{
    return dynamic_cast<IphoneCommunityListComponent*> (tabs->getTabContentComponent (1));
}
