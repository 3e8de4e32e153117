// libFuzzer entry for whatever a project or preset hands the wrapper's setStateInformation,
// through the same decision the wrapper makes (readHostState): what it applies and what it
// hands on to the framework's hosting of the instrument. Any bytes must give a decision, never
// a crash, a hang or a read out of bounds. What is handed on then goes where the framework's
// hosting takes it: its container reader, and the decoder of the two blocks it reads, which
// sizes its memory from a block's count before it reads one character. A count that would
// make it allocate more than the wrapper's state limit, or that disagrees with the block's
// text, traps. A chunk read back from its own bytes gives the same settings and instrument
// state, and whatever state is accepted, written back as the wrapper writes it while the
// instrument loads, is accepted again and hands on the same bytes.
//
//   ninja -C <build> wrapper_chunk_fuzzer
//   <build>/tools/fuzz/wrapper_chunk_fuzzer -max_total_time=600 <corpus folder> tools/fuzz/seeds/wrapper

#include "readers/SafeXml.h"
#include "wrapper/WrapperStateChunk.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <cstddef>
#include <cstdint>
#include <limits>

namespace
{
// The characters of a block's text that its decoder reads (it steps over the rest).
int significantCharacters(const juce::String& text)
{
    int count = 0;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        if (! juce::CharacterFunctions::isWhitespace(*p))
            ++count;
    return count;
}

// What the framework's VST3 hosting does with a state given to it (setStateInformation). The
// plain parser only ever sees a text the wrapper would hand on, as in the plug-in; a text it
// never comes back from shows up as a time-out.
void decodeAsTheHostingDoes(const juce::MemoryBlock& state)
{
    const auto head = juce::AudioProcessor::getXmlFromBinary(state.getData(), (int) state.getSize());
    if (head == nullptr)
        return;

    for (const char* identifier : { "IComponent", "IEditController" })
    {
        const auto* element = head->getChildByName(identifier);
        if (element == nullptr)
            continue;
        const auto text = element->getAllSubText();
        const int dot = text.indexOfChar('.');
        if (dot < 0)
            continue; // the decoder gives up before it allocates

        // The count the decoder sizes its memory from, read as it reads it.
        const auto count = text.substring(0, dot).getIntValue();
        if (count < 0 || (size_t) count > SafeXml::defaultMaxBytes)
            __builtin_trap();

        juce::MemoryBlock decoded;
        decoded.fromBase64Encoding(text);
        // The count agrees with the text: encoding the bytes again takes as many characters.
        const auto again = decoded.toBase64Encoding();
        if (again.length() - again.indexOfChar('.') != significantCharacters(text.substring(dot)))
            __builtin_trap();
    }
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size > (size_t) std::numeric_limits<int>::max())
        return 0;

    const auto state = zor::wrapper::readHostState(data, (int) size);
    if (state.problem.isNotEmpty())
    {
        if (state.chunk || state.toHandOn)
            __builtin_trap(); // a damaged state applies nothing
        return 0;
    }
    if (state.toHandOn)
        decodeAsTheHostingDoes(*state.toHandOn);

    zor::wrapper::WrapperStateChunk held;
    if (state.chunk && state.chunk->hasSettings)
    {
        held.editorWidth = state.chunk->editorWidth;
        held.editorHeight = state.chunk->editorHeight;
    }
    held.instrumentState = state.toHandOn;
    const auto written = held.write();
    const auto taken = zor::wrapper::readHostState(written.getData(), (int) written.getSize());
    if (taken.problem.isNotEmpty()
        || taken.toHandOn.value_or(juce::MemoryBlock()) != state.toHandOn.value_or(juce::MemoryBlock()))
        __builtin_trap();

    if (! state.chunk)
        return 0;

    const auto& chunk = *state.chunk;
    const auto bytes = chunk.write();
    const auto again = zor::wrapper::WrapperStateChunk::read(bytes.getData(), (int) bytes.getSize());
    if (! again || again->damaged() || again->editorWidth != chunk.editorWidth
        || again->editorHeight != chunk.editorHeight)
        __builtin_trap();

    const bool hadState = chunk.instrumentState.has_value() && chunk.instrumentState->getSize() > 0;
    const bool hasState = again->instrumentState.has_value() && again->instrumentState->getSize() > 0;
    if (hadState != hasState || (hadState && *again->instrumentState != *chunk.instrumentState))
        __builtin_trap();
    return 0;
}
