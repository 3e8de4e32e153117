/*
 * Builds the mobile skin and search box that the shared CommunityList base is constructed with,
 * then adds an OK and a Cancel button to it. OK confirms the table's selected row, Cancel goes to
 * ProgramBrowsing, and a click on another button is passed on to the base class.
 */
#include "ui/browsers/IphoneCommunityListComponent.h"

#include "ui/browsers/ProgramBrowsing.h"
#include "widgets/Q7TextEditor.h"

namespace
{
constexpr juce::uint32 mobileButtonColour = 0xff777777;
constexpr juce::uint32 searchBackgroundColour = 0xff202020;

const CommunityList::Skin mobileSkin {
    20,
    { 150, 200, 81, 75, 30 },
    { 6, 3 },
    "The patch has been succeddfully deleted.",
    { 40, 8, 56, 24 },
    15.0f,
    { 568, 296 },
};

std::unique_ptr<juce::TextEditor> makeSearchBox (ZorAudioProcessor* processor)
{
    // The lambda below keeps the raw processor pointer and looks the view up at each call, so the
    // processor must outlive the box.
    auto box = std::make_unique<q7juce::Q7TextEditor>();
    // Its keyboard docks into the current main view; the on-screen keyboard stays off.
    box->keyboardHostProvider = [processor] { return ProgramBrowsing::alertParent (*processor); };
    box->setColour (juce::TextEditor::backgroundColourId, juce::Colour (searchBackgroundColour));
    box->setBounds (96, 8, 256, 24);
    return box;
}
} // namespace

IphoneCommunityListComponent::IphoneCommunityListComponent (ZorAudioProcessor* p)
    : CommunityList (*p, mobileSkin, makeSearchBox (p))
{
    okButton.setButtonText (TRANS ("OK"));
    cancelButton.setButtonText (TRANS ("Cancel"));
    for (auto* button : { &okButton, &cancelButton })
    {
        button->setColour (juce::TextButton::buttonColourId, juce::Colour (mobileButtonColour));
        button->addListener (this);
        addAndMakeVisible (*button);
    }
    setWantsKeyboardFocus (true);
    // Called directly because a resize during the base constructor cannot reach this override: the
    // buttons would have no bounds until the next size change.
    resized();
    startListening();
}

IphoneCommunityListComponent::~IphoneCommunityListComponent()
{
    stopListening();
}

void IphoneCommunityListComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // At a width of 568 the clear button starts at 284 + 68 = 352, right where the search box ends
    // (96 + 256).
    clearButton.setBounds (w / 2 + 68, 8, 24, 24);
    cancelButton.setBounds (w / 2 + 116, 8, 72, 24);
    okButton.setBounds (w / 2 + 196, 8, 72, 24);
    table->setBounds (0, 40, w, h - 40);
}

void IphoneCommunityListComponent::mouseDown (const juce::MouseEvent&)
{
    grabKeyboardFocus();
}

void IphoneCommunityListComponent::buttonClicked (juce::Button* button)
{
    // getSelectedRow gives -1 when no row is selected, and confirmRow gets that value as it is.
    if (button == &okButton)
        confirmRow (table->getSelectedRow (0));
    else if (button == &cancelButton)
        ProgramBrowsing::cancel (*processor);
    else
        CommunityList::buttonClicked (button);
}
