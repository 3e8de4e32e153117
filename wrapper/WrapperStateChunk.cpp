#include "wrapper/WrapperStateChunk.h"

#include "readers/Base64Block.h"
#include "readers/SafeXml.h"

#include <cstring>
#include <limits>

namespace zor::wrapper
{
namespace
{
constexpr char base64Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr uint8_t stateMagic[4] = { 'V', 'C', '2', '!' };

// The text length of the framework's XML state container (bytes that start with
// stateMagic), read as the framework reads it; it reads no text when this is below one.
int32_t textLength(const uint8_t* bytes)
{
    return (int32_t) ((uint32_t) bytes[4] | ((uint32_t) bytes[5] << 8) | ((uint32_t) bytes[6] << 16)
                      | ((uint32_t) bytes[7] << 24));
}

bool holdsText(const uint8_t* bytes) { return textLength(bytes) >= 1; }

// The container's text through the safe reader.
SafeXml::Result readContainer(const uint8_t* bytes, int sizeInBytes)
{
    return SafeXml::parse(bytes + 8, (size_t) juce::jmin(textLength(bytes), sizeInBytes - 8), SafeXml::defaultMaxBytes,
                          WrapperStateChunk::maxNodes, WrapperStateChunk::maxAttributes);
}

// The blocks the framework's hosting side decodes from a state container's tree, checked
// with the limit its text has: a block is never larger than the text the reader takes.
juce::String problemInBlocks(const juce::XmlElement& root)
{
    for (const char* tagName : { "IComponent", "IEditController" })
        if (auto problem = Base64Block::problemInElements(root, tagName, SafeXml::defaultMaxBytes);
            problem.isNotEmpty())
            return problem;
    return {};
}

// Why an instrument state of this size cannot be taken, or an empty text: held while the
// instrument loads, it is written back inside the wrapper's own chunk.
juce::String sizeProblem(size_t size)
{
    if (size <= WrapperStateChunk::maxInstrumentStateBytes)
        return {};
    return "the instrument state takes " + juce::String((juce::int64) size) + " bytes, more than the "
           + juce::String((juce::int64) WrapperStateChunk::maxInstrumentStateBytes) + " a wrapper state carries";
}

// Why these bytes must not be handed on, or an empty text: a state too large for the wrapper
// to write back, a state container whose text the safe reader refuses, or one with a block the
// framework must not decode.
juce::String problemHandingOn(const juce::MemoryBlock& state)
{
    if (auto problem = sizeProblem(state.getSize()); problem.isNotEmpty())
        return problem;
    const auto* bytes = static_cast<const uint8_t*>(state.getData());
    if (state.getSize() < 9 || std::memcmp(bytes, stateMagic, 4) != 0 || ! holdsText(bytes))
        return {};
    const auto parsed
        = readContainer(bytes, (int) juce::jmin(state.getSize(), (size_t) std::numeric_limits<int>::max()));
    return parsed.root == nullptr ? parsed.error : problemInBlocks(*parsed.root);
}

WrapperStateChunk damagedChunk(const juce::String& problem)
{
    WrapperStateChunk chunk;
    chunk.problem = problem.isNotEmpty() ? problem : juce::String("it is not safely readable");
    return chunk;
}

int base64Value(juce::juce_wchar c)
{
    if (c >= 'A' && c <= 'Z')
        return (int) (c - 'A');
    if (c >= 'a' && c <= 'z')
        return (int) (c - 'a') + 26;
    if (c >= '0' && c <= '9')
        return (int) (c - '0') + 52;
    if (c == '+')
        return 62;
    if (c == '/')
        return 63;
    return -1;
}
} // namespace

juce::String toBase64(const void* data, size_t size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    juce::MemoryOutputStream text;
    text.preallocate((size + 2) / 3 * 4 + 1);
    for (size_t i = 0; i < size; i += 3)
    {
        const uint32_t b0 = bytes[i];
        const uint32_t b1 = i + 1 < size ? bytes[i + 1] : 0u;
        const uint32_t b2 = i + 2 < size ? bytes[i + 2] : 0u;
        const uint32_t group = (b0 << 16) | (b1 << 8) | b2;
        text.writeByte(base64Alphabet[(group >> 18) & 63]);
        text.writeByte(base64Alphabet[(group >> 12) & 63]);
        text.writeByte(i + 1 < size ? base64Alphabet[(group >> 6) & 63] : '=');
        text.writeByte(i + 2 < size ? base64Alphabet[group & 63] : '=');
    }
    return text.toString();
}

std::optional<juce::MemoryBlock> fromBase64(const juce::String& text)
{
    const int length = text.length();
    if (length % 4 != 0)
        return std::nullopt;

    juce::MemoryOutputStream out;
    auto p = text.getCharPointer();
    for (int group = 0; group < length / 4; ++group)
    {
        int values[4];
        int padding = 0;
        for (int k = 0; k < 4; ++k)
        {
            const auto c = p.getAndAdvance();
            if (c == '=')
            {
                // Padding only in the third and fourth place of the last group.
                if (k < 2 || group != length / 4 - 1)
                    return std::nullopt;
                ++padding;
                values[k] = 0;
                continue;
            }
            if (padding > 0) // "=" followed by a data character
                return std::nullopt;
            values[k] = base64Value(c);
            if (values[k] < 0)
                return std::nullopt;
        }
        const uint32_t bits = ((uint32_t) values[0] << 18) | ((uint32_t) values[1] << 12)
                              | ((uint32_t) values[2] << 6) | (uint32_t) values[3];
        out.writeByte((char) ((bits >> 16) & 0xff));
        if (padding < 2)
            out.writeByte((char) ((bits >> 8) & 0xff));
        if (padding < 1)
            out.writeByte((char) (bits & 0xff));
    }
    return out.getMemoryBlock();
}

juce::MemoryBlock WrapperStateChunk::write() const
{
    juce::XmlElement root("WrapperState");
    auto* settings = root.createNewChildElement("WrapperSettings");
    settings->setAttribute("savedWrapperEditorWidth", editorWidth);
    settings->setAttribute("savedWrapperEditorHeight", editorHeight);
    if (instrumentState.has_value() && instrumentState->getSize() > 0)
        root.createNewChildElement("InternalPluginData")
            ->addTextElement(toBase64(instrumentState->getData(), instrumentState->getSize()));

    juce::MemoryBlock block;
    {
        juce::MemoryOutputStream out(block, false);
        out.write(stateMagic, 4);
        out.writeInt(0); // the length, set below
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?> ";
        root.writeTo(out, juce::XmlElement::TextFormat().singleLine().withoutHeader());
        out.writeByte(0);
    }
    const auto textLength = (uint32_t) (block.getSize() - 9);
    const uint8_t le[4] = { (uint8_t) textLength, (uint8_t) (textLength >> 8), (uint8_t) (textLength >> 16),
                            (uint8_t) (textLength >> 24) };
    block.copyFrom(le, 4, 4);
    return block;
}

std::optional<WrapperStateChunk> WrapperStateChunk::read(const void* data, int sizeInBytes)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Bytes in another form, or a container without text, are the instrument's own state;
    // the framework's hosting side hands them to the instrument unread.
    if (bytes == nullptr || sizeInBytes < 9 || std::memcmp(bytes, stateMagic, 4) != 0 || ! holdsText(bytes))
        return std::nullopt;

