// Engine throughput on one core: ns per stereo sample and the real-time
// factor for every oversampling factor and graph, against a plain buffer copy
// measured in the same run as the floor. Prints figures only.
//
// Arguments, all optional: a case filter "factor graph NUKE CATCH" (each
// word matched against the start of the column, "-" matches anything), and
// "--once" to run the material a single time (for instruction counting under
// callgrind, where the quarter-second minimum would take minutes).

#include "dsp/Engine.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_dsp/juce_dsp.h>

#include <sched.h>

#include <algorithm>
#include <chrono>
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

bool runOnce = false;

/** True when the filter word is "-" or starts `text`. */
bool matches (const std::string& filter, const char* text)
{
    return filter == "-" || std::strncmp (text, filter.c_str(), filter.size()) == 0;
}

/** Wall-clock nanoseconds per stereo sample of `run` over the material: the
    fastest of at least three passes and a quarter of a second. Other work on
    the machine only ever slows a pass down, so the fastest pass is the most
    repeatable figure on a shared machine. */
template <typename Run>
double nsPerSample (const juce::AudioBuffer<float>& material, Run&& run)
{
    juce::AudioBuffer<float> work (2, blockSize);
    const int n = material.getNumSamples();
    const auto samples = static_cast<double> (n - n % blockSize);
    double best = 1.0e300;
    double seconds = 0.0;
    int passes = 0;
    do
    {
        const auto start = std::chrono::steady_clock::now();
        for (int pos = 0; pos + blockSize <= n; pos += blockSize)
        {
            work.copyFrom (0, 0, material, 0, pos, blockSize);
            work.copyFrom (1, 0, material, 1, pos, blockSize);
            run (work);
        }
        const double pass = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        best = std::min (best, pass);
        seconds += pass;
        ++passes;
    } while ((seconds < 0.25 || passes < 3) && ! runOnce);
    return best * 1.0e9 / samples;
}
} // namespace

int main (int argc, char** argv)
{
    std::vector<std::string> filter { "-", "-", "-", "-" };
    std::size_t words = 0;
    for (int i = 1; i < argc; ++i)
    {
        if (std::strcmp (argv[i], "--once") == 0)
            runOnce = true;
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

    // The floor: the copy into the work block that every engine run also pays.
    const double copyNs = nsPerSample (material, [] (juce::AudioBuffer<float>&) {});

    std::printf ("engine benchmark: %.0f Hz, %d-sample blocks, one thread%s\n", sampleRate, blockSize,
                 pinned ? ", pinned to the core it started on" : "");
    std::printf ("floor (buffer copy): %.2f ns per stereo sample\n", copyNs);

    // The oversamplers alone (up and down, two channels, as the engine builds
    // them): the framework's, the baseline, and the engine's own.
    for (int k = 1; k <= 3; ++k)
    {
        using Oversampler = juce::dsp::Oversampling<float>;
        Oversampler framework (2, static_cast<std::size_t> (k), Oversampler::filterHalfBandPolyphaseIIR, false, true);
        framework.initProcessing (static_cast<std::size_t> (blockSize));
        const double frameworkNs = nsPerSample (material, [&framework] (juce::AudioBuffer<float>& b)
        {
            juce::dsp::AudioBlock<float> block (b);
            framework.processSamplesUp (juce::dsp::AudioBlock<const float> (block));
            framework.processSamplesDown (block);
        });

        torva::dsp::HalfBandOversampler ours;
        ours.prepare (2, k, blockSize);
        const double oursNs = nsPerSample (material, [&ours] (juce::AudioBuffer<float>& b)
        {
            ours.processSamplesUp (b.getArrayOfReadPointers(), b.getNumSamples());
            ours.processSamplesDown (b.getArrayOfWritePointers(), b.getNumSamples());
        });
        std::printf ("oversamplers alone, %dx: framework %.1f, engine's own %.1f ns per stereo sample (%.2fx)\n", 1 << k,
                     frameworkNs, oursNs, frameworkNs / oursNs);
    }
    std::printf ("\n");
    std::printf ("%-10s %-15s %-5s %-6s %12s %12s %12s\n", "factor", "graph", "NUKE", "CATCH", "ns/sample", "x real time",
                 "x copy");

    double defaultRt = 0.0, worstLiveRt = 0.0;
    for (const auto& f : factors)
        for (const auto& g : graphs)
            for (bool nuke : { false, true })
                for (bool catchOn : { false, true })
                {
                    if (! matches (filter[0], f.name) || ! matches (filter[1], g.name)
                        || ! matches (filter[2], nuke ? "on" : "off") || ! matches (filter[3], catchOn ? "on" : "off"))
                        continue;

                    Engine::Settings s;
                    s.inputDb = 34.0f;
                    s.unit.ratioMask = 2;
                    s.os = f.os;
                    s.osRender = f.osRender;
                    s.nukeBlend = nuke ? 0.5f : 0.0f;
                    s.catchMs = catchOn ? 1.0f : 0.0f;
                    g.apply (s);

                    auto engine = std::make_unique<Engine>();
                    engine->offline = f.offline;
                    engine->prepare (s, sampleRate, blockSize);
                    const auto run = [&] (juce::AudioBuffer<float>& b)
                    {
                        engine->setSettings (s, f.offline);
                        engine->process (b, 2, nullptr);
                    };

                    const double ns = nsPerSample (material, run);
                    const double rt = 1.0e9 / (ns * sampleRate);
                    std::printf ("%-10s %-15s %-5s %-6s %12.1f %12.1f %12.1f\n", f.name, g.name, nuke ? "on" : "off",
                                 catchOn ? "on" : "off", ns, rt, ns / copyNs);

                    if (f.os == 1 && ! f.offline && &g == &graphs[0] && ! nuke && ! catchOn)
                        defaultRt = rt;
                    if (f.os == 2 && &g == &graphs[3] && nuke && catchOn)
                        worstLiveRt = rt;
                }

    std::printf ("\ngoal: default settings (2x, one unit) at least 200x real time: %.1fx\n", defaultRt);
    std::printf ("goal: worst live case (4x, dual, split, NUKE, CATCH) at least 25x real time: %.1fx\n", worstLiveRt);
    return 0;
}
