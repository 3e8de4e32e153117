// Snapshots of the widget kit and the look-and-feel.

#include "SnapshotRegistry.h"

#include "widgets/Q7AlertComponent.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

// A stand-in for the view an alert covers: a grey ground with a lighter grid, so the
// dimming shows.
class CoveredView : public juce::Component
{
public:
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colour (0xff5a6a70));
        g.setColour (juce::Colour (0xffb0c0c8));
        for (int x = 0; x < getWidth(); x += 40)
            g.drawVerticalLine (x, 0.0f, (float) getHeight());
        for (int y = 0; y < getHeight(); y += 40)
            g.drawHorizontalLine (y, 0.0f, (float) getWidth());
    }
};

// An alert over a view; at alert scale 2 (as in the editor) the view is twice as large. The
// alert deletes itself with the view.
template <void (*show) (juce::Component*, const juce::String&, const juce::String&, q7juce::Q7AlertComponent::Callback)>
std::unique_ptr<juce::Component> makeAlert (Context& context, float alertScale)
{
    alertScale = context.state ("alertScale", juce::String (alertScale)).getFloatValue();
    q7juce::Q7AlertComponent::alertScale = alertScale;
    auto view = std::make_unique<CoveredView>();
    view->setSize (juce::roundToInt (568 * alertScale), juce::roundToInt (320 * alertScale));
    show (view.get(), context.state ("title", "Save Program"),
          context.state ("message", "The program has been edited.\nDo you want to save it before loading another one?"),
          {});
    return view;
}

using Alert = q7juce::Q7AlertComponent;
Registration okAlert ("Q7AlertComponent:ok", [] (Context& c) { return makeAlert<&Alert::showOkAlert> (c, 1.0f); });
Registration yesNoAlert ("Q7AlertComponent:yesno", [] (Context& c) { return makeAlert<&Alert::showYesNoAlert> (c, 1.0f); });
Registration yesNoCancelAlert ("Q7AlertComponent:yesnocancel",
                               [] (Context& c) { return makeAlert<&Alert::showYesNoCancelAlert> (c, 1.0f); });
Registration okAlert2 ("Q7AlertComponent:ok-x2", [] (Context& c) { return makeAlert<&Alert::showOkAlert> (c, 2.0f); });
Registration yesNoAlert2 ("Q7AlertComponent:yesno-x2",
                          [] (Context& c) { return makeAlert<&Alert::showYesNoAlert> (c, 2.0f); });
Registration yesNoCancelAlert2 ("Q7AlertComponent:yesnocancel-x2",
                                [] (Context& c) { return makeAlert<&Alert::showYesNoCancelAlert> (c, 2.0f); });
} // namespace