    // A project or preset made elsewhere reaches this first: only the safe reader, with its
    // size and depth limits, turns the text into a tree. A container whose text it refuses
    // is damaged whoever wrote it: passed on, the framework's hosting side would parse it
    // with its plain parser, which can hang or overflow the stack.
    const auto parsed = readContainer(bytes, sizeInBytes);
    if (parsed.root == nullptr)
        return damagedChunk(parsed.error);

    const auto& root = parsed.root;
    if (! root->getTagName().equalsIgnoreCase("WrapperState"))
    {
        // The instrument's own state, handed on as it is.
        if (auto problem = problemInBlocks(*root); problem.isNotEmpty())
            return damagedChunk(problem);
        return std::nullopt;
    }

    WrapperStateChunk chunk;
    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase("WrapperSettings"))
        {
            chunk.hasSettings = true;
            chunk.editorWidth = child->getIntAttribute("savedWrapperEditorWidth", -1);
            chunk.editorHeight = child->getIntAttribute("savedWrapperEditorHeight", -1);
            break;
        }

    for (auto* child : root->getChildIterator())
        if (child->getTagName().equalsIgnoreCase("InternalPluginData"))
        {
            chunk.instrumentState = fromBase64(child->getAllSubText());
            chunk.problem = ! chunk.instrumentState.has_value()
                                ? juce::String("the instrument state is not Base64")
                                : problemHandingOn(*chunk.instrumentState);
            if (chunk.damaged())
                chunk.problem = "<InternalPluginData>: " + chunk.problem;
            break;
        }
    return chunk;
}

HostState readHostState(const void* data, int sizeInBytes)
{
    HostState state;
    if (data == nullptr || sizeInBytes < 0)
        return state;

    auto chunk = WrapperStateChunk::read(data, sizeInBytes);
    if (! chunk)
    {
        state.problem = sizeProblem((size_t) sizeInBytes);
        if (state.problem.isEmpty())
            state.toHandOn = juce::MemoryBlock(data, (size_t) sizeInBytes);
    }
    else if (chunk->damaged())
        state.problem = chunk->problem;
    else
    {
        state.toHandOn = chunk->instrumentState;
        state.chunk = std::move(chunk);
    }
    return state;
}
} // namespace zor::wrapper
