#pragma once

#include "ui/browsers/CommunityList.h"

// The "Community" tab of the desktop program browser.
class MacCommunityListComponent : public CommunityList
{
public:
    explicit MacCommunityListComponent (ZorAudioProcessor* processor);
    ~MacCommunityListComponent() override;

    void resized() override;
};
