/*
 * Describes the board's three tab groups as lists holding a name, a page factory and a flag for
 * the tab to open on. No page exists until the caller runs a factory with its processor, and the
 * caller then owns the result.
 */
#include "ui/views/MacCardTabs.h"

#include "ui/pages/IphonePitchGlideEditor.h"
#include "ui/pages/IphoneRoutingEditor.h"
#include "ui/pages/SectionPage.h"

namespace card_tabs
{
namespace
{
// Extra arguments are captured by value, so the factory can run after this call has returned.
template <typename Page, typename... Args>
Tab tab (const char* name, bool shownFirst, Args... args)
{
    return { name, [args...] (ZorAudioProcessor& p) -> std::unique_ptr<IphoneEditorBase> {
                 return std::make_unique<Page> (&p, nullptr, args...);
             },
             shownFirst };
}

// An empty section page, for sections whose page is not part of this build yet.
class EmptyPage : public SectionPage
{
public:
    EmptyPage (ZorAudioProcessor* p, FlickListener* f) : SectionPage (p, f) { finishPage(); }
};
} // namespace

std::vector<Tab> pitchRoutingTabs()
{
    return { tab<IphonePitchGlideEditor> ("PITCH/GLIDE", true), tab<IphoneRoutingEditor> ("ROUTING", false) };
}

// The order must match the board's Bypass index list, where position 0 is the exciter and 5 the
// reverb.
std::vector<Tab> effectTabs()
{
    return { tab<EmptyPage> ("EXCITER", true), tab<EmptyPage> ("PHASER", false), tab<EmptyPage> ("CHORUS", false),
             tab<EmptyPage> ("DELAY 1", false), tab<EmptyPage> ("DELAY 2", false), tab<EmptyPage> ("REVERB", false) };
}

std::vector<Tab> lfoModTabs()
{
    return { tab<EmptyPage> ("LFO", false), tab<EmptyPage> ("MOD 1-2", true), tab<EmptyPage> ("MOD 3-4", false),
             tab<EmptyPage> ("MOD 5-6", false), tab<EmptyPage> ("MOD 7-8", false) };
}

// The first flagged tab wins; with none flagged, or an empty list, the result is 0.
int firstShown (const std::vector<Tab>& tabs)
{
    for (size_t i = 0; i < tabs.size(); ++i)
        if (tabs[i].shownFirst)
            return (int) i;
    return 0;
}
} // namespace card_tabs
