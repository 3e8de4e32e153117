#include "engine/wavetable/HarmonicData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/wavetable/ComplexFft.h"

namespace HarmonicData
{
namespace
{
    // A wave's spectrum in terms of harmonic number k (so it follows the played note).
    struct Recipe
    {
        float tilt;            // amplitude falls as k^-tilt
        float fundamental;     // extra gain of harmonic 1
        float res1, gain1, width1; // resonance: centre harmonic, gain, width (natural-log units)
        float res2, gain2, width2;
        float evenGain;        // gain of even harmonics low in the range
        float evenUntil;       // even harmonics recover to full level by this harmonic (0: never)
        float limit;           // soft upper limit: exp(-(k / limit)^2)
        float combPeriod;      // notches every combPeriod harmonics (0: none)
        float combDepth;
        float jitterDb;        // seeded irregularity of each harmonic's level
        bool sawPhase;         // phases of a saw instead of seeded ones
        int seed;              // irregularity and phases; a swept series shares one (-1: the wave's own)
    };

    constexpr Recipe plain { 1.0f, 1.0f, 0, 0, 1, 0, 0, 1, 1.0f, 0, 40, 0, 0, 2.0f, false, -1 };

    Recipe sax (float tilt, float res1, float gain1, float res2, float gain2, float limit)
    {
        Recipe r = plain;
        r.tilt = tilt;
        r.fundamental = 0.85f;
        r.res1 = res1; r.gain1 = gain1; r.width1 = 0.45f;
        r.res2 = res2; r.gain2 = gain2; r.width2 = 0.35f;
        r.limit = limit;
        r.jitterDb = 2.5f;
        return r;
    }

    float lerp (float a, float b, float t) { return a + (b - a) * t; }

