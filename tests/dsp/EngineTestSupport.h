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
/** Flushes the tiny states of every unit, as the processor does after a
    block of silent input. */
inline void flushUnits (dsp::Engine& e)
{
    for (dsp::FetUnit* u : { &e.unit, &e.nukeUnit, &e.unit2, &e.prevUnit, &e.prevUnit2, &e.prevNukeUnit, &e.sideUnit,
                             &e.sideNukeUnit, &e.prevSideUnit, &e.prevSideNukeUnit, &e.side2Unit, &e.prevSide2Unit })
        u->flushTinyState (0.0f);
}

/** Every sample of every channel exactly zero. */
inline bool isAllZero (const juce::AudioBuffer<float>& b)
{
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
            if (b.getSample (c, i) != 0.0f)
                return false;
    return true;
}

/** One block the way the processor runs it while it looks for rest: store the
    probe, apply the settings, then skip (when resting and the probe holds) or
    process, flushing the units after silent input. Returns true when the block
    was skipped. `resting` follows the processor's rule. */
inline bool runSilentBlock (dsp::Engine& e, const dsp::Engine::Settings& s, juce::AudioBuffer<float>& b, bool& resting,
                            bool mayRest)
{
    b.clear();
    e.storeRestProbe();
    e.setSettings (s, false);
    if (resting && mayRest && e.restProbeHolds())
    {
        e.skipRestingBlock (b.getNumSamples());
        return true;
    }
    resting = false;
    e.process (b, b.getNumChannels(), nullptr);
    flushUnits (e);
    if (isAllZero (b) && e.restProbeHolds())
        resting = true;
    return false;
}

/** Silent blocks of b's size until the engine rests (at most 2000); false if
    it never does. */
inline bool driveToRest (dsp::Engine& e, const dsp::Engine::Settings& s, juce::AudioBuffer<float>& b)
{
    bool resting = false;
    for (int blocks = 0; ! resting && blocks < 2000; ++blocks)
        runSilentBlock (e, s, b, resting, true);
    return resting;
}
} // namespace torva::test
