/*
 * Follows state blocks from the host through the wrapper and back. The first tests fix the bytes
 * of the wrapper's chunk and its Base64 text; the others set and read state on a wrapper that is
 * loading or ready. A block is either a wrapper chunk, carrying an editor size and perhaps an
 * instrument state, or the instrument's own state, which is passed on whole. A ready instrument
 * gets its part at once, otherwise it is held until creation. A refused block must leave both the
 * stored size and the instrument untouched.
 */
#include "WrapperFixture.h"

#include "support/StateContainer.h"
#include "wrapper/WrapperStateChunk.h"

using namespace wrappertest;
using zor::wrapper::WrapperStateChunk;

namespace
{
using zor::test::stateContainer;

juce::MemoryBlock chunkWith(const juce::String& inner)
{
    return stateContainer("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <WrapperState>" + inner + "</WrapperState>");
}

// Strips the frame around the text: four bytes of mark, four of length and one closing zero, hence
// 8 at the front and 9 in all.
juce::String textOf(const juce::MemoryBlock& block)
{
    return juce::String::fromUTF8(static_cast<const char*>(block.getData()) + 8, (int) block.getSize() - 9);
}
} // namespace

TEST(WrapperStateChunk, BytesOfAChunkWithEditorSizeAndInstrumentState)
{
    WrapperStateChunk chunk;
    chunk.editorWidth = 1752;
    chunk.editorHeight = 960;
    const char state[] = { 1, 2, 3 };
    chunk.instrumentState = juce::MemoryBlock(state, 3);

    const auto block = chunk.write();
    // AQID is the Base64 of the bytes 1, 2, 3: their 24 bits split into the six-bit values 0, 16,
    // 8 and 3.
    const juce::String expectedText =
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <WrapperState><WrapperSettings savedWrapperEditorWidth=\"1752\" "
        "savedWrapperEditorHeight=\"960\"/><InternalPluginData>AQID</InternalPluginData></WrapperState>";
    // Stops the test on a wrong size, since the reads below rely on it.
    ASSERT_EQ(block.getSize(), (size_t) expectedText.getNumBytesAsUTF8() + 9);
    EXPECT_EQ(std::memcmp(block.getData(), "VC2!", 4), 0);
    const auto* bytes = static_cast<const uint8_t*>(block.getData());
    // The length is stored lowest byte first and counts the text alone, without the nine bytes of
    // frame.
    EXPECT_EQ((uint32_t) bytes[4] | ((uint32_t) bytes[5] << 8) | ((uint32_t) bytes[6] << 16) | ((uint32_t) bytes[7] << 24),
              (uint32_t) block.getSize() - 9);
    EXPECT_EQ(textOf(block), expectedText);
    EXPECT_EQ(bytes[block.getSize() - 1], 0);
}

TEST(WrapperStateChunk, Base64IsStandardAndStrict)
{
    using zor::wrapper::fromBase64;
    using zor::wrapper::toBase64;
    // The first three bytes give the values 62, 63, 60 and 0, so both special characters, + and /,
    // appear. Five bytes leave a group of two and one = sign; four leave a single byte and two.
    const uint8_t all[] = { 0xfb, 0xff, 0x00, 0x10, 0x83 };
    EXPECT_EQ(toBase64(all, 5), "+/8AEIM=");
    EXPECT_EQ(toBase64(all, 4), "+/8AEA==");
    EXPECT_EQ(toBase64(all, 0), "");
    ASSERT_TRUE(fromBase64("+/8AEIM="));
    EXPECT_EQ(*fromBase64("+/8AEIM="), juce::MemoryBlock(all, 5));
    // Empty text is valid and gives an empty block, which is not the same as the missing result of
    // a damaged one.
    EXPECT_EQ(fromBase64("")->getSize(), 0u);

    // Covers a length that is no multiple of four, white space inside and at the end, padding too
    // early or followed by more text, and the - of the URL alphabet.
    for (const char* bad : { "AQI", "AQ ID", "AQID\n", "A=ID", "=QID", "AQ=D", "AQ==AQID", "AQI-", "AQ\tD" })
        EXPECT_FALSE(fromBase64(bad).has_value()) << bad;
}

