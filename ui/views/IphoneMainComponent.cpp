/*
 * Puts together the phone-sized main view: tabbed section pagers at the top, a row of header
 * buttons below them, and the visualiser, indicators and keyboard at the bottom. The constructor
 * makes the controls, gives the base class the addresses of those it acts on, and calls
 * initialize() last. From then on buttonClicked() serves save, load and the program list itself
 * and leaves the other buttons to the base's handleButton(). The timer fades out the loading
 * overlay once the wave tables are loaded, and createPanel() builds the panels in their phone
 * versions.
 */
#include "ui/views/IphoneMainComponent.h"

#include "ui/LoadingComponent.h"
#include "ui/browsers/IphoneMiniProgramList.h"
#include "ui/browsers/IphoneProgramListForWrite.h"
#include "ui/pages/IphoneAmpEditor.h"
#include "ui/pages/IphoneChorusEditor.h"
#include "ui/pages/IphoneDelayEditor.h"
#include "ui/pages/IphoneEditorFrameBase.h"
#include "ui/pages/IphoneEgEditor.h"
#include "ui/pages/IphoneExciterEditor.h"
#include "ui/pages/IphoneFilter3Editor.h"
#include "ui/pages/IphoneFilterEditor.h"
#include "ui/pages/IphoneLfoEditor.h"
#include "ui/pages/IphoneMasterEditor.h"
#include "ui/pages/IphoneModEditor.h"
#include "ui/pages/IphoneOscEditor.h"
#include "ui/pages/IphonePhaserEditor.h"
#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/pages/IphoneReverbEditor.h"
#include "ui/pages/IphoneRoutingEditor.h"
#include "ui/settings/IphoneSettingsComponent.h"
#include "ui/shell/Controls.h"
#include "ui/shell/StandaloneServices.h"
#include "ui/shell/ViewHost.h"
#include "ui/views/IphoneLiveViewComponent.h"
#include "ui/views/ViewControls.h"
#include "widgets/Q7Led.h"

using zor::images::HeaderIcon;
using zor::controls::buttonColour;

namespace
{
const juce::Colour tabColour (0xffd3d3d3);
const juce::Colour headerBandColour (0xff303030);
const juce::Colour dimTextColour (0x80ffffff);

// The pagers of the tab bar, in order, each filled with its pages.
template <typename Frame>
std::unique_ptr<IphoneEditorFrameBase> makePager (ZorAudioProcessor* processor,
                                                  std::function<void (ZorAudioProcessor*, IphoneEditorFrameBase&)> fill)
{
    // The pages go in first, so that page 0 exists when goToPage() asks for it.
    auto pager = std::make_unique<Frame> (processor);
    fill (processor, *pager);
    pager->goToPage (0, false);
    return pager;
}

template <typename Page, typename... Args>
void add (ZorAudioProcessor* processor, IphoneEditorFrameBase& pager, Args... args)
{
    // Extra arguments follow the processor and the pager: for the third oscillator page the
    // constructor gets (processor, &pager, 2).
    pager.pages.add (new Page (processor, &pager, args...));
}

struct SectionTab
{
    const char* name;
    std::function<std::unique_ptr<IphoneEditorFrameBase> (ZorAudioProcessor*)> make;
};

const std::vector<SectionTab>& sectionTabTable()
{
    using P = ZorAudioProcessor*;
    using F = IphoneEditorFrameBase&;
    // Filled on the first call and kept for later views. The entries take the processor as an
    // argument and capture nothing, so none is tied to the first view's processor. Their order is
    // the order of the tabs.
    static const std::vector<SectionTab> table {
        { "OSC", [] (P p) { return makePager<IphoneOscEditorFrame> (p, [] (P p, F f) {
              for (int i = 0; i < 4; ++i)
                  add<IphoneOscEditor> (p, f, i);
              add<IphonePitchGlideEditor> (p, f);
          }); } },
        { "FLT", [] (P p) { return makePager<IphoneFilterEditorFrame> (p, [] (P p, F f) {
              add<IphoneFilterEditor> (p, f, 0);
              add<IphoneFilterEditor> (p, f, 1);
              add<IphoneFilter3Editor> (p, f);
              add<IphoneRoutingEditor> (p, f);
          }); } },
        { "AMP", [] (P p) { return makePager<IphoneAmpEditorFrame> (p, [] (P p, F f) { add<IphoneAmpEditor> (p, f); }); } },
        { "EG/LFO", [] (P p) { return makePager<IphoneEgLfoEditorFrame> (p, [] (P p, F f) {
              for (int i = 0; i < 4; ++i)
                  add<IphoneEgEditor> (p, f, i);
              add<IphoneLfoEditor> (p, f);
          }); } },
        { "MOD", [] (P p) { return makePager<IphoneModEditorFrame> (p, [] (P p, F f) {
              // The step of two gives four pages, built with 0, 2, 4 and 6.
              for (int slot = 0; slot < 8; slot += 2)
                  add<IphoneModEditor> (p, f, slot);
          }); } },
        { "FX", [] (P p) { return makePager<IphoneFxEditorFrame> (p, [] (P p, F f) {
              add<IphoneExciterEditor> (p, f);
              add<IphonePhaserEditor> (p, f);
              add<IphoneChorusEditor> (p, f);
              add<IphoneDelayEditor> (p, f, 0);
              add<IphoneDelayEditor> (p, f, 1);
              add<IphoneReverbEditor> (p, f);
          }); } },
        { "MASTER", [] (P p) { return makePager<IphoneMasterEditorFrame> (p, [] (P p, F f) { add<IphoneMasterEditor> (p, f); }); } },
    };
    return table;
}
} // namespace

