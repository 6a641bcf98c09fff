// What the processor costs around the engine: processBlock at default
// settings against the engine alone on the same material, and a resting
// instance on silence against a plain buffer copy. Prints figures only.

#include "processor/PluginProcessor.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_events/juce_events.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 512;
constexpr int seconds = 4;
constexpr int rounds = 7;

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

/** Seconds of the fastest of several rounds over the whole material. */
double fastest (const std::function<void (juce::AudioBuffer<float>&)>& processBlockOf,
                const juce::AudioBuffer<float>& material)
{
    juce::AudioBuffer<float> block (2, blockSize);
    double best = 1.0e30;
    for (int round = 0; round < rounds; ++round)
    {
        const auto start = std::chrono::steady_clock::now();
        for (int pos = 0; pos + blockSize <= material.getNumSamples(); pos += blockSize)
        {
            for (int ch = 0; ch < 2; ++ch)
                block.copyFrom (ch, 0, material, ch, pos, blockSize);
            processBlockOf (block);
        }
        const std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count());
    }
    return best;
}

void prepare (TorvaProcessor& p)
{
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}
} // namespace

int main()
{
    const juce::ScopedJuceInitialiser_GUI juce;
    const auto material = makeMaterial();
    const auto materialSeconds = static_cast<double> (material.getNumSamples()) / sampleRate;

    // The processor at default settings, and the engine alone with the same
    // settings record, both fed block by block.
    TorvaProcessor processor;
    prepare (processor);
    juce::MidiBuffer midi;

    torva::dsp::Engine engine;
    const auto settings = processor.readSettings();
    engine.prepare (settings, sampleRate, blockSize);
    engine.setSettings (settings, false);

    const auto processorSeconds = fastest ([&] (auto& b) { processor.processBlock (b, midi); }, material);
    const auto engineSeconds = fastest ([&] (auto& b) {
        const juce::ScopedNoDenormals noDenormals;
        engine.setSettings (settings, false);
        engine.process (b, 2, nullptr);
    }, material);

    std::printf ("processBlock at default settings: %.3f ms per second of audio (real-time factor %.0f)\n",
                 1000.0 * processorSeconds / materialSeconds, materialSeconds / processorSeconds);
    std::printf ("engine alone:                     %.3f ms per second of audio\n",
                 1000.0 * engineSeconds / materialSeconds);
    std::printf ("processor overhead over the engine: %+.2f %%   (goal: at most 5 %%)\n",
                 100.0 * (processorSeconds / engineSeconds - 1.0));

    // A resting instance on silence against copying the same buffer. The
    // zeros are written, not marked clear, so neither side gets a shortcut.
    juce::AudioBuffer<float> zeros (2, material.getNumSamples());
    zeros.clear();
    for (int ch = 0; ch < 2; ++ch)
        zeros.getWritePointer (ch)[0] = 0.0f;

    TorvaProcessor resting;
    prepare (resting);
    for (int i = 0; i < 400 && ! resting.resting; ++i)
    {
        juce::AudioBuffer<float> block (2, blockSize);
        block.clear();
        resting.processBlock (block, midi);
    }
    std::printf ("resting reached: %s\n", resting.resting ? "yes" : "no");

    const auto restingSeconds = fastest ([&] (auto& b) { resting.processBlock (b, midi); }, zeros);
    juce::AudioBuffer<float> target (2, blockSize);
    const auto copySeconds = fastest ([&] (auto& b) {
        for (int ch = 0; ch < 2; ++ch)
            target.copyFrom (ch, 0, b, ch, 0, blockSize);
    }, zeros);

    std::printf ("resting instance on silence: %.4f ms per second of audio\n", 1000.0 * restingSeconds / materialSeconds);
    std::printf ("plain buffer copy:           %.4f ms per second of audio\n", 1000.0 * copySeconds / materialSeconds);
    std::printf ("resting instance / buffer copy: %.2f x\n", restingSeconds / copySeconds);
    return 0;
}
