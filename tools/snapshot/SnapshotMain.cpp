// zor_snapshot: paints a registered component into a PNG without a display.
//   zor_snapshot NAME out.png [--scale S] [--state KEY=VALUE]... [--wait MS]
//   zor_snapshot --list
// The component is painted with the instrument's look-and-feel installed as the default, as
// the editor does. --wait runs the message loop for MS milliseconds (100 by default) before
// painting, so asynchronous updates and timers have run.

#include "SnapshotRegistry.h"

#include "ui/ZorLookAndFeel.h"

#include <iostream>
#include <stdlib.h>

namespace
{
int usage()
{
    std::cerr << "usage: zor_snapshot NAME out.png [--scale S] [--state KEY=VALUE]... [--wait MS]\n"
                 "       zor_snapshot --list\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    if (args.size() == 1 && args[0] == "--list")
    {
        for (const auto& entry : zor::snapshot::registeredSnapshots())
            std::cout << entry.first << "\n";
        return 0;
    }
    if (args.size() < 2)
        return usage();

    const auto name = args[0];
    const auto output = juce::File::getCurrentWorkingDirectory().getChildFile (args[1]);
    float scale = 1.0f;
    int waitMs = 100;
    std::map<juce::String, juce::String> states;
    for (int i = 2; i < args.size(); ++i)
    {
        if (args[i] == "--scale" && i + 1 < args.size())
            scale = args[++i].getFloatValue();
        else if (args[i] == "--wait" && i + 1 < args.size())
            waitMs = args[++i].getIntValue();
        else if (args[i] == "--state" && i + 1 < args.size() && args[i + 1].contains ("="))
        {
            const auto pair = args[++i];
            states[pair.upToFirstOccurrenceOf ("=", false, false)] = pair.fromFirstOccurrenceOf ("=", false, false);
        }
        else
            return usage();
    }
    if (! (scale > 0.0f && scale <= 8.0f))
    {
        std::cerr << "the scale must lie between 0 and 8\n";
        return 2;
    }

    const auto& entries = zor::snapshot::registeredSnapshots();
    const auto entry = entries.find (name);
    if (entry == entries.end())
    {
        std::cerr << "no component registered as " << name << " (see --list)\n";
        return 1;
    }

    // Painting needs no display. The framework would connect to $DISPLAY (or ":0") all the
    // same, and die with that server if it went away: point it at one that cannot exist.
    ::setenv ("DISPLAY", ":65000", 1);
    juce::ScopedJuceInitialiser_GUI gui;
    int result = 0;
    {
        ZorLookAndFeel lookAndFeel;
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
        {
            zor::snapshot::Context context (states, scale);
            auto component = entry->second (context);
            if (component == nullptr || component->getWidth() <= 0 || component->getHeight() <= 0)
            {
                std::cerr << name << ": the factory gave no component or one without a size\n";
                result = 1;
            }
            else
            {
                if (waitMs > 0)
                    juce::MessageManager::getInstance()->runDispatchLoopUntil (waitMs);

                const auto image = component->createComponentSnapshot (component->getLocalBounds(), true, scale);
                output.deleteFile();
                juce::FileOutputStream stream (output);
                juce::PNGImageFormat png;
                if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
                {
                    std::cerr << "cannot write " << output.getFullPathName() << "\n";
                    result = 1;
                }
                else
                    std::cout << output.getFullPathName() << " (" << image.getWidth() << " x " << image.getHeight() << ")\n";
            }
            component.reset();
        }
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    }
    return result;
}
