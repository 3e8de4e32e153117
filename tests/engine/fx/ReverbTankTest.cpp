#include "engine/fx/ReverbTank.h"

#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <optional>

namespace
{
using Parameters = ReverbTank::Parameters;

// Noise and a tone on each side for the first part, then silence, so the tails decay
// down to where the guards against denormals round them.
fxtest::Stereo testSignal(double rate, double seconds)
{
    const size_t n = static_cast<size_t>(rate * seconds);
    fxtest::Stereo s = fxtest::noise(n, 0.3f, 777);
    const size_t loud = n * 2 / 3;
    for (size_t i = 0; i < n; ++i)
    {
        if (i >= loud)
        {
            s.left[i] = s.right[i] = 0.0f;
            continue;
        }
        const double t = static_cast<double>(i) / rate;
        s.left[i] += 0.4f * static_cast<float>(std::sin(2.0 * M_PI * 440.0 * t));
        s.right[i] += 0.4f * static_cast<float>(std::sin(2.0 * M_PI * 659.0 * t));
    }
    return s;
}

Parameters with(float roomSize, float damping, float wetLevel, float dryLevel, float width, float freezeMode)
{
    Parameters p;
    p.roomSize = roomSize;
    p.damping = damping;
    p.wetLevel = wetLevel;
    p.dryLevel = dryLevel;
    p.width = width;
    p.freezeMode = freezeMode;
    return p;
}

// What happens to both reverbs at the first block boundary at or after a time.
struct Event
{
    double at; // seconds
    bool reset;
    Parameters parameters;
};

const Event script[] = {
    { 0.0, false, with(0.3f, 0.4f, 1.0f, 0.0f, 0.5f, 0.0f) },
    { 0.4, false, with(0.9f, 0.1f, 0.6f, 0.5f, 0.5f, 0.0f) },
    { 0.403, false, with(0.95f, 0.0f, 0.7f, 0.2f, 0.1f, 0.0f) }, // while the last change still ramps
    { 0.6, false, with(0.95f, 0.0f, 0.7f, 0.2f, 1.0f, 1.0f) },   // freeze on
    { 0.9, false, with(0.2f, 1.0f, 0.3f, 0.9f, 0.0f, 0.0f) },    // freeze off, small and damped
    { 1.1, true, {} },
    { 1.2, false, with(1.0f, 0.5f, 1.0f, 1.0f, 0.7f, 0.0f) },
    { 1.2, false, with(1.0f, 0.5f, 1.0f, 1.0f, 0.7f, 0.0f) },    // the same again changes nothing
};
} // namespace

// The tank against the framework reverb it replaces: the same output bits for noise and
// tones and for the decaying tails, at several rates and block sizes, with parameter
// changes (some mid-ramp), freezing and a reset on the way.
TEST(ReverbTank, GivesTheFrameworkReverbsBitsExactly)
{
    struct Case
    {
        double rate;
        int block;
        bool flushDenormals;
    };
    const Case cases[] = {
        { 44100.0, 64, false }, { 44100.0, 1, false }, { 44100.0, 256, true }, { 44100.0, 333, false },
        { 48000.0, 64, true },  { 48000.0, 97, false }, { 96000.0, 64, false }, { 96000.0, 256, true },
        { 96000.0, 1, false },  { 22050.0, 50, false }, { 192000.0, 512, false },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(testing::Message() << c.rate << " Hz, blocks of " << c.block << (c.flushDenormals ? ", flushed" : ""));
        std::optional<juce::ScopedNoDenormals> flush;
        if (c.flushDenormals)
            flush.emplace();

        // The framework reverb and the tank each start from their defaults at 44.1 kHz
        // and are then set to the case's rate, as the effect does.
        juce::Reverb framework;
        ReverbTank tank;
        framework.setSampleRate(c.rate);
        tank.setSampleRate(c.rate);

        const fxtest::Stereo input = testSignal(c.rate, 2.4);
        fxtest::Stereo expected = input, actual = input;
        const size_t n = input.size();
        size_t nextEvent = 0;
        for (size_t start = 0; start < n; start += static_cast<size_t>(c.block))
        {
            for (; nextEvent < std::size(script) && script[nextEvent].at * c.rate <= static_cast<double>(start); ++nextEvent)
            {
                const Event& e = script[nextEvent];
                if (e.reset)
                {
                    framework.reset();
                    tank.reset();
                }
                else
                {
                    framework.setParameters(e.parameters);
                    tank.setParameters(e.parameters);
                }
            }
            const int m = static_cast<int>(std::min(n - start, static_cast<size_t>(c.block)));
            framework.processStereo(expected.left.data() + start, expected.right.data() + start, m);
            tank.processStereo(actual.left.data() + start, actual.right.data() + start, m);
        }
        ASSERT_EQ(std::size(script), nextEvent);
        EXPECT_EQ(0, std::memcmp(&tank.getParameters(), &framework.getParameters(), sizeof(Parameters)));

        // Something came out: a long tail after the input stopped, and a dry part.
        EXPECT_GT(fxtest::rms(actual.left, n * 3 / 4), 1e-4);
        for (int side = 0; side < 2; ++side)
        {
            const auto& want = side == 0 ? expected.left : expected.right;
            const auto& got = side == 0 ? actual.left : actual.right;
            if (std::memcmp(want.data(), got.data(), n * sizeof(float)) != 0)
            {
                size_t i = 0;
                while (std::memcmp(&want[i], &got[i], sizeof(float)) == 0)
                    ++i;
                ADD_FAILURE() << (side == 0 ? "left" : "right") << " differs first at sample " << i << ": " << want[i] << " vs " << got[i];
            }
        }
    }
}

// Rates the framework reverb cannot run at (its shortest lines would be empty) still give
// every line at least one sample and a finite output; ordinary rates keep its lengths.
TEST(ReverbTank, AnyRateGivesUsableLines)
{
    struct Case
    {
        double rate;
        unsigned firstComb, lastRightAllPass;
    };
    const Case cases[] = {
        { 44100.0, 1116, 248 }, { 48000.0, 1214, 269 }, { 96000.0, 2429, 539 }, { 100.0, 2, 1 },
        { 10.0, 1, 1 },         { 0.0, 1, 1 },          { -5.0, 1, 1 },         { std::numeric_limits<double>::quiet_NaN(), 1, 1 },
        { 1.0e12, 25306, 5623 },
    };
    for (const Case& c : cases)
    {
        SCOPED_TRACE(c.rate);
        ReverbTank tank;
        tank.setSampleRate(c.rate);
        EXPECT_EQ(c.firstComb, tank.getCombDelay(0));
        EXPECT_EQ(c.lastRightAllPass, tank.getAllPassDelay(ReverbTank::allPassLanes - 1));
        fxtest::Stereo s = fxtest::noise(4000);
        tank.processStereo(s.left.data(), s.right.data(), static_cast<int>(s.size()));
        for (size_t i = 0; i < s.size(); ++i)
            ASSERT_TRUE(std::isfinite(s.left[i]) && std::isfinite(s.right[i])) << i;
    }
}
