// Engine throughput on one thread: ns per stereo sample and the real-time
// factor for every oversampling factor and graph, before and after the
// engine's own speed work (the "before" engine runs its benchmark baseline:
// the framework's oversamplers and the full graph on every route; the output
// is the same to the bit), against a plain buffer copy measured in the same
// run. All variants run in turns on the same material; each figure is the
// fastest of several passes in thread CPU time. Prints figures only.
//
// Arguments, all optional: a case filter "factor graph NUKE CATCH" (each
// word matched against the start of the column, "-" matches anything), and
// "--once" to run the material a single time (for instruction counting under
// callgrind).

#include "BenchTurns.h"
#include "dsp/Engine.h"
#include "dsp/HalfBandOversampler.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <sched.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

using torva::dsp::Engine;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int materialSeconds = 4;

/** Tones and noise bursts peaking around -12 dBFS, the same on every run. */
juce::AudioBuffer<float> makeMaterial()
{
    const int n = static_cast<int> (sampleRate) * materialSeconds;
    juce::AudioBuffer<float> b (2, n);
    juce::Random random (52);
    for (int i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        const float tone = static_cast<float> (0.6 * std::sin (2.0 * juce::MathConstants<double>::pi * 110.0 * t)
                                               + 0.3 * std::sin (2.0 * juce::MathConstants<double>::pi * 1760.0 * t));
        const bool burst = (i / 6000) % 4 == 1;
        const float noise = burst ? random.nextFloat() * 2.0f - 1.0f : 0.0f;
        const float envelope = 0.25f * (0.5f + 0.5f * static_cast<float> (std::sin (2.0 * juce::MathConstants<double>::pi * 0.5 * t)));
        b.setSample (0, i, envelope * (tone + noise));
        b.setSample (1, i, envelope * (0.8f * tone - noise));
    }
    return b;
}

struct Graph
{
    const char* name;
    void (*apply) (Engine::Settings&);
};

const Graph graphs[] {
    { "single", [] (Engine::Settings&) {} },
    { "serial dual", [] (Engine::Settings& s) { s.dualUnit = 1; } },
    { "parallel dual", [] (Engine::Settings& s) { s.dualUnit = 2; } },
    { "M-S split dual", [] (Engine::Settings& s) { s.dualUnit = 1; s.stereoMode = 2; s.stereoSplit = true; s.side.ratioMask = 4; } },
};

struct Factor
{
    const char* name;
    int os;
    int osRender;
    bool offline;
};

const Factor factors[] {
    { "1x", 0, 0, false },
    { "2x", 1, 0, false },
    { "4x", 2, 0, false },
    { "8x render", 1, 3, true },
};

int passes = 5;

/** True when the filter word is "-" or starts `text`. */
bool matches (const std::string& filter, const char* text)
{
    return filter == "-" || std::strncmp (text, filter.c_str(), filter.size()) == 0;
}

using torva::bench::Variant;

Engine::Settings settingsFor (const Factor& f, const Graph& g, bool nuke, bool catchOn)
{
    Engine::Settings s;
    s.inputDb = 34.0f;
    s.unit.ratioMask = 2;
    s.os = f.os;
    s.osRender = f.osRender;
    s.nukeBlend = nuke ? 0.5f : 0.0f;
    s.catchMs = catchOn ? 1.0f : 0.0f;
    g.apply (s);
    return s;
}

std::unique_ptr<Engine> engineFor (const Engine::Settings& s, const Factor& f, bool baseline)
{
    auto engine = std::make_unique<Engine>();
    engine->benchmarkBaseline = baseline;
    engine->offline = f.offline;
    engine->prepare (s, sampleRate, blockSize);
    return engine;
}

