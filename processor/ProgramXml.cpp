/*
 * Turns program trees and their XML text into engine and effect values, and back. Writing builds
 * one tree from a ZorCore::Program and the present values of the effects. Reading has two halves.
 * The engine half parses text with tinyxml2, insists on its required elements and replaces the
 * caller's program only on success. The effect half walks the JUCE tree, finds each effect by its
 * FxName and hands the values to a callback, so the same matching rules fill either a plain array
 * or the live effects. Numbers in both halves go through parseDecimal.
 */
#include "processor/ProgramXml.h"

#include "engine/fx/ZorChorus.h"
#include "engine/fx/ZorDelay.h"
#include "engine/fx/ZorPhaser.h"
#include "engine/fx/ZorReverb.h"
#include "readers/SafeXml.h"

#include <tinyxml2.h>

#include <charconv>
#include <cmath>
#include <cstring>
#include <iostream>

namespace ProgramXml
{
// Settings are matched to effects by these exact names, not by tag or position. The two delays
// take the same parameter names, so the name is what tells their settings apart.
const char* const effectInstanceNames[numEffects] = {
    "ZOR Phaser", "ZOR Chorus", "ZOR Delay1", "ZOR Delay2", "ZOR Reverb"
};

namespace
{
    void diagnostic (const std::string& text)
    {
        std::cerr << text << std::endl;
    }

    bool equalsIgnoringAsciiCase (const char* a, const char* b)
    {
        for (;; ++a, ++b)
        {
            // std::tolower is undefined for negative values, hence the unsigned bytes. The
            // mismatch test comes before the test for the end, so a shorter text stops the loop at
            // its own zero: "On" against "Only" compares 0 with 'l' and returns false without
            // reading further.
            const auto ca = (unsigned char) *a, cb = (unsigned char) *b;

            if (std::tolower (ca) != std::tolower (cb))
                return false;

            if (ca == 0)
                return true;
        }
    }

    // The text of an element: its first child node that is not a comment, when that
    // node is text; otherwise empty (null).
    const char* elementText (const tinyxml2::XMLElement& element)
    {
        for (auto* node = element.FirstChild(); node != nullptr; node = node->NextSibling())
        {
            if (node->ToComment() != nullptr)
                continue;

            if (auto* text = node->ToText())
                return text->Value();

            return nullptr;
        }

        return nullptr;
    }

    // Copies the text out, because the pointer from elementText belongs to the tinyxml2 document.
    // An element without text and one with an empty text become the same here.
    std::string elementTextOrEmpty (const tinyxml2::XMLElement& element)
    {
        auto* text = elementText (element);
        return text != nullptr ? std::string (text) : std::string();
    }

