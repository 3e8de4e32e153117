/*
 * Feeds SafeXml valid, malformed and hostile texts and checks what a caller gets back: a tree in
 * `root`, or an `error`, with `refused` set when a check turned the text away and clear when it
 * merely failed to parse. Tests of limits work in pairs, one text exactly at the bound and one
 * just past it, built from the SafeXml constants so that they follow a changed limit. Texts that
 * could stall a parser are also timed against `hangSeconds`. The later tests reach the same checks
 * through files and streams, where the input must be turned away by its size or kind.
 */
#include "readers/SafeXml.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <string>

#include <sys/stat.h>

namespace
{
// A folder of its own for one test. The destructor removes it with all it holds, also when a
// failed ASSERT leaves the test early.
struct TempFolder
{
    // This only picks an unused name; the constructor makes the folder.
    juce::File folder = juce::File::createTempFile ("safexml");

    TempFolder() { folder.createDirectory(); }
    ~TempFolder() { folder.deleteRecursively(); }

    juce::File write (const juce::String& name, const juce::String& text) const
    {
        auto f = folder.getChildFile (name);
        // Writes UTF-8 without a byte order mark and leaves the line endings as given, so the file
        // holds just the text the test wrote.
        f.replaceWithText (text, false, false, nullptr);
        return f;
    }
};

// What these texts would cost a reader without the checks is a hang or hours; a bound this
// long catches that and is never reached by a machine however loaded, so it asserts no speed.
constexpr double hangSeconds = 60.0;

// The steady clock does not jump when the system time is set, so a difference is real elapsed
// time.
double secondsSince (std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
}

// Entities that each refer ten times to the one before. `lol1` stands for 10 copies of "lol",
// `lol2` for 100 and `lol9` for 10^9, so a text of less than 1,000 bytes would expand to about 3
// GB.
juce::String billionLaughs()
{
    juce::String text = "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n";
    text << " <!ENTITY lol1 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n";

    for (int i = 2; i <= 9; ++i)
    {
        text << " <!ENTITY lol" << i << " \"";
        for (int k = 0; k < 10; ++k)
            text << "&lol" << (i - 1) << ";";
        text << "\">\n";
    }

    text << "]>\n<ZORState>&lol9;</ZORState>\n";
    return text;
}
}

TEST (SafeXml, ParsesAProgramTextFromMemory)
{
    auto r = SafeXml::parse (juce::String ("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n"
                                           "<ZORState>\r\n  <Name>A &amp; B</Name>\r\n</ZORState>\r\n"));
    ASSERT_TRUE (r.root != nullptr) << r.error;
    EXPECT_EQ (r.root->getTagName(), "ZORState");
    // Child 0 is already the Name element: the line break and indent before it leave no text node
    // in the tree.
    EXPECT_EQ (r.root->getChildElement (0)->getAllSubText(), "A & B");
    EXPECT_FALSE (r.refused);
}

TEST (SafeXml, BytesAreCutAtTheFirstZeroAndAByteOrderMarkIsSkipped)
{
    const char bank[] = "\xEF\xBB\xBF<Programs><ZORState/></Programs>\0<Programs><Old/>";
    // The length leaves out the literal's own terminator but takes in the zero in the middle and
    // the bytes after it. Those bytes open a second `Programs` that is never closed, so reading on
    // past the zero could not give this tree.
    auto r = SafeXml::parse (bank, sizeof (bank) - 1);
    ASSERT_TRUE (r.root != nullptr) << r.error;
    EXPECT_EQ (r.root->getNumChildElements(), 1);
    EXPECT_EQ (r.root->getChildElement (0)->getTagName(), "ZORState");
}

