#include "readers/Base64Block.h"

#include <gtest/gtest.h>

namespace
{
constexpr size_t limit = 1024;

struct Case
{
    const char* text;
    bool accepted;
};

// Accepted blocks are decoded by the framework afterwards, so the check must never pass one
// that makes it allocate more than the limit or read a count the characters do not carry.
const Case cases[] = {
    { "0.", true },
    { "1.A", false },        // a byte takes two characters
    { "1.AB", true },
    { "2.ABC", true },
    { "3.ABCD", true },
    { "3.ABC", false },
    { "3.ABCDE", false },
    { " \n4.AB CD\r\nEF", true }, // white space is skipped, as the framework skips it
    { "-1.AAAA", false },         // the count that asks for 2^64 - 1 bytes
    { "+3.ABCD", false },
    { "3x.ABCD", false },
    { ".ABCD", false },
    { "3ABCD", false },
    { "", false },
    { "1024.", false },                                           // too few characters
    { "1025.", false },                                           // over the limit
    { "99999999999999999999999999999999999999.A", false },        // no overflow past the limit
    { "3.AB/D", false },                                          // '/' is not the framework's
    { "3.AB=D", false },
    { "3.A\xc3\xa9" "CD", false },
};

TEST (Base64Block, AcceptsOnlyBlocksWhoseCountAgreesAndFitsTheLimit)
{
    for (const auto& c : cases)
        EXPECT_EQ (Base64Block::problemWith (juce::CharPointer_UTF8 (c.text), limit).isEmpty(), c.accepted)
            << "\"" << c.text << "\"";
}

TEST (Base64Block, AcceptsEveryBlockTheFrameworkWritesAndItDecodesTheSameBytes)
{
    juce::Random random (17);
    for (size_t size : { 0u, 1u, 2u, 3u, 4u, 5u, 6u, 7u, 63u, 64u, 65u, 1000u, 1024u })
    {
        juce::MemoryBlock bytes (size);
        for (size_t i = 0; i < size; ++i)
            bytes[i] = (char) random.nextInt (256);
        const auto text = bytes.toBase64Encoding();
        ASSERT_EQ (Base64Block::problemWith (text, limit), juce::String()) << size;

        juce::MemoryBlock decoded;
        ASSERT_TRUE (decoded.fromBase64Encoding (text));
        EXPECT_EQ (decoded, bytes) << size;
    }
    juce::MemoryBlock tooLarge (limit + 1, true);
    EXPECT_TRUE (Base64Block::problemWith (tooLarge.toBase64Encoding(), limit).isNotEmpty());
}

TEST (Base64Block, FindsABadBlockAtAnyDepthAndNamesIt)
{
    auto root = juce::parseXML ("<S><A>-1.AAAA</A><B><C>3.ABCD</C><C><D/>2000.A</C></B></S>");
    ASSERT_NE (root, nullptr);
    EXPECT_EQ (Base64Block::problemInElements (*root, "X", limit), juce::String());
    EXPECT_TRUE (Base64Block::problemInElements (*root, "A", limit).startsWith ("<A>: "));
    EXPECT_TRUE (Base64Block::problemInElements (*root, "C", limit).contains ("larger than 1024"));

    auto good = juce::parseXML ("<S><C>3.ABCD</C><B><C>0.</C></B></S>");
    EXPECT_EQ (Base64Block::problemInElements (*good, "C", limit), juce::String());
}
} // namespace
