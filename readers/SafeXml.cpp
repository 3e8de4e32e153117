#include "readers/SafeXml.h"

#include "readers/RegularFile.h"

#include <tinyxml2.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string_view>
#include <unordered_set>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace SafeXml
{
namespace
{
    bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Where a tag or attribute name ends.
    bool isNameEnd (char c) { return isBlank (c) || c == '/' || c == '>' || c == '=' || c == '"' || c == '\''; }

    // The name of the tag whose "<" lies before `q`, which is left after the name. The
    // framework's parser allows blanks before the name.
    std::string_view readTagName (const char*& q, const char* end)
    {
        while (q < end && isBlank (*q))
            ++q;

        const char* const name = q;

        while (q < end && ! isNameEnd (*q))
            ++q;

        return { name, (size_t) (q - name) };
    }

    Result failure (juce::String error, bool refused)
    {
        Result r;
        r.error = std::move (error);
        r.refused = refused;
        return r;
    }

    const char* findText (const char* from, const char* end, const char* what)
    {
        const auto n = std::strlen (what);

        for (auto* p = from; p + n <= end; ++p)
            if (std::memcmp (p, what, n) == 0)
                return p;

        return nullptr;
    }

    // Bytes -> text: cut at the first zero byte, BOM handling, UTF-8 validation.
    bool decode (const char* data, size_t numBytes, juce::String& text, juce::String& error)
    {
        if (auto* nul = static_cast<const char*> (std::memchr (data, 0, numBytes)))
        {
            // UTF-16 text holds zero bytes everywhere: only cut UTF-8 text.
            const bool utf16 = numBytes >= 2
                && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                    || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data));

            if (! utf16)
                numBytes = (size_t) (nul - data);
        }

        if (numBytes >= 2
            && (juce::CharPointer_UTF16::isByteOrderMarkBigEndian (data)
                || juce::CharPointer_UTF16::isByteOrderMarkLittleEndian (data)))
        {
            juce::MemoryInputStream in (data, numBytes, false);
            text = in.readEntireStreamAsString();
            return true;
        }

        if (numBytes >= 3 && juce::CharPointer_UTF8::isByteOrderMark (data))
        {
            data += 3;
            numBytes -= 3;
        }

        // Copied as they stand; the text's parse checks that they are UTF-8.
        if (numBytes > (size_t) std::numeric_limits<int>::max())
        {
            error = "the text is not valid UTF-8";
            return false;
        }

        text = juce::String::fromUTF8 (data, (int) numBytes);
        return true;
    }
}

namespace
{
    std::string withAsciiCase (std::string_view name, bool upper)
    {
        std::string spelling (name);

        for (auto& c : spelling)
            if (upper ? (c >= 'a' && c <= 'z') : (c >= 'A' && c <= 'Z'))
                c = (char) (c ^ 0x20);

        return spelling;
    }
}

void KnownNames::Spellings::add (std::string name)
{
    auto lower = withAsciiCase (name, false);
    auto upper = withAsciiCase (name, true);
    exact.insert (std::move (name));

    // Another case of a listed name is spelt in lower case, or in upper case where that is
    // listed itself; where both are, it is left out, so no reader finds what it did not.
    auto spelling = exact.count (lower) == 0 ? lower : exact.count (upper) == 0 ? upper : std::string();
    byLowerCase[std::move (lower)] = std::move (spelling);
}

void KnownNames::addElement (std::string name) { elements.add (std::move (name)); }

void KnownNames::addAttribute (std::string name) { attributes.add (std::move (name)); }

void KnownNames::keepAnyChildOf (std::string parent, std::string spelling)
{
    anyChild[withAsciiCase (parent, false)] = std::move (spelling);
}

const std::string* KnownNames::spellingOf (std::string_view name, std::string_view parent, bool attribute) const
{
    const auto& known = attribute ? attributes : elements;

    if (auto exact = known.exact.find (std::string (name)); exact != known.exact.end())
        return &*exact;

    if (auto other = known.byLowerCase.find (withAsciiCase (name, false)); other != known.byLowerCase.end())
        return other->second.empty() ? nullptr : &other->second;

    if (! attribute)
        if (auto any = anyChild.find (withAsciiCase (parent, false)); any != anyChild.end())
            return &any->second;

    return nullptr;
}