TEST (SafeXml, MalformedTextFailsWithoutBeingCalledHostile)
{
    auto r = SafeXml::parse (juce::String ("<ZORState><Name>unclosed</ZORState>"));
    EXPECT_TRUE (r.root == nullptr);
    EXPECT_FALSE (r.error.isEmpty());
    // Callers can tell a damaged text from a hostile one only by this flag, so an ordinary syntax
    // error must leave it clear.
    EXPECT_FALSE (r.refused);

    EXPECT_TRUE (SafeXml::parse (juce::String ("just some words")).root == nullptr);
    // No data at all is a plain failure too, and the null pointer must not be read.
    EXPECT_TRUE (SafeXml::parse (nullptr, 0).root == nullptr);
}

TEST (SafeXml, MalformedTextsThatStallTheFrameworkParserFailQuickly)
{
    // Found by fuzzing the state reader: juce::XmlDocument never returns on these.
    const char stallA[] = "<a><?>?>&</a>";
    const char stallB[] = "*<Z>*<Z/>\x1a<VC2!CDA0\x11*<?>?>/?gggggggggggggggggggg";

    for (auto* text : { stallA, stallB })
    {
        const auto start = std::chrono::steady_clock::now();
        auto r = SafeXml::parse (text, std::strlen (text));
        // Only the failure is required here; whether such a text counts as refused is left open.
        EXPECT_TRUE (r.root == nullptr) << text;
        EXPECT_LT (secondsSince (start), hangSeconds) << text;
    }
}

TEST (SafeXml, HostileTextsAreRefusedQuickly)
{
    // A parser that calls itself for every level could run out of stack on this.
    const auto deep = juce::String::repeatedString ("<a>", 100000) + juce::String::repeatedString ("</a>", 100000);

    struct Case { const char* what; juce::String text; };
    // A document type is refused even where it declares nothing, and an entity declaration even
    // without a document type around it. The case with a comment in front shows that looking at
    // the first markup alone is not enough.
    const Case cases[] = {
        { "external entity", "<?xml version=\"1.0\"?><!DOCTYPE r [<!ENTITY x SYSTEM \"file:///etc/passwd\">]><r>&x;</r>" },
        { "billion laughs", billionLaughs() },
        { "bare doctype", "<!DOCTYPE ZORState><ZORState/>" },
        { "doctype after a comment", "<!-- hi --><!DOCTYPE x SYSTEM \"x.dtd\"><ZORState/>" },
        { "entity declaration inside", "<ZORState><!ENTITY x \"y\"></ZORState>" },
        { "100000 nested elements", deep },
    };

    for (const auto& c : cases)
    {
        const auto start = std::chrono::steady_clock::now();
        auto r = SafeXml::parse (c.text);
        EXPECT_TRUE (r.root == nullptr) << c.what;
        EXPECT_TRUE (r.refused) << c.what;
        EXPECT_FALSE (r.error.isEmpty()) << c.what;
        EXPECT_LT (secondsSince (start), hangSeconds) << c.what;
    }
}

TEST (SafeXml, DeclarationLookalikesInCommentsAndTextAreFine)
{
    // The counterpart of the hostile texts: the same character sequences, but inside a comment, as
    // escaped text and in a CDATA section, where they declare nothing. A plain search for
    // "<!DOCTYPE" would wrongly refuse this program.
    auto r = SafeXml::parse (juce::String ("<ZORState><!-- <!DOCTYPE x> --><Comment>&lt;!ENTITY&gt;</Comment>"
                                           "<Data><![CDATA[<!DOCTYPE y>]]></Data></ZORState>"));
    ASSERT_TRUE (r.root != nullptr) << r.error;
    EXPECT_EQ (r.root->getChildByName ("Comment")->getAllSubText(), "<!ENTITY>");
}

TEST (SafeXml, NestingUpToTheLimitIsAccepted)
{
    // The '>' inside the quoted value does not end the tag. A scan that took it for the end would
    // misread the structure it is counting.
    const auto text = juce::String::repeatedString ("<a x=\"1>2\">", SafeXml::maxDepth)
                    + juce::String::repeatedString ("</a>", SafeXml::maxDepth);
    EXPECT_TRUE (SafeXml::parse (text).root != nullptr);
    // One more element around the same text makes maxDepth + 1 levels.
    EXPECT_TRUE (SafeXml::parse ("<b>" + text + "</b>").refused);
}

