// Snapshots of the settings panels over the main view. The desktop panel is shown as the
// editor shows it: drawn at twice its size in the top 1752 x 888 of the desktop view.
// --state keys: breathCC, vibratoCC, glideCC, tuning, userName, tripKey, knobMode, bypass
// (five 0/1 digits), language, comment.

#include "SettingsSnapshotSupport.h"

#include "ui/settings/MacInfoComponent.h"
#include "ui/settings/MacMiniSettingsComponent.h"
#include "ui/settings/MacSettingsComponent.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;

ZorAudioProcessor& makeProcessor (Context& context, juce::AudioProcessor::WrapperType type)
{
    return zor::snapshot::settingshots::processor (context, type);
}

// The top 1752 x 888 of the desktop view with the panel over it.
struct DesktopArea : juce::Component
{
    explicit DesktopArea (std::unique_ptr<juce::Component> p) : panel (std::move (p))
    {
        addAndMakeVisible (*panel);
        setSize (1752, 888);
    }
    std::unique_ptr<juce::Component> panel;
};

std::unique_ptr<juce::Component> desktop (Context& c, juce::AudioProcessor::WrapperType type)
{
    return std::make_unique<DesktopArea> (std::make_unique<MacSettingsComponent> (&makeProcessor (c, type)));
}

Registration desktopStandalone ("MacSettingsComponent", [] (Context& c) {
    return desktop (c, juce::AudioProcessor::wrapperType_Standalone);
});
Registration desktopPlugin ("MacSettingsComponent:plugin", [] (Context& c) {
    return desktop (c, juce::AudioProcessor::wrapperType_VST3);
});
Registration compactStandalone ("MacMiniSettingsComponent", [] (Context& c) -> std::unique_ptr<juce::Component> {
    return std::make_unique<MacMiniSettingsComponent> (&makeProcessor (c, juce::AudioProcessor::wrapperType_Standalone));
});
Registration compactPlugin ("MacMiniSettingsComponent:plugin", [] (Context& c) -> std::unique_ptr<juce::Component> {
    return std::make_unique<MacMiniSettingsComponent> (&makeProcessor (c, juce::AudioProcessor::wrapperType_VST3));
});
Registration comment ("MacInfoComponent", [] (Context& c) -> std::unique_ptr<juce::Component> {
    return std::make_unique<MacInfoComponent> (&makeProcessor (c, juce::AudioProcessor::wrapperType_Standalone));
});
} // namespace
