/*
 * Builds the filter-connection page from one combo box row and one picture row made from an
 * embedded image strip.
 */
#include "ui/pages/IphoneRoutingEditor.h"

#include "ui/EmbeddedResources.h"
#include "widgets/Q7Led.h"

using namespace pages;

IphoneRoutingEditor::IphoneRoutingEditor(ZorAudioProcessor* p, FlickListener* f)
    : SectionPage(p, f)
{
    addRows({
        plainTitle("ROUTING", at(8, 8, 128, 24)),
        combo(connectionParameter, at(32, 64, 168, 24), "Serial|Parallel 1|Parallel 2"),
    });
    // Three frames of 704 x 224, drawn at half size; one frame per connection value.
    const auto strip = juce::ImageCache::getFromMemory(zor::resources::routingStrip, zor::resources::routingStripSize);
    addPicture(std::make_unique<q7juce::Q7Led>(strip, numRoutingFrames), connectionParameter, at(200, 16, 352, 112));

    // Both rows carry parameter 46, so this call binds the combo box first and the picture second.
    bindRows();
    finishPage();
}

IphoneRoutingEditor::~IphoneRoutingEditor()
{
    releaseControls();
}
