// zor_render: plays a short scripted phrase (notes with breath swells, vibrato and glide)
// through the engine and the effects chain and writes it to a 16-bit stereo WAV file.
//
//   zor_render out.wav [--rate HZ] [--no-fx] [--param INDEX=VALUE]... [--seconds S]
//
// The wave tables are the real, process-wide bank (loaded from the wave cache or built).

#include "engine/ZorCore.h"
#include "engine/fx/EffectChain.h"
#include "engine/wavetable/WaveTableBank.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace
{
struct MidiEvent
{
    double seconds;
    uint8_t status, data1, data2;
};

// The phrase: a legato line with glides, breath swells, a long note that grows a vibrato,
// and a short detached note at the end.
std::vector<MidiEvent> makePhrase()
{
    std::vector<MidiEvent> events;
    auto note = [&](double t, int n, bool on) { events.push_back({ t, static_cast<uint8_t>(on ? 0x90 : 0x80), static_cast<uint8_t>(n), static_cast<uint8_t>(on ? 100 : 0) }); };
    auto cc = [&](double t, int number, double value) {
        const int v = std::clamp(static_cast<int>(std::lround(value)), 0, 127);
        events.push_back({ t, 0xB0, static_cast<uint8_t>(number), static_cast<uint8_t>(v) });
    };
    // Breath: a smooth curve sampled every 4 ms, like a wind controller sends it.
    auto breathSwell = [&](double from, double to, double peak, double floorValue) {
        for (double t = from; t <= to; t += 0.004)
        {
            const double x = (t - from) / (to - from);
            const double shape = std::sin(M_PI * std::min(1.0, x * 1.15)) * 0.75 + 0.25 * (x < 0.9 ? 1.0 : (1.0 - x) * 10.0);
            cc(t, 2, floorValue + (peak - floorValue) * std::max(0.0, shape));
        }
    };

    cc(0.0, 1, 64); // vibrato controller at rest
    breathSwell(0.0, 2.6, 112, 20);
    note(0.02, 62, true);
    note(0.60, 65, true); // legato: glides
    note(0.62, 62, false);
    note(1.20, 69, true);
    note(1.22, 65, false);
    // Vibrato grows on the long note.
    for (double t = 1.6; t <= 2.55; t += 0.004)
    {
        const double depth = std::min(1.0, (t - 1.6) / 0.6) * 40.0;
        cc(t, 1, 64.0 + depth * std::sin(2.0 * M_PI * 5.5 * (t - 1.6)));
    }
    cc(2.56, 1, 64);
    note(2.60, 69, false);
    for (double t = 2.6; t <= 2.7; t += 0.004)
        cc(t, 2, 20.0 * (2.7 - t) / 0.1);
    breathSwell(2.90, 3.90, 96, 0);
    note(2.90, 57, true);
    note(3.90, 57, false);
    cc(3.92, 2, 0);

    std::stable_sort(events.begin(), events.end(), [](const MidiEvent& a, const MidiEvent& b) { return a.seconds < b.seconds; });
    return events;
}

bool writeWav(const std::string& path, const std::vector<float>& left, const std::vector<float>& right, int rate)
{
    FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr)
        return false;
    const uint32_t frames = static_cast<uint32_t>(left.size());
    const uint32_t dataBytes = frames * 4;
    auto u32 = [&](uint32_t v) { uint8_t b[4] = { uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24) }; return std::fwrite(b, 1, 4, file) == 4; };
    auto u16 = [&](uint16_t v) { uint8_t b[2] = { uint8_t(v), uint8_t(v >> 8) }; return std::fwrite(b, 1, 2, file) == 2; };
    bool ok = std::fwrite("RIFF", 1, 4, file) == 4 && u32(36 + dataBytes) && std::fwrite("WAVEfmt ", 1, 8, file) == 8 && u32(16)
              && u16(1) && u16(2) && u32(static_cast<uint32_t>(rate)) && u32(static_cast<uint32_t>(rate) * 4) && u16(4) && u16(16)
              && std::fwrite("data", 1, 4, file) == 4 && u32(dataBytes);
    for (uint32_t i = 0; ok && i < frames; ++i)
    {
        const float s[2] = { left[i], right[i] };
        for (float v : s)
            ok = ok && u16(static_cast<uint16_t>(static_cast<int16_t>(std::lround(std::clamp(v, -1.0f, 1.0f) * 32767.0f))));
    }
    ok = (std::fclose(file) == 0) && ok;
    return ok;
}

