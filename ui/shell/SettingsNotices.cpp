/*
 * Takes the pending notices once and, if there are any, posts a single alert with all of them to
 * the message loop.
 */
#include "ui/shell/SettingsNotices.h"

#include "online/OnlineAlert.h"
#include "readers/SettingsFileCheck.h"

namespace zor::shell
{
void showSettingsNotices (juce::Component& anchor)
{
    const auto notices = SettingsFileCheck::takeNotices();
    if (notices.isEmpty())
        return;

    // The callback runs after this function has returned; the pointer turns null if the anchor is
    // deleted meanwhile.
    juce::Component::SafePointer<juce::Component> owner (&anchor);
    juce::MessageManager::callAsync ([owner, text = notices.joinIntoString ("\n\n")] {
        if (auto* component = owner.getComponent())
            zor::online::showAlert (*component, TRANS ("Settings not read"), text, { TRANS ("OK") }, {});
    });
}
} // namespace zor::shell
