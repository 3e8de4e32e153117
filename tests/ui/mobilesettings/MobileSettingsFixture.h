#pragma once

#include "ui/settings/SettingsPanelFixture.h"

#include "ui/settings/IphoneSettingsComponent.h"
#include "ui/settings/IphoneSettingsPages.h"
#include "widgets/Q7TextEditor.h"

#include <memory>

// The settings fixture with a mobile settings panel built on its processor, the panel's pages
// at hand and a recorded quit.
class MobileSettingsFixture : public SettingsPanelFixture
{
protected:
    using Tab = IphoneSettingsComponent::Tab;

    MobileSettingsFixture()
    {
        SettingsServices::shared().quitApplication = [this] { recorded.calls.add ("quit"); };
    }

    ~MobileSettingsFixture() override { mobilePanel.reset(); }

    IphoneSettingsComponent& makeMobilePanel()
    {
        if (processor == nullptr)
            makeProcessor();
        mobilePanel.reset();
        mobilePanel = std::make_unique<IphoneSettingsComponent> (processor.get());
        return *mobilePanel;
    }

    // A new processor of the given type (and the cloud folder gone, when asked) with a new panel.
    IphoneSettingsComponent& rebuild (WrapperType type, bool cloudFolder = true)
    {
        mobilePanel.reset();
        closeEditor();
        processor.reset();
        makeProcessor (type);
        if (! cloudFolder)
            removeCloudFolder();
        return makeMobilePanel();
    }

    SettingsPanel& page (Tab tab) { return *mobilePanel->getPage<SettingsPanel> (tab); }
    IphoneAudioSettingsComponent& audio() { return *mobilePanel->getPage<IphoneAudioSettingsComponent> (Tab::audioTab); }
    IphoneMidiSettingsComponent& midi() { return *mobilePanel->getPage<IphoneMidiSettingsComponent> (Tab::midiTab); }
    IphonePresetsSettingsComponent& presets() { return *mobilePanel->getPage<IphonePresetsSettingsComponent> (Tab::presetsTab); }
    IphoneUISerttingsComponent& ui() { return *mobilePanel->getPage<IphoneUISerttingsComponent> (Tab::uiTab); }

    // The control of a page that shows `text` (see settingsControlText); null when none does.
    static juce::Component* find (const SettingsPanel& panel, const juce::String& text)
    {
        for (int i = 0; i < panel.numControls(); ++i)
            if (settingsControlText (*panel.control (i)) == text)
                return panel.control (i);
        return nullptr;
    }

    static juce::Button& button (const SettingsPanel& panel, const juce::String& text)
    {
        auto* found = dynamic_cast<juce::Button*> (find (panel, text));
        EXPECT_NE (found, nullptr) << text;
        return *found;
    }

    std::unique_ptr<IphoneSettingsComponent> mobilePanel;
};
