#pragma once

#include "ui/settingsbase/SettingsBaseFixture.h"

#include "platform/IcloudContainer.h"
#include "processor/ProgramBankServices.h"
#include "support/HeadlessUi.h"
#include "ui/ZorLookAndFeel.h"
#include "ui/settings/MacInfoComponent.h"
#include "ui/settings/MacMiniSettingsComponent.h"
#include "ui/settings/MacSettingsComponent.h"

#include <memory>

// The settings fixture (scratch folders, recording services) with the instrument's
// look-and-feel installed as the editor installs it, and helpers to build the panels.
enum class PanelKind { desktop, compact };

class SettingsPanelFixture : public SettingsBaseFixture
{
protected:
    SettingsPanelFixture()
    {
        zor::test::detachFromAnyDisplay();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    ~SettingsPanelFixture() override
    {
        settingsPanel.reset();
        infoPanel.reset();
        closeEditor();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }

    SettingsPanel& makeSettingsPanel (PanelKind kind)
    {
        if (processor == nullptr)
            makeProcessor();
        settingsPanel.reset();
        if (kind == PanelKind::desktop)
            settingsPanel = std::make_unique<MacSettingsComponent> (processor.get());
        else
            settingsPanel = std::make_unique<MacMiniSettingsComponent> (processor.get());
        return *settingsPanel;
    }

    // The platform's cloud folder goes away (as on a system without one).
    void removeCloudFolder()
    {
        auto* cloud = dynamic_cast<zor::platform::FakeIcloudContainer*> (processor->bankServices->platform.icloud.get());
        ASSERT_NE (cloud, nullptr);
        cloud->folder = juce::File();
    }

    // A click as the framework delivers it (a toggle flips first), with the message loop run.
    static void click (juce::Button& button)
    {
        button.triggerClick();
        zor::test::runMessageLoop();
    }

    ZorLookAndFeel lookAndFeel;
    std::unique_ptr<SettingsPanel> settingsPanel;
    std::unique_ptr<MacInfoComponent> infoPanel;
};
