/*
 * Turns a slider's value into the text shown for it. Two of the three overrides pick a unit and a
 * number of decimals by the value's size and leave the remaining range to the base class; the
 * third reads a table.
 */
#include "ui/ZorLookAndFeel.h"

#include <cmath>

juce::String ZorLookAndFeelHz::getValueText (juce::Slider& slider)
{
    const double v = slider.getValue();
    if (v >= 10000.0)
        return formatDecimals (v / 1000.0, 1) + "k";
    if (v >= 1000.0)
        return formatDecimals (v / 1000.0, 2) + "k";
    return ZorLookAndFeel::getValueText (slider);
}

juce::String ZorLookAndFeelSec::getValueText (juce::Slider& slider)
{
    const double v = slider.getValue();
    // 0.25 gives "250ms" and 0.0015 gives "1ms", as the fraction is cut off; the lower limit keeps
    // the cast within 64 bits.
    if (v < 1.0)
        return juce::String ((juce::int64) std::trunc (juce::jmax (-1.0e15, v * 1000.0))) + "ms";
    if (v < 10.0)
        return formatDecimals (v, 2) + "s";
    if (v < 100.0)
        return formatDecimals (v, 1) + "s";
    return ZorLookAndFeel::getValueText (slider) + "s";
}

const char* const ZorLookAndFeelBpm::beatDivisionName[numBeatDivisions] = {
    "4/1", "3/1", "2/1", "1/1", "1/2.", "1/2", "1/4.", "1/2T", "1/4", "1/8.", "1/4T", "1/8",
    "1/16.", "1/8T", "1/16", "1/32.", "1/16T", "1/32", "1/64.", "1/32T", "1/64", "1/64T", "1/128"
};

juce::String ZorLookAndFeelBpm::getValueText (juce::Slider& slider)
{
    // Values outside the table's range show its nearest end.
    const double v = slider.getValue();
    // 8.9 is cut to 8, "1/4". A NaN or an infinity takes entry 0, since casting one to int is
    // undefined.
    const int index = std::isfinite (v) ? (int) juce::jlimit (0.0, (double) (numBeatDivisions - 1), std::trunc (v)) : 0;
    return beatDivisionName[index];
}