IphoneMainComponent::IphoneMainComponent (ZorAudioProcessor* p)
    : MainComponentBase (p),
      animator (std::make_unique<juce::ComponentAnimator>())
{
    using zor::controls::makeLabel;
    using zor::controls::makeTextButton;
    using zor::controls::place;
    using zor::controls::makeIconButton;
    const auto left = juce::Justification::centredLeft;

    // The bottom strip and the header's name.
    visualiserView = std::make_unique<juce::AudioVisualiserComponent> (1);
    place (*this, *visualiserView);
    // Entry n of both lists shares a centre line: 296 + 12 and 304 + 4 both give 308. The rows go
    // up in steps of 16 px, so the 24 px high boxes of the first list overlap.
    indicators.addTo (*this, 10.0f,
                      { { 352, 296, 56, 24 }, { 352, 280, 56, 24 }, { 352, 264, 56, 24 }, { 352, 248, 56, 24 }, { 352, 232, 56, 24 } },
                      { { 400, 304, 152, 8 }, { 400, 288, 152, 8 }, { 400, 272, 152, 8 }, { 400, 256, 152, 8 }, { 400, 240, 152, 8 } });
    monitorLabel = makeLabel ("MIDI MONITOR", 12.0f, juce::Justification::centred);
    place (*this, *monitorLabel, { 400, 216, 152, 24 });
    nameLabel = zor::controls::makeProgramNameLabel ("PROGRAM NAME", 17.0f, left);
    // A single or a double click starts editing; with the last flag false, clicking elsewhere
    // keeps the typed text instead of discarding it.
    nameLabel->setEditable (true, true, false);
    nameLabel->addListener (this);
    place (*this, *nameLabel, { 144, 184, 184, 24 });

    // The section pagers.
    sectionTabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    place (*this, *sectionTabs);
    sectionTabs->setTabBarDepth (tabBarDepth);
    addSectionTabs();

    // The header's buttons, the keyboard and the rest, in the order they lie on each other.
    sizeLabel = makeLabel ("label text", 12.0f, left);
    sizeLabel->setColour (juce::Label::textColourId, dimTextColour);
    place (*this, *sizeLabel, { 0, 0, 88, 16 });
    settingsIcon = makeIconButton (HeaderIcon::settings);
    place (*this, *settingsIcon);
    keyboardIcon = makeIconButton (HeaderIcon::keyboard);
    place (*this, *keyboardIcon);
    saveButton = makeIconButton (HeaderIcon::save);
    place (*this, *saveButton);
    loadButton = makeIconButton (HeaderIcon::load);
    place (*this, *loadButton);
    previousButton = makeTextButton ("<", buttonColour);
    place (*this, *previousButton, { 8, 184, 40, 24 });
    followingButton = makeTextButton (">", buttonColour);
    place (*this, *followingButton, { 56, 184, 40, 24 });
    writeIcon = makeIconButton (HeaderIcon::write);
    place (*this, *writeIcon);
    numberLabel = makeLabel ("001", 17.0f, juce::Justification::centredRight);
    place (*this, *numberLabel, { 104, 184, 40, 24 });
    versionText = makeLabel ("(placeholder)", 12.0f, left);
    versionText->setColour (juce::Label::textColourId, dimTextColour);
    place (*this, *versionText, { 0, 304, 240, 16 });
    infoIcon = makeIconButton (HeaderIcon::info);
    place (*this, *infoIcon);
    keys.addTo (*this, keyboardState, 216);
    programListSpot = std::make_unique<juce::ImageButton>();
    // Same bounds as the number label and added after it: with no images set the button draws
    // nothing but takes the clicks, so clicking the number acts as a button.
    place (*this, *programListSpot, { 104, 184, 40, 24 });
    liveButton = makeTextButton ("LIVE VIEW", buttonColour);
    place (*this, *liveButton, { 8, 280, 72, 24 });
    uploadIcon = makeIconButton (HeaderIcon::upload);
    place (*this, *uploadIcon);
    listButton = makeIconButton (HeaderIcon::list);
    place (*this, *listButton);

    // The text and image buttons have different pointer types, so the list names juce::Button*
    // itself; a plain braced list could not deduce one type.
    for (auto* b : std::initializer_list<juce::Button*> { settingsIcon.get(), keyboardIcon.get(), saveButton.get(),
                                                          loadButton.get(), previousButton.get(), followingButton.get(),
                                                          writeIcon.get(), infoIcon.get(), keys.octaveUp.get(), keys.octaveDown.get(),
                                                          programListSpot.get(), liveButton.get(), uploadIcon.get(),
                                                          listButton.get() })
        b->addListener (this);

    // What the base acts on.
    visualiser = visualiserView.get();
    indicators.fillSlots (pitchBendLed, glideLed, rawVibratoLed, vibratoLed, breathLed);
    programNameLabel = nameLabel.get();
    settingsButton = settingsIcon.get();
    keyboardButton = keyboardIcon.get();
    prevButton = previousButton.get();
    nextButton = followingButton.get();
    saveToSlotButton = writeIcon.get();
    programNumberLabel = numberLabel.get();
    versionLabel = versionText.get();
    infoButton = infoIcon.get();
    keyboard = keys.keyboard.get();
    octaveUpButton = keys.octaveUp.get();
    octaveDownButton = keys.octaveDown.get();
    programListButton = programListSpot.get();
    liveViewButton = liveButton.get();
    uploadButton = uploadIcon.get();

    if (processor->wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        // Hidden, not deleted: resized() and buttonClicked() still use both.
        saveButton->setVisible (false);
        loadButton->setVisible (false);
    }
    if (isStandaloneApplication())
    {
        // Index 0 is LIST, which addSectionTabs() adds first. Removing it also deletes its page
        // and moves OSC from index 1 to 0, where it is then selected.
        sectionTabs->removeTab (0);
        sectionTabs->setCurrentTabIndex (0);
    }

    // The keyboard starts hidden: toggled once from its visible state.
    toggleKeyboard();

    setSize (defaultWidth, defaultHeight);
    if (processor->isLoadingWaveTables())
        showLoadingOverlay();
    sectionTabs->setIndent (0);
    sectionTabs->setOutline (0);

    // Last: from here on the audio thread reaches the whole view.
    initialize();
}