std::string keepKnownNames (std::string_view text, const KnownNames& names)
{
    std::string kept;
    kept.reserve (text.size());

    const char* p = text.data();
    const char* const end = p + text.size();
    const auto after = [end] (const char* from, const char* what) {
        auto* found = findText (from, end, what);
        return found != nullptr ? found + std::strlen (what) : end;
    };

    std::string rootName;
    std::vector<const std::string*> open; // the kept spellings of the elements open here
    int leftOutDepth = 0;                 // > 0 inside an element left out
    bool seenRoot = false;

    struct Attribute
    {
        std::string_view name, quotedValue;
    };
    std::vector<Attribute> attributes;

    while (p < end)
    {
        auto* markup = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)));

        if (markup == nullptr)
            markup = end;

        if (leftOutDepth == 0)
            kept.append (p, markup);

        p = markup;

        if (p == end)
            break;

        const char* next = nullptr;

        if (std::strncmp (p, "<!--", 4) == 0)
            next = after (p + 4, "-->");
        else if (std::strncmp (p, "<![CDATA[", 9) == 0)
            next = after (p + 9, "]]>");
        else if (p[1] == '?')
            next = after (p + 2, "?>");
        else if (p[1] == '!')
            next = after (p + 2, ">");

        if (next != nullptr)
        {
            // Comments, text and instructions stay where their element stays.
            if (leftOutDepth == 0)
                kept.append (p, next);

            p = next;
            continue;
        }

        if (p[1] == '/')
        {
            p = after (p + 2, ">");

            if (leftOutDepth > 0)
            {
                --leftOutDepth;
            }
            else if (! open.empty())
            {
                kept.append ("</").append (*open.back()).append (">");
                open.pop_back();
            }

            continue;
        }

        // An opening tag: its name, its attributes, and whether it closes itself.
        const char* q = p + 1;
        const auto name = readTagName (q, end);
        bool selfClosing = false;
        attributes.clear();

        while (q < end && *q != '>')
        {
            if (isBlank (*q))
            {
                ++q;
                continue;
            }

            if (*q == '/')
            {
                selfClosing = true;
                ++q;
                continue;
            }

            const char* const attributeStart = q;

            while (q < end && ! isNameEnd (*q))
                ++q;

            const std::string_view attributeName (attributeStart, (size_t) (q - attributeStart));

            while (q < end && (isBlank (*q) || *q == '='))
                ++q;

            if (q < end && (*q == '"' || *q == '\''))
            {
                auto* close = static_cast<const char*> (std::memchr (q + 1, *q, (size_t) (end - q - 1)));
                auto* valueEnd = close != nullptr ? close + 1 : end;
                attributes.push_back ({ attributeName, std::string_view (q, (size_t) (valueEnd - q)) });
                q = valueEnd;
            }
            else if (attributeName.empty())
            {
                ++q; // not well-formed; the check before refused it
            }
        }

        p = q < end ? q + 1 : end;

        if (leftOutDepth > 0)
        {
            leftOutDepth += selfClosing ? 0 : 1;
            continue;
        }

        const std::string* spelling = nullptr;

        if (! seenRoot)
        {
            seenRoot = true;
            rootName = std::string (name);
            spelling = &rootName;
        }
        else if (! open.empty())
        {
            spelling = names.spellingOf (name, *open.back(), false);
        }

        if (spelling == nullptr)
        {
            leftOutDepth = selfClosing ? 0 : 1;
            continue;
        }

        kept.append ("<").append (*spelling);

        for (const auto& attribute : attributes)
            if (auto* attributeSpelling = names.spellingOf (attribute.name, *spelling, true))
                kept.append (" ").append (*attributeSpelling).append ("=").append (attribute.quotedValue);

        kept.append (selfClosing ? "/>" : ">");

        if (! selfClosing)
            open.push_back (spelling);
    }

    return kept;
}

