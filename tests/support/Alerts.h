#pragma once

// Finding the widget kit's alerts: an alert is a child of the component it covers.

#include "widgets/Q7AlertComponent.h"

namespace zor::test
{

// The alert shown last over `view`, or null.
inline q7juce::Q7AlertComponent* alertOver (juce::Component& view)
{
    for (int i = view.getNumChildComponents(); --i >= 0;)
        if (auto* alert = dynamic_cast<q7juce::Q7AlertComponent*> (view.getChildComponent (i)))
            return alert;
    return nullptr;
}

} // namespace zor::test
