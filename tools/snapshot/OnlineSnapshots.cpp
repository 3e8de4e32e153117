// The online services' one visible piece: the release update offer over a view.

#include "SnapshotRegistry.h"

#include "online/UpdateCheck.h"
#include "widgets/Q7AlertComponent.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

class CoveredView : public juce::Component
{
public:
    void paint(juce::Graphics& g) override
    {
        g.fillAll(juce::Colour(0xff5a6a70));
        g.setColour(juce::Colour(0xffb0c0c8));
        for (int x = 0; x < getWidth(); x += 40)
            g.drawVerticalLine(x, 0.0f, (float) getHeight());
        for (int y = 0; y < getHeight(); y += 40)
            g.drawHorizontalLine(y, 0.0f, (float) getWidth());
    }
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
