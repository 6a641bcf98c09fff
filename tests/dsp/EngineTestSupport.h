#pragma once

// Small helpers shared by the engine's tests.

#include "dsp/Engine.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>
#include <memory>
#include <vector>

namespace torva::test
{
/** The latency of the framework's half-band IIR oversamplers (integer
    latency), in base-rate samples, for 1x, 2x, 4x, 8x. */
inline constexpr int oversamplerLatency[4] { 0, 3, 5, 5 };

/** The engine is large (eighteen units): keep it off the stack. */
inline std::unique_ptr<dsp::Engine> preparedEngine (const dsp::Engine::Settings& s, double rate = 48000.0,
                                                    int block = 512, bool offline = false)
{
    auto e = std::make_unique<dsp::Engine>();
    e->offline = offline;
    e->prepare (s, rate, block);
    e->setNoiseSeed (1234);
    return e;
}

/** Deterministic programme material: a tone with noise bursts, around -12 dBFS
    peaks, with the right channel a little different from the left. */
inline juce::AudioBuffer<float> testSignal (int channels, int samples, double rate, float gain = 0.25f,
                                            std::int64_t seed = 99)
{
    juce::AudioBuffer<float> b (channels, samples);
    juce::Random r (seed);
    for (int i = 0; i < samples; ++i)
    {
        const double t = i / rate;
        const float tone = static_cast<float> (std::sin (2.0 * 3.141592653589793 * 220.0 * t));
        const bool burst = (i / 2400) % 3 == 1;
        const float noise = burst ? (r.nextFloat() * 2.0f - 1.0f) : 0.0f;
        for (int c = 0; c < channels; ++c)
            b.setSample (c, i, gain * (0.6f * tone * (c == 0 ? 1.0f : 0.8f) + 0.4f * noise));
    }
    return b;
}

/** Runs a buffer through the engine in blocks of `block` samples (with the same
    settings before every block, as the processor does). Returns the largest
    gain reduction reported. */
inline float runInBlocks (dsp::Engine& e, juce::AudioBuffer<float>& b, int block,
                          const dsp::Engine::Settings& s, const juce::AudioBuffer<float>* key = nullptr)
{
    float gr = 0.0f;
    const int n = b.getNumSamples();
    for (int start = 0; start < n; start += block)
    {
        const int len = std::min (block, n - start);
        juce::AudioBuffer<float> view (b.getArrayOfWritePointers(), b.getNumChannels(), start, len);
        e.setSettings (s, e.offline);
        if (key != nullptr)
        {
            juce::AudioBuffer<float> keyView (const_cast<float* const*> (key->getArrayOfReadPointers()),
                                              key->getNumChannels(), start, len);
            gr = std::max (gr, e.process (view, b.getNumChannels(), &keyView));
        }
        else
        {
            gr = std::max (gr, e.process (view, b.getNumChannels(), nullptr));
        }
    }
    return gr;
}
} // namespace torva::test
