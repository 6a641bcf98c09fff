// What the processor costs around the engine: processBlock at default
// settings against the engine alone on the same material, and a resting
// instance on silence against a plain buffer copy, before (the engine's
// benchmark baseline: the full settings, silence test, dry ring and
// rest-probe work every block) and after. Variants run in turns, fastest
// pass in thread CPU time. Prints figures only.

#include "BenchTurns.h"
#include "processor/PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int seconds = 4;
constexpr int passes = 7;

juce::AudioBuffer<float> makeMaterial()
{
    const int n = static_cast<int> (sampleRate) * seconds;
    juce::AudioBuffer<float> b (2, n);
    juce::Random random (412);
    for (int i = 0; i < n; ++i)
    {
        const double t = static_cast<double> (i) / sampleRate;
        const auto tone = static_cast<float> (0.5 * std::sin (juce::MathConstants<double>::twoPi * 110.0 * t)
                                              + 0.2 * std::sin (juce::MathConstants<double>::twoPi * 2300.0 * t));
        const auto noise = (i / 4800) % 3 == 1 ? 0.3f * (random.nextFloat() * 2.0f - 1.0f) : 0.0f;
        b.setSample (0, i, 0.3f * (tone + noise));
        b.setSample (1, i, 0.3f * (0.7f * tone - noise));
    }
    return b;
}

void prepare (TorvaProcessor& p)
{
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

double perSecond (const torva::bench::Variant& v, int samples)
{
    return 1000.0 * v.best / (samples / sampleRate);
}

// The processor at default settings, and the engine alone with the same
// settings record, both fed block by block.
void measureOverhead (const juce::AudioBuffer<float>& material)
{
    TorvaProcessor processor;
    prepare (processor);
    juce::MidiBuffer midi;

    torva::dsp::Engine engine;
    const auto settings = processor.readSettings();
    engine.prepare (settings, sampleRate, blockSize);
    engine.setSettings (settings, false);

    using torva::bench::Variant;
    Variant withProcessor { "processBlock", [&] (auto& b) { processor.processBlock (b, midi); } };
    Variant engineAlone { "engine alone", [&] (auto& b) {
        const juce::ScopedNoDenormals noDenormals;
        engine.setSettings (settings, false);
        engine.process (b, 2, nullptr);
    } };
    const int samples = torva::bench::measureInTurns (material, blockSize, { &withProcessor, &engineAlone }, passes);

    std::printf ("processBlock at default settings: %.3f ms per second of audio (real-time factor %.0f)\n",
                 perSecond (withProcessor, samples), 1000.0 / perSecond (withProcessor, samples));
    std::printf ("engine alone:                     %.3f ms per second of audio\n", perSecond (engineAlone, samples));
    std::printf ("processor overhead over the engine: %+.2f %%   (goal: at most 5 %%; noise %.1f %%)\n",
                 100.0 * (withProcessor.best / engineAlone.best - 1.0),
                 100.0 * std::max (withProcessor.noise(), engineAlone.noise()));
}

// Resting instances on silence against copying the same buffer. The zeros
// are written, not marked clear, so neither side gets a shortcut.
void measureResting (int numSamples, int restingPasses)
{
    using torva::bench::Variant;
    juce::MidiBuffer midi;
    juce::AudioBuffer<float> zeros (2, numSamples);
    zeros.clear();
    for (int ch = 0; ch < 2; ++ch)
        zeros.getWritePointer (ch)[0] = 0.0f;

    const auto restingInstance = [&midi] (bool baseline)
    {
        auto p = std::make_unique<TorvaProcessor>();
        p->engine.benchmarkBaseline = baseline;
        prepare (*p);
        for (int i = 0; i < 400 && ! p->resting; ++i)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            block.clear();
            p->processBlock (block, midi);
        }
        return p;
    };
    auto restingAfter = restingInstance (false);
    auto restingBefore = restingInstance (true);
    std::printf ("resting reached: %s (before: %s)\n", restingAfter->resting ? "yes" : "no",
                 restingBefore->resting ? "yes" : "no");

    juce::AudioBuffer<float> target (2, blockSize);
    Variant copy { "copy", [&target] (auto& b) {
        for (int ch = 0; ch < 2; ++ch)
            target.copyFrom (ch, 0, b, ch, 0, blockSize);
    } };
    Variant after { "resting", [&] (auto& b) { restingAfter->processBlock (b, midi); } };
    Variant before { "resting before", [&] (auto& b) { restingBefore->processBlock (b, midi); } };
    const int samples = torva::bench::measureInTurns (zeros, blockSize, { &copy, &after, &before }, restingPasses);

    std::printf ("resting instance on silence: %.4f ms per second of audio (before: %.4f)\n", perSecond (after, samples),
                 perSecond (before, samples));
    std::printf ("plain buffer copy:           %.4f ms per second of audio\n", perSecond (copy, samples));
    std::printf ("resting instance / buffer copy: %.2f x (before %.2f x; goal: at most 1.5 x; noise %.1f %%)\n",
                 after.best / copy.best, before.best / copy.best,
                 100.0 * std::max ({ copy.noise(), after.noise(), before.noise() }));
}
} // namespace

// `--resting` measures only the resting instances, over many more passes
// (for a profiler).
int main (int argc, char** argv)
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const bool restingOnly = argc > 1 && std::string (argv[1]) == "--resting";
    const auto material = makeMaterial();

    if (! restingOnly)
        measureOverhead (material);
    measureResting (material.getNumSamples(), restingOnly ? 200 : passes);
    return 0;
}
