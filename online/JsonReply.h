#pragma once

#include "readers/SafeJson.h"

#include <juce_core/juce_core.h>

namespace zor::online
{

// The one way a reply of the online services becomes a value: through the safe JSON reader,
// which no reply can take deeper than maxJsonReplyDepth levels. The services' replies nest
// three deep.
constexpr int maxJsonReplyDepth = SafeJson::maxDepth;

// Parses a reply. Fails, with the value void, on an empty text, a text that is not JSON, a
// value that is neither an object nor an array (the framework's parser, which read the
// replies before, refused those too) and one nesting too deeply; that one is `tooDeep`, its
// error "The reply nests deeper than 64 levels.".
SafeJson::Result parseJsonReply(const juce::String& text);

} // namespace zor::online
