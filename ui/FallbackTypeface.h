#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <mutex>
#include <vector>

// A typeface that draws every character its primary font has with that font and every other
// character with a fallback typeface (the system's CJK font for Japanese texts). The
// framework's FreeType typefaces on Linux draw a missing character as the font's empty box
// instead of asking a fallback, so the choice is made here from the primary font's character
// map. It reports the primary font's family, style and metrics.
class FallbackTypeface : public juce::Typeface
{
public:
    using FallbackLoader = std::function<juce::Typeface::Ptr()>;

    // `fontData` is the primary font file; `loadFallback` is called once, when the first
    // character the primary font lacks is drawn (it may return null: the primary's box then).
    // Returns null when the primary font cannot be read.
    static juce::Typeface::Ptr create (const void* fontData, size_t fontDataSize, FallbackLoader loadFallback);

    // The primary typeface alone and whether the primary font has a character.
    juce::Typeface::Ptr getPrimary() const { return primary; }
    bool primaryHas (juce::juce_wchar character) const;

    float getAscent() const override;
    float getDescent() const override;
    float getHeightToPointsFactor() const override;
    float getStringWidth (const juce::String& text) override;
    void getGlyphPositions (const juce::String& text, juce::Array<int>& glyphs, juce::Array<float>& xOffsets) override;
    bool getOutlineForGlyph (int glyphNumber, juce::Path& path) override;
    juce::EdgeTable* getEdgeTableForGlyph (int glyphNumber, const juce::AffineTransform&, float fontHeight) override;

private:
    FallbackTypeface (juce::Typeface::Ptr primaryTypeface, std::vector<juce::juce_wchar> primaryCharacters, FallbackLoader loader);

    // The typeface that draws a character (the glyph numbers of both are character codes).
    juce::Typeface& sourceFor (juce::juce_wchar character);

    juce::Typeface::Ptr primary;
    std::vector<juce::juce_wchar> characters; // sorted
    FallbackLoader loadFallback;
    std::once_flag fallbackLoaded;
    juce::Typeface::Ptr fallback;
};