juce::String checkStructure (const juce::String& text, int maxNodes, int maxAttributesInAll)
{
    const char* p = text.toRawUTF8();
    const char* const end = p + std::strlen (p);
    int depth = 0;
    int nodes = 0;
    int attributesInAll = 0;
    juce::int64 referenceCopyBytes = 0;
    bool seenElement = false;
    std::unordered_set<std::string_view> names;

    // False once the text uses more different names than the framework's parser is allowed.
    const auto noteName = [&names] (const char* begin, const char* nameEnd)
    {
        if (begin < nameEnd)
            names.emplace (begin, (size_t) (nameEnd - begin));

        return names.size() <= (size_t) maxNames;
    };
    const auto tooManyNames = [] { return "the text uses more than " + juce::String (maxNames) + " different element and attribute names"; };

    while (p < end)
    {
        p = static_cast<const char*> (std::memchr (p, '<', (size_t) (end - p)));

        if (p == nullptr)
            break;

        // Every element, comment, CDATA section and instruction is a node to both parsers.
        if (p[1] != '/' && ++nodes > maxNodes)
            return "the text holds more than " + juce::String (maxNodes) + " elements, comments and other nodes";

        if (std::strncmp (p, "<!--", 4) == 0)
        {
            auto* close = findText (p + 4, end, "-->");
            p = close != nullptr ? close + 3 : end;
        }
        else if (std::strncmp (p, "<![CDATA[", 9) == 0)
        {
            auto* close = findText (p + 9, end, "]]>");
            p = close != nullptr ? close + 3 : end;
        }
        else if (p[1] == '!')
        {
            // DOCTYPE, ENTITY, ELEMENT, ATTLIST: the parser would act on them.
            return "declarations (DOCTYPE, ENTITY) are not accepted";
        }
        else if (p[1] == '?')
        {
            // The framework's parser can loop forever on some processing instructions
            // inside elements; programs have them only before the root (the declaration).
            if (seenElement)
                return "processing instructions inside elements are not accepted";

            auto* close = findText (p + 2, end, "?>");
            p = close != nullptr ? close + 2 : end;
        }
        else if (p[1] == '/')
        {
            --depth;
            auto* close = static_cast<const char*> (std::memchr (p, '>', (size_t) (end - p)));
            p = close != nullptr ? close + 1 : end;
        }
        else
        {
            // An opening tag: find its end outside quoted attribute values.
            seenElement = true;
            char quote = 0;
            const char* valueStart = nullptr;
            const char* afterValue = p + 1; // where the name before the next "=" may start
            int attributes = 0;
            const char* q = p + 1;
            const auto tagName = readTagName (q, end);

            if (! noteName (tagName.data(), q))
                return tooManyNames();

            for (; q < end; ++q)
            {
                if (quote != 0)
                {
                    if (*q == quote)
                    {
                        quote = 0;
                        afterValue = q + 1;
                    }
                    else if (*q == '&')
                    {
                        // What the framework's parser copies for this reference (see the header).
                        referenceCopyBytes += q - valueStart;
                        if (referenceCopyBytes > maxReferenceCopyBytes)
                            return "attribute values hold too many character references (&...;) for their length";
                    }
                }
                else if (*q == '"' || *q == '\'')
                {
                    quote = *q;
                    valueStart = q + 1;
                }
                else if (*q == '=')
                {
                    if (++attributes > maxAttributes)
                        return "an element has more than " + juce::String (maxAttributes) + " attributes";

                    if (++attributesInAll > maxAttributesInAll)
                        return "the text holds more than " + juce::String (maxAttributesInAll) + " attributes";

                    // The name is the last word before the "=".
                    auto* nameEnd = q;
                    while (nameEnd > afterValue && isBlank (nameEnd[-1]))
                        --nameEnd;
                    auto* nameStart = nameEnd;
                    while (nameStart > afterValue && ! isNameEnd (nameStart[-1]))
                        --nameStart;

                    if (! noteName (nameStart, nameEnd))
                        return tooManyNames();

                    afterValue = q + 1;
                }
                else if (*q == '>')
                {
                    break;
                }
            }

            const bool selfClosing = q < end && q[-1] == '/';

            if (! selfClosing && ++depth > maxDepth)
                return "elements are nested more than " + juce::String (maxDepth) + " levels deep";

            p = q < end ? q + 1 : end;
        }
    }

    return {};
}

