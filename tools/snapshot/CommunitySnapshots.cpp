// Snapshots of the online patch lists and of the desktop program browser. The patch list is
// made up here (nothing is fetched). --state keys: tripKey (the player's trip key; "none" for
// none), selected (the selected row, -1 for none), tab (the browser's shown tab).

#include "SnapshotRegistry.h"

#include "online/OnlineConfig.h"
#include "processor/ZorAudioProcessor.h"
#include "ui/browsers/IphoneCommunityListComponent.h"
#include "ui/browsers/MacCommunityListComponent.h"
#include "ui/browsers/MacProgramListComponent.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

ServerPatchInfo patch (const char* name, const char* author, const char* tripKey, const char* comment, const char* date, int n)
{
    ServerPatchInfo p;
    p.programName = name;
    p.authorName = author;
    p.tripKeyMD5 = juce::MD5 (juce::String (tripKey).toUTF8()).toHexString();
    p.comment = comment;
    p.uploadDate = date;
    p.uuid = "snapshot-" + juce::String (n);
    return p;
}

// A library of a few patches, two of them the player's ("mine"), and no fetch due.
ZorAudioProcessor& withLibrary (Context& context)
{
    auto& p = context.processor();
    const auto tripKey = context.state ("tripKey", "mine");
    p.setTripKey (tripKey == "none" ? juce::String() : tripKey);
    p.allPatches.clearQuick();
    p.allPatches.add (patch ("Breathy Flute", "Anna", "mine", "soft attack, slow vibrato", "2024-03-05T10:00:00Z", 1));
    p.allPatches.add (patch ("Growl Sax", "Ben", "his", "for the lower register", "2024-01-21T09:30:00Z", 2));
    p.allPatches.add (patch ("Night Oboe", "Anna", "mine", "", "2023-11-20T18:00:00Z", 3));
    p.allPatches.add (patch ("A very long patch name that no column could ever hold", "Chiyo", "hers",
                             "a comment long enough to be shortened with an ellipsis at the end of its column",
                             "2023-06-02T12:00:00Z", 4));
    p.allPatches.add (patch ("Bright Trumpet", "Dan", "their", "brass lead", "2022-12-24T08:00:00Z", 5));
    p.setPatchFilter ({});
    p.lastPatchFetchMs = zor::online::nowMs();
    return p;
}

template <typename List>
std::unique_ptr<juce::Component> makeList (Context& context, int width, int height)
{
    auto list = std::make_unique<List> (&withLibrary (context));
    list->setSize (width, height);
    const int selected = context.state ("selected", "1").getIntValue();
    juce::SparseSet<int> rows;
    if (selected >= 0)
        rows.addRange ({ selected, selected + 1 });
    list->getTable().setSelectedRows (rows, juce::dontSendNotification);
    return list;
}

std::unique_ptr<juce::Component> makeBrowser (Context& context, bool writeMode)
{
    auto& p = withLibrary (context);
    auto browser = std::make_unique<MacProgramListComponent> (&p, writeMode);
    browser->getTabs().setCurrentTabIndex (context.state ("tab", "0").getIntValue());
    return browser;
}

// As in the desktop browser's tab (1752 x 840) and the mobile browser's.
const Registration desktopList ("MacCommunityListComponent", [] (Context& c) {
    return makeList<MacCommunityListComponent> (c, 1752, 840);
});
const Registration mobileList ("IphoneCommunityListComponent", [] (Context& c) {
    return makeList<IphoneCommunityListComponent> (c, 568, 296);
});
const Registration browse ("MacProgramListComponent", [] (Context& c) { return makeBrowser (c, false); });
const Registration write ("MacProgramListComponent:write", [] (Context& c) { return makeBrowser (c, true); });
} // namespace