TEST_F(WrapperTest, WhileLoadingAChunkComesBackAsItWent)
{
    makeLoading();
    const auto chunk = chunkWith("<WrapperSettings savedWrapperEditorWidth=\"1460\" savedWrapperEditorHeight=\"800\"/>"
                                 "<InternalPluginData>AQID</InternalPluginData>");
    wrapper->setStateInformation(chunk.getData(), (int) chunk.getSize());
    // The editor size takes effect at once; only the instrument's part waits for the creation.
    EXPECT_EQ(wrapper->savedWrapperEditorWidth.load(), 1460);
    EXPECT_EQ(wrapper->savedWrapperEditorHeight.load(), 800);

    juce::MemoryBlock saved;
    wrapper->getStateInformation(saved);
    // The host may save before the instrument exists, and must then get back what it gave, byte
    // for byte.
    EXPECT_EQ(saved, chunk);

    deliver();
    const char expected[] = { 1, 2, 3 };
    EXPECT_EQ(instrument().state, juce::MemoryBlock(expected, 3));
}

TEST_F(WrapperTest, ReadyStateRoundTripsThroughTheInstrument)
{
    makeReady();
    // The zero in the middle shows that the state is carried by its size and not cut off as a C
    // string would be.
    const char bytes[] = { 'z', 'o', 'r', 0, 3 };
    instrument().state = juce::MemoryBlock(bytes, 5);
    juce::MemoryBlock saved;
    wrapper->getStateInformation(saved);
    EXPECT_TRUE(textOf(saved).contains("<InternalPluginData>em9yAAM=</InternalPluginData>")) << textOf(saved);

    // Emptied first, so that the bytes found afterwards can only have come from the chunk.
    instrument().state.reset();
    wrapper->setStateInformation(saved.getData(), (int) saved.getSize());
    EXPECT_EQ(instrument().state, juce::MemoryBlock(bytes, 5));

    // An instrument with nothing to save: no instrument element, and reading that chunk
    // leaves the instrument alone.
    instrument().state.reset();
    wrapper->getStateInformation(saved);
    EXPECT_FALSE(textOf(saved).contains("InternalPluginData"));
    const auto callsBefore = log->snapshot().size();
    wrapper->setStateInformation(saved.getData(), (int) saved.getSize());
    EXPECT_EQ(log->snapshot().size(), callsBefore);
}

// What a state block is, and where it goes: the instrument when ready, held otherwise.
struct StateCase
{
    const char* name;
    juce::MemoryBlock block;
    bool isInstrumentState; // handed over whole
    int expectedWidth;      // -1: the stored size is untouched (starts at -1)
    // No value means that nothing is handed on; an empty block means that an empty state is. While
    // loading both look like an empty pending block, so only the ready pass tells them apart, by a
    // logged "state 0".
    std::optional<juce::MemoryBlock> handedOn;
};

