/*
 * Builds the desktop browser's tabs, title and buttons and passes the button clicks on to
 * ProgramBrowsing. In browse mode the constructor takes a backup of the current program before the
 * lists exist, and the lists then audition or confirm rows on their own. The destructor asks for
 * the backup to be restored, which has an effect only if no confirmation has freed it before.
 * Write mode takes no backup and offers the "Overwrite" button instead.
 */
#include "ui/browsers/MacProgramListComponent.h"

#include "processor/ZorAudioProcessor.h"
#include "ui/browsers/BrowserRows.h"
#include "ui/browsers/MacCommunityListComponent.h"
#include "ui/browsers/MacPresetListComponent.h"
#include "ui/browsers/MacUserPresetListComponent.h"
#include "ui/browsers/ProgramBrowsing.h"

MacProgramListComponent::MacProgramListComponent (ZorAudioProcessor* p, bool write)
    : processor (p), writeMode (write)
{
    // The backup is taken before the lists are built (an online row may be auditioned as soon
    // as the community list exists).
    if (! writeMode)
        ProgramBrowsing::begin (*processor);

    tabs = std::make_unique<juce::TabbedComponent> (juce::TabbedButtonBar::TabsAtTop);
    addAndMakeVisible (*tabs);
    tabs->setTabBarDepth (tabDepth);
    const juce::Colour tab (tabColour);
    // This tab has to stay first, since getPresetList and showFolder reach it by index 0. The
    // final true hands the list to the tab component, which deletes it.
    tabs->addTab (TRANS ("Preset"), tab, new MacPresetListComponent (processor, writeMode), true);
    if (! writeMode) // writing goes into the bank only
        tabs->addTab (TRANS ("Folder"), tab, new MacUserPresetListComponent (processor), true);
    tabs->addTab (TRANS ("Community"), tab, new MacCommunityListComponent (processor), true);
    tabs->setCurrentTabIndex (0);

    closeButton = std::make_unique<juce::TextButton> (TRANS ("X"));
    closeButton->setColour (juce::TextButton::buttonColourId, juce::Colour (closeColour));
    closeButton->addListener (this);
    addAndMakeVisible (*closeButton);

    titleLabel = std::make_unique<juce::Label>();
    titleLabel->setFont (juce::Font (25.0f));
    titleLabel->setJustificationType (juce::Justification::centredLeft);
    titleLabel->setEditable (false);
    titleLabel->setColour (juce::Label::textWhenEditingColourId, juce::Colour (0xff000000));
    titleLabel->setColour (juce::Label::backgroundWhenEditingColourId, juce::Colours::transparentBlack);
    addAndMakeVisible (*titleLabel);

    overwriteButton = std::make_unique<juce::TextButton> (TRANS ("Overwrite"));
    overwriteButton->setColour (juce::TextButton::buttonColourId, juce::Colour (overwriteColour));
    overwriteButton->addListener (this);
    addAndMakeVisible (*overwriteButton);

    if (writeMode)
    {
        titleLabel->setText ("Write a program", juce::dontSendNotification);
    }
    else
    {
        processor->reloadProgramBank (false);
        titleLabel->setText ("Select a program", juce::dontSendNotification);
        overwriteButton->setVisible (false);
    }

    // The size is set last because it triggers resized, which dereferences the tabs, both buttons
    // and the label.
    setSize (width, height);
}

// The body runs before the members are destroyed, so the tabs and their lists still exist while
// the backup loads.
MacProgramListComponent::~MacProgramListComponent()
{
    // Closing while a row is auditioned brings the earlier program back.
    ProgramBrowsing::restore (*processor);
}

void MacProgramListComponent::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (BrowserRows::panelColour));
}

void MacProgramListComponent::resized()
{
    const int w = getWidth();
    tabs->setBounds (0, tabDepth, w, getHeight() - tabDepth);
    // At the fixed width of 1752 the close button starts at x = 8, the title spans 48 to 1576 and
    // "Overwrite" spans 1584 to 1704, all within the strip of tabDepth pixels above the tabs.
    closeButton->setBounds (w - 1744, 8, 32, 32);
    titleLabel->setBounds (48, 8, w - 224, 32);
    overwriteButton->setBounds (w - 168, 8, 120, 32);
}

void MacProgramListComponent::buttonClicked (juce::Button* button)
{
    if (button == closeButton.get())
    {
        // No restore is needed here, because the destructor does it when the browser is deleted.
        ProgramBrowsing::close (*processor);   // deletes this browser
        return;
    }
    if (button == overwriteButton.get() && writeMode)
    {
        // The slot is the bank row selected on the "Preset" tab, whichever tab is shown.
        auto* bank = getPresetList();
        // Without a selected row getSelectedRow gives -1, and the click does nothing. Passing this
        // browser as the asker means that a late answer is ignored once the browser is gone.
        const int slot = bank != nullptr ? bank->getTable().getSelectedRow (0) : -1;
        if (slot >= 0)
            ProgramBrowsing::confirmWrite (*processor, slot, "\n\n", *this);
    }
}

// Finds a tab by its displayed name, so callers pass the same translated text that addTab
// received. The result is null when no tab has the name, as with "Folder" in write mode, or when
// its content is of another type.
template <typename T>
T* MacProgramListComponent::findTab (const juce::String& name) const
{
    for (int i = 0; i < tabs->getNumTabs(); ++i)
        if (tabs->getTabNames()[i] == name)
            return dynamic_cast<T*> (tabs->getTabContentComponent (i));
    return nullptr;
}

MacPresetListComponent* MacProgramListComponent::getPresetList() const
{
    return dynamic_cast<MacPresetListComponent*> (tabs->getTabContentComponent (0));
}

MacUserPresetListComponent* MacProgramListComponent::getFolderList() const
{
    return findTab<MacUserPresetListComponent> (TRANS ("Folder"));
}

MacCommunityListComponent* MacProgramListComponent::getCommunityList() const
{
    return findTab<MacCommunityListComponent> (TRANS ("Community"));
}

void MacProgramListComponent::showFolder (bool folder)
{
    // In write mode index 1 is the "Community" tab, so a request for the folder is ignored there
    // instead of opening the wrong list.
    if (! folder)
        tabs->setCurrentTabIndex (0);
    else if (! writeMode)
        tabs->setCurrentTabIndex (1);
}
