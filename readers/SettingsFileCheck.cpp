#include "readers/SettingsFileCheck.h"

#include "readers/Base64Block.h"
#include "readers/SafeXml.h"

#include <iostream>
#include <mutex>

namespace SettingsFileCheck
{
namespace
{
std::mutex noticeLock;
juce::StringArray pendingNotices;

void tell (const juce::String& text)
{
    std::cerr << text << std::endl;
    const std::lock_guard<std::mutex> lock (noticeLock);
    pendingNotices.add (text);
}
} // namespace

juce::String problemWith (const void* data, size_t numBytes, const DecodedValues& decoded)
{
    auto document = SafeXml::parse (data, numBytes, maxBytes, maxNodes);
    if (document.root == nullptr)
        return document.error;

    // The framework's own tag; it reads nothing from a document with another root.
    if (document.root->getTagName() != "PROPERTIES")
        return "the root element is <" + document.root->getTagName() + ">, not <PROPERTIES>";

    // Every value of a decoded name is checked, a repeated one too (the framework keeps the
    // last).
    for (auto* value : document.root->getChildWithTagNameIterator ("VALUE"))
    {
        const auto name = value->getStringAttribute ("name");
        if (name.length() > maxNameLength)
            return "a value's name is longer than " + juce::String (maxNameLength) + " characters";

        const auto* element = value->getFirstChildElement();

        if (decoded.blocks.contains (name, true))
        {
            // The framework hands a value given as an element on as that element's text.
            const auto text = element != nullptr
                                ? element->toString (juce::XmlElement::TextFormat().singleLine().withoutHeader())
                                : value->getStringAttribute ("val");
            // An empty value is no block: the framework decodes nothing from it.
            if (text.isNotEmpty())
                if (auto problem = Base64Block::problemWith (text, decoded.maxBlockBytes); problem.isNotEmpty())
                    return "the value \"" + name + "\" is not a readable block: " + problem;
            continue;
        }

        // Values written as child elements were checked with the document; one given as
        // text is parsed on its own when read back as XML.
        if (element != nullptr || ! decoded.xml.contains (name, true))
            continue;

        const auto text = value->getStringAttribute ("val");
        if (text.isEmpty())
            continue;

        if (auto inner = SafeXml::parse (text, maxBytes, maxNodes); inner.root == nullptr)
            return "the value \"" + name + "\" is not readable XML: " + inner.error;
    }

    return {};
}

bool check (const juce::File& file, const juce::String& what, const DecodedValues& decoded)
{
    if (file == juce::File() || ! file.exists())
        return true;

    juce::MemoryBlock bytes;
    juce::String problem;
    if (SafeXml::readFile (file, bytes, problem, maxBytes))
    {
        problem = problemWith (bytes.getData(), bytes.getSize(), decoded);
        if (problem.isEmpty())
            return true;
    }

    const auto aside = SafeXml::setAside (file);
    if (aside != juce::File())
    {
        tell (what + " (" + file.getFullPathName() + ") could not be read (" + problem + "); the file was kept as "
              + aside.getFullPathName() + " and the default settings are used.");
        return true;
    }

    tell (what + " (" + file.getFullPathName() + ") could not be read (" + problem
          + ") nor moved aside; the default settings are used for now and nothing is saved.");
    return false;
}

juce::StringArray takeNotices()
{
    const std::lock_guard<std::mutex> lock (noticeLock);
    juce::StringArray notices;
    notices.swapWith (pendingNotices);
    return notices;
}
} // namespace SettingsFileCheck
