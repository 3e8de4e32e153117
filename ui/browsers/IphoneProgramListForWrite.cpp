/*
 * Lets the user choose a bank slot and hands it over for writing. Cell painting and hit testing
 * come from IphoneMiniProgramList, but the outline follows selectedSlot, which a click changes
 * without touching the processor's current program. Overwrite passes the slot to
 * ProgramBrowsing::confirmWrite with a callback that closes the picker, while Cancel closes it
 * directly.
 */
#include "ui/browsers/IphoneProgramListForWrite.h"

#include "processor/ZorAudioProcessor.h"
#include "ui/browsers/IphoneMiniProgramList.h"
#include "ui/browsers/ProgramBrowsing.h"
#include "ui/shell/Controls.h"
#include "ui/shell/MainComponentBase.h"

IphoneProgramListForWrite::IphoneProgramListForWrite (ZorAudioProcessor* p)
    : processor (p)
{
    listBox = std::make_unique<juce::ListBox> (juce::String(), this);
    overwriteButton = zor::controls::makeTextButton (TRANS ("Overwrite"), juce::Colour (buttonColour));
    cancelButton = zor::controls::makeTextButton (TRANS ("Cancel"), juce::Colour (buttonColour));
    instructionLabel = zor::controls::makeLabel (TRANS ("Select a program to overwirte and press OK."), 15.0f,
                                              juce::Justification::centredLeft);
    instructionLabel->setBounds (8, 8, 552, 16);
    for (auto* button : { overwriteButton.get(), cancelButton.get() })
        button->addListener (this);
    for (juce::Component* c : { (juce::Component*) listBox.get(), (juce::Component*) overwriteButton.get(),
                                (juce::Component*) cancelButton.get(), (juce::Component*) instructionLabel.get() })
        addAndMakeVisible (*c);

    // The choice starts at the current program, so Overwrite pressed at once targets that
    // program's own slot.
    selectedSlot = processor->getCurrentProgram();

    listBox->setRowHeight (IphoneMiniProgramList::rowHeight);
    listBox->updateContent();
    // Runs resized(), which needs the list and both buttons to exist.
    setSize (width, height);

    IphoneMiniProgramList::scrollToRowLater (*listBox, selectedSlot / IphoneMiniProgramList::programsPerRow);
}

IphoneProgramListForWrite::~IphoneProgramListForWrite()
{
    // The list and the buttons point back to this object as model and listener, so they go while
    // it is still complete.
    listBox.reset();
    overwriteButton.reset();
    cancelButton.reset();
    instructionLabel.reset();
}

void IphoneProgramListForWrite::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (groundColour));
}

void IphoneProgramListForWrite::resized()
{
    const int mid = getWidth() / 2;
    // The height of 248 shows seven rows of 32 and three quarters of an eighth, so the cut-off row
    // hints at more below.
    listBox->setBounds (mid - 276, 24, 552, 248);
    overwriteButton->setBounds (mid - 124, 280, 104, 24);
    cancelButton->setBounds (mid + 20, 280, 104, 24);
}

int IphoneProgramListForWrite::getNumRows()
{
    const int perRow = IphoneMiniProgramList::programsPerRow;
    // Rounds up for a partly filled last row: 100 programs give 102 / 3 = 34 rows, the last with a
    // single cell.
    return (processor->getNumPrograms() + perRow - 1) / perRow;
}

void IphoneProgramListForWrite::paintListBoxItem (int rowNumber, juce::Graphics& g, int w, int h, bool)
{
    // Passes selectedSlot as the outlined program, where the mini list passes the current one.
    IphoneMiniProgramList::paintCells (g, *processor, rowNumber, w, h, selectedSlot);
}

void IphoneProgramListForWrite::listBoxItemClicked (int row, const juce::MouseEvent& e)
{
    // The slot drawn under the pointer; an empty cell keeps the choice.
    const int slot = IphoneMiniProgramList::programClicked (*listBox, row, e, processor->getNumPrograms());
    if (slot < 0)
        return;
    selectedSlot = slot;
    // Repaints the whole picker with the list in it, since the old and the new outline can be in
    // different rows.
    repaint();
}

void IphoneProgramListForWrite::buttonClicked (juce::Button* button)
{
    // The callback holds a plain this pointer, so it may run only while the picker exists. Until
    // it is called the picker stays open with its choice unchanged.
    if (button == overwriteButton.get())
        ProgramBrowsing::confirmWrite (*processor, selectedSlot, "\n\n", *this, [this] { close(); });
    else if (button == cancelButton.get())
        close(); // deletes this picker
}

void IphoneProgramListForWrite::close()
{
    // The cast gives null without a parent as well as with one of another type. After closePanel
    // this object is gone, so no member may be used past that call, here or in the callers.
    if (auto* view = dynamic_cast<MainComponentBase*> (getParentComponent()))
        view->closePanel (this);
}