TEST (SafeXml, AttributesUpToTheLimitAreAcceptedAndMoreRefused)
{
    // The names are numbered because XML allows a name only once in an element.
    const auto element = [] (int count, const std::string& value) {
        std::string text = "<ZORState";
        for (int i = 0; i < count; ++i)
            text += " a" + std::to_string (i) + "=\"" + value + "\"";
        return juce::String (text + "/>");
    };

    // Each value holds two equals signs and a pair of single quotes. Counting '=' characters would
    // find three for every attribute and refuse a text that is exactly at the limit.
    auto atLimit = SafeXml::parse (element (SafeXml::maxAttributes, "x=1 'y=2'"));
    ASSERT_TRUE (atLimit.root != nullptr) << atLimit.error;
    EXPECT_EQ (atLimit.root->getNumAttributes(), SafeXml::maxAttributes);
    EXPECT_EQ (atLimit.root->getStringAttribute ("a0"), "x=1 'y=2'");

    // Both parsers take time growing with the square of one element's attributes: these
    // 200,000 would keep them busy for minutes.
    for (int count : { SafeXml::maxAttributes + 1, 200000 })
    {
        auto r = SafeXml::parse (element (count, ""));
        EXPECT_TRUE (r.root == nullptr) << count;
        EXPECT_TRUE (r.refused) << count;
        EXPECT_TRUE (r.error.contains ("attributes")) << r.error;
    }
}

TEST (SafeXml, ReferencesInAttributeValuesAreReadUpToTheBoundAndDenseOnesRefused)
{
    // A value of `plain` bytes, 31 references ("&lt;"), `tail` bytes and a last reference:
    // the bytes before the references add up to 32 * plain + 4 * (0 + 1 + ... + 30) + 4 * 31 + tail.
    const auto value = [] (size_t plain, size_t tail) {
        return std::string (plain, 'x') + juce::String::repeatedString ("&lt;", 31).toStdString() + std::string (tail, 'y') + "&#10;";
    };
    const auto element = [] (const std::string& text) { return juce::String ("<ZORState a=\"" + text + "\"/>"); };
    // The 1000 bytes held back count 32 times, once for each reference, which leaves 32,000 for
    // the other terms and keeps `tail` from going below zero.
    const auto plain = (size_t) SafeXml::maxReferenceCopyBytes / 32 - 1000;
    // Solves the sum above for `tail`, with 465 = 0 + 1 + ... + 30. What remains is 32,000 - 1,860
    // - 124 = 30,016 bytes, plus the remainder of the bound divided by 32.
    const auto atBound = value (plain, (size_t) SafeXml::maxReferenceCopyBytes - 32 * plain - 4 * 465 - 4 * 31);

    auto r = SafeXml::parse (element (atBound));
    ASSERT_TRUE (r.root != nullptr) << r.error;
    const auto read = r.root->getStringAttribute ("a");
    // This is plain + 31 + tail + 1 with `tail` written out: every reference has become one
    // character.
    EXPECT_EQ (read.length(), (int) (SafeXml::maxReferenceCopyBytes - 31 * plain - 4 * 465 - 4 * 31 + 31 + 1));
    // Three characters across the join: the last 'x' and the first two decoded references.
    EXPECT_EQ (read.substring ((int) plain - 1, (int) plain + 2), "x<<");
    EXPECT_EQ (read.getLastCharacter(), '\n');

    // The framework's parser takes seconds to minutes on the first three. The bound is the
    // text's, whatever the values the references are spread over (each of these is within it).
    struct Case { const char* what; juce::String text; };
    // The 'y' put in front stands before all 32 references, so it raises the sum by 32. In the
    // last case one value of 1024 references comes to 4 * (0 + 1 + ... + 1023) = 2,095,104 bytes,
    // and only the 256 of them together, about 536 million, pass the bound.
    const Case refused[] = {
        { "one byte past the bound", element ("y" + atBound) },
        { "4 MB of references in one value", element (juce::String::repeatedString ("&lt;", 1 << 20).toStdString()) },
        { "text and references in turn", element (juce::String::repeatedString ("a&#10;", 1 << 19).toStdString()) },
        { "references spread over attributes and elements",
          "<r>" + juce::String::repeatedString ("<e a=\"" + juce::String::repeatedString ("&lt;", 1024) + "\"/>", 256) + "</r>" },
    };
    for (const auto& c : refused)
    {
        const auto start = std::chrono::steady_clock::now();
        auto result = SafeXml::parse (c.text);
        EXPECT_TRUE (result.root == nullptr) << c.what;
        EXPECT_TRUE (result.refused) << c.what;
        EXPECT_TRUE (result.error.contains ("character references")) << c.what << ": " << result.error;
        EXPECT_LT (secondsSince (start), hangSeconds) << c.what;
    }

    // In text the framework's parser reads references in one pass: they stay.
    auto text = SafeXml::parse ("<r>" + juce::String::repeatedString ("&lt;", 1 << 20) + "</r>");
    ASSERT_TRUE (text.root != nullptr) << text.error;
    EXPECT_EQ (text.root->getAllSubText().length(), 1 << 20);
}