TEST_F(WrapperTest, StateBlocksAreSortedIntoWrapperChunksAndInstrumentState)
{
    // Begins with the mark of a container but is too short for its frame, so it counts as the
    // instrument's own state.
    const char five[] = { 'V', 'C', '2', '!', 0 };
    const auto lengthZero = stateContainer("<WrapperState/>", 0);
    const auto ownState = stateContainer("<?xml version=\"1.0\"?> <ZORState><Name>x</Name></ZORState>");
    const auto notXml = stateContainer("<WrapperState><unclosed>");
    // Element names match whatever their case; the attribute names are spelled as usual here.
    const auto lowerCase = stateContainer("<wrapperstate><wrappersettings savedWrapperEditorWidth=\"600\" "
                                       "savedWrapperEditorHeight=\"329\"/><internalplugindata>AQID</internalplugindata></wrapperstate>");
    // A width of 0 is stored as it is, and the empty element hands on an empty state.
    const auto empty = chunkWith("<WrapperSettings savedWrapperEditorWidth=\"0\"/><InternalPluginData></InternalPluginData>");
    // The size in this chunk is well formed, yet it must not be taken either: a chunk applies as a
    // whole or not at all.
    const auto damaged = chunkWith("<WrapperSettings savedWrapperEditorWidth=\"900\" savedWrapperEditorHeight=\"493\"/>"
                                   "<InternalPluginData>AQ ID</InternalPluginData>");
    const auto sizeOnly = chunkWith("<WrapperSettings savedWrapperEditorWidth=\"700\"/>");
    // A hundred elements opened and none closed. Packed into a wrapper chunk, this shows that the
    // decoded state is examined as well, and that its refusal also drops the width of 800.
    const auto hostileInside = stateContainer(juce::String::repeatedString("<a>", 100));
    const auto hostileInstrument = chunkWith("<WrapperSettings savedWrapperEditorWidth=\"800\"/><InternalPluginData>"
                                             + zor::wrapper::toBase64(hostileInside.getData(), hostileInside.getSize())
                                             + "</InternalPluginData>");
    const char three[] = { 1, 2, 3 };
    // The framework's hosting side decodes the blocks of such a state, sizing its memory from
    // the count before the dot.
    const auto blocks = [](const char* component, const char* controller) {
        return stateContainer(juce::String("<VST3PluginState><IComponent>") + component
                           + "</IComponent><IEditController>" + controller + "</IEditController></VST3PluginState>");
    };
    // Four characters of six bits make three bytes, which agrees with the count of 3. A count of 2
    // before the same four characters, as in a case below, does not.
    const auto goodBlocks = blocks("3.AAAA", "0.");
    const auto minusOne = blocks("-1.AAAA", "0.");
    const auto minusOneInside = chunkWith("<WrapperSettings savedWrapperEditorWidth=\"800\"/><InternalPluginData>"
                                          + zor::wrapper::toBase64(minusOne.getData(), minusOne.getSize())
                                          + "</InternalPluginData>");

    // The largest instrument state a wrapper chunk carries back, and one its chunk could not.
    const auto bare = [](size_t size) {
        // Filled with plain letters, so that it lacks the container's mark and is taken as the
        // instrument's own state, with its size as the one thing that matters.
        juce::MemoryBlock block(size);
        block.fillWith('z');
        return block;
    };
    const auto largest = bare(WrapperStateChunk::maxInstrumentStateBytes);
    // 14 MiB grow by a third in Base64, to about 19.6 million characters.
    const auto tooLarge = bare(14u * 1024u * 1024u);

    // Texts at the bounds on nodes and attributes of a container, and one past each: the
    // declaration, the root and the settings are three nodes, the width one attribute.
    const auto filler = [](int nodes, int attributes) {
        juce::String text;
        for (int i = 0; i < nodes; ++i)
        {
            text << "<a";
            // At most 128 attributes go on one element, numbered so that no name repeats within
            // it, which XML forbids. The elements left over once the attributes are used up stay
            // bare.
            for (int k = 0; k < 128 && attributes > 0; ++k, --attributes)
                text << " b" << k << "=\"\"";
            text << "/>";
        }
        return text;
    };
    const auto sized = [&](int width, int nodes, int attributes) {
        return chunkWith("<WrapperSettings savedWrapperEditorWidth=\"" + juce::String(width) + "\"/>"
                         + filler(nodes - 3, attributes - 1));
    };
    // Rounds up to the elements needed for the filler attributes. The filler gets one less than
    // the bound or exactly the bound, and both fit, so the two cases differ in attributes and not
    // in nodes.
    const int attributeNodes = 3 + (WrapperStateChunk::maxAttributes + 127) / 128;
    const auto carried = [&](int nodes) {
        // The declaration and the root are two nodes here, as there is no settings element.
        return stateContainer("<?xml version=\"1.0\"?> <ZORState>" + filler(nodes - 2, 0) + "</ZORState>");
    };
    const auto carrying = [](const juce::MemoryBlock& state) {
        return chunkWith("<WrapperSettings savedWrapperEditorWidth=\"740\"/><InternalPluginData>"
                         + zor::wrapper::toBase64(state.getData(), state.getSize()) + "</InternalPluginData>");
    };
    // Used both inside a wrapper chunk and on its own, since the bound on nodes holds for the
    // instrument's state either way.
    const auto carriedAtBound = carried(WrapperStateChunk::maxNodes);

    const std::vector<StateCase> cases {
        { "nodes at the bound", sized(710, WrapperStateChunk::maxNodes, 1), false, 710, std::nullopt },
        { "one node more changes nothing", sized(711, WrapperStateChunk::maxNodes + 1, 1), false, -1, std::nullopt },
        { "attributes at the bound", sized(720, attributeNodes, WrapperStateChunk::maxAttributes), false, 720, std::nullopt },
        { "one attribute more changes nothing", sized(721, attributeNodes, WrapperStateChunk::maxAttributes + 1), false, -1,
          std::nullopt },
        { "an instrument state of nodes at the bound", carrying(carriedAtBound), false, 740, carriedAtBound },
        { "an instrument state of one node more changes nothing", carrying(carried(WrapperStateChunk::maxNodes + 1)), false,
          -1, std::nullopt },
        { "the instrument's own state of nodes at the bound", carriedAtBound, true, -1, carriedAtBound },
        { "the instrument's own state of one node more changes nothing", carried(WrapperStateChunk::maxNodes + 1), false, -1,
          std::nullopt },
        { "five bytes", juce::MemoryBlock(five, 5), true, -1, juce::MemoryBlock(five, 5) },
        { "length field 0", lengthZero, true, -1, lengthZero },
        { "the instrument's own chunk", ownState, true, -1, ownState },
        // The framework's hosting side would parse it with its plain parser: not handed on.
        { "text that is not XML changes nothing", notXml, false, -1, std::nullopt },
        { "lower-case root", lowerCase, false, 600, juce::MemoryBlock(three, 3) },
        { "empty instrument data", empty, false, 0, juce::MemoryBlock() },
        { "damaged Base64 changes nothing", damaged, false, -1, std::nullopt },
        { "size only", sizeOnly, false, 700, std::nullopt },
        { "instrument state the framework cannot parse safely changes nothing", hostileInstrument, false, -1, std::nullopt },
        { "blocks that agree with their counts", goodBlocks, true, -1, goodBlocks },
        { "a block count of -1 changes nothing", minusOne, false, -1, std::nullopt },
        { "the same inside the wrapper's chunk changes nothing", minusOneInside, false, -1, std::nullopt },
        { "a huge block count changes nothing", blocks("2000000000.AAAA", "0."), false, -1, std::nullopt },
        { "a controller block longer than its count changes nothing", blocks("3.AAAA", "2.AAAA"), false, -1, std::nullopt },
        { "the largest instrument state", largest, true, -1, largest },
        { "an instrument state too large to write back changes nothing", tooLarge, false, -1, std::nullopt },
    };

    // Runs the whole table twice, each case with a new wrapper and a new log, so that the stored
    // size starts at -1 again and no state is left from the case before.
    for (bool ready : { false, true })
        for (const auto& c : cases)
        {
            SCOPED_TRACE(std::string(c.name) + (ready ? " (ready)" : " (loading)"));
            log = std::make_shared<Log>();
            if (ready)
                makeReady();
            else
                makeLoading();
            const auto callsBefore = log->snapshot().size();

            wrapper->setStateInformation(c.block.getData(), (int) c.block.getSize());
            EXPECT_EQ(wrapper->savedWrapperEditorWidth.load(), c.expectedWidth);

            if (ready)
            {
                const auto calls = log->snapshot();
                if (c.handedOn)
                {
                    // Exactly one call: the state must not be given twice, nor bring other calls
                    // with it.
                    ASSERT_EQ(calls.size(), callsBefore + 1);
                    EXPECT_EQ(calls.back(), "state " + std::to_string(c.handedOn->getSize()));
                    EXPECT_EQ(instrument().state, *c.handedOn);
                }
                else
                    EXPECT_EQ(calls.size(), callsBefore);
            }
            else
            {
                EXPECT_EQ(wrapper->getPendingState(), c.handedOn.value_or(juce::MemoryBlock()));

                // What it holds it writes back in a chunk it takes again.
                juce::MemoryBlock saved;
                wrapper->getStateInformation(saved);
                // An empty problem means that the chunk was accepted. For refused blocks this
                // checks that the wrapper still saves something readable, with nothing to hand on.
                const auto again = zor::wrapper::readHostState(saved.getData(), (int) saved.getSize());
                EXPECT_EQ(again.problem, "");
                EXPECT_EQ(again.toHandOn.value_or(juce::MemoryBlock()), c.handedOn.value_or(juce::MemoryBlock()));
            }

            wrapper->removeListener(&host);
            wrapper.reset();
        }
}

TEST_F(WrapperTest, AThrowFromTheInstrumentsStateEndsInTheWrapper)
{
    // The framework's hosting side can throw on a state it decodes; the host's call, and the
    // message thread, go on as for a damaged state.
    Script script;
    script.throwOnState = true;
    makeLoading(script);
    wrapper->setCurrentProgram(5);
    const auto chunk = chunkWith("<InternalPluginData>AQID</InternalPluginData>");
    wrapper->setStateInformation(chunk.getData(), (int) chunk.getSize());
    // The throw comes while the wrapper is passing on what it held. It must not cut the creation
    // short: the wrapper still becomes ready and keeps program 5.
    EXPECT_NO_THROW(format->deliver()) << "the held state, given when the instrument arrives";
    ASSERT_EQ(wrapper->getLoadState(), ZOR3_WrapperAudioProcessor::ready);
    EXPECT_EQ(wrapper->getCurrentProgram(), 5);

    // The second way to the instrument: here the host's own call passes the state straight on, and
    // the throw must not reach the host.
    EXPECT_NO_THROW(wrapper->setStateInformation(chunk.getData(), (int) chunk.getSize()));
    EXPECT_EQ(wrapper->getCurrentProgram(), 5);
}
