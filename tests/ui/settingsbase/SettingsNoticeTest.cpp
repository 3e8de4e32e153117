/*
 * Feeds the settings check a file it cannot read and follows the result to the user. The check
 * moves the file aside and leaves a notice, the next editor to open shows that notice as an alert,
 * and one click dismisses it. A second editor then proves that the notice was used up. The alert
 * appears and goes through the message loop, so each look at it comes after the loop has run.
 */
#include "SettingsBaseFixture.h"

#include "readers/SettingsFileCheck.h"
#include "support/HeadlessUi.h"
#include "widgets/Q7AlertComponent.h"

namespace
{
// Searches direct children only, so an alert nested deeper counts as absent.
q7juce::Q7AlertComponent* alertOver (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* alert = dynamic_cast<q7juce::Q7AlertComponent*> (child))
            return alert;
    return nullptr;
}
} // namespace

TEST_F (SettingsBaseFixture, ASettingsFileSetAsideIsToldOnceInAnAlertOverTheEditor)
{
    makeProcessor();
    // Discards notices already pending, so the alert below can only come from this test's file.
    SettingsFileCheck::takeNotices();

    // A settings file on which the framework's parser never comes back.
    const auto file = scratch ("config/ZOR3UpdateCheck.settings");
    file.getParentDirectory().createDirectory();
    ASSERT_TRUE (file.replaceWithText ("<PROPERTIES><?x?>y</PROPERTIES>"));
    ASSERT_TRUE (SettingsFileCheck::check (file, "The release check's settings"));
    EXPECT_FALSE (file.exists());
    const auto kept = file.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.unreadable-*");
    ASSERT_EQ (kept.size(), 1);

    auto& editor = openEditor();
    ASSERT_TRUE (zor::test::runMessageLoopUntil ([&] { return alertOver (editor) != nullptr; }, 20000));
    auto* alert = alertOver (editor);
    EXPECT_EQ (alert->getTitleLabel().getText(), "Settings not read");
    const auto message = alert->getMessageLabel().getText();
    EXPECT_TRUE (message.startsWith ("The release check's settings (" + file.getFullPathName() + ") could not be read"))
        << message;
    EXPECT_TRUE (message.contains ("kept as " + kept[0].getFullPathName())) << message;
    EXPECT_EQ (alert->getNumButtons(), 1);
    // triggerClick() posts the click instead of running it, hence the wait that follows.
    alert->getButton (1).triggerClick();
    EXPECT_TRUE (zor::test::runMessageLoopUntil ([&] { return alertOver (editor) == nullptr; }, 20000));

    // Told once: the next editor shows nothing.
    closeEditor();
    auto& next = openEditor();
    // Without this delivery the check below would pass simply because a second alert had no chance
    // to appear.
    ASSERT_TRUE (zor::test::deliverPostedMessages());
    EXPECT_EQ (alertOver (next), nullptr);
}
