/*
 * Builds the desktop board, wires its controls to the base class and keeps its effect lights and
 * loading overlay current. The constructor creates the child controls first, then binds parameters
 * and passes raw pointers to the base, sizes the board, and only then starts the base and listens
 * to the Bypass parameters. Constant tables hold the geometry and parameter data, and their row
 * order ties the build functions, resized() and the header's enums together. A Bypass change
 * travels as a flag from parameterValueChanged to timerCallback, which refreshes the lights.
 * Button clicks are handled here or fall through to the base.
 */
#include "ui/views/MacCardComponent.h"

#include "ui/ZorImages.h"
#include "ui/pages/IphoneAmpEditor.h"
#include "ui/pages/IphoneEgEditor.h"
#include "ui/pages/IphoneFilter3Editor.h"
#include "ui/pages/IphoneFilterEditor.h"
#include "ui/pages/IphoneOscEditor.h"
#include "ui/pages/SectionPage.h"
#include "ui/shell/Controls.h"
#include "ui/shell/ViewHost.h"
#include "ui/views/MacCardTabs.h"
#include "widgets/Q7Led.h"

namespace
{
using zor::images::HeaderIcon;

// The board: three columns of cards 568 wide, four rows 143 high, tab groups below.
constexpr int columnX[] = { 16, 592, 1168 };
// Each step is 152, so a 143 high card leaves a gap of 9: the first card ends at 247 and the next
// starts at 256.
constexpr int cardRowY[] = { 104, 256, 408, 560 };
constexpr int tabGroupY = 712;
// The 30 of the tab bar plus the 143 of a page, so a page in a tab is as high as a card.
constexpr int tabGroupHeight = 173;

// The box behind the program number and name.
const juce::Rectangle<float> programBox { 130.0f, 24.0f, 458.0f, 40.0f };

// One row drives three places that index it by the same k: buildHeader makes the knob and its
// label, the constructor binds the parameter, and resized() places both. The rows must therefore
// stay in the order of the Knob enum.
struct KnobRow
{
    int parameter;
    double minimum, maximum, interval;
    juce::uint32 colour;
    const char* label;
    int knobOffset;                     // from the centre
    juce::Rectangle<int> labelFromCentre; // x relative to the centre
};

// In binding order: eqLow, eqHigh, tune, volume, breathResponse, analog.
const KnobRow knobRows[MacCardComponent::numKnobs] = {
    { 121, -18.0, 18.0, 0.1, 0xff005fff, "EQ LOW", 500, { 492, 8, 72, 24 } },
    { 122, -18.0, 18.0, 0.1, 0xff005fff, "EQ HIGH", 584, { 572, 8, 80, 24 } },
    { 128, -50.0, 50.0, 1.0, 0xff00ffff, "TUNE", 664, { 652, 8, 80, 24 } },
    { 129, 0.0, 10.0, 0.1, 0xffff0000, "VOLUME", 748, { 740, 8, 72, 24 } },
    { 144, 0.0, 25.0, 0.1, 0xff00c000, "BREATH\nRESPONSE", 340, { 324, 0, 88, 40 } },
    { 151, 0.0, 10.0, 0.1, 0xff00ffff, "ANALOG", 420, { 412, 8, 72, 24 } },
};

// The nine header buttons from left to right, 40 x 40 at y 24, x relative to the centre.
constexpr int buttonOffsets[] = { -276, -220, -164, -108, -52, 4, 60, 116, 172 };
enum ButtonSlot { prevSlot, nextSlot, listSlot, infoSlot, loadSlot, saveSlot, writeSlot, uploadSlot, settingsSlot };

// The row number doubles as the Indicator enum value: buildBottomStrip fills the array by row,
// while connectSharedControls picks from it by enum name. Reordering only one of them would drive
// the wrong indicator.
struct IndicatorRow
{
    const char* label;
    juce::Rectangle<int> labelBounds, ledBounds;
    bool bipolar;
};

// Breath, vibrato, raw vibrato, glide, pitch bend.
const IndicatorRow indicatorRows[MacCardComponent::numIndicators] = {
    { "BREATH", { 1296, 912, 64, 8 }, { 1352, 912, 152, 8 }, false },
    { "VIBRATO", { 1296, 928, 64, 8 }, { 1352, 928, 152, 8 }, true },
    { "VIB.RAW", { 1296, 944, 64, 8 }, { 1352, 944, 152, 8 }, false },
    { "GLIDE", { 1520, 912, 64, 8 }, { 1576, 912, 152, 8 }, false },
    { "PITCH B.", { 1520, 928, 64, 8 }, { 1576, 928, 152, 8 }, true },
};

// Lookup keys for getFxParameterBase, in the order of effect tabs 1 to 5. The base index it
// returns is used directly as the index of that effect's Bypass parameter.
const char* const effectNames[] = { "ZOR Phaser", "ZOR Chorus", "ZOR Delay1", "ZOR Delay2", "ZOR Reverb" };
} // namespace