    // The white space of XML. Other characters around a number, such as a form feed, make
    // parseDecimal refuse it.
    bool isBlank (char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
}

//==============================================================================
juce::XmlElement* findChild (const juce::XmlElement& parent, juce::StringRef tag)
{
    // Looks at direct children only, and the first match wins when a tag is repeated. Case is
    // ignored here, while the tinyxml2 lookups of readEngineProgram need the exact case.
    for (auto* child : parent.getChildIterator())
        if (! child->isTextElement() && child->getTagName().equalsIgnoreCase (tag))
            return child;

    return nullptr;
}

// Goes down one tag per level and gives up with null at the first one missing; an empty list
// returns the root itself. The result can be modified although the root is const, so a caller that
// changes it must know that the tree is really its own to change.
juce::XmlElement* findPath (const juce::XmlElement& root, std::initializer_list<const char*> tags)
{
    auto* element = const_cast<juce::XmlElement*> (&root);

    for (auto* tag : tags)
    {
        element = findChild (*element, tag);

        if (element == nullptr)
            return nullptr;
    }

    return element;
}

//==============================================================================
namespace
{
    // The parent owns the new child; the returned pointer is only borrowed.
    juce::XmlElement* addTextChild (juce::XmlElement& parent, const juce::String& tag, const juce::String& text)
    {
        auto* child = parent.createNewChildElement (tag);

        // An empty text node would only come back as "no text" anyway.
        if (text.isNotEmpty())
            child->addTextElement (text);

        return child;
    }
}

// The values come from the effect as it is set now, in the text form of its own value strings. A
// parameter index without info is left out.
std::unique_ptr<juce::XmlElement> createEffectElement (const juce::String& tag, const Q7fxCore& effect)
{
    auto element = std::make_unique<juce::XmlElement> (tag);
    addTextChild (*element, "FxName", juce::String::fromUTF8 (effect.getName().c_str()));

    auto* parameters = element->createNewChildElement ("Parameters");

    for (unsigned k = 0; k < effect.getNumberOfParameters(); ++k)
        if (auto* info = effect.getParameterInfo (k))
            addTextChild (*parameters, info->id, juce::String (effect.getParameterValueString (k)));

    return element;
}

// The engine values come from `program`, but the effect values are read from the effects
// themselves, so these must already hold the settings that belong to the program.
std::unique_ptr<juce::XmlElement> createProgramTree (const ZorCore::Program& program,
                                                     const std::vector<const Q7fxCore*>& effects)
{
    auto root = std::make_unique<juce::XmlElement> ("ZORState");
    auto* current = root->createNewChildElement ("CurrentProgram");
    auto* zorProgram = current->createNewChildElement ("ZORProgram");

    addTextChild (*zorProgram, "Name", juce::String::fromUTF8 (program.name.c_str()));
    addTextChild (*zorProgram, "Author", juce::String::fromUTF8 (program.author.c_str()));
    addTextChild (*zorProgram, "Comment", juce::String::fromUTF8 (program.comment.c_str()));
    addTextChild (*zorProgram, "PatchMD5", juce::String::fromUTF8 (program.patchMD5.c_str()));

    auto* parameters = zorProgram->createNewChildElement ("Parameters");

    for (unsigned i = 0; i < (unsigned) ZorCore::numParameters; ++i)
        addTextChild (*parameters, ZorCore::parameterInfo[i].id,
                      juce::String (ZorCore::getParameterValueString (i, program.values[i])));

    auto* fxProgram = current->createNewChildElement ("FXProgram");

    // The tag carries the position in the vector, and a null entry leaves a gap: {phaser, null,
    // delay} gives Fx0 and Fx2. addChildElement takes ownership, hence the release().
    for (size_t e = 0; e < effects.size(); ++e)
        if (effects[e] != nullptr)
            fxProgram->addChildElement (createEffectElement ("Fx" + juce::String ((int) e), *effects[e]).release());

    return root;
}

juce::String toStandardText (const juce::XmlElement& tree)
{
    juce::XmlElement::TextFormat format; // declaration, CR LF, two-space indentation
    return tree.toString (format);
}

//==============================================================================
namespace
{
    template <typename Effect>
    void addParameterIds (SafeXml::KnownNames& names)
    {
        // Reads the static table of the effect class, so the names are available without an effect
        // instance.
        for (const auto& info : Effect::parameterInfo)
            names.addElement (info.id);
    }
}

// Must cover what createProgramTree writes and what the readers look up; a new element or
// parameter table has to be added here as well. ZorDelay stands once for both delays.
SafeXml::KnownNames createKnownNames()
{
    SafeXml::KnownNames names;

    for (auto* tag : { "Programs", "ZORState", "CurrentProgram", "ZORProgram", "Name", "Author", "Comment",
                       "PatchMD5", "Parameters", "FXProgram", "FxName" })
        names.addElement (tag);

    for (int e = 0; e < numEffects; ++e)
        names.addElement ("Fx" + std::to_string (e));

    for (const auto& info : ZorCore::parameterInfo)
        names.addElement (info.id);

    addParameterIds<ZorPhaser> (names);
    addParameterIds<ZorChorus> (names);
    addParameterIds<ZorDelay> (names);
    addParameterIds<ZorReverb> (names);

    // An effect is recognised by its FxName and not by its tag, so children of FXProgram can hold
    // usable settings under tags other than Fx0 to Fx4.
    names.keepAnyChildOf ("FXProgram", "Fx");
    return names;
}

const SafeXml::KnownNames& knownNames()
{
    // Built on the first call and kept until the process ends, so the returned reference stays
    // valid. The language makes this initialisation thread-safe.
    static const auto names = createKnownNames();
    return names;
}

//==============================================================================
bool parseDecimal (const char* text, float& value)
{
    // The whole text must be one decimal number, apart from blanks around it; on failure `value`
    // is left untouched. The form is checked by hand first, because std::from_chars alone would
    // accept "inf" and "nan" and stop quietly after a valid beginning. " -2.5e1 " gives -25, and
    // "5." and ".5" are accepted, while "1.5 dB", "e3" and an empty text are refused.
    if (text == nullptr)
        return false;

    const char* begin = text;

    while (isBlank (*begin))
        ++begin;

    const char* end = begin + std::strlen (begin);

    while (end > begin && isBlank (end[-1]))
        --end;

    // std::from_chars takes no leading plus, so the sign is consumed here and applied after the
    // conversion. A second sign, as in "+-3", finds no digit and fails.
    bool negative = false;
    const char* p = begin;

    if (p < end && (*p == '+' || *p == '-'))
        negative = (*p++ == '-');

    // Digits before and after the point share one count, so either side may be empty but a lone
    // "." is refused.
    const char* const numberStart = p;
    int digits = 0;

    while (p < end && *p >= '0' && *p <= '9') { ++p; ++digits; }

    if (p < end && *p == '.')
    {
        ++p;
        while (p < end && *p >= '0' && *p <= '9') { ++p; ++digits; }
    }

    if (digits == 0)
        return false;

    if (p < end && (*p == 'e' || *p == 'E'))
    {
        ++p;

        if (p < end && (*p == '+' || *p == '-'))
            ++p;

        // Without this count "1e" would get as far as the conversion, which reads the 1 and leaves
        // the "e".
        int exponentDigits = 0;
        while (p < end && *p >= '0' && *p <= '9') { ++p; ++exponentDigits; }

        if (exponentDigits == 0)
            return false;
    }

    if (p != end)
        return false;

    double parsed = 0.0;
    // Independent of the locale, unlike strtod, so the point is the decimal separator on any
    // system. A number beyond the range of double, such as 1e400, comes back as an error.
    const auto result = std::from_chars (numberStart, end, parsed, std::chars_format::general);

    if (result.ec != std::errc() || result.ptr != end)
        return false;

    if (negative)
        parsed = -parsed;

    // Parsed as double, 1e39 is still finite but larger than the largest float (about 3.4e38);
    // converting it would be undefined, so it is refused.
    if (! std::isfinite (parsed) || std::abs (parsed) > (double) std::numeric_limits<float>::max())
        return false;

    value = (float) parsed;
    return true;
}

// Text that cannot be read becomes 0, not the parameter's default, and the result is not limited
// to the parameter's range. effectValueFromText differs in both: it limits its result, and falls
// back to the default for switches and lists.
float engineValueFromText (unsigned index, const char* text)
{
    if (index >= (unsigned) ZorCore::numParameters || text == nullptr)
        return 0.0f;

    const auto& info = ZorCore::parameterInfo[index];
    float value = 0.0f;

    switch (info.kind)
    {
        case ParameterKind::Switch:
            if (equalsIgnoringAsciiCase (text, "On"))
                return 1.0f;
            if (equalsIgnoringAsciiCase (text, "Off"))
                return 0.0f;
            // Any other text is tried as a number below, so a switch stored as "1" reads as 1.
            break;

        case ParameterKind::List:
        {
            unsigned count = 0;

            // A list is stored by name and its value is the position of that name: the third name
            // gives 2. An unknown name gives 0, the first entry, without being tried as a number;
            // only a list that supplies no names goes on to parseDecimal.
            if (auto* names = ZorCore::getParameterValueStringArray (index, &count); names != nullptr && count > 0)
            {
                for (unsigned k = 0; k < count; ++k)
                    if (names[k] != nullptr && equalsIgnoringAsciiCase (text, names[k]))
                        return (float) k;

                return 0.0f;
            }
            break;
        }

        case ParameterKind::Continuous:
        case ParameterKind::Cents:
        case ParameterKind::Integer:
        default:
            break;
    }

    return parseDecimal (text, value) ? value : 0.0f;
}

namespace
{
    // Needs the exact tag, case included. The message is printed only on request, and the caller
    // has to give up on null itself.
    const tinyxml2::XMLElement* requireChild (const tinyxml2::XMLElement& parent, const char* tag, bool print)
    {
        auto* child = parent.FirstChildElement (tag);

        if (child == nullptr && print)
            diagnostic (std::string (tag) + " element not found!");

        return child;
    }