namespace
{
    // What tinyxml2 finds wrong with a text; empty when it is well-formed and holds an element.
    juce::String wellFormedProblem (const char* text, size_t numBytes)
    {
        tinyxml2::XMLDocument strict (false, tinyxml2::PRESERVE_WHITESPACE);

        if (strict.Parse (text, numBytes) != tinyxml2::XML_SUCCESS)
            return juce::String ("not well-formed XML: ") + (strict.ErrorStr() != nullptr ? strict.ErrorStr() : "");

        if (strict.RootElement() == nullptr)
            return "the text holds no XML element";

        return {};
    }
}

Result parse (const juce::String& text, size_t maxBytes, int maxNodes, int maxAttributesInAll, const KnownNames* names)
{
    // The string's own bytes. The framework's count decodes the characters first, and its
    // parser steps over a lead byte's continuation bytes without looking at them, so a lead
    // byte near the end of a string that is not valid UTF-8 takes it past the string's end.
    const auto numBytes = text.getCharPointer().sizeInBytes() - 1;

    if (numBytes > maxBytes)
        return failure ("the text is larger than " + juce::String ((juce::int64) maxBytes) + " bytes", true);

    if (numBytes > (size_t) std::numeric_limits<int>::max()
        || ! juce::CharPointer_UTF8::isValidString (text.toRawUTF8(), (int) numBytes))
        return failure ("the text is not valid UTF-8", true);

    auto problem = checkStructure (text, maxNodes, maxAttributesInAll);

    if (problem.isNotEmpty())
        return failure (problem, true);

    // The framework's parser is made for trusted text: on some malformed input it never
    // returns. Only a text that a strict, non-recursive-bomb parser accepts as well-formed
    // reaches it.
    const std::string_view original (text.toRawUTF8(), numBytes);

    if (auto wrong = wellFormedProblem (original.data(), original.size()); wrong.isNotEmpty())
        return failure (wrong, false);

    auto parsed = text;

    if (names != nullptr)
    {
        // Only names the caller knows reach the framework's list of names.
        if (auto kept = keepKnownNames (original, *names); kept != original)
        {
            if (auto wrong = wellFormedProblem (kept.data(), kept.size()); wrong.isNotEmpty())
                return failure (wrong, false);

            parsed = juce::String::fromUTF8 (kept.data(), (int) kept.size());
        }
    }

    // No file and no input source: the parser has nothing to resolve entities against.
    juce::XmlDocument document (parsed);
    Result r;
    r.root = document.getDocumentElement();

    if (r.root == nullptr)
    {
        r.error = document.getLastParseError();

        if (r.error.isEmpty())
            r.error = "the text holds no XML element";
    }

    return r;
}

Result parse (const void* data, size_t numBytes, size_t maxBytes, int maxNodes, int maxAttributesInAll,
              const KnownNames* names)
{
    if (numBytes > maxBytes)
        return failure ("the text is larger than " + juce::String ((juce::int64) maxBytes) + " bytes", true);

    if (data == nullptr || numBytes == 0)
        return failure ("the text is empty", false);

    juce::String text, error;

    if (! decode (static_cast<const char*> (data), numBytes, text, error))
        return failure (error, true);

    return parse (text, maxBytes, maxNodes, maxAttributesInAll, names);
}