MacCardComponent::MacCardComponent (ZorAudioProcessor* p, FlickListener*)
    : IphoneEditorBase (p, nullptr) // the board never pages
{
    // All four builders must run before connectSharedControls(), which copies their pointers, and
    // before setSize(), whose resized() call dereferences the header buttons and knobs.
    buildSectionCards();
    buildTabGroups();
    buildHeader();
    buildBottomStrip();

    // Loading and saving through the header is offered in the standalone application only. The
    // buttons are hidden rather than left out because resized() still positions them.
    if (processor->wrapperType != juce::AudioProcessor::wrapperType_Standalone)
    {
        loadButton->setVisible (false);
        saveButton->setVisible (false);
    }

    for (int k = 0; k < numKnobs; ++k)
        bindParameter (knobRows[k].parameter, knobs[(size_t) k].get());
    connectSharedControls();

    // The -1 also keeps array positions equal to tab positions: entry 1 is the phaser and tab 1 is
    // PHASER. Loops over this array start at 1 to skip it.
    fxBypassParameterIndices.add (-1); // the exciter has no Bypass parameter
    for (auto* name : effectNames)
        fxBypassParameterIndices.add (processor->getFxParameterBase (name));
    // Set once here, since updateFxLights() never touches tab 0.
    fxTabs->setLampLit (0, true);

    // The cast gives the braced list a single pointer type; without it the element type could not
    // be deduced.
    for (auto* group : { pitchRoutingTabs.get(), static_cast<juce::TabbedComponent*> (fxTabs.get()), lfoModTabs.get() })
    {
        // With no indent or outline the page gets the whole area beside the tab bar: 173 - 30 =
        // 143 high. An outline would shrink it.
        group->setIndent (0);
        group->setOutline (0);
    }

    setSize (boardWidth, boardHeight);

    // Created after the other children so that it lies on top of them, and after setSize() so that
    // the local bounds are the full board. If the tables are ready already, the pointer stays null
    // and the timer has nothing to fade.
    if (processor->isLoadingWaveTables())
    {
        loadingOverlay = std::make_unique<LoadingComponent>();
        addAndMakeVisible (*loadingOverlay);
        loadingOverlay->setBounds (getLocalBounds());
    }

    // Last: from here on the audio thread and the parameters reach the whole board.
    initialize();
    // Listening starts before the first reading of the lights, so a change between the two calls
    // still sets the flag and is picked up by a later tick.
    listenToBypassParameters();
    updateFxLights();

    // Every other label lets clicks through (initialize); the program name is edited by a click.
    programName->setInterceptsMouseClicks (true, true);
}

MacCardComponent::~MacCardComponent()
{
    // Nothing may reach the board from another thread once its children start to go: the
    // processor (audio blocks for the visualiser, program callbacks) and all eleven parameters.
    stopListening();
    // These five registrations were made by listenToBypassParameters(), not through bindParameter,
    // so they are undone here. The flag records that the registration pass took place.
    if (parametersHeard)
        for (int i = 1; i < fxBypassParameterIndices.size(); ++i)
            if (auto* parameter = processor->getHostParameter (fxBypassParameterIndices[i]))
                parameter->removeListener (this);

    // Stops a fade still in progress before the overlay it works on is destroyed. Passing false
    // leaves components as they are instead of jumping them to their end state.
    animator.cancelAllAnimations (false);
    if (loadingOverlay != nullptr)
        removeChildComponent (loadingOverlay.get());
}

