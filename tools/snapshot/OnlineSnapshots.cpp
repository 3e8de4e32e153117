// The online services' one visible piece: the release update offer over a view.

#include "SnapshotRegistry.h"

#include "online/UpdateCheck.h"
#include "widgets/Q7AlertComponent.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

// A plain grey view under the alert.
struct CoveredView : juce::Component
{
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff5a6a70)); }
};

// As in the editor: alert scale 2. Nothing is read from or stored in the check's settings.
Registration updateOffer("UpdateCheck:offer", [](Context& context) -> std::unique_ptr<juce::Component> {
    q7juce::Q7AlertComponent::alertScale = context.state("alertScale", "2").getFloatValue();
    const float scale = q7juce::Q7AlertComponent::alertScale;
    auto view = std::make_unique<CoveredView>();
    view->setSize(juce::roundToInt(568 * scale), juce::roundToInt(320 * scale));
    zor::updatecheck::detail::presentUpdateAlert(
        *view, { context.state("latest", "1.60.0"), "https://zor3.example/product", {} },
        context.state("installed", "1.50.91"), {});
    return view;
});
} // namespace
