/*
 * Joins two typefaces into one and chooses between them for each character. The create function
 * reads the font's character map with FreeType, and that sorted list later decides in sourceFor
 * which typeface measures and draws a character. Layout cuts a text into runs of one source and
 * chains their offsets; outlines and edge tables repeat the same choice from the glyph number. The
 * fallback is loaded only when it is first needed, and the metrics stay the primary font's.
 */
#include "ui/FallbackTypeface.h"

#include <algorithm>

#include <ft2build.h>
#include FT_FREETYPE_H

namespace
{
// Every character the font maps to a glyph, sorted; empty when the data is no font.
std::vector<juce::juce_wchar> readCharacterMap (const void* data, size_t size)
{
    std::vector<juce::juce_wchar> result;
    FT_Library library = nullptr;
    if (FT_Init_FreeType (&library) != 0)
        return result;

    FT_Face face = nullptr;
    if (FT_New_Memory_Face (library, static_cast<const FT_Byte*> (data), (FT_Long) size, 0, &face) == 0)
    {
        FT_UInt glyphIndex = 0;
        // FreeType marks the end of the map with glyph index 0, not with a special code, so the
        // index is what ends the loop.
        for (auto code = FT_Get_First_Char (face, &glyphIndex); glyphIndex != 0; code = FT_Get_Next_Char (face, code, &glyphIndex))
            result.push_back ((juce::juce_wchar) code);
        FT_Done_Face (face);
    }
    FT_Done_FreeType (library);
    // primaryHas searches this list by bisection, which needs ascending order.
    std::sort (result.begin(), result.end());
    return result;
}
} // namespace

juce::Typeface::Ptr FallbackTypeface::create (const void* fontData, size_t fontDataSize, FallbackLoader loadFallback)
{
    auto characters = readCharacterMap (fontData, fontDataSize);
    auto primary = juce::Typeface::createSystemTypefaceFor (fontData, fontDataSize);
    // With an empty map every printable character would go to the fallback, so such data counts as
    // unreadable.
    if (characters.empty() || primary == nullptr || primary->getName().isEmpty())
        return nullptr;
    return new FallbackTypeface (primary, std::move (characters), std::move (loadFallback));
}

// The base class is initialised before the members, so name and style are read before
// primaryTypeface is moved from.
FallbackTypeface::FallbackTypeface (juce::Typeface::Ptr primaryTypeface, std::vector<juce::juce_wchar> primaryCharacters,
                                    FallbackLoader loader)
    : juce::Typeface (primaryTypeface->getName(), primaryTypeface->getStyle()),
      primary (std::move (primaryTypeface)),
      characters (std::move (primaryCharacters)),
      loadFallback (std::move (loader))
{
}

bool FallbackTypeface::primaryHas (juce::juce_wchar character) const
{
    return std::binary_search (characters.begin(), characters.end(), character);
}

juce::Typeface& FallbackTypeface::sourceFor (juce::juce_wchar character)
{
    // Controls (line ends, tabs) stay with the primary font, as do characters nobody has.
    if (character < 0x20 || primaryHas (character))
        return *primary;
    // A loader that returns null is not asked again; later characters then get the primary font.
    std::call_once (fallbackLoaded, [this] {
        if (loadFallback)
            fallback = loadFallback();
    });
    return fallback != nullptr ? *fallback : *primary;
}

float FallbackTypeface::getAscent() const
{
    return primary->getAscent();
}

float FallbackTypeface::getDescent() const
{
    return primary->getDescent();
}

float FallbackTypeface::getHeightToPointsFactor() const
{
    return primary->getHeightToPointsFactor();
}

// The offsets start with 0, so an empty text has width 0.
float FallbackTypeface::getStringWidth (const juce::String& text)
{
    juce::Array<int> glyphs;
    juce::Array<float> offsets;
    getGlyphPositions (text, glyphs, offsets);
    return offsets.getLast();
}

void FallbackTypeface::getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets)
{
    // Runs of characters from one source keep that font's own spacing and kerning.
    xOffsets.add (0.0f);
    float x = 0.0f;
    auto run = text.getCharPointer();
    while (! run.isEmpty())
    {
        auto* source = &sourceFor (*run);
        auto end = run;
        // Sources are compared by address. Without a fallback sourceFor returns the primary each
        // time, and the whole text stays one run.
        while (! end.isEmpty() && &sourceFor (*end) == source)
            ++end;

        juce::Array<int> runGlyphs;
        juce::Array<float> runOffsets;
        source->getGlyphPositions (juce::String (run, end), runGlyphs, runOffsets);
        glyphs.addArray (runGlyphs);
        // A run's first offset is 0 and would repeat the end of the run before it, so it is
        // skipped. Runs with offsets 0, 5, 11 and 0, 8 give 0, 5, 11, 19: one entry more than
        // there are glyphs.
        for (int i = 1; i < runOffsets.size(); ++i)
            xOffsets.add (x + runOffsets[i]);
        x += runOffsets.getLast();
        run = end;
    }
}

bool FallbackTypeface::getOutlineForGlyph (int glyphNumber, juce::Path& path)
{
    return sourceFor ((juce::juce_wchar) glyphNumber).getOutlineForGlyph (glyphNumber, path);
}

juce::EdgeTable* FallbackTypeface::getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform& transform, float fontHeight)
{
    return sourceFor ((juce::juce_wchar) glyphNumber).getEdgeTableForGlyph (glyphNumber, transform, fontHeight);
}
