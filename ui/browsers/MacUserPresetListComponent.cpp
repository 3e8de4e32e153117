/*
 * Lists the children of the processor's userPresets element, one row for each, and auditions or
 * loads the chosen one. The constructor has the processor load the presets, and painting,
 * selection and Return all look up their row through presetAt, so a row without a preset paints
 * empty and loads nothing.
 */
#include "ui/browsers/MacUserPresetListComponent.h"

#include "ui/browsers/ProgramBrowsing.h"

MacUserPresetListComponent::MacUserPresetListComponent (ZorAudioProcessor* p)
    : BrowserList (p, 40, 40)
{
    table->setModel (this);
    table->getHeader().addColumn ("Name", 1, 500, 30, -1);

    setSize (600, 400);

    processor->loadUserPresets();
    // The table got its model before the presets were loaded, so it has to count its rows again.
    table->updateContent();
    startListening();
}

MacUserPresetListComponent::~MacUserPresetListComponent()
{
    stopListening();
}

const juce::XmlElement* MacUserPresetListComponent::presetAt (int row) const
{
    // Only negative rows are checked here, as getChildElement itself gives null past the last
    // child.
    if (row < 0 || processor->userPresets == nullptr)
        return nullptr;
    return processor->userPresets->getChildElement (row);
}

int MacUserPresetListComponent::getNumRows()
{
    return processor->userPresets != nullptr ? processor->userPresets->getNumChildElements() : 0;
}

void MacUserPresetListComponent::paintRowBackground (juce::Graphics& g, int row, int width, int height, bool selected)
{
    BrowserRows::paintRowBackground (g, row, width, height, selected);
}

void MacUserPresetListComponent::paintCell (juce::Graphics& g, int row, int columnId, int width, int height, bool selected)
{
    juce::String name;
    if (auto* preset = presetAt (row); preset != nullptr && columnId == 1)
        name = ZorAudioProcessor::getProgramElementText (*preset, "Name");

    BrowserRows::paintCell (g, name, width, height, selected, BrowserRows::desktopCells);
}

void MacUserPresetListComponent::selectedRowsChanged (int lastRowSelected)
{
    // A deselection or a shrunken table reports -1: there is nothing to audition then.
    if (auto* preset = presetAt (lastRowSelected))
        processor->loadProgramFromXml (*preset, false);
}

void MacUserPresetListComponent::returnKeyPressed (int row)
{
    auto* preset = presetAt (row);
    if (preset == nullptr)
        return;

    // The backup is freed first; otherwise closing the browser would load it over the preset just
    // chosen. Closing comes last because it deletes this list.
    ProgramBrowsing::finish (*processor);
    processor->loadProgramFromXml (*preset, true);
    ProgramBrowsing::close (*processor);
}

void MacUserPresetListComponent::resized()
{
    table->setBounds (getLocalBounds());
}
