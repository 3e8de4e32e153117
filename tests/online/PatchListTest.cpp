// Reading the list reply, the filter and the sort.

#include "online/PatchList.h"

#include <gtest/gtest.h>

using zor::online::PatchArray;
using zor::online::PatchListReply;
using zor::online::ServerPatchInfo;

namespace
{
// Fills only the fields that the filter, the sort and the removal are tested on; the others stay
// at their defaults. The texts are positional, so a record that needs only a date has to pass
// empty texts before it.
ServerPatchInfo patch(const juce::String& name, const char* author = "", const char* comment = "", const char* uuid = "",
                      const char* date = "")
{
    ServerPatchInfo p;
    p.programName = name;
    p.authorName = author;
    p.comment = comment;
    p.uuid = uuid;
    p.uploadDate = date;
    return p;
}

// Reduces a list to its program names in list order, so that one comparison checks both which
// records are left and how they are ordered.
juce::StringArray names(const PatchArray& patches)
{
    juce::StringArray out;
    for (auto& p : patches)
        out.add(p.programName);
    return out;
}
} // namespace

TEST(PatchListReply, ReadsEveryFieldAsTextAndSkipsNonObjects)
{
    // The four elements that are not objects stand between two records: a count of 2 shows that
    // the reader passes over them and goes on, neither stopping there nor adding blank records.
    const auto reply = zor::online::parsePatchList(R"([
        {"programName": "Lead", "authorName": "ann", "tripKeyMD5": "d41d", "comment": "warm",
         "uuid": "u1", "uploadDate": "2024-01-02", "patchMD5": "abc", "s3Path": "patches/u1.zorprog",
         "extra": 1},
        7, "text", null, [1],
        {"programName": 42, "uuid": "u2"}
    ])");
    ASSERT_EQ(reply.kind, PatchListReply::Kind::list);
    // An assertion, because getReference below needs both indexes to exist.
    ASSERT_EQ(reply.patches.size(), 2);

    const auto& first = reply.patches.getReference(0);
    EXPECT_EQ(first.programName, "Lead");
    EXPECT_EQ(first.authorName, "ann");
    EXPECT_EQ(first.tripKeyMD5, "d41d");
    EXPECT_EQ(first.comment, "warm");
    EXPECT_EQ(first.uuid, "u1");
    EXPECT_EQ(first.uploadDate, "2024-01-02");
    EXPECT_EQ(first.patchMD5, "abc");
    EXPECT_EQ(first.s3Path, "patches/u1.zorprog");
    EXPECT_TRUE(first.programText.isEmpty());

    const auto& second = reply.patches.getReference(1);
    EXPECT_EQ(second.programName, "42");  // a number gives its decimal text
    EXPECT_TRUE(second.comment.isEmpty()); // a missing key gives an empty text
}

TEST(PatchListReply, KindOfEachReply)
{
    struct Case
    {
        const char* text;
        PatchListReply::Kind kind;
        int count;
    };
    // An empty text is its own kind, nothing. Text that does not parse as an array, the cut-off
    // one included, is notAnArray and yields no records, not even those before the cut. An object
    // without keys still counts as a record, hence 2 in the last case.
    const Case cases[] = {
        { "", PatchListReply::Kind::nothing, 0 },
        { "[]", PatchListReply::Kind::list, 0 },
        { "{\"error\": \"x\"}", PatchListReply::Kind::notAnArray, 0 },
        { "<html><body>502 Bad Gateway</body></html>", PatchListReply::Kind::notAnArray, 0 },
        { "[{\"programName\": \"a\"", PatchListReply::Kind::notAnArray, 0 },
        { "[{\"programName\": \"a\"}, {}]", PatchListReply::Kind::list, 2 },
    };
    for (const auto& c : cases)
    {
        const auto reply = zor::online::parsePatchList(c.text);
        EXPECT_EQ(reply.kind, c.kind) << c.text;
        EXPECT_EQ(reply.patches.size(), c.count) << c.text;
    }
}