void IphoneMainComponent::showLoadingOverlay()
{
    // An overlay still held is used again. A new one is added after the controls and so lies in
    // front of them.
    if (loadingOverlay == nullptr)
        loadingOverlay = std::make_unique<LoadingComponent>();
    addAndMakeVisible (*loadingOverlay);
    loadingOverlay->setBounds (getLocalBounds());
}

void IphoneMainComponent::addSectionTabs()
{
    // The plug-in builds' list first; the standalone application removes it again.
    sectionTabs->addTab ("LIST", tabColour, new IphoneMiniProgramList (processor), true);
    // The tabbed component takes over the released pager and deletes it along with its tab,
    // because the last argument is true.
    for (const auto& tab : sectionTabTable())
        sectionTabs->addTab (tab.name, tabColour, tab.make (processor).release(), true);
    sectionTabs->setCurrentTabIndex (1);
}

// Only builds the panel; the caller owns it and has to show it. The switch has no default, so a
// compiler can warn about a Panel value without a case, and the null return covers that value at
// run time.
std::unique_ptr<juce::Component> IphoneMainComponent::createPanel (Panel panel)
{
    switch (panel)
    {
        case Panel::writeToSlot: return std::make_unique<IphoneProgramListForWrite> (processor);
        case Panel::settings:    return std::make_unique<IphoneSettingsComponent> (processor);
        case Panel::liveView:    return std::make_unique<IphoneLiveViewComponent> (processor);
    }
    return nullptr;
}