TEST (SafeXml, ATextOfMoreNodesThanTheCallerAllowsIsRefusedBeforeItIsParsed)
{
    // Every element, comment, CDATA section and instruction counts; closing tags do not.
    struct Case { const char* what; juce::String text; int nodes; };
    // `nodes` is the exact count: in the first case r, a and b make 3. The XML declaration counts
    // as an instruction, so that text has 2.
    const Case cases[] = {
        { "elements", "<r><a/><b></b></r>", 3 },
        { "a comment", "<r><!-- x --><a/></r>", 3 },
        { "a CDATA section", "<r><![CDATA[<x/>]]></r>", 2 },
        { "an instruction before the root", "<?xml version=\"1.0\"?><r/>", 2 },
        { "markup inside a value is no node", "<r a=\"<b/><c/>\"/>", 1 },
    };
    for (const auto& c : cases)
    {
        auto atBound = SafeXml::parse (c.text, SafeXml::defaultMaxBytes, c.nodes);
        EXPECT_TRUE (atBound.root != nullptr) << c.what << ": " << atBound.error;
        // Goes through the overload for bytes, where the call above used the one for strings, so
        // both must hand the bound on. In the last case the bound is 0, which has to mean no nodes
        // at all and not no bound.
        auto r = SafeXml::parse (c.text.toRawUTF8(), c.text.getNumBytesAsUTF8(), SafeXml::defaultMaxBytes, c.nodes - 1);
        EXPECT_TRUE (r.root == nullptr) << c.what;
        EXPECT_TRUE (r.refused) << c.what;
        EXPECT_EQ (r.error, "the text holds more than " + juce::String (c.nodes - 1) + " elements, comments and other nodes")
            << c.what;
    }
    EXPECT_TRUE (SafeXml::parse ("<r><a/><b/></r>").root != nullptr) << "no bound unless one is given";
}

