// Every effect at the ends of its ranges, at sample rates from 22.05 to 96 kHz, with
// loud noise and with parameters jumping between blocks: the output must stay finite
// and bounded, and silence must follow silence.
#include "engine/fx/ZorChorus.h"
#include "engine/fx/ZorDelay.h"
#include "engine/fx/ZorPhaser.h"
#include "engine/fx/ZorReverb.h"

#include "FxTestSupport.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using fxtest::Stereo;

namespace
{
struct EffectKind
{
    const char* name;
    std::function<std::unique_ptr<Q7fxCore>()> make;
    float bound; // largest output magnitude a sound effect of this kind can reach from +-1 noise
};

const EffectKind kinds[] = {
    { "phaser", [] { return std::make_unique<ZorPhaser>(); }, 1.0f },
    { "chorus", [] { return std::make_unique<ZorChorus>(); }, 1.0f },
    { "delay", [] { return std::make_unique<ZorDelay>(); }, 40.0f },
    { "reverb", [] { return std::make_unique<ZorReverb>(); }, 40.0f },
};

// Bit i - 1 of the setting picks the end of parameter i (Bypass stays off).
float endValue(const ParameterInfo& info, unsigned index, unsigned setting)
{
    return ((setting >> (index - 1)) & 1) ? info.max : info.min;
}
} // namespace

class FxSoak : public ::testing::TestWithParam<double>
{
};

TEST_P(FxSoak, RangeEndsStayFiniteAndBounded)
{
    const double rate = GetParam();
    const size_t loud = static_cast<size_t>(rate * 0.5);
    for (const auto& kind : kinds)
        for (unsigned setting = 0; setting < (1u << (kind.make()->getNumberOfParameters() - 1)); ++setting)
        {
            auto fx = kind.make();
            fx->setSampleRate(rate);
            for (unsigned i = 0; i < fx->getNumberOfParameters(); ++i)
                if (i != 0) // Bypass stays off so that the effect is heard
                    fx->setParameterValue(i, endValue(*fx->getParameterInfo(i), i, setting));

            Stereo s = fxtest::noise(loud, 1.0f, static_cast<uint32_t>(setting + 1));
            fxtest::run(*fx, s, 512);
            ASSERT_TRUE(fxtest::allFinite(s.left) && fxtest::allFinite(s.right)) << kind.name << " " << rate << " " << setting;
            EXPECT_LE(fxtest::peak(s.left), kind.bound) << kind.name << " " << rate << " " << setting;
            EXPECT_LE(fxtest::peak(s.right), kind.bound) << kind.name << " " << rate << " " << setting;
        }
}

TEST_P(FxSoak, ParametersJumpingBetweenEndsStayFiniteAndDieAway)
{
    const double rate = GetParam();
    for (const auto& kind : kinds)
    {
        auto fx = kind.make();
        fx->setSampleRate(rate);
        uint32_t state = 777;
        float worst = 0.0f;
        const size_t blocks = static_cast<size_t>(rate * 1.5 / 256);
        Stereo input = fxtest::noise(256 * blocks, 1.0f, 4242);
        for (size_t b = 0; b < blocks; ++b)
        {
            // Each block, one random parameter (Bypass included) jumps to an end.
            state = state * 1664525u + 1013904223u;
            const unsigned index = (state >> 16) % fx->getNumberOfParameters();
            const ParameterInfo& info = *fx->getParameterInfo(index);
            fx->setParameterValue(index, ((state >> 8) & 1) ? info.max : info.min, (state >> 4) & 255);

            float* left = input.left.data() + b * 256;
            float* right = input.right.data() + b * 256;
            fx->processInPlace(left, right, 256);
            for (int i = 0; i < 256; ++i)
            {
                ASSERT_TRUE(std::isfinite(left[i]) && std::isfinite(right[i])) << kind.name << " " << rate << " block " << b;
                worst = std::max({ worst, std::fabs(left[i]), std::fabs(right[i]) });
            }
        }
        EXPECT_LE(worst, kind.bound) << kind.name << " " << rate;

        // With feedback off, a reset effect is silent on silence: nothing lingers.
        for (unsigned i = 1; i < fx->getNumberOfParameters(); ++i)
            if (std::string(fx->getParameterInfo(i)->name) == "Depth" || std::string(fx->getParameterInfo(i)->name) == "Feedback")
                fx->setParameterValue(i, 0.0f);
        fx->reset();
        Stereo silence(static_cast<size_t>(rate * 0.1));
        fxtest::run(*fx, silence);
        EXPECT_EQ(0.0f, fxtest::peak(silence.left)) << kind.name << " " << rate;
    }
}

INSTANTIATE_TEST_SUITE_P(Rates, FxSoak, ::testing::Values(22050.0, 32000.0, 44100.0, 48000.0, 88200.0, 96000.0));