IphoneProgramListForWrite* IphoneMainComponent::getWritePicker() const
{
    // Null when no list is held or it is of another class. The result is only borrowed and ends
    // with the panel.
    return dynamic_cast<IphoneProgramListForWrite*> (programWriteList.get());
}

IphoneSettingsComponent* IphoneMainComponent::getSettingsPanel() const
{
    return dynamic_cast<IphoneSettingsComponent*> (settingsPanel.get());
}

IphoneLiveViewComponent* IphoneMainComponent::getLiveView() const
{
    return dynamic_cast<IphoneLiveViewComponent*> (liveView.get());
}

IphoneMainComponent::~IphoneMainComponent()
{
    // Nothing may reach the view from the processor or the keyboard while its controls go.
    stopListening();
    keyboardState.removeListener (this);
    nameLabel->removeListener (this);
    // With false, components stay where they are instead of jumping to their final positions.
    animator->cancelAllAnimations (false);
}

void IphoneMainComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
    g.setColour (headerBandColour);
    // At a height of 320 the band runs from y = 175, where the tabs end, to y = 216, where the
    // visualiser starts.
    g.fillRect (0, getHeight() - 145, getWidth(), 41);
}

void IphoneMainComponent::resized()
{
    MainComponentBase::resized(); // the keyboard's key width
    const int w = getWidth();
    const int mid = w / 2;
    visualiserView->setBounds (0, 216, w - 216, 104);
    sectionTabs->setBounds (0, 0, w, 175);
    settingsIcon->setBounds (mid + 252, 8, 24, 24);
    // The seven icons of this row are 24 px wide and stand 32 px apart, from mid + 60 to mid +
    // 252. At a width of 568 the first starts at 344, right of the name label's end at 328, and
    // the last ends at 560.
    keyboardIcon->setBounds (mid + 252, 184, 24, 24);
    saveButton->setBounds (mid + 156, 184, 24, 24);
    loadButton->setBounds (mid + 124, 184, 24, 24);
    writeIcon->setBounds (mid + 188, 184, 24, 24);
    infoIcon->setBounds (mid + 92, 184, 24, 24);
    keys.layOut (w);
    uploadIcon->setBounds (mid + 220, 184, 24, 24);
    listButton->setBounds (mid + 60, 184, 24, 24);
    // Shows for example "568 x 320"; no label listener is told of the change.
    sizeLabel->setText (juce::String (w) + " x " + juce::String (getHeight()), juce::dontSendNotification);
}

void IphoneMainComponent::timerCallback()
{
    // The visibility test matters: a fading overlay is hidden at once but held until the fade is
    // over, and without the test each tick in between would start another fade.
    if (loadingOverlay != nullptr && ! processor->isLoadingWaveTables() && loadingOverlay->isVisible())
        fadeOutLoadingOverlay();
    MainComponentBase::timerCallback();
}

void IphoneMainComponent::fadeOutLoadingOverlay()
{
    // The fading image is a proxy the framework sizes for the primary display; without a
    // display (a headless run) there is nothing to fade on and the overlay simply goes.
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr)
        animator->animateComponent (loadingOverlay.get(), loadingOverlay->getBounds(), 0.0f, overlayFadeMs, true, 1.0, 1.0);
    // Comes after the animation call, which needs the overlay's picture for its proxy.
    loadingOverlay->setVisible (false);
    // The overlay is deleted only when the fade time has passed. The view itself may be gone by
    // then, which the safe pointer shows, so it is tested before any member is used.
    juce::Timer::callAfterDelay (overlayFadeMs, [safe = juce::Component::SafePointer<IphoneMainComponent> (this)] {
        if (safe == nullptr || safe->loadingOverlay == nullptr)
            return;
        safe->removeChildComponent (safe->loadingOverlay.get());
        safe->loadingOverlay.reset();
    });
}

void IphoneMainComponent::labelTextChanged (juce::Label*)
{
    // The rename is done by the handler the base installs on the name label.
}

void IphoneMainComponent::buttonClicked (juce::Button* button)
{
    if (button == saveButton.get())
        saveCurrentProgram();
    else if (button == loadButton.get())
        processor->loadCurrentProgramWithUI();
    else if (button == listButton.get())
    {
        // Null when the open editor does not show the instrument's views, or none is open; the
        // click then does nothing. The second argument opens the browser outside write mode.
        if (auto* editor = ViewHost::of (*processor))
            editor->showProgramList (true, false);
    }
    else
        handleButton (button);
}