//==============================================================================
// Construction

void MacCardComponent::buildSectionCards()
{
    // The child is added by reference and then moved into its slot. Moving the unique_ptr doesn't
    // move the page itself, so the parent's pointer to it stays valid.
    auto place = [this] (size_t slot, std::unique_ptr<IphoneEditorBase> page, int column, int row) {
        addAndMakeVisible (*page);
        page->setBounds (columnX[column], cardRowY[row], pageWidth, pageHeight);
        sectionCards[slot] = std::move (page);
    };
    // Oscillator i takes slot i and row i of the left column.
    for (int i = 0; i < 4; ++i)
        place ((size_t) i, std::make_unique<IphoneOscEditor> (processor, nullptr, i), 0, i);
    place (4, std::make_unique<IphoneFilterEditor> (processor, nullptr, 0), 1, 0);
    place (5, std::make_unique<IphoneFilterEditor> (processor, nullptr, 1), 1, 1);
    place (6, std::make_unique<IphoneFilter3Editor> (processor, nullptr), 1, 2);
    place (7, std::make_unique<IphoneAmpEditor> (processor, nullptr), 1, 3);
    // The right column uses slots 8 to 11; for i = 2 the page goes to slot 10 at x 1168, y 408.
    for (int i = 0; i < 4; ++i)
        place ((size_t) (8 + i), std::make_unique<IphoneEgEditor> (processor, nullptr, i), 2, i);
}

void MacCardComponent::buildTabGroups()
{
    auto build = [this] (juce::TabbedComponent& group, const std::vector<card_tabs::Tab>& tabs, int column) {
        addAndMakeVisible (group);
        group.setTabBarDepth (tabBarDepth);
        // The final true makes the tabbed component delete the page with its tab, which is why
        // ownership is given up with release().
        for (auto& tab : tabs)
            group.addTab (TRANS (tab.name), juce::Colour (tabColour), tab.make (*processor).release(), true);
        // Selected once all tabs exist, because the index may point past the first one: the LFO
        // and MOD group opens on index 1.
        group.getTabbedButtonBar().setCurrentTabIndex (card_tabs::firstShown (tabs));
        group.setBounds (columnX[column], tabGroupY, pageWidth, tabGroupHeight);
    };

    fxTabs = std::make_unique<ZorFxTabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    build (*fxTabs, card_tabs::effectTabs(), 1);
    lfoModTabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    build (*lfoModTabs, card_tabs::lfoModTabs(), 2);
    pitchRoutingTabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtBottom);
    build (*pitchRoutingTabs, card_tabs::pitchRoutingTabs(), 0);
}

// Creates a label, read-only by default, that the holder owns. The returned reference lets callers
// chain setBounds(); knob labels ignore it because resized() places them. Without headerColour the
// text keeps the look-and-feel's default colour.
juce::Label& MacCardComponent::addLabel (std::unique_ptr<juce::Label>& holder, const juce::String& text, float height,
                                         int style, juce::Justification justification, bool headerColour)
{
    holder = std::make_unique<juce::Label> (juce::String(), text);
    holder->setFont (juce::Font (height, style));
    holder->setJustificationType (justification);
    holder->setEditable (false, false, false);
    if (headerColour)
        holder->setColour (juce::Label::textColourId, juce::Colour (pages::textColour));
    // The two editor colours matter only while a label is being edited, which among these labels
    // applies to the program name.
    holder->setColour (juce::TextEditor::textColourId, juce::Colour (0xff000000));
    holder->setColour (juce::TextEditor::backgroundColourId, juce::Colour (0x00000000));
    addAndMakeVisible (*holder);
    return *holder;
}

