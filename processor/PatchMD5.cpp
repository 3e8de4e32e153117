/*
 * Gathers a program's sounding texts in one byte stream and hashes it with MD5. Both public tree
 * functions go through buildFingerprintText() and differ in its trim flag, so their digests can
 * differ when a parameter text has spaces around it. The stored PatchMD5 lies outside the elements
 * visited, so refreshing an otherwise unchanged tree twice gives the same digest.
 */
#include "processor/PatchMD5.h"

#include "processor/ProgramXml.h"

#include <juce_cryptography/juce_cryptography.h>

namespace
{
    // The texts are gathered in a stream: a string grows by exactly what is appended, copying
    // all of itself each time, which for a program of many thousand texts took minutes.
    void appendParameterTexts (const juce::XmlElement* parameters, bool trim, juce::MemoryOutputStream& out)
    {
        if (parameters == nullptr)
            return;

        for (auto* child : parameters->getChildIterator())
        {
            // This test respects case, unlike the path tags: "DummyA" is skipped, "dummyA" counts.
            if (child->isTextElement() || child->getTagName().contains ("Dummy"))
                continue;

            auto text = child->getAllSubText();

            if (trim)
                text = text.trim();

            // Only the UTF-8 bytes go in, without length or terminator, so the result equals
            // md5Hex() of the joined text.
            if (text.isNotEmpty())
                out << text;
        }
    }

    bool isEffectSlotTag (const juce::String& tag)
    {
        for (int e = 0; e < ProgramXml::numEffects; ++e)
            if (tag.equalsIgnoreCase ("Fx" + juce::String (e)))
                return true;

        return false;
    }

    // The text the fingerprint is taken of; false when the program path is missing.
    bool buildFingerprintText (const juce::XmlElement& tree, bool trim, juce::MemoryOutputStream& out)
    {
        using ProgramXml::findChild;

        auto* current = findChild (tree, "CurrentProgram");
        auto* program = current != nullptr ? findChild (*current, "ZORProgram") : nullptr;

        if (program == nullptr)
            return false;

        appendParameterTexts (findChild (*program, "Parameters"), trim, out);

        if (auto* fxProgram = findChild (*current, "FXProgram"))
        {
            for (auto* fx : fxProgram->getChildIterator())
            {
                if (fx->isTextElement() || ! isEffectSlotTag (fx->getTagName()))
                    continue;

                // The effect's name is not trimmed even when trim is set, so spaces around it
                // count in both digests.
                if (auto* fxName = findChild (*fx, "FxName"))
                    out << fxName->getAllSubText();

                appendParameterTexts (findChild (*fx, "Parameters"), trim, out);
            }
        }

        return true;
    }
}

juce::String md5Hex (const juce::String& text)
{
    const auto* utf8 = text.toRawUTF8();
    return juce::MD5 (utf8, text.getNumBytesAsUTF8()).toHexString();
}

namespace
{
    juce::String hexDigestOf (const juce::MemoryOutputStream& text)
    {
        return juce::MD5 (text.getData(), text.getDataSize()).toHexString();
    }
}

juce::String refreshPatchMD5 (juce::XmlElement& tree)
{
    using ProgramXml::findChild;

    auto* current = findChild (tree, "CurrentProgram");
    auto* program = current != nullptr ? findChild (*current, "ZORProgram") : nullptr;

    // Tested before the first edit; after it, comment cannot be null and the result of
    // buildFingerprintText() needs no check.
    if (program == nullptr || findChild (*program, "Parameters") == nullptr
        || findChild (*program, "Comment") == nullptr)
        return {};

    juce::MemoryOutputStream text;
    buildFingerprintText (tree, false, text);
    const auto digest = hexDigestOf (text);

    // Removed before the position is counted, since an old digest ahead of "Comment" would shift
    // it by one.
    if (auto* old = findChild (*program, "PatchMD5"))
        program->removeChildElement (old, true);

    auto* comment = findChild (*program, "Comment");
    auto element = std::make_unique<juce::XmlElement> ("PatchMD5");
    element->addTextElement (digest);
    int index = 0;

    for (auto* child : program->getChildIterator())
    {
        // Counted before the test, so index ends one past "Comment": with the children Name,
        // Comment, Parameters it stops at 2 and the digest becomes the third child.
        ++index;

        if (child == comment)
            break;
    }

    program->insertChildElement (element.release(), index);
    return digest;
}

juce::String computePatchMD5 (const juce::XmlElement& tree)
{
    juce::MemoryOutputStream text;

    if (! buildFingerprintText (tree, true, text))
        return {};

    return hexDigestOf (text);
}