double nsOf (const Variant& v, int samples)
{
    return v.secondsPerSample (samples) * 1.0e9;
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<std::string> filter { "-", "-", "-", "-" };
    std::size_t words = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--once") == 0)
            passes = 1;
        else if (words < filter.size())
            filter[words++] = argv[i];
    }

    // One thread, kept on the core it started on so that migrations do not
    // show up in the figures.
    const int cpu = sched_getcpu();
    cpu_set_t one;
    CPU_ZERO (&one);
    CPU_SET (cpu, &one);
    const bool pinned = cpu >= 0 && sched_setaffinity (0, sizeof one, &one) == 0;

    juce::ScopedNoDenormals noDenormals;
    const auto material = makeMaterial();

    // The floor: the copy into the work block that every variant also pays,
    // measured twice in turns; the two should agree within the noise.
    Variant copyA { "copy", [] (juce::AudioBuffer<float>&) {} };
    Variant copyB { "copy again", [] (juce::AudioBuffer<float>&) {} };
    const int samples = torva::bench::measureInTurns (material, blockSize, { &copyA, &copyB }, std::max (passes, 5));
    const double copyNs = nsOf (copyA, samples);

    std::printf ("engine benchmark: %.0f Hz, %d-sample blocks, one thread%s, thread CPU time, fastest of %d passes in turns\n",
                 sampleRate, blockSize, pinned ? " pinned to the core it started on" : "", passes);
    std::printf ("floor (buffer copy): %.3f ns per stereo sample; the same copy measured again: %.3f (noise %.1f %%)\n",
                 copyNs, nsOf (copyB, samples), 100.0 * std::abs (copyB.best / copyA.best - 1.0));

    // The oversamplers alone (up and down, two channels, as the engine
    // builds them): the framework's, the baseline, and the engine's own.
    for (int k = 1; k <= 3; ++k)
    {
        torva::dsp::HalfBandOversampler framework, own;
        framework.prepare (2, k, blockSize, true);
        own.prepare (2, k, blockSize);
        const auto upAndDown = [] (torva::dsp::HalfBandOversampler& os)
        {
            return [&os] (juce::AudioBuffer<float>& b)
            {
                os.processSamplesUp (b.getArrayOfReadPointers(), b.getNumSamples());
                os.processSamplesDown (b.getArrayOfWritePointers(), b.getNumSamples());
            };
        };
        Variant before { "framework", upAndDown (framework) };
        Variant after { "own", upAndDown (own) };
        torva::bench::measureInTurns (material, blockSize, { &before, &after }, std::max (passes, 5));
        std::printf ("oversamplers alone, %dx: framework %.1f, engine's own %.1f ns per stereo sample: %.2fx faster "
                     "(noise %.1f %%)\n",
                     1 << k, nsOf (before, samples) - copyNs, nsOf (after, samples) - copyNs,
                     (before.best - copyA.best) / (after.best - copyA.best), 100.0 * std::max (before.noise(), after.noise()));
    }

    std::printf ("\n%-10s %-15s %-5s %-6s %10s %10s %9s %9s %8s %7s\n", "factor", "graph", "NUKE", "CATCH", "before ns",
                 "after ns", "before x", "after x", "speedup", "noise");

    double defaultRt[2] {}, worstLiveRt[2] {};
    for (const auto& f : factors)
        for (const auto& g : graphs)
            for (bool nuke : { false, true })
                for (bool catchOn : { false, true })
                {
                    if (! matches (filter[0], f.name) || ! matches (filter[1], g.name)
                        || ! matches (filter[2], nuke ? "on" : "off") || ! matches (filter[3], catchOn ? "on" : "off"))
                        continue;

                    const auto s = settingsFor (f, g, nuke, catchOn);
                    auto baseline = engineFor (s, f, true);
                    auto present = engineFor (s, f, false);
                    const auto runOn = [&s, &f] (Engine& engine)
                    {
                        return [&s, &f, &engine] (juce::AudioBuffer<float>& b)
                        {
                            engine.setSettings (s, f.offline);
                            engine.process (b, 2, nullptr);
                        };
                    };
                    Variant before { "before", runOn (*baseline) };
                    Variant after { "after", runOn (*present) };
                    torva::bench::measureInTurns (material, blockSize, { &before, &after }, passes);

                    const double nsBefore = nsOf (before, samples), nsAfter = nsOf (after, samples);
                    const double rtBefore = 1.0e9 / (nsBefore * sampleRate), rtAfter = 1.0e9 / (nsAfter * sampleRate);
                    std::printf ("%-10s %-15s %-5s %-6s %10.1f %10.1f %9.1f %9.1f %7.2fx %6.1f%%\n", f.name, g.name,
                                 nuke ? "on" : "off", catchOn ? "on" : "off", nsBefore, nsAfter, rtBefore, rtAfter,
                                 before.best / after.best, 100.0 * std::max (before.noise(), after.noise()));

                    if (f.os == 1 && ! f.offline && &g == &graphs[0] && ! nuke && ! catchOn)
                    {
                        defaultRt[0] = rtBefore;
                        defaultRt[1] = rtAfter;
                    }
                    if (f.os == 2 && &g == &graphs[3] && nuke && catchOn)
                    {
                        worstLiveRt[0] = rtBefore;
                        worstLiveRt[1] = rtAfter;
                    }
                }

    std::printf ("\ngoal: default settings (2x, one unit) at least 200x real time: %.1fx (before %.1fx)\n", defaultRt[1],
                 defaultRt[0]);
    std::printf ("goal: worst live case (4x, M-S split, serial dual, NUKE, CATCH) at least 25x real time: %.1fx (before %.1fx)\n",
                 worstLiveRt[1], worstLiveRt[0]);
    return 0;
}