// Takes the icon as an int, so the class declaration doesn't need the HeaderIcon type; callers
// cast to int and it is cast back here. The caller must store the returned pointer, since the
// parent component doesn't own its children.
std::unique_ptr<juce::ImageButton> MacCardComponent::makeImageButton (int icon)
{
    auto button = zor::controls::makeIconButton (static_cast<HeaderIcon> (icon));
    button->addListener (this);
    button->setSize (40, 40);
    addAndMakeVisible (*button);
    return button;
}

void MacCardComponent::buildHeader()
{
    const auto left = juce::Justification::centredLeft;
    addLabel (productLabel, "ZOR", 56.0f, juce::Font::bold, left, true).setBounds (16, 16, 96, 56);
    addLabel (subtitleLabel, "AN INSTRUMENT FOR WIND CONTROLLERS", 15.0f, juce::Font::plain, left, true)
        .setBounds (16, 74, 280, 24);

    for (int k = 0; k < numKnobs; ++k)
    {
        const auto& row = knobRows[k];
        auto control = pages::makeControl (pages::knob (row.parameter, {}, row.minimum, row.maximum, row.interval, row.colour));
        // The cast is unchecked and relies on a knob description producing a slider. Ownership
        // passes from the generic pointer to the slider's own.
        knobs[(size_t) k].reset (static_cast<juce::Slider*> (control.release()));
        knobs[(size_t) k]->addListener (this);
        // Only the size is set here; the position follows from the board's centre in resized().
        knobs[(size_t) k]->setSize (56, 56);
        addAndMakeVisible (*knobs[(size_t) k]);
        addLabel (knobLabels[(size_t) k], row.label, 15.0f, juce::Font::plain, juce::Justification::centred, true);
    }

    addLabel (programName, "(placeholder)", 30.0f, juce::Font::plain, left, true).setBounds (208, 24, 376, 40);
    // A single or double click opens the editor, and losing focus keeps the typed text instead of
    // discarding it. This overrides the read-only state addLabel() sets.
    programName->setEditable (true, true, false);
    programName->addListener (this);
    // The number ends at x 208, where the name begins, and its right alignment keeps the two
    // together inside the program box.
    addLabel (programNumber, "*001", 30.0f, juce::Font::plain, juce::Justification::centredRight, true)
        .setBounds (136, 24, 72, 40);
    addLabel (version, "ver. X.XX.X", 15.0f, juce::Font::plain, left, true).setBounds (304, 74, 96, 24);

    settingsButton = makeImageButton ((int) HeaderIcon::settings);
    saveButton = makeImageButton ((int) HeaderIcon::save);
    loadButton = makeImageButton ((int) HeaderIcon::load);
    writeButton = makeImageButton ((int) HeaderIcon::write);
    infoButton = makeImageButton ((int) HeaderIcon::info);
    uploadProgramButton = makeImageButton ((int) HeaderIcon::upload);
    listButton = makeImageButton ((int) HeaderIcon::list);
    prevProgramButton = makeImageButton ((int) HeaderIcon::prev);
    nextProgramButton = makeImageButton ((int) HeaderIcon::next);
}

void MacCardComponent::buildBottomStrip()
{
    // The buttons share the keyboard's top and height and touch its ends: 16 + 32 = 48 is its left
    // edge, and 48 + 744 = 792 is where the right button starts.
    auto octaveButton = [this] (std::unique_ptr<juce::TextButton>& holder, const char* text, int x) {
        holder = zor::controls::makeOctaveButton (text);
        holder->addListener (this);
        addAndMakeVisible (*holder);
        holder->setBounds (x, 896, 32, 64);
    };
    octaveButton (octaveDown, "<", 16);

    keyboardComponent = std::make_unique<ZorKeyboard> (keyboardState);
    addAndMakeVisible (*keyboardComponent);
    keyboardComponent->setBounds (48, 896, 744, 64);
    octaveButton (octaveUp, ">", 792);

    // A single channel, so one waveform is drawn.
    visualiserComponent = std::make_unique<juce::AudioVisualiserComponent> (1);
    addAndMakeVisible (*visualiserComponent);
    visualiserComponent->setBounds (832, 896, 456, 64);

    addLabel (midiMonitorLabel, "MIDI MONITOR", 12.0f, juce::Font::plain, juce::Justification::centred, false)
        .setBounds (1296, 888, 432, 16);
    for (int i = 0; i < numIndicators; ++i)
    {
        const auto& row = indicatorRows[i];
        addLabel (indicatorLabels[(size_t) i], row.label, 10.0f, juce::Font::plain, juce::Justification::centredLeft, false)
            .setBounds (row.labelBounds);
        indicators[(size_t) i] = zor::controls::makeIndicator (row.bipolar);
        addAndMakeVisible (*indicators[(size_t) i]);
        indicators[(size_t) i]->setBounds (row.ledBounds);
    }
}

