/*
 * Turns a reply's text into a JSON value, accepting only objects and arrays at the top level, and
 * reads single fields of such a value as text.
 */
#include "online/JsonReply.h"

namespace zor::online
{

SafeJson::Result parseJsonReply(const juce::String& text, const CancelToken& cancel)
{
    SafeJson::Result reply;
    if (text.isEmpty())
    {
        reply.error = "The reply is empty.";
        return reply;
    }

    reply = SafeJson::parse(text, maxJsonReplyDepth, [&cancel] { return cancel.isCancelled(); });
    // Other failures, such as malformed text or a cancel, keep the reader's own error.
    if (reply.isBeyondBound())
        reply.error = "The reply " + reply.beyond + ".";
    else if (reply && !reply.value.isArray() && reply.value.getDynamicObject() == nullptr)
    {
        reply.value = juce::var();
        reply.error = "The reply is neither a JSON object nor an array.";
    }
    return reply;
}

juce::String replyText(const juce::var& field)
{
    if (field.isString() || field.isInt() || field.isInt64() || field.isDouble() || field.isBool())
        return field.toString();
    return {};
}

} // namespace zor::online
