#pragma once

namespace juce
{
class Component;
}

// A view that opens a settings page of its own, holds it and closes it on request: the
// main views, for their mobile settings panel. The settings base's close button asks the
// page's parent through this interface first (and the editor when the parent does not hold
// the page).
class SettingsPageHost
{
public:
    virtual ~SettingsPageHost() = default;

    // Removes `page` and deletes it when it is the settings page this view holds, and returns
    // true; returns false and does nothing otherwise. Nothing of the page may be touched after
    // a true answer.
    virtual bool closeSettingsPage (juce::Component& page) = 0;
};
