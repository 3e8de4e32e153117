#include "online/OnlineAlert.h"

#include "widgets/Q7AlertComponent.h"

namespace zor::online
{

void showAlert(juce::Component& parent, const juce::String& title, const juce::String& message,
               const juce::StringArray& buttons, std::function<void(int)> onResult)
{
    JUCE_ASSERT_MESSAGE_THREAD
    // The alert owns itself and goes when a button is chosen.
    new q7juce::Q7AlertComponent(&parent, title, message, buttons.begin(), juce::jmin(3, buttons.size()),
                                 std::move(onResult));
}

} // namespace zor::online
