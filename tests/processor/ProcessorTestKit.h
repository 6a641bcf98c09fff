#pragma once

// Small helpers shared by the processor tests: making, laying out and
// preparing an instance, and setting parameters by plain value.

#include "processor/PluginProcessor.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace torva::test
{
inline juce::RangedAudioParameter& parameter (TorvaProcessor& p, const char* id)
{
    auto* param = p.apvts.getParameter (id);
    if (param == nullptr)
        throw std::runtime_error (std::string ("no parameter ") + id);
    return *param;
}

/** Sets a parameter to a plain value as a host would (no gesture). */
inline void setPlain (TorvaProcessor& p, const char* id, float plain)
{
    auto& param = parameter (p, id);
    param.setValueNotifyingHost (param.convertTo0to1 (plain));
}

inline float plain (TorvaProcessor& p, const char* id)
{
    return p.apvts.getRawParameterValue (id)->load();
}

inline juce::AudioProcessor::BusesLayout layoutOf (const juce::AudioChannelSet& in,
                                                   const juce::AudioChannelSet& out,
                                                   const juce::AudioChannelSet& sidechain)
{
    juce::AudioProcessor::BusesLayout layout;
    layout.inputBuses.add (in);
    layout.inputBuses.add (sidechain);
    layout.outputBuses.add (out);
    return layout;
}

/** Lays the instance out and prepares it the way a host does. */
inline void prepare (TorvaProcessor& p, double sampleRate, int blockSize,
                     const juce::AudioChannelSet& main = juce::AudioChannelSet::stereo(),
                     const juce::AudioChannelSet& sidechain = juce::AudioChannelSet::disabled())
{
    const auto layout = layoutOf (main, main, sidechain);
    if (! p.setBusesLayout (layout))
        throw std::runtime_error ("layout refused");
    p.setRateAndBufferSizeDetails (sampleRate, blockSize);
    p.prepareToPlay (sampleRate, blockSize);
}

/** A buffer with as many channels as the host gives the instance. */
inline juce::AudioBuffer<float> hostBuffer (const TorvaProcessor& p, int numSamples)
{
    juce::AudioBuffer<float> buffer (std::max (p.getTotalNumInputChannels(), p.getTotalNumOutputChannels()),
                                     numSamples);
    buffer.clear();
    return buffer;
}
} // namespace torva::test