    // Returns -1 for a tag that is no engine parameter, which the reader then skips. The
    // comparison is case-sensitive.
    int findEngineParameter (const char* tag)
    {
        // Identifiers are unique; a map would cost more than it saves for 200 entries.
        for (int i = 0; i < ZorCore::numParameters; ++i)
            if (std::strcmp (ZorCore::parameterInfo[i].id, tag) == 0)
                return i;

        return -1;
    }
}

// Counts UTF-8 characters, not bytes, and cuts before the first byte of the one too many, so no
// character is split. With a limit of 2, "aéb" (bytes 61 C3 A9 62) has its third character at byte
// 3 and is cut to the three bytes of "aé".
std::string boundedText (std::string text, size_t maxCharacters)
{
    size_t characters = 0;

    for (size_t i = 0; i < text.size(); ++i)
    {
        // Each character starts with a byte that is no continuation byte (10xxxxxx).
        if ((static_cast<unsigned char> (text[i]) & 0xc0) != 0x80 && characters++ == maxCharacters)
        {
            text.resize (i);
            break;
        }
    }

    return text;
}

// On false `program` is exactly as it was. Name, Author, Comment and Parameters must exist, though
// they may be empty; a missing PatchMD5 is tolerated.
bool readEngineProgram (const juce::String& xmlText, ZorCore::Program& program, bool print)
{
    // Entities are decoded, and white space is preserved so that spaces and line breaks inside
    // names and comments survive a round trip.
    tinyxml2::XMLDocument document (true, tinyxml2::PRESERVE_WHITESPACE);

    if (document.Parse (xmlText.toRawUTF8(), xmlText.getNumBytesAsUTF8()) != tinyxml2::XML_SUCCESS)
    {
        if (print)
            diagnostic (std::string ("Failed to parse XML: ") + (document.ErrorStr() != nullptr ? document.ErrorStr() : ""));
        return false;
    }

    auto* root = document.FirstChildElement ("ZORState");

    if (root == nullptr)
    {
        if (print)
            diagnostic ("Root element not found!");
        return false;
    }

    auto* current = requireChild (*root, "CurrentProgram", print);
    if (current == nullptr) return false;

    auto* zorProgram = requireChild (*current, "ZORProgram", print);
    if (zorProgram == nullptr) return false;

    auto* name = requireChild (*zorProgram, "Name", print);
    if (name == nullptr) return false;

    auto* author = requireChild (*zorProgram, "Author", print);
    if (author == nullptr) return false;

    auto* comment = requireChild (*zorProgram, "Comment", print);
    if (comment == nullptr) return false;

    // Stays empty when the element is missing, so an absent fingerprint looks like an empty one to
    // the caller.
    std::string patchMD5;

    if (auto* digest = zorProgram->FirstChildElement ("PatchMD5"))
        patchMD5 = elementTextOrEmpty (*digest);
    else if (print)
        diagnostic ("PatchMD5 element not found!");

    auto* parameters = requireChild (*zorProgram, "Parameters", print);
    if (parameters == nullptr) return false;

    // Filled aside and moved over at the end. The limits count characters and keep overlong texts
    // of a foreign file out of the engine.
    ZorCore::Program loaded;
    loaded.name = boundedText (elementTextOrEmpty (*name), maxNameLength);
    loaded.author = boundedText (elementTextOrEmpty (*author), maxNameLength);
    loaded.comment = boundedText (elementTextOrEmpty (*comment), maxCommentLength);
    loaded.patchMD5 = boundedText (patchMD5, maxNameLength);

    // Defaults go in first, so a parameter that is missing or has no text keeps its default. One
    // whose text is present but unreadable gets 0 from engineValueFromText instead.
    for (int i = 0; i < ZorCore::numParameters; ++i)
        loaded.values[i] = ZorCore::parameterInfo[i].defaultValue;

    // Runs in document order, so the last of several elements for the same parameter decides.
    for (auto* element = parameters->FirstChildElement(); element != nullptr; element = element->NextSiblingElement())
    {
        auto* text = elementText (*element);

        if (text == nullptr)
            continue;

        const int index = findEngineParameter (element->Name());

        if (index >= 0)
            loaded.values[index] = engineValueFromText ((unsigned) index, text);
    }

    program = std::move (loaded);
    return true;
}

// Goes through the text on purpose of having one set of rules: a tree is accepted or refused just
// as its written form would be. This costs a full write and parse per call.
bool readEngineProgram (const juce::XmlElement& tree, ZorCore::Program& program, bool print)
{
    return readEngineProgram (toStandardText (tree), program, print);
}

//==============================================================================
float effectValueFromText (const Q7fxCore& effect, unsigned index, const juce::String& text)
{
    // An index without info gives 0, without any limit applied, since there is no range to use.
    auto* info = effect.getParameterInfo (index);

    if (info == nullptr)
        return 0.0f;

    float value = 0.0f;

    switch (info->kind)
    {
        case ParameterKind::Switch:
            if (text.equalsIgnoreCase ("on"))
                value = 1.0f;
            else if (text.equalsIgnoreCase ("off"))
                value = 0.0f;
            else
                value = info->defaultValue;
            break;

        case ParameterKind::List:
        {
            // Unlike the engine's lists, the names are compared with their case, and an unknown
            // name keeps the default set here rather than becoming the first entry.
            unsigned count = 0;
            auto* names = effect.getParameterValueStringArray (index, &count);
            value = info->defaultValue;

            for (unsigned k = 0; names != nullptr && k < count; ++k)
            {
                if (names[k] != nullptr && text == juce::String::fromUTF8 (names[k]))
                {
                    value = (float) k;
                    break;
                }
            }
            break;
        }

        case ParameterKind::Continuous:
        case ParameterKind::Cents:
        case ParameterKind::Integer:
        default:
            // parseDecimal leaves `value` alone when it fails; the 0 set here still passes through
            // the limit below.
            if (! parseDecimal (text.toRawUTF8(), value))
                value = 0.0f;
            break;
    }

    // Brings stored values into the range of the parameter. With a range of 0.1 to 10, a stored 50
    // becomes 10, and an unreadable number becomes 0 and then 0.1.
    return juce::jlimit (info->min, info->max, value);
}

// Calls `assign` with the effect's position in `effects`, the parameter index and the limited
// value. True means that the effect was found, even if no parameter was assigned; false means that
// `assign` was not called.
bool resolveEffectSettings (const juce::XmlElement& settings,
                            const std::vector<const Q7fxCore*>& effects,
                            const std::function<void (size_t, unsigned, float)>& assign)
{
    auto* fxName = findChild (settings, "FxName");
    auto* parameters = findChild (settings, "Parameters");

    if (fxName == nullptr || parameters == nullptr)
        return false;

    const auto name = fxName->getAllSubText();

    if (name.isEmpty())
        return false;

    size_t position = 0;

    // Null entries are passed over but still counted, so `position` is a valid index into the
    // caller's own vector. The first effect with exactly this name is taken.
    while (position < effects.size()
           && (effects[position] == nullptr || juce::String::fromUTF8 (effects[position]->getName().c_str()) != name))
        ++position;

    if (position == effects.size())
        return false;

    const auto& effect = *effects[position];

    for (auto* child : parameters->getChildIterator())
    {
        if (child->isTextElement())
            continue;

        // Tag and identifier are both cut to 100 characters before the comparison, so a longer
        // identifier is matched by its first 100. Case matters here, unlike in findChild.
        const auto tag = child->getTagName().substring (0, 100);

        for (unsigned k = 0; k < effect.getNumberOfParameters(); ++k)
        {
            auto* info = effect.getParameterInfo (k);

            if (info == nullptr || tag != juce::String (info->id).substring (0, 100))
                continue;

            const auto text = child->getAllSubText();

            // An empty element assigns nothing, which leaves whatever value the caller had before.
            if (text.isNotEmpty())
                assign (position, k, effectValueFromText (effect, k, text));

            break;
        }
    }

    return true;
}

bool applyEffectSettings (const juce::XmlElement& settings, const std::vector<Q7fxCore*>& effects)
{
    // Holds the same pointers in the same order, so the position passed to the callback also fits
    // the modifiable vector.
    const std::vector<const Q7fxCore*> readOnly (effects.begin(), effects.end());

    return resolveEffectSettings (settings, readOnly, [&effects] (size_t e, unsigned k, float value)
    {
        effects[e]->setParameterValue (k, value, 0u);
    });
}

// Works out the effect values of a program without touching any effect. The result is flat: the
// parameters of the first effect, then those of the second, and so on, starting from the defaults
// in the parameter tables.
std::vector<float> readEffectValues (const juce::XmlElement& tree,
                                     const std::vector<const Q7fxCore*>& effects,
                                     const std::vector<const juce::XmlElement*>& defaultSettings)
{
    // Where each effect's values start. With effects of 6, 4 and 6 parameters it holds 0, 6 and
    // 10, so parameter 2 of the third effect lies at 12. A null effect adds no values but keeps
    // its entry, so that positions still agree.
    std::vector<size_t> base;
    std::vector<float> values;

    for (auto* effect : effects)
    {
        base.push_back (values.size());

        for (unsigned k = 0; effect != nullptr && k < effect->getNumberOfParameters(); ++k)
            values.push_back (effect->getParameterInfo (k) != nullptr ? effect->getParameterInfo (k)->defaultValue : 0.0f);
    }

    auto assign = [&] (size_t e, unsigned k, float value) { values[base[e] + k] = value; };
    auto* current = findChild (tree, "CurrentProgram");

    if (current == nullptr)
        return values;

    // The presence of FXProgram decides, even when it is empty: the default settings are then left
    // out, and what it does not mention keeps the table's default.
    if (auto* fxProgram = findChild (*current, "FXProgram"))
    {
        for (auto* settings : fxProgram->getChildIterator())
            if (! settings->isTextElement())
                resolveEffectSettings (*settings, effects, assign);

        return values;
    }

    // A program without an effect part gets the default settings first and the bypass afterwards.
    // The order matters, because the default texts themselves set Bypass to Off and would undo it.
    for (auto* settings : defaultSettings)
        if (settings != nullptr)
            resolveEffectSettings (*settings, effects, assign);

    // The Bypass (parameter 0) of every named effect goes on.
    for (auto* name : effectInstanceNames)
        for (size_t e = 0; e < effects.size(); ++e)
            if (effects[e] != nullptr && effects[e]->getName() == name && effects[e]->getNumberOfParameters() > 0)
                values[base[e]] = 1.0f;

    return values;
}

// Makes the same choice as readEffectValues, but on the live effects: a parameter that the
// settings do not mention keeps its present value instead of returning to the table's default.
// Without CurrentProgram the effects stay as they are and `bypassEffect` is not called.
void loadEffectPart (const juce::XmlElement& tree,
                     const std::vector<Q7fxCore*>& effects,
                     const std::vector<const juce::XmlElement*>& defaultSettings,
                     const std::function<void (const juce::String&)>& bypassEffect)
{
    auto* current = findChild (tree, "CurrentProgram");

    if (current == nullptr)
        return;

    if (auto* fxProgram = findChild (*current, "FXProgram"))
    {
        for (auto* settings : fxProgram->getChildIterator())
            if (! settings->isTextElement())
                applyEffectSettings (*settings, effects);

        return;
    }

    for (auto* settings : defaultSettings)
        if (settings != nullptr)
            applyEffectSettings (*settings, effects);

    // Runs after the default settings, which switch Bypass off. The callback may be empty, and the
    // effects then keep those settings unbypassed.
    if (bypassEffect)
        for (auto* name : effectInstanceNames)
            bypassEffect (name);
}

//==============================================================================
const char* const defaultEffectSettingsText[numEffects] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Phaser>\r\n"
    "    <FxName>ZOR Phaser</FxName>\r\n"
    "    <Parameters>\r\n"
    "        <Bypass>Off</Bypass>\r\n"
    "        <Stereo>2.5</Stereo>\r\n"
    "        <Speed>1.0</Speed>\r\n"
    "        <Feedback>5.0</Feedback>\r\n"
    "        <Lowpass>4.0</Lowpass>\r\n"
    "        <WetDry>5.0</WetDry>\r\n"
    "    </Parameters>\r\n"
    "</Phaser>\r\n",

    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Chorus>\r\n"
    "    <FxName>ZOR Chorus</FxName>\r\n"
    "    <Parameters>\r\n"
    "        <Bypass>Off</Bypass>\r\n"
    "        <Rate>0.3</Rate>\r\n"
    "        <Depth>7.0</Depth>\r\n"
    "        <Mix>10.0</Mix>\r\n"
    "    </Parameters>\r\n"
    "</Chorus>\r\n",

    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Delay>\r\n"
    "    <FxName>ZOR Delay1</FxName>\r\n"
    "    <Parameters>\r\n"
    "        <Bypass>Off</Bypass>\r\n"
    "        <Time>0.04</Time>\r\n"
    "        <Depth>0.9</Depth>\r\n"
    "        <Lowpass>15000</Lowpass>\r\n"
    "        <Highpass>10</Highpass>\r\n"
    "        <WetDry>5.0</WetDry>\r\n"
    "    </Parameters>\r\n"
    "</Delay>\r\n",

    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Delay>\r\n"
    "    <FxName>ZOR Delay2</FxName>\r\n"
    "    <Parameters>\r\n"
    "        <Bypass>Off</Bypass>\r\n"
    "        <Time>0.25</Time>\r\n"
    "        <Depth>2.9</Depth>\r\n"
    "        <Lowpass>890</Lowpass>\r\n"
    "        <Highpass>10</Highpass>\r\n"
    "        <WetDry>1.0</WetDry>\r\n"
    "    </Parameters>\r\n"
    "</Delay>\r\n",

    // "RoomSize" matches no reverb parameter (its size is "Size"); kept as it is
    // because stored programs were made with exactly these defaults.
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
    "<Reverb>\r\n"
    "    <FxName>ZOR Reverb</FxName>\r\n"
    "    <Parameters>\r\n"
    "        <Bypass>Off</Bypass>\r\n"
    "        <RoomSize>7</RoomSize>\r\n"
    "        <Width>7.5</Width>\r\n"
    "        <HighDamp>3</HighDamp>\r\n"
    "        <WetDry>2</WetDry>\r\n"
    "    </Parameters>\r\n"
    "</Reverb>\r\n",
};

// Entry e belongs to effectInstanceNames[e]. Root tags such as "Phaser" play no part in the
// matching, which goes by FxName, and the functions that take these settings skip null entries.
std::array<std::unique_ptr<juce::XmlElement>, numEffects> createDefaultEffectSettings()
{
    std::array<std::unique_ptr<juce::XmlElement>, numEffects> settings;

    for (int e = 0; e < numEffects; ++e)
        settings[(size_t) e] = SafeXml::parse (juce::String (defaultEffectSettingsText[e])).root;

    return settings;
}
}