// The base receives plain pointers while the unique_ptr members keep ownership, so a control must
// not be replaced after this call without connecting it again. The prev, next, upload and octave
// buttons handed over here are the ones buttonClicked() leaves to the base.
void MacCardComponent::connectSharedControls()
{
    // The base keeps these up to date and handles them; list, info and settings are the
    // board's own (desktop panels), and it has no slot-writing, keyboard or live-view button.
    programNumberLabel = programNumber.get();
    programNameLabel = programName.get();
    prevButton = prevProgramButton.get();
    nextButton = nextProgramButton.get();
    uploadButton = uploadProgramButton.get();
    breathLed = indicators[breath].get();
    vibratoLed = indicators[vibrato].get();
    rawVibratoLed = indicators[vibratoRaw].get();
    glideLed = indicators[glide].get();
    pitchBendLed = indicators[pitchBend].get();
    keyboard = keyboardComponent.get();
    octaveUpButton = octaveUp.get();
    octaveDownButton = octaveDown.get();
    visualiser = visualiserComponent.get();
    versionLabel = version.get();
}

void MacCardComponent::listenToBypassParameters()
{
    // An index without a host parameter is skipped, and the destructor makes the same null check
    // when it unregisters.
    for (int i = 1; i < fxBypassParameterIndices.size(); ++i)
        if (auto* parameter = processor->getHostParameter (fxBypassParameterIndices[i]))
            parameter->addListener (this);
    parametersHeard = true;
}

//==============================================================================
// Painting and layout

void MacCardComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (boardColour));
    g.setColour (juce::Colours::black);
    g.fillRoundedRectangle (programBox, 5.0f);
    g.setColour (juce::Colour (0xffc0c0c0));
    g.drawRoundedRectangle (programBox, 5.0f, 2.0f);

    // The indicator areas get a black ground from the board itself, using the same rectangles as
    // the child components on top.
    g.setColour (juce::Colours::black);
    for (auto& row : indicatorRows)
        g.fillRect (row.ledBounds);
}

void MacCardComponent::resized()
{
    // Only the buttons, the knobs and the knob labels follow the centre. At the board's width of
    // 1752 the centre is 876, so the first button starts at 600 and the last at 1048.
    const int cx = getWidth() / 2;
    // This order must match buttonOffsets, since both are read with the same index. A new button
    // needs an entry in each.
    juce::ImageButton* buttons[] = { prevProgramButton.get(), nextProgramButton.get(), listButton.get(),
                                     infoButton.get(),        loadButton.get(),        saveButton.get(),
                                     writeButton.get(),       uploadProgramButton.get(), settingsButton.get() };
    for (size_t i = 0; i < std::size (buttons); ++i)
        buttons[i]->setBounds (cx + buttonOffsets[i], 24, 40, 40);

    for (int k = 0; k < numKnobs; ++k)
    {
        knobs[(size_t) k]->setBounds (cx + knobRows[k].knobOffset, 40, 56, 56);
        // Only x is shifted; y in the table is already a board coordinate. EQ LOW gives 876 + 492
        // = 1368 for the label and 1376 for the knob, both centred on 1404.
        knobLabels[(size_t) k]->setBounds (knobRows[k].labelFromCentre.translated (cx, 0));
    }
}

//==============================================================================
// Updates

