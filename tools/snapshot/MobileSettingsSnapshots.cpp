// Snapshots of the mobile settings panel (568 x 175) on each of its tabs, and of its four pages
// on their own at the size the tab box gives them (568 x 114). The ":plugin" variants are built
// as a plug-in, where the standalone-only buttons are hidden. --state keys: tab (audio, midi,
// presets, ui), cloud (1: the platform offers a cloud folder, so "Save State on iCloud" shows)
// and the settings keys of SettingsSnapshotSupport.h.

#include "SettingsSnapshotSupport.h"

#include "platform/IcloudContainer.h"
#include "processor/ProgramBankServices.h"
#include "ui/settings/IphoneSettingsComponent.h"
#include "ui/settings/IphoneSettingsPages.h"

namespace
{
using zor::snapshot::Context;
using zor::snapshot::Registration;
using WrapperType = juce::AudioProcessor::WrapperType;

constexpr auto standalone = WrapperType::wrapperType_Standalone;
constexpr auto plugin = WrapperType::wrapperType_VST3;

const juce::StringArray tabNames { "audio", "midi", "presets", "ui" };

ZorAudioProcessor& makeProcessor (Context& c, WrapperType type, const juce::String& cloud)
{
    auto& p = zor::snapshot::settingshots::processor (c, type);
    if (c.state ("cloud", cloud) == "1")
        if (auto* container = dynamic_cast<zor::platform::FakeIcloudContainer*> (p.bankServices->platform.icloud.get()))
            container->folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("zor-snapshot-cloud");
    return p;
}

Registration panelOn (const juce::String& name, const juce::String& tab, WrapperType type, const juce::String& cloud = "0")
{
    return Registration (name, [tab, type, cloud] (Context& c) -> std::unique_ptr<juce::Component> {
        auto panel = std::make_unique<IphoneSettingsComponent> (&makeProcessor (c, type, cloud));
        panel->getTabs().setCurrentTabIndex (juce::jmax (0, tabNames.indexOf (c.state ("tab", tab))));
        return panel;
    });
}

template <typename Page>
Registration page (const juce::String& name, WrapperType type)
{
    return Registration (name, [type] (Context& c) -> std::unique_ptr<juce::Component> {
        auto shown = std::make_unique<Page> (&makeProcessor (c, type, "0"));
        shown->setSize (IphoneSettingsComponent::width, IphoneSettingsComponent::tabBoxBounds.getHeight()
                                                            - IphoneSettingsComponent::tabBarDepth);
        return shown;
    });
}

const Registration panels[] = {
    panelOn ("IphoneSettingsComponent", "audio", standalone),
    panelOn ("IphoneSettingsComponent:midi", "midi", standalone),
    panelOn ("IphoneSettingsComponent:presets", "presets", standalone),
    panelOn ("IphoneSettingsComponent:ui", "ui", standalone),
    panelOn ("IphoneSettingsComponent:plugin", "audio", plugin),
    panelOn ("IphoneSettingsComponent:presets-plugin", "presets", plugin),
    panelOn ("IphoneSettingsComponent:presets-cloud", "presets", standalone, "1"),
};

const Registration pages[] = {
    page<IphoneAudioSettingsComponent> ("IphoneAudioSettingsComponent", standalone),
    page<IphoneMidiSettingsComponent> ("IphoneMidiSettingsComponent", standalone),
    page<IphonePresetsSettingsComponent> ("IphonePresetsSettingsComponent", standalone),
    page<IphoneUISerttingsComponent> ("IphoneUISerttingsComponent", standalone),
};
} // namespace
