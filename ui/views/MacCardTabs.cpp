#include "ui/views/MacCardTabs.h"

#include "ui/pages/IphoneChorusEditor.h"
#include "ui/pages/IphoneDelayEditor.h"
#include "ui/pages/IphoneExciterEditor.h"
#include "ui/pages/IphoneLfoEditor.h"
#include "ui/pages/IphoneModEditor.h"
#include "ui/pages/IphonePhaserEditor.h"
#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/pages/IphoneReverbEditor.h"
#include "ui/pages/IphoneRoutingEditor.h"

namespace card_tabs
{
namespace
{
template <typename Page, typename... Args>
Tab tab (const char* name, bool shownFirst, Args... args)
{
    return { name, [args...] (ZorAudioProcessor& p) -> std::unique_ptr<IphoneEditorBase> {
                 return std::make_unique<Page> (&p, nullptr, args...);
             },
             shownFirst };
}
} // namespace

std::vector<Tab> pitchRoutingTabs()
{
    return { tab<IphonePitchGlideEditor> ("PITCH/GLIDE", true), tab<IphoneRoutingEditor> ("ROUTING", false) };
}

std::vector<Tab> effectTabs()
{
    return { tab<IphoneExciterEditor> ("EXCITER", true), tab<IphonePhaserEditor> ("PHASER", false),
             tab<IphoneChorusEditor> ("CHORUS", false),   tab<IphoneDelayEditor> ("DELAY 1", false, 0),
             tab<IphoneDelayEditor> ("DELAY 2", false, 1), tab<IphoneReverbEditor> ("REVERB", false) };
}

std::vector<Tab> lfoModTabs()
{
    return { tab<IphoneLfoEditor> ("LFO", false),     tab<IphoneModEditor> ("MOD 1-2", true, 0),
             tab<IphoneModEditor> ("MOD 3-4", false, 2), tab<IphoneModEditor> ("MOD 5-6", false, 4),
             tab<IphoneModEditor> ("MOD 7-8", false, 6) };
}

int firstShown (const std::vector<Tab>& tabs)
{
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].shownFirst)
            return (int) i;
    return 0;
}
} // namespace card_tabs