Result parse (juce::InputStream& stream, size_t maxBytes)
{
    juce::MemoryBlock block;
    const auto limit = (juce::int64) maxBytes + 1;

    // Read one byte beyond the cap to tell "exactly the cap" from "too large".
    const auto numRead = juce::MemoryOutputStream (block, false).writeFromInputStream (stream, limit);

    if (numRead > (juce::int64) maxBytes)
        return failure ("the text is larger than " + juce::String ((juce::int64) maxBytes) + " bytes", true);

    return parse (block.getData(), block.getSize(), maxBytes);
}

bool readFile (const juce::File& file, juce::MemoryBlock& out, juce::String& error, size_t maxBytes, size_t* numReadOut)
{
    out.reset();
    size_t numRead = 0;

    if (numReadOut != nullptr)
        *numReadOut = 0;

    if (! file.existsAsFile())
    {
        error = "no such file: " + file.getFullPathName();
        return false;
    }

    // Opening a pipe or a device could wait forever or never end, so only a regular file
    // is opened; the name could be given to a pipe in between, so the file is opened
    // without waiting and checked again on the open descriptor.
    const auto path = file.getFullPathName();
    struct stat info {};

    if (::stat (path.toRawUTF8(), &info) != 0 || ! S_ISREG (info.st_mode))
    {
        error = "not a regular file: " + path;
        return false;
    }

    const auto tooLarge = [&] { return "the file is larger than " + juce::String ((juce::int64) maxBytes) + " bytes"; };

    // A size known to be too large is refused before a byte is read; files that report
    // no size (some system files) are capped by the read below as well.
    if ((uint64_t) info.st_size > (uint64_t) maxBytes)
    {
        error = tooLarge();
        return false;
    }

    RegularFile::Failure failure;
    const int descriptor = RegularFile::openForReading (path.toRawUTF8(), info, failure);

    if (descriptor < 0)
    {
        error = failure == RegularFile::Failure::notRegular ? "not a regular file: " + path
                                                            : "cannot read " + path + ": " + juce::String (std::strerror (errno));
        return false;
    }

    struct Closer
    {
        int descriptor;
        ~Closer() { ::close (descriptor); }
    } closer { descriptor };

    // Read one byte beyond the cap to tell "exactly the cap" from "too large".
    const size_t limit = maxBytes + 1;
    out.setSize (std::min (limit, (size_t) info.st_size + 1), false);

    for (;;)
    {
        if (numRead == out.getSize())
        {
            if (numRead == limit)
                break;
            out.setSize (std::min (limit, std::max<size_t> (numRead * 2, 4096)), false);
        }

        const auto n = ::read (descriptor, static_cast<char*> (out.getData()) + numRead, out.getSize() - numRead);

        if (n < 0 && errno == EINTR)
            continue;

        if (n < 0)
        {
            out.reset();
            error = "cannot read " + path + ": " + juce::String (std::strerror (errno));
            return false;
        }

        if (n == 0)
            break;

        numRead += (size_t) n;

        if (numReadOut != nullptr)
            *numReadOut = numRead;
    }

    if (numRead > maxBytes)
    {
        out.reset();
        error = tooLarge();
        return false;
    }

    out.setSize (numRead, false);
    return true;
}

Result parseFile (const juce::File& file, size_t maxBytes, int maxNodes, int maxAttributesInAll,
                  const KnownNames* names)
{
    juce::MemoryBlock block;
    juce::String error;

    if (! readFile (file, block, error, maxBytes))
        return failure (error, file.existsAsFile());

    return parse (block.getData(), block.getSize(), maxBytes, maxNodes, maxAttributesInAll, names);
}

void report (const char* what, const Result& result)
{
    std::cerr << what << ": " << (result.refused ? "refused: " : "")
              << result.error.toStdString() << std::endl;
}

juce::File setAside (const juce::File& file)
{
    const auto stamp = juce::Time::getCurrentTime().formatted ("%Y%m%d-%H%M%S");
    auto aside = file.getSiblingFile (file.getFileName() + ".unreadable-" + stamp);
    if (aside.exists())
        aside = aside.getNonexistentSibling (false);
    if (std::rename (file.getFullPathName().toRawUTF8(), aside.getFullPathName().toRawUTF8()) != 0)
        return {};
    return aside;
}
}
