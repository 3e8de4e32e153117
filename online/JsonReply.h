#pragma once

#include "online/HttpExchange.h"
#include "readers/SafeJson.h"

#include <juce_core/juce_core.h>

namespace zor::online
{

// The one way a reply of the online services becomes a value: through the safe JSON reader,
// which no reply can take deeper than maxJsonReplyDepth levels nor past its bounds on values
// and keys. The services' replies nest three deep.
constexpr int maxJsonReplyDepth = SafeJson::maxDepth;

// Parses a reply. Fails, with the value void, on an empty text, a text that is not JSON, a
// value that is neither an object nor an array (the framework's parser, which read the
// replies before, refused those too) and one past a bound of the reader: that one is
// isBeyondBound() (too deep is also `tooDeep`), its error what it passed, as in "The reply
// nests deeper than 64 levels.". A cancel ends the read of a large reply early; it then fails
// as `stopped`.
SafeJson::Result parseJsonReply(const juce::String& text, const CancelToken& cancel = CancelToken());

// A field of a reply as text: a string as it is, a number or a boolean as the framework
// writes it. Absent (empty) when the field is missing or null, and when it is of a kind that
// has no text, an object or an array, whose text would be a memory address.
juce::String replyText(const juce::var& field);

} // namespace zor::online