void MacCardComponent::timerCallback()
{
    // The overlayFading test keeps later ticks from restarting the fade during the 500 ms in which
    // the overlay still exists.
    if (loadingOverlay != nullptr && ! overlayFading && ! processor->isLoadingWaveTables())
        fadeOutOverlay();

    // A Bypass change heard on any thread becomes visible here, on the message thread.
    if (lightsDirty.exchange (false))
        updateFxLights();

    IphoneEditorBase::timerCallback();
}

// The lights are read again whether or not lightsDirty is set, so they also follow a refresh that
// arrives through the base.
void MacCardComponent::handleAsyncUpdate()
{
    IphoneEditorBase::handleAsyncUpdate();
    updateFxLights();
}

void MacCardComponent::updateFxLights()
{
    for (int i = 1; i < fxBypassParameterIndices.size(); ++i)
    {
        auto* parameter = processor->getHostParameter (fxBypassParameterIndices[i]);
        if (parameter == nullptr)
            continue;
        // The normalised value is converted to the parameter's own range first. A Bypass of 0 is
        // below 0.5 and lights the lamp, while 1 darkens it.
        const bool lit = parameter->convertFrom0to1 (parameter->getValue()) < 0.5f;
        fxTabs->setLampLit (i, lit);
    }
}

// The index array is read without a lock: the constructor fills it before registering the Bypass
// listeners and nothing changes it later. Because timerCallback() clears the flag with exchange(),
// a change arriving after that sets it again for the next tick.
void MacCardComponent::parameterValueChanged (int parameterIndex, float newValue)
{
    IphoneEditorBase::parameterValueChanged (parameterIndex, newValue);
    // Any thread: only a flag, which the next tick turns into the update.
    for (int i = 1; i < fxBypassParameterIndices.size(); ++i)
        if (fxBypassParameterIndices.getUnchecked (i) == parameterIndex)
            lightsDirty.store (true);
}

//==============================================================================
// The loading overlay

void MacCardComponent::fadeOutOverlay()
{
    // Set before the fade starts and left set, so one overlay is faded only once.
    overlayFading = true;
    animator.fadeOut (loadingOverlay.get(), overlayFadeMs);
    // The delay equals the fade time, so the overlay is removed about when it has become
    // invisible. If the board is gone by then, the pointer is null and nothing happens.
    juce::Timer::callAfterDelay (overlayFadeMs, [card = juce::Component::SafePointer<MacCardComponent> (this)] {
        if (card != nullptr)
            card->removeOverlay();
    });
}

// Does nothing without an overlay; otherwise detaches it from the board before deleting it.
void MacCardComponent::removeOverlay()
{
    if (loadingOverlay == nullptr)
        return;
    removeChildComponent (loadingOverlay.get());
    loadingOverlay.reset();
}

//==============================================================================
// Controls

void MacCardComponent::sliderDragStarted (juce::Slider* slider) { beginSliderGesture (slider); }
// The board registers itself as a slider listener on the six header knobs only, so these handlers
// don't hear sliders inside the cards.
void MacCardComponent::sliderDragEnded (juce::Slider* slider) { endSliderGesture (slider); }
void MacCardComponent::sliderValueChanged (juce::Slider* slider) { handleSliderValueChanged (slider); }

void MacCardComponent::labelTextChanged (juce::Label*)
{
    // The program name's edit is applied by the handler the base gives the label.
}

void MacCardComponent::buttonClicked (juce::Button* button)
{
    // May be null, so each panel request checks it first; saving and loading don't need it.
    auto* editor = ViewHost::of (*processor);
    if (button == settingsButton.get())
    {
        if (editor != nullptr)
            editor->showSettings (true);
    }
    else if (button == saveButton.get())
        saveCurrentProgram();
    else if (button == loadButton.get())
        processor->loadCurrentProgramWithUI();
    else if (button == writeButton.get() || button == listButton.get())
    {
        // An open browser stays as it is.
        if (editor != nullptr)
            editor->showProgramList (true, button == writeButton.get());
    }
    else if (button == infoButton.get())
    {
        if (editor != nullptr)
            editor->showInfo (true);
    }
    else
        handleButtonClicked (button);
}