TEST (SafeXml, ATextOfMoreAttributesInAllThanTheCallerAllowsIsRefused)
{
    // Three on one element and two on another: five in all, whatever their values hold.
    const juce::String text = "<r a=\"1\" b='=' c=\"x = y\"><e a=\"\" b = \"2\"/></r>";
    // The text has seven equals signs but five attributes: two of the signs stand inside values.
    // The single quotes, the empty value and the blanks around the last '=' must not change the
    // count.
    auto atBound = SafeXml::parse (text, SafeXml::defaultMaxBytes, SafeXml::anyNumberOfNodes, 5);
    ASSERT_TRUE (atBound.root != nullptr) << atBound.error;
    EXPECT_EQ (atBound.root->getStringAttribute ("c"), "x = y");

    auto r = SafeXml::parse (text, SafeXml::defaultMaxBytes, SafeXml::anyNumberOfNodes, 4);
    EXPECT_TRUE (r.root == nullptr);
    EXPECT_TRUE (r.refused);
    EXPECT_EQ (r.error, "the text holds more than 4 attributes");
}

// The framework's parser keeps every name in one sorted list, moving the later names along
// for each new one: a text of hundreds of thousands of different names held it for minutes.
TEST (SafeXml, DifferentNamesAreReadUpToTheBoundAndOneMoreIsRefused)
{
    // Repeats `form` with each '#' replaced by the running number, so every copy brings one new
    // name. A form without '#' repeats the same names.
    const auto names = [] (int count, const char* form) {
        juce::MemoryOutputStream text; // a string would copy itself at each append
        text << "<r>";
        for (int i = 0; i < count; ++i)
            text << juce::String (form).replace ("#", juce::String (i));
        text << "</r>";
        return text.toString();
    };
    // "r" is a name too: `count` more make count + 1 different names.
    struct Case { const char* what; const char* form; };
    // The blanks matter: a name must be counted wherever the parser would find one, also after "<
    // " and before " =".
    const Case cases[] = {
        { "element names", "<e#/>" },
        { "element names after a blank", "< e#/>" },
        { "attribute names", "<r a#=\"\"/>" },
        { "attribute names before blanks", "<r a# = \"\"/>" },
    };
    for (const auto& c : cases)
    {
        // checkStructure returns an empty string for a text within the limits and the reason
        // otherwise. With "r", maxNames - 1 numbered names make exactly maxNames.
        EXPECT_EQ (SafeXml::checkStructure (names (SafeXml::maxNames - 1, c.form)), juce::String()) << c.what;
        EXPECT_TRUE (SafeXml::checkStructure (names (SafeXml::maxNames, c.form)).contains ("different element and attribute names"))
            << c.what;
    }

    // The full parse is tried with one form only; it must carry the same verdict and message as
    // the check.
    auto atBound = SafeXml::parse (names (SafeXml::maxNames - 1, "<e#/>"));
    ASSERT_TRUE (atBound.root != nullptr) << atBound.error;
    EXPECT_EQ (atBound.root->getNumChildElements(), SafeXml::maxNames - 1);
    auto r = SafeXml::parse (names (SafeXml::maxNames, "<e#/>"));
    EXPECT_TRUE (r.root == nullptr);
    EXPECT_TRUE (r.refused);
    EXPECT_EQ (r.error, "the text uses more than " + juce::String (SafeXml::maxNames) + " different element and attribute names");

    // The same names over and over are no more names.
    auto same = SafeXml::parse (names (10 * SafeXml::maxNames, "<e a=\"\" b=\"\"/>"));
    // r, e, a and b are four names in all, however many elements use them.
    EXPECT_TRUE (same.root != nullptr) << same.error;
}

