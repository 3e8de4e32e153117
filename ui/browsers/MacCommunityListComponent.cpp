/*
 * Gives the shared community list its desktop dimensions and lays out its search box, clear button
 * and table.
 */
#include "ui/browsers/MacCommunityListComponent.h"

namespace
{
const CommunityList::Skin desktopSkin {
    40,
    { 400, 400, 728, 130, 60 },
    { 16, 8 },
    "The patch has been successfully deleted.",
    { 8, 8, 88, 40 },
    24.0f,
    { 600, 400 },
};
} // namespace

MacCommunityListComponent::MacCommunityListComponent (ZorAudioProcessor* p)
    : CommunityList (*p, desktopSkin, std::make_unique<juce::TextEditor>())
{
    resized();
    startListening();
}

MacCommunityListComponent::~MacCommunityListComponent()
{
    stopListening();
}

void MacCommunityListComponent::resized()
{
    const int w = getWidth(), h = getHeight();
    // At w = 600 the search box spans 96 to 552, exactly where the clear button begins.
    searchBox->setBounds (96, 8, w - 144, 40);
    clearButton.setBounds (w - 48, 8, 40, 40);
    table->setBounds (0, 56, w, h - 56);
}
