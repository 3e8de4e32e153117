#pragma once

#include <juce_core/juce_core.h>

namespace zor::online
{

// The one way a reply of the online services becomes a value. The framework's JSON parser
// recurses once per nested array or object, so a reply of some ten thousand "[" would
// overflow the stack of the thread that reads it; a reply nesting deeper than
// maxJsonReplyDepth is refused before it is parsed. The services' replies nest three deep.
constexpr int maxJsonReplyDepth = 64;

// True when no bracket outside a string opens deeper than `maxDepth` levels (the text need
// not be JSON: only its brackets are counted).
bool isWithinJsonDepth(const juce::String& text, int maxDepth = maxJsonReplyDepth);

// Parses a reply into `value`. Fails, with `value` void, on an empty text, a text nesting
// too deeply or one the parser does not accept.
juce::Result parseJsonReply(const juce::String& text, juce::var& value);

// The failure text of a reply that nests too deeply.
juce::String tooDeepReplyMessage();

} // namespace zor::online
