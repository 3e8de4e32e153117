/*
 * Turns embedded image bytes into juce::Image objects through ImageCache, which decodes a picture
 * when it isn't cached and otherwise hands out the shared one. Repeated calls are therefore cheap,
 * but the pixels are shared and must not be drawn into.
 */
#include "ui/ZorImages.h"

#include "ui/EmbeddedResources.h"

namespace zor::images
{
juce::Image unipolarIndicatorStrip()
{
    return juce::ImageCache::getFromMemory (zor::resources::unipolarIndicatorStrip, zor::resources::unipolarIndicatorStripSize);
}

juce::Image bipolarIndicatorStrip()
{
    return juce::ImageCache::getFromMemory (zor::resources::bipolarIndicatorStrip, zor::resources::bipolarIndicatorStripSize);
}

juce::Image routingStrip()
{
    return juce::ImageCache::getFromMemory (zor::resources::routingStrip, zor::resources::routingStripSize);
}

juce::Image headerIcon (HeaderIcon icon, IconState state)
{
    struct Data
    {
        const char* bytes;
        // A reference, so the table keeps the address of the size and reads it only at the lookup,
        // whatever the order in which other translation units are initialised.
        const int& size;
    };
#define ZOR_HEADER_ICON_DATA(name)                                                                                    \
    { { zor::resources::headerIcon##name##Normal, zor::resources::headerIcon##name##NormalSize },                    \
      { zor::resources::headerIcon##name##Over, zor::resources::headerIcon##name##OverSize },                        \
      { zor::resources::headerIcon##name##Down, zor::resources::headerIcon##name##DownSize } }
    // Rows follow the order of HeaderIcon and columns that of IconState, because the enum values
    // are the indices: load and down give table[4][2]. A new icon needs its row at the matching
    // place.
    static const Data table[][3] = { ZOR_HEADER_ICON_DATA (Prev),   ZOR_HEADER_ICON_DATA (Next),
                                     ZOR_HEADER_ICON_DATA (List),   ZOR_HEADER_ICON_DATA (Info),
                                     ZOR_HEADER_ICON_DATA (Load),   ZOR_HEADER_ICON_DATA (Save),
                                     ZOR_HEADER_ICON_DATA (Write),  ZOR_HEADER_ICON_DATA (Upload),
                                     ZOR_HEADER_ICON_DATA (Settings), ZOR_HEADER_ICON_DATA (Keyboard) };
#undef ZOR_HEADER_ICON_DATA
    const auto& data = table[static_cast<int> (icon)][static_cast<int> (state)];
    return juce::ImageCache::getFromMemory (data.bytes, data.size);
}

juce::Image trashCan()
{
    return juce::ImageCache::getFromMemory (zor::resources::trashCan, zor::resources::trashCanSize);
}
} // namespace zor::images