int usage()
{
    std::fprintf(stderr, "usage: zor_render OUT.wav [--rate HZ] [--no-fx] [--param INDEX=VALUE]... [--seconds S]\n");
    return 2;
}
} // namespace

int main(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    std::string outPath;
    double rate = 44100.0;
    double seconds = 5.5;
    bool effects = true;
    std::vector<std::pair<unsigned, float>> params;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        if (arg == "--rate" && i + 1 < argc)
            rate = std::atof(argv[++i]);
        else if (arg == "--seconds" && i + 1 < argc)
            seconds = std::atof(argv[++i]);
        else if (arg == "--no-fx")
            effects = false;
        else if (arg == "--param" && i + 1 < argc)
        {
            const std::string p = argv[++i];
            const auto eq = p.find('=');
            if (eq == std::string::npos)
                return usage();
            params.emplace_back(static_cast<unsigned>(std::atoi(p.substr(0, eq).c_str())), static_cast<float>(std::atof(p.c_str() + eq + 1)));
        }
        else if (!arg.empty() && arg[0] != '-' && outPath.empty())
            outPath = arg;
        else
            return usage();
    }
    if (outPath.empty() || !(rate >= 8000.0 && rate <= 192000.0) || !(seconds > 0.0 && seconds < 600.0))
        return usage();

    auto core = std::make_unique<ZorCore>();
    core->setSampleRate(rate);

    // The tables are built for the rate the engine has when they are requested.
    auto& bank = WaveTableBank::getInstance();
    bank.acquire(core->waveBankUser, rate);
    if (!bank.waitUntilReady([] { return false; }))
    {
        std::fprintf(stderr, "zor_render: the wave tables could not be loaded or built\n");
        return 1;
    }

    // The phrase's program: the defaults with glide in time mode and the vibrato
    // controller on the master pitch (slot 2), plus whatever the command line sets.
    core->setParameterValue(118, 0.0f); // "Glide MIDI Enabled" off: glide always on
    core->setParameterValue(120, 2.5f); // "Glide Speed"
    core->setParameterValue(88, 3.0f);  // "MOD 2 Source 1" "Vibrato (+-)"
    core->setParameterValue(90, 1.0f);  // "MOD 2 Destination" "OSC Master Pitch"
    core->setParameterValue(91, 1.0f);  // "MOD 2 Depth": 2.4 semitones per unit of filtered vibrato
    for (const auto& [index, value] : params)
        core->setParameterValue(index, value);

    std::vector<std::unique_ptr<Q7fxCore>> chain;
    if (effects)
    {
        chain = zor::fx::createEffectChain();
        for (auto& fx : chain)
            fx->setSampleRate(rate);
    }

    const auto events = makePhrase();
    const int total = static_cast<int>(seconds * rate);
    constexpr int block = 64;
    std::vector<float> left(static_cast<size_t>(total)), right(static_cast<size_t>(total));
    size_t next = 0;
    for (int pos = 0; pos < total; pos += block)
    {
        const int n = std::min(block, total - pos);
        while (next < events.size() && events[next].seconds * rate < pos + n)
        {
            const auto& e = events[next++];
            const auto offset = static_cast<uint32_t>(std::max(0.0, e.seconds * rate - pos));
            core->handleMidiMessage(e.status, e.data1, e.data2, offset);
        }
        float* l = left.data() + pos;
        float* r = right.data() + pos;
        core->renderBlock(nullptr, nullptr, l, r, n);
        for (auto& fx : chain)
            fx->processInPlace(l, r, static_cast<unsigned>(n));
        for (int i = 0; i < n; ++i)
        {
            l[i] = std::clamp(l[i], -1.0f, 1.0f);
            r[i] = std::clamp(r[i], -1.0f, 1.0f);
        }
    }

    double peak = 0.0, energy = 0.0;
    for (int i = 0; i < total; ++i)
    {
        peak = std::max(peak, static_cast<double>(std::max(std::fabs(left[i]), std::fabs(right[i]))));
        energy += 0.5 * (static_cast<double>(left[i]) * left[i] + static_cast<double>(right[i]) * right[i]);
    }
    if (!writeWav(outPath, left, right, static_cast<int>(rate)))
    {
        std::fprintf(stderr, "zor_render: could not write %s\n", outPath.c_str());
        return 1;
    }
    std::printf("%s: %.2f s at %.0f Hz, peak %.3f, rms %.4f%s\n", outPath.c_str(), seconds, rate, peak,
                std::sqrt(energy / std::max(1, total)), effects ? "" : " (no effects)");
    return 0;
}