TEST(PatchFilter, MatchesNameAuthorAndCommentIgnoringCaseOnly)
{
    PatchArray all;
    // Horn has the word only in its uuid and date, which the filter must not look at, and Strings
    // has it nowhere. The other four each have it in a searched field, in differing case and
    // position.
    all.add(patch("Bass Lead"), patch("Pad", "bassman"), patch("SUBBASS"), patch("Flute", "", "a BASS-like tone"),
            patch("Horn", "", "", "bass-uuid", "bass-date"), patch("Strings"));

    // Matches keep the order they had in the full list.
    EXPECT_EQ(names(zor::online::filterPatches(all, "bass")),
              juce::StringArray("Bass Lead", "Pad", "SUBBASS", "Flute"));
    EXPECT_EQ(zor::online::filterPatches(all, "").size(), all.size());
    EXPECT_TRUE(zor::online::filterPatches(all, "nothing like it").isEmpty());
    // Japanese text is searched as well.
    all.add(patch(juce::CharPointer_UTF8("\xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9 1")));
    EXPECT_EQ(zor::online::filterPatches(all, juce::CharPointer_UTF8("\xe3\x83\x99\xe3\x83\xbc\xe3\x82\xb9")).size(), 1);
}

TEST(PatchSort, OrdersByTrimmedLowerCasedKeyWithBlankAsZzz)
{
    PatchArray patches;
    // The keys compared are "yellow", "{brace", "beta", "zzz" for the blank name, "alpha" and
    // "zz".
    patches.add(patch("yellow"), patch("{brace"), patch("Beta"), patch("   "), patch(" alpha "), patch("Zz"));

    zor::online::sortPatches(patches, "programName", true);
    // The character { comes after z in ASCII, so "{brace" sorts behind the blank name: a blank has
    // an ordinary key and is not simply put last. The names themselves keep their spaces and
    // capitals.
    EXPECT_EQ(names(patches), juce::StringArray(" alpha ", "Beta", "yellow", "Zz", "   ", "{brace"));

    // Descending is the full reverse; the blank name moves with the rest.
    zor::online::sortPatches(patches, "programName", false);
    EXPECT_EQ(names(patches), juce::StringArray("{brace", "   ", "Zz", "yellow", "Beta", " alpha "));
}

TEST(PatchSort, ByEachColumnAndUnknownKeyKeepsOrder)
{
    PatchArray patches;
    patches.add(patch("a", "carol", "zeta", "", "2024-03-01"), patch("b", "Alice", "", "", "2023-12-31"),
                patch("c", "bob", "alpha", "", "2024-01-15"));

    struct Case
    {
        const char* key;
        juce::StringArray order;
    };
    // The cases share one array, so each starts from the order the case before it left. The last
    // one expects what uploadDate produced; moving the cases about would change its expected
    // order.
    const Case cases[] = {
        { "authorName", { "b", "c", "a" } },
        { "comment", { "c", "a", "b" } },  // empty comment sorts as "zzz", after "zeta"
        { "uploadDate", { "b", "c", "a" } },
        { "s3Path", { "b", "c", "a" } },   // not a column: the previous order stays
    };
    for (const auto& c : cases)
    {
        zor::online::sortPatches(patches, c.key, true);
        EXPECT_EQ(names(patches), c.order) << c.key;
    }
}

TEST(PatchRemoval, RemovesEveryRecordWithTheExactUuid)
{
    PatchArray patches;
    // The two "u1" records are not neighbours, so a removal that skips an element or stops at the
    // first match would show. "U1" differs only in case and has to stay.
    patches.add(patch("a", "", "", "u1"), patch("b", "", "", "U1"), patch("c", "", "", "u1"), patch("d", "", "", "u2"));
    zor::online::removePatchesWithUuid(patches, "u1");
    EXPECT_EQ(names(patches), juce::StringArray("b", "d"));
}
