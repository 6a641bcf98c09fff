#pragma once

// One processor for the whole fuzzing run, in a temporary home folder, with
// the checks every input must pass. A failed check aborts, which libFuzzer
// reports as a crash with the input that caused it.

#include "processor/PluginProcessor.h"
#include "support/TestHome.h"

#include <juce_events/juce_events.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace torva::fuzz
{
inline void require (bool condition, const char* what)
{
    if (! condition)
    {
        std::fprintf (stderr, "fuzz check failed: %s\n", what);
        std::abort();
    }
}

class FuzzInstance
{
public:
    FuzzInstance()
    {
        torva::test::installTemporaryHome();
        juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
        processor = std::make_unique<TorvaProcessor>();
        processor->setRateAndBufferSizeDetails (48000.0, 64);
        processor->prepareToPlay (48000.0, 64);
        audio.setSize (2, 64);
    }

    TorvaProcessor& get() { return *processor; }

    /** Every parameter finite and inside its range, the per-instance members
        inside theirs, and one processed block finite. */
    void requireValid()
    {
        auto& p = *processor;

        for (auto* parameter : p.getParameters())
        {
            auto& ranged = dynamic_cast<juce::RangedAudioParameter&> (*parameter);
            const auto value = ranged.getValue();
            const auto plain = p.apvts.getRawParameterValue (ranged.paramID)->load();
            const auto& range = ranged.getNormalisableRange();
            require (std::isfinite (value) && value >= 0.0f && value <= 1.0f, "normalised value");
            require (std::isfinite (plain) && plain >= range.start && plain <= range.end, "plain value");
        }

        require (p.vuCalibration.load() >= 0 && p.vuCalibration.load() <= 4, "vuCalibration");
        require (p.meterMode[0].load() >= 0 && p.meterMode[0].load() <= 3, "meterMode");
        require (p.meterMode[1].load() >= 0 && p.meterMode[1].load() <= 3, "meterMode2");
        require (p.voicing.load() >= 1 && p.voicing.load() <= 5, "voicing");
        require (p.uiScale.load() >= 0.75f && p.uiScale.load() <= 2.0f, "uiScale");
        require (p.activeSlot.load() >= 0 && p.activeSlot.load() <= 3, "activeSlot");

        for (auto& trim : p.slotTrimDb)
            require (std::isfinite (trim.load()), "slot trim");

        for (auto& cc : p.ccParam)
            require (cc.load() >= -1 && cc.load() < p.getParameters().size(), "controller map");

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                audio.setSample (ch, i, 0.5f * std::sin (0.1f * static_cast<float> (i)));

        juce::MidiBuffer midi;
        p.processBlock (audio, midi);

        for (int ch = 0; ch < audio.getNumChannels(); ++ch)
            for (int i = 0; i < audio.getNumSamples(); ++i)
                require (std::isfinite (audio.getSample (ch, i)), "audio output");
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    std::unique_ptr<TorvaProcessor> processor;
    juce::AudioBuffer<float> audio;
};

/** The instance of this process, made on first use and kept to the end (the
    fuzzer leaves by exit, so nothing is torn down). */
inline FuzzInstance& instance()
{
    static auto* fuzzInstance = new FuzzInstance();
    return *fuzzInstance;
}
} // namespace torva::fuzz
