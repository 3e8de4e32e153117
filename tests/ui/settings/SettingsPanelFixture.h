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

// What a settings control says: a button's or label's text; "[box]", "[field]" or "[slider]"
// for the others.
inline juce::String settingsControlText (juce::Component& c)
{
    if (auto* b = dynamic_cast<juce::Button*> (&c))
        return b->getButtonText();
    if (auto* l = dynamic_cast<juce::Label*> (&c))
        return l->getText();
    if (dynamic_cast<juce::ComboBox*> (&c) != nullptr)
        return "[box]";
    return dynamic_cast<juce::TextEditor*> (&c) != nullptr ? "[field]" : "[slider]";
}

// The texts of a panel's hidden controls in table order, joined by " | ".
inline juce::String hiddenSettingsControls (const SettingsPanel& panel)
{
    juce::StringArray hidden;
    for (int i = 0; i < panel.numControls(); ++i)
        if (! panel.control (i)->isVisible())
            hidden.add (settingsControlText (*panel.control (i)));
    return hidden.joinIntoString (" | ");
}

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