    std::vector<Recipe> makeRecipes()
    {
        std::vector<Recipe> recipes;

        // "ASax": strong low resonance around the 2nd harmonic, a second one higher up.
        recipes.push_back (sax (1.0f, 2.2f, 2.5f, 6.5f, 1.2f, 45));

        // "Clarinet": the closed cylindrical bore suppresses even harmonics in the low range.
        Recipe clarinet = plain;
        clarinet.tilt = 0.9f; clarinet.res1 = 3; clarinet.gain1 = 0.8f; clarinet.width1 = 0.5f;
        clarinet.res2 = 9; clarinet.gain2 = 0.6f; clarinet.width2 = 0.3f;
        clarinet.evenGain = 0.06f; clarinet.evenUntil = 18; clarinet.limit = 35;
        recipes.push_back (clarinet);

        // "D50Saw": a saw with a slight digital presence lift and an early top end.
        Recipe d50 = plain;
        d50.res1 = 10; d50.gain1 = 0.35f; d50.width1 = 1.2f; d50.limit = 600;
        d50.jitterDb = 0; d50.sawPhase = true;
        recipes.push_back (d50);

        // "Harmonica": bright free reed, two narrow resonances, even harmonics a little weaker.
        Recipe harmonica = plain;
        harmonica.tilt = 0.5f; harmonica.fundamental = 0.7f;
        harmonica.res1 = 3; harmonica.gain1 = 3; harmonica.width1 = 0.3f;
        harmonica.res2 = 7; harmonica.gain2 = 2; harmonica.width2 = 0.25f;
        harmonica.evenGain = 0.6f; harmonica.limit = 28; harmonica.jitterDb = 3.5f;
        recipes.push_back (harmonica);

        // "Oboe": weak fundamental, nasal resonance around the 4th harmonic.
        Recipe oboe = plain;
        oboe.tilt = 0.6f; oboe.fundamental = 0.2f;
        oboe.res1 = 4; oboe.gain1 = 5; oboe.width1 = 0.35f;
        oboe.res2 = 10; oboe.gain2 = 2; oboe.width2 = 0.25f;
        oboe.evenGain = 0.85f; oboe.limit = 32; oboe.jitterDb = 3;
        recipes.push_back (oboe);

        // "Tb": brass with a broad peak around the 5th harmonic and a darker top.
        Recipe trombone = plain;
        trombone.tilt = 0.5f; trombone.fundamental = 0.6f;
        trombone.res1 = 5; trombone.gain1 = 3; trombone.width1 = 0.55f;
        trombone.limit = 22;
        recipes.push_back (trombone);

        // "Tp": brighter brass, peak around the 7th harmonic and an upper lift.
        Recipe trumpet = plain;
        trumpet.tilt = 0.3f; trumpet.fundamental = 0.5f;
        trumpet.res1 = 7; trumpet.gain1 = 3.5f; trumpet.width1 = 0.5f;
        trumpet.res2 = 14; trumpet.gain2 = 1; trumpet.width2 = 0.3f;
        trumpet.limit = 40;
        recipes.push_back (trumpet);

        // Saxophone recordings at C5: two set-ups, then the same with a tone-hole comb.
        recipes.push_back (sax (0.9f, 2.5f, 2.0f, 8, 1.5f, 50));
        recipes.push_back (sax (0.8f, 3.0f, 2.5f, 9, 1.8f, 60));
        {
            Recipe r = sax (0.85f, 2.5f, 2.0f, 5, 1.2f, 45);
            r.combPeriod = 7; r.combDepth = 0.4f;
            recipes.push_back (r);
            r.combPeriod = 5; r.combDepth = 0.5f;
            recipes.push_back (r);
        }

        // "TC06".."TC09": tone colour steps, resonance moving up and the top opening.
        for (int i = 0; i < 4; ++i)
        {
            const float u = (float) i / 3.0f;
            Recipe r = sax (lerp (1.0f, 0.7f, u), lerp (2, 5, u), lerp (2, 3, u), lerp (6, 10, u), 1.0f, lerp (30, 50, u));
            r.seed = 1001;
            recipes.push_back (r);
        }

        // "LC_BOTC"
        {
            Recipe r = sax (0.95f, 2.3f, 2.2f, 6, 1.0f, 35);
            r.combPeriod = 6; r.combDepth = 0.3f;
            recipes.push_back (r);
        }
        // "LC_JSB_LM", "LC_JSB_MM": low-mid and mid emphasis.
        recipes.push_back (sax (1.1f, 2.0f, 3.0f, 4.5f, 1.5f, 25));
        recipes.push_back (sax (0.9f, 4.0f, 3.0f, 8.0f, 1.5f, 40));
        // "LC_KH_LH", "LC_KH_MH": low and mid harmonics.
        recipes.push_back (sax (1.2f, 1.8f, 2.5f, 0, 0, 18));
        recipes.push_back (sax (0.8f, 5.0f, 3.0f, 0, 0, 35));

        // "LC_BO_LH_RO25_T0".."T8" and "LC_BO_LH_ROMAX_T0".."T8": the same brightness
        // sweep with a moderate and with the strongest resonance.
        for (int strong = 0; strong < 2; ++strong)
            for (int t = 0; t < 9; ++t)
            {
                const float u = (float) t / 8.0f;
                Recipe r = sax (lerp (1.4f, 0.6f, u), 2.2f, strong ? 4.0f : 2.0f, 6, strong ? 2.5f : 0.5f, lerp (10, 50, u));
                if (strong)
                    r.width1 = r.width2 = 0.3f;
                r.seed = 1002 + strong;
                recipes.push_back (r);
            }

        // "LC_WO_LH_RO2": woody, weak even harmonics, dark.
        {
            Recipe r = sax (1.3f, 2.0f, 1.5f, 0, 0, 20);
            r.evenGain = 0.4f; r.evenUntil = 12;
            recipes.push_back (r);
        }

        // "LC_TC_LH_T0".."T8": resonance sweeping through the low harmonics;
        // "LC_TC_MH_T0".."T8": through the middle ones.
        for (int t = 0; t < 9; ++t)
        {
            const float u = (float) t / 8.0f;
            Recipe r = sax (1.0f, lerp (1.5f, 4.0f, u), 2.5f, 0, 0, lerp (20, 30, u));
            r.seed = 1004;
            recipes.push_back (r);
        }
        for (int t = 0; t < 9; ++t)
        {
            const float u = (float) t / 8.0f;
            Recipe r = sax (0.8f, lerp (3, 12, u), 3.0f, 0, 0, lerp (30, 60, u));
            r.width1 = 0.4f;
            r.seed = 1005;
            recipes.push_back (r);
        }
        return recipes;
    }

    const std::vector<Recipe>& recipes()
    {
        static const std::vector<Recipe> all = makeRecipes();
        return all;
    }

    const std::vector<const char*>& names()
    {
        static const std::vector<const char*> all = [] {
            static const char* const fixed[] = { "ASax", "Clarinet", "D50Saw", "Harmonica", "Oboe", "Tb", "Tp",
                                                 "BO_1_C5HH", "BO_2_C5HH", "BOTC01_C5HH", "BOTC02_C5HH",
                                                 "TC06", "TC07", "TC08", "TC09", "LC_BOTC", "LC_JSB_LM", "LC_JSB_MM",
                                                 "LC_KH_LH", "LC_KH_MH" };
            static const char* const series[] = { "LC_BO_LH_RO25_T", "LC_BO_LH_ROMAX_T", nullptr, "LC_TC_LH_T", "LC_TC_MH_T" };
            static std::vector<std::string> storage;
            std::vector<const char*> list (std::begin (fixed), std::end (fixed));
            storage.reserve (40);
            for (const char* prefix : series)
            {
                if (prefix == nullptr)
                {
                    storage.emplace_back ("LC_WO_LH_RO2");
                    continue;
                }
                for (int t = 0; t < 9; ++t)
                    storage.push_back (std::string (prefix) + char ('0' + t));
            }
            for (auto& s : storage)
                list.push_back (s.c_str());
            return list;
        }();
        return all;
    }

