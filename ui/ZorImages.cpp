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
juce::Image trashCan()
{
    return juce::ImageCache::getFromMemory (zor::resources::trashCan, zor::resources::trashCanSize);
}
} // namespace zor::images
