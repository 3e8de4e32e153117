#include "online/OnlineAlert.h"

#if __has_include("widgets/Q7AlertComponent.h")
 #include "widgets/Q7AlertComponent.h"
 #define ZOR_ONLINE_HAS_WIDGET_ALERT 1
#else
 #define ZOR_ONLINE_HAS_WIDGET_ALERT 0
#endif

namespace zor::online
{

void showAlert(juce::Component& parent, const juce::String& title, const juce::String& message,
               const juce::StringArray& buttons, std::function<void(int)> onResult)
{
    JUCE_ASSERT_MESSAGE_THREAD
#if ZOR_ONLINE_HAS_WIDGET_ALERT
    // The alert owns itself.
    new q7juce::Q7AlertComponent(&parent, title, message, buttons.begin(), juce::jmin(3, buttons.size()),
                                 std::move(onResult));
#else
    auto options = juce::MessageBoxOptions().withTitle(title).withMessage(message).withAssociatedComponent(&parent);
    for (auto& b : buttons)
        options = options.withButton(b);
    const int count = buttons.size();
    juce::AlertWindow::showAsync(options, [onResult, count](int framework) {
        // The framework numbers the last button 0.
        if (onResult)
            onResult(framework == 0 ? count : framework);
    });
#endif
}

} // namespace zor::online
