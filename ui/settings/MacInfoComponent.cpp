#include "ui/settings/MacInfoComponent.h"

#include "engine/ZorCore.h"
#include "processor/ProgramXml.h"
#include "ui/shell/ViewHost.h"

MacInfoComponent::MacInfoComponent (ZorAudioProcessor* p) : processor (p)
{
    commentEditor = std::make_unique<juce::TextEditor>();
    addAndMakeVisible (*commentEditor);
    commentEditor->setMultiLine (false);
    commentEditor->setReturnKeyStartsNewLine (false);
    commentEditor->setReadOnly (false);
    commentEditor->setScrollbarsShown (true);
    commentEditor->setCaretVisible (true);
    commentEditor->setPopupMenuEnabled (true);
    commentEditor->setText ({}, false);
    // Typing or pasting stops where a program's comment is cut when it is read.
    commentEditor->setInputRestrictions ((int) ProgramXml::maxCommentLength);
    commentEditor->setBounds (16, 56, 1720, 224);

    closeButton = std::make_unique<juce::TextButton> (TRANS ("X"));
    addAndMakeVisible (*closeButton);
    closeButton->addListener (this);
    closeButton->setColour (juce::TextButton::buttonColourId, juce::Colour (0xff5c71a4));

    title = std::make_unique<juce::Label> (juce::String(), TRANS ("Comment"));
    addAndMakeVisible (*title);
    title->setFont (juce::Font (25.0f, juce::Font::plain));
    title->setJustificationType (juce::Justification::centredLeft);
    title->setEditable (false, false, false);

    commentEditor->setFont (juce::Font (20.0f));
    commentEditor->setText (currentComment(), false);

    // Installed after the first text, so building the panel never writes the comment.
    commentEditor->onTextChange = [this] { writeComment(); };

    processor->addListener (this);
    setSize (width, height);
}

MacInfoComponent::~MacInfoComponent()
{
    processor->removeListener (this);
    cancelPendingUpdate();

    commentEditor.reset();
    closeButton.reset();
    title.reset();
}

juce::String MacInfoComponent::currentComment() const
{
    return juce::String::fromUTF8 (processor->engine->program.comment.c_str());
}

void MacInfoComponent::writeComment()
{
    // The engine's program texts belong to the message thread.
    JUCE_ASSERT_MESSAGE_THREAD
    // Cut as a comment read is, in case a text is set without the editor's restriction.
    processor->engine->program.comment
        = commentEditor->getText().substring (0, (int) ProgramXml::maxCommentLength).toStdString();
}

void MacInfoComponent::programMayHaveChanged()
{
    // Program changes complete on the message thread; anything else is looked at there.
    if (juce::MessageManager::getInstance()->isThisTheMessageThread())
        handleAsyncUpdate();
    else
        triggerAsyncUpdate();
}

void MacInfoComponent::handleAsyncUpdate()
{
    // Shows the comment of the program now current, writing nothing. After the panel's own
    // writes the texts agree, so an edit in progress keeps its caret.
    const auto comment = currentComment();
    if (commentEditor->getText() != comment)
        commentEditor->setText (comment, false);
}

void MacInfoComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0xff323e44));
}

void MacInfoComponent::resized()
{
    const auto w = getWidth();
    closeButton->setBounds (w - 1736, 16, 32, 32);
    title->setBounds (56, 16, w - 80, 32);
}

void MacInfoComponent::buttonClicked (juce::Button* button)
{
    if (button != closeButton.get())
        return;

    // The editor removes this panel from the view and deletes it: nothing of it may be
    // touched afterwards.
    if (auto* host = ViewHost::of (*processor))
        host->dismissPanel (*this);
}
