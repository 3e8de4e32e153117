#include "online/JsonReply.h"

namespace zor::online
{

SafeJson::Result parseJsonReply(const juce::String& text)
{
    if (text.isEmpty())
        return { {}, "The reply is empty.", false };

    auto reply = SafeJson::parse(text, maxJsonReplyDepth);
    if (reply.tooDeep)
        reply.error = "The reply nests deeper than " + juce::String(maxJsonReplyDepth) + " levels.";
    else if (reply && !reply.value.isArray() && reply.value.getDynamicObject() == nullptr)
        return { {}, "The reply is neither a JSON object nor an array.", false };
    return reply;
}

} // namespace zor::online
