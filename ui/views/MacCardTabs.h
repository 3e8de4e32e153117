#pragma once

#include "ui/pages/IphoneEditorBase.h"

#include <functional>
#include <memory>
#include <vector>

// The pages of the desktop board's three tab groups, in tab order. Each page is made without
// a flick listener: on the board, pages never page.
namespace card_tabs
{
struct Tab
{
    const char* name;
    std::function<std::unique_ptr<IphoneEditorBase> (ZorAudioProcessor&)> make;
    bool shownFirst = false;
};

std::vector<Tab> pitchRoutingTabs(); // PITCH/GLIDE (shown first), ROUTING
std::vector<Tab> effectTabs();       // EXCITER (shown first), PHASER, CHORUS, DELAY 1, DELAY 2, REVERB
std::vector<Tab> lfoModTabs();       // LFO, MOD 1-2 (shown first), MOD 3-4, MOD 5-6, MOD 7-8

// The index of the tab a group opens on.
int firstShown (const std::vector<Tab>& tabs);
} // namespace card_tabs
