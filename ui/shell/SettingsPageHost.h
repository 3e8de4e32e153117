#pragma once

// A view that opens a settings page of its own, holds it and closes it on request: the
// main views, for their mobile settings panel. The settings base's close button asks the
// page's parent through this interface.
class SettingsPageHost
{
public:
    virtual ~SettingsPageHost() = default;

    // Removes the settings page this view holds and deletes it (nothing when none is open).
    // The page that asks may be the one deleted.
    virtual void closeSettingsPage() = 0;
};
