#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace zor::online
{

// An address the program hands to the system's opener: https, of letters, digits and
// - . _ ~ / : ? = & % # + , @ only (nothing a shell or the opener script could read as
// more than one address).
bool isOpenableWebAddress(const juce::String& url);

// The opener's argument list for an address ("xdg-open", the address); empty when the
// address is not openable.
juce::StringArray makeOpenCommand(const juce::String& url);

// Opens the address in the default web browser: the opener is started with the argument
// list, no shell in between. False when the address is refused or the opener did not start.
bool openWebPage(const juce::String& url);

// Tests: replaces the process start with `run` (given the argument list) while it lives.
class ScopedWebPageOpener
{
public:
    explicit ScopedWebPageOpener(std::function<bool(const juce::StringArray&)> run);
    ~ScopedWebPageOpener();

private:
    JUCE_DECLARE_NON_COPYABLE(ScopedWebPageOpener)
};

} // namespace zor::online
