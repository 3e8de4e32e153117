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

#include <sys/stat.h>
#include <unistd.h>

namespace SafeXml
{
namespace
{
    bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

    // Where a tag or attribute name ends.
    bool isNameEnd (char c) { return isBlank (c) || c == '/' || c == '>' || c == '=' || c == '"' || c == '\''; }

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

        if (numBytes > (size_t) std::numeric_limits<int>::max()
            || ! juce::CharPointer_UTF8::isValidString (data, (int) numBytes))
        {
            error = "the text is not valid UTF-8";
            return false;
        }

        text = juce::String::fromUTF8 (data, (int) numBytes);
        return true;
    }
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

            // The framework's parser allows blanks before the tag's name.
            while (q < end && isBlank (*q))
                ++q;

            const char* const tagName = q;

            while (q < end && ! isNameEnd (*q))
                ++q;

            if (! noteName (tagName, q))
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

Result parse (const juce::String& text, size_t maxBytes, int maxNodes, int maxAttributesInAll)
{
    if (text.getNumBytesAsUTF8() > maxBytes)
        return failure ("the text is larger than " + juce::String ((juce::int64) maxBytes) + " bytes", true);

    auto problem = checkStructure (text, maxNodes, maxAttributesInAll);

    if (problem.isNotEmpty())
        return failure (problem, true);

    // The framework's parser is made for trusted text: on some malformed input it never
    // returns. Only a text that a strict, non-recursive-bomb parser accepts as well-formed
    // reaches it.
    {
        tinyxml2::XMLDocument strict (false, tinyxml2::PRESERVE_WHITESPACE);

        if (strict.Parse (text.toRawUTF8(), text.getNumBytesAsUTF8()) != tinyxml2::XML_SUCCESS)
        {
            Result r;
            r.error = juce::String ("not well-formed XML: ") + (strict.ErrorStr() != nullptr ? strict.ErrorStr() : "");
            return r;
        }

        if (strict.RootElement() == nullptr)
            return failure ("the text holds no XML element", false);
    }

    // No file and no input source: the parser has nothing to resolve entities against.
    juce::XmlDocument document (text);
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

Result parse (const void* data, size_t numBytes, size_t maxBytes, int maxNodes, int maxAttributesInAll)
{
    if (numBytes > maxBytes)
        return failure ("the text is larger than " + juce::String ((juce::int64) maxBytes) + " bytes", true);

    if (data == nullptr || numBytes == 0)
        return failure ("the text is empty", false);

    juce::String text, error;

    if (! decode (static_cast<const char*> (data), numBytes, text, error))
        return failure (error, true);

    return parse (text, maxBytes, maxNodes, maxAttributesInAll);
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

Result parseFile (const juce::File& file, size_t maxBytes, int maxNodes, int maxAttributesInAll)
{
    juce::MemoryBlock block;
    juce::String error;

    if (! readFile (file, block, error, maxBytes))
        return failure (error, file.existsAsFile());

    return parse (block.getData(), block.getSize(), maxBytes, maxNodes, maxAttributesInAll);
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
