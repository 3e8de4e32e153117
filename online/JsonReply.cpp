#include "online/JsonReply.h"

namespace zor::online
{

bool isWithinJsonDepth(const juce::String& text, int maxDepth)
{
    // Bytes suffice: quotes, backslashes and brackets are ASCII, and no byte of a UTF-8
    // sequence for another character is below 128.
    int depth = 0;
    bool inString = false;
    for (auto* c = text.toRawUTF8(); *c != 0; ++c)
    {
        if (inString)
        {
            if (*c == '\\')
            {
                if (*++c == 0)
                    break;
            }
            else if (*c == '"')
            {
                inString = false;
            }
            continue;
        }
        switch (*c)
        {
            case '"': inString = true; break;
            case '[':
            case '{':
                if (++depth > maxDepth)
                    return false;
                break;
            case ']':
            case '}':
                depth = juce::jmax(0, depth - 1);
                break;
            default: break;
        }
    }
    return true;
}

juce::String tooDeepReplyMessage()
{
    return "The reply nests deeper than " + juce::String(maxJsonReplyDepth) + " levels.";
}

juce::Result parseJsonReply(const juce::String& text, juce::var& value)
{
    value = juce::var();
    if (text.isEmpty())
        return juce::Result::fail("The reply is empty.");
    if (!isWithinJsonDepth(text))
        return juce::Result::fail(tooDeepReplyMessage());
    auto result = juce::JSON::parse(text, value);
    if (result.failed())
        value = juce::var();
    return result;
}

} // namespace zor::online