    uint32_t mix (uint32_t h)
    {
        h ^= h >> 16; h *= 0x85ebca6bu;
        h ^= h >> 13; h *= 0xc2b2ae35u;
        h ^= h >> 16;
        return h;
    }

    // Uniform in [0, 1), a pure function of wave, harmonic and stream.
    double random01 (int wave, int k, uint32_t stream)
    {
        const uint32_t h = mix ((uint32_t) wave * 0x9e3779b9u ^ mix ((uint32_t) k + stream * 0x632be5abu));
        return (double) (h >> 8) / 16777216.0;
    }

    double bump (double k, float centre, float gain, float width)
    {
        if (gain == 0.0f || centre <= 0.0f)
            return 0.0;
        const double d = std::log (k / centre) / width;
        return gain * std::exp (-0.5 * d * d);
    }
}

const char* getName (int additiveWave) noexcept
{
    return additiveWave >= 0 && additiveWave < numWaves ? names()[(size_t) additiveWave] : "";
}

int findWave (const char* name) noexcept
{
    for (int i = 0; i < numWaves; ++i)
        if (std::strcmp (names()[(size_t) i], name) == 0)
            return i;
    return -1;
}

void fill (int additiveWave, float* sine, float* cosine)
{
    std::fill (sine, sine + numEntries, 0.0f);
    std::fill (cosine, cosine + numEntries, 0.0f);
    if (additiveWave < 0 || additiveWave >= numWaves)
        return;

    const Recipe& r = recipes()[(size_t) additiveWave];
    const int seed = r.seed >= 0 ? r.seed : additiveWave;
    std::vector<double> a ((size_t) numEntries, 0.0), b ((size_t) numEntries, 0.0);

    for (int k = 1; k < numEntries; ++k)
    {
        // Far above the soft limit every harmonic would be below the smallest normal
        // float; they are exactly zero instead (and cost nothing to build).
        const double kd = k;
        if (kd >= 9.0 * r.limit)
            break;
        double level = std::pow (kd, -(double) r.tilt);
        if (k == 1)
            level *= r.fundamental;
        level *= 1.0 + bump (kd, r.res1, r.gain1, r.width1) + bump (kd, r.res2, r.gain2, r.width2);

        if ((k & 1) == 0)
        {
            double even = r.evenGain;
            if (r.evenUntil > 0.0f)
            {
                const double t = std::clamp ((kd / r.evenUntil - 0.5) * 2.0, 0.0, 1.0);
                even += (1.0 - even) * t * t * (3.0 - 2.0 * t);
            }
            level *= even;
        }

        const double q = kd / r.limit;
        level *= std::exp (-q * q);

        if (r.combPeriod > 0.0f)
            level *= 1.0 - r.combDepth * (0.5 + 0.5 * std::cos (2.0 * M_PI * kd / r.combPeriod));

        if (r.jitterDb > 0.0f)
            level *= std::pow (10.0, r.jitterDb * (2.0 * random01 (seed, k, 1) - 1.0) / 20.0);

        if (r.sawPhase)
        {
            a[(size_t) k] = (k & 1) ? level : -level;
        }
        else
        {
            const double phase = 2.0 * M_PI * random01 (seed, k, 2);
            a[(size_t) k] = level * std::cos (phase);
            b[(size_t) k] = level * std::sin (phase);
        }
    }

    // Scale by the peak of the full-band period (harmonics below half the table size).
    constexpr int order = 13;
    static_assert ((1 << order) == numEntries);
    static const ComplexFft fft (order);
    std::vector<float> re ((size_t) numEntries, 0.0f), im ((size_t) numEntries, 0.0f);
    for (int k = 1; k < numEntries / 2; ++k)
    {
        // a sin + b cos = Re((b - i a) e^(i theta))
        re[(size_t) k] = (float) b[(size_t) k];
        im[(size_t) k] = (float) -a[(size_t) k];
    }
    fft.inverse (re.data(), im.data());
    double peak = 0.0;
    for (float v : re)
        peak = std::max (peak, (double) std::abs (v));
    const double scale = peak > 0.0 ? 0.9 / peak : 1.0;

    for (int k = 1; k < numEntries; ++k)
    {
        sine[k] = (float) (a[(size_t) k] * scale);
        cosine[k] = (float) (b[(size_t) k] * scale);
    }
}

} // namespace HarmonicData