// The framework keeps every name it reads for the whole process, and a list of ever more names
// slows every later read: a caller's texts bring only its own names into it.
TEST (SafeXml, OnlyTheNamesACallerKnowsReachTheTree)
{
    // The names here are chosen for the rules on letter case: "Name" is known in one spelling,
    // "Value" in two and "size" only in lower case.
    SafeXml::KnownNames names;
    for (auto* name : { "Program", "Name", "Settings", "Value" })
        names.addElement (name);
    // With this spelling known as well, "vALUE" cannot be turned into lower case without becoming
    // a different known name, so it becomes "VALUE". "nAmE" has no such clash and becomes "name".
    // The attribute "Size" becomes "SIZE" for the same reason as "vALUE".
    names.addElement ("value");
    names.addAttribute ("size");
    // An unknown element directly inside Settings is renamed to Entry and not dropped. The match
    // ignores case, as the `settings` case shows, and reaches one level only: Phaser becomes
    // Entry, while the X inside it goes.
    names.keepAnyChildOf ("Settings", "Entry");

    struct Case { const char* what; const char* text; const char* tree; };
    const Case cases[] = {
        { "known names stay as they are", "<Program><Name>a &amp; b</Name><Name/></Program>",
          "<Program><Name>a &amp; b</Name><Name/></Program>" },
        { "an unknown element goes with all it holds", "<Program><X><Name>gone</Name></X><Name>kept</Name></Program>",
          "<Program><Name>kept</Name></Program>" },
        { "nested unknown elements of one name", "<Program><X><X/><X>t</X></X><Name/></Program>", "<Program><Name/></Program>" },
        { "another case is spelt in lower case", "<Program><NAME>n</NAME><nAmE/></Program>",
          "<Program><name>n</name><name/></Program>" },
        { "or in upper case where lower case is a name itself", "<Program><VALUE/><vALUE/><value/></Program>",
          "<Program><VALUE/><VALUE/><value/></Program>" },
        { "unknown attributes go, known ones stay", "<Program size='1' colour=\"red\"><Name Size=\"2\"/></Program>",
          "<Program size='1'><Name SIZE=\"2\"/></Program>" },
        { "the root keeps its name", "<Anything><Name/><X/></Anything>", "<Anything><Name/></Anything>" },
        { "any element inside settings keeps its place", "<Program><settings><Phaser><Value>1</Value><X/></Phaser></settings></Program>",
          "<Program><settings><Entry><Value>1</Value></Entry></settings></Program>" },
        { "comments, instructions and text stay with their element",
          "<?xml version=\"1.0\"?><Program><!-- c --> t <X><!-- gone --></X><![CDATA[<d>]]></Program>",
          "<?xml version=\"1.0\"?><Program><!-- c --> t <![CDATA[<d>]]></Program>" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Compared as text, so quotes, blanks, comments and references that are kept must come
        // through unchanged, byte for byte.
        EXPECT_EQ (SafeXml::keepKnownNames (c.text, names), c.tree);

        // The same names given to parse must lead to the tree that the expected text gives when
        // read without any filter.
        auto read = SafeXml::parse (juce::String (c.text), SafeXml::defaultMaxBytes, SafeXml::anyNumberOfNodes,
                                    SafeXml::anyNumberOfAttributes, &names);
        auto expected = SafeXml::parse (juce::String (c.tree));
        ASSERT_TRUE (read.root != nullptr && expected.root != nullptr) << read.error;
        // `false` makes the order of the attributes count as well.
        EXPECT_TRUE (read.root->isEquivalentTo (expected.root.get(), false));
    }
}

TEST (SafeXml, InvalidUtf8IsRefused)
{
    // As bytes, and as a string made of the same bytes as a reply's text is made: lead bytes
    // without their continuation bytes, the last one just before the end, which the
    // framework's parser would step over.
    const std::string texts[] = {
        "<ZORState><Name>\xC3\x28</Name></ZORState>",
        "<ZORState><Name/>\xFA</ZORState>\xF0",
        "<ZORState\xFA\xFA\xFA\xFA/>",
        "<ZORState a=\"\xE4\xE4\"/>",
    };
    for (const auto& text : texts)
    {
        // The trace shows the bytes in hex, since the texts themselves are not valid UTF-8 to
        // print.
        SCOPED_TRACE (juce::String::toHexString (text.data(), (int) text.size()));
        const auto fromBytes = SafeXml::parse (text.data(), text.size());
        const auto fromString = SafeXml::parse (juce::String::fromUTF8 (text.data(), (int) text.size()));
        for (const auto* r : { &fromBytes, &fromString })
        {
            EXPECT_TRUE (r->root == nullptr);
            EXPECT_TRUE (r->refused);
            EXPECT_EQ (r->error, "the text is not valid UTF-8");
        }
    }
}

TEST (SafeXml, AnExternalEntityNextToTheFileIsNeverRead)
{
    TempFolder temp;
    temp.write ("secret.txt", "TOP SECRET");
    // The entity names its file by a relative path and both files lie in one folder, so a parser
    // that followed the reference would find the secret.
    auto program = temp.write ("evil.zorprog",
                               "<?xml version=\"1.0\"?>\n<!DOCTYPE ZORState [<!ENTITY s SYSTEM \"secret.txt\">]>\n"
                               "<ZORState><CurrentProgram><ZORProgram><Name>&s;</Name></ZORProgram></CurrentProgram></ZORState>\n");

    auto r = SafeXml::parseFile (program);
    EXPECT_TRUE (r.root == nullptr);
    EXPECT_TRUE (r.refused);
    // The message must not carry the other file's content either.
    EXPECT_FALSE (r.error.contains ("SECRET"));
}

TEST (SafeXml, AFiftyMegabyteFileIsRefusedWithoutReadingIt)
{
    TempFolder temp;
    // The inner block closes the stream, so all of the file is on disk before it is parsed.
    auto big = temp.folder.getChildFile ("big.xml");

    {
        // Sparse: costs no disk space and no time to write.
        std::ofstream out (big.getFullPathName().toStdString(), std::ios::binary);
        out << "<ZORState>";
        // Moving past the end and writing there leaves a gap that reads as zeros. The file's
        // length becomes 52,428,811 bytes although only 21 were written.
        out.seekp (50 * 1024 * 1024);
        out << "</ZORState>";
    }

    const auto start = std::chrono::steady_clock::now();
    auto r = SafeXml::parseFile (big);
    EXPECT_TRUE (r.root == nullptr);
    // A text cut at the first zero of the gap would merely be malformed; being refused points to
    // the size.
    EXPECT_TRUE (r.refused);
    EXPECT_LT (secondsSince (start), hangSeconds);
}

TEST (SafeXml, StreamsAreReadOnlyUpToTheCap)
{
    juce::MemoryBlock block (SafeXml::defaultMaxBytes + 100, true);
    // The stream reads from `block` without copying it, so the block has to outlive it.
    juce::MemoryInputStream in (block, false);
    auto r = SafeXml::parse (in);
    EXPECT_TRUE (r.root == nullptr);
    EXPECT_TRUE (r.refused);
    // One byte beyond the cap is enough to know that the stream is too long; the other 99 stay
    // unread.
    EXPECT_LE (in.getPosition(), (juce::int64) SafeXml::defaultMaxBytes + 1);

    juce::MemoryInputStream small ("<ZORState/>", 11, false);
    // The 11 bytes are well within a cap of 64, so a short stream is read to its end and parsed.
    EXPECT_TRUE (SafeXml::parse (small, 64).root != nullptr);
}

TEST (SafeXml, PipesAndFoldersAreNotOpened)
{
    TempFolder temp;
    auto fifo = temp.folder.getChildFile ("pipe.xml");
    // Opening a pipe for reading waits for a writer, and none ever comes here. The file's kind
    // therefore has to be checked before it is opened.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);

    auto r = SafeXml::parseFile (fifo); // would block forever if opened
    EXPECT_TRUE (r.root == nullptr);

    EXPECT_TRUE (SafeXml::parseFile (temp.folder).root == nullptr);
    EXPECT_TRUE (SafeXml::parseFile (temp.folder.getChildFile ("missing.xml")).root == nullptr);
    // A file that is not there is an ordinary failure, so it must not be reported as a hostile
    // one.
    EXPECT_FALSE (SafeXml::parseFile (temp.folder.getChildFile ("missing.xml")).refused);
}
