// Everything the processor does on the audio thread, and the preparation
// before it: the engine, the dry ring, the bypass crossfade, MIDI controller
// capture, the rest state, the meters and the output soft ceiling.

#include "processor/PluginProcessor.h"

#include "model/Log.h"
#include "processor/DryRing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <sstream>

namespace
{
// A bypass fade reads dry samples up to the latency before the block, so the
// ring must hold a chunk plus the latency: longer blocks fade in chunks of at
// most this many samples, and the latency used on the dry path is limited so
// that a chunk always fits.
constexpr int fadeChunk = torva::DryRing::size / 2;
constexpr int maxDryLatency = torva::DryRing::size - fadeChunk;

constexpr float ceilingKnee = 0.8912509f;   // -1 dBFS
constexpr float ceilingRange = 0.10874909f; // approaches knee + range = 1.0

// The same test sample by sample, as it ran before: for the benchmark's
// baseline only.
bool isZeroSampleBySample (const float* x, int numSamples) noexcept
{
    for (int i = 0; i < numSamples; ++i)
        if (x[i] != 0.0f)
            return false;
    return true;
}

// Exactly zero everywhere (a buffer marked clear is).
bool isSilent (const juce::AudioBuffer<float>& buffer, int numChannels, int numSamples, bool sampleBySample = false) noexcept
{
    if (buffer.hasBeenCleared())
        return true;

    for (int ch = 0; ch < std::min (numChannels, buffer.getNumChannels()); ++ch)
        if (! (sampleBySample ? isZeroSampleBySample : torva::DryRing::isZero) (buffer.getReadPointer (ch), numSamples))
            return false;
    return true;
}

float softCeiling (float x) noexcept
{
    const auto magnitude = std::abs (x);
    if (! (magnitude > ceilingKnee))
        return x;

    const auto bent = ceilingKnee + ceilingRange * std::tanh ((magnitude - ceilingKnee) / ceilingRange);
    return x < 0.0f ? -bent : bent;
}

void raiseTo (std::atomic<float>& target, float value) noexcept
{
    auto current = target.load (std::memory_order_relaxed);
    while (value > current && ! target.compare_exchange_weak (current, value, std::memory_order_relaxed))
    {
    }
}

struct OutputLevels
{
    float rms = 0.0f;  // the loudest channel's
    float peak = 0.0f; // over all channels
};

OutputLevels measureOutput (const juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept
{
    OutputLevels levels;

    if (numSamples <= 0 || buffer.hasBeenCleared())
        return levels;

    for (int ch = 0; ch < channels; ++ch)
    {
        const auto* x = buffer.getReadPointer (ch);
        double sum = 0.0;
        float channelPeak = 0.0f;
        for (int i = 0; i < numSamples; ++i)
        {
            sum += static_cast<double> (x[i]) * static_cast<double> (x[i]);
            channelPeak = std::max (channelPeak, std::abs (x[i]));
        }
        levels.rms = std::max (levels.rms, static_cast<float> (std::sqrt (sum / numSamples)));
        levels.peak = std::max (levels.peak, channelPeak);
    }

    return levels;
}

void applySoftCeiling (juce::AudioBuffer<float>& buffer, int channels, int numSamples) noexcept
{
    for (int ch = 0; ch < channels; ++ch)
    {
        auto* x = buffer.getWritePointer (ch);
        for (int i = 0; i < numSamples; ++i)
            x[i] = softCeiling (x[i]);
    }
}
} // namespace

//==============================================================================
TorvaProcessor::ChannelCounts TorvaProcessor::channelCounts() const noexcept
{
    ChannelCounts counts;
    counts.mainIn = getBusCount (true) > 0 ? getChannelCountOfBus (true, 0) : 0;
    counts.mainOut = getBusCount (false) > 0 ? getChannelCountOfBus (false, 0) : 0;
    counts.processing = (counts.mainIn == 1 && counts.mainOut == 2) ? 2 : counts.mainOut;

    if (getBusCount (true) > 1)
        if (const auto* bus = getBus (true, 1); bus != nullptr && bus->isEnabled())
            counts.sidechain = bus->getNumberOfChannels();

    return counts;
}

int TorvaProcessor::dryLatency() const noexcept
{
    return std::clamp (engine.latencySamples, 0, maxDryLatency);
}

int TorvaProcessor::dryChannels (const ChannelCounts& counts, const juce::AudioBuffer<float>& buffer) noexcept
{
    return std::min ({ counts.mainOut, buffer.getNumChannels(), torva::DryRing::numChannels });
}

void TorvaProcessor::fixUpChannels (juce::AudioBuffer<float>& buffer, const ChannelCounts& counts) noexcept
{
    const auto n = buffer.getNumSamples();
    const auto bufferChannels = buffer.getNumChannels();

    if (counts.mainIn == 1 && counts.mainOut == 2)
    {
        if (n > 0 && ! buffer.hasBeenCleared() && bufferChannels >= 2)
            buffer.copyFrom (1, 0, buffer, 0, 0, n);
    }
    else if (counts.mainIn < counts.mainOut)
    {
        for (int ch = counts.mainIn; ch < std::min (counts.mainOut, bufferChannels); ++ch)
            buffer.clear (ch, 0, n);
    }
}

void TorvaProcessor::flushEngineUnits() noexcept
{
    for (auto* unit : { &engine.unit, &engine.nukeUnit, &engine.unit2,
                        &engine.prevUnit, &engine.prevUnit2, &engine.prevNukeUnit,
                        &engine.sideUnit, &engine.sideNukeUnit,
                        &engine.prevSideUnit, &engine.prevSideNukeUnit,
                        &engine.side2Unit, &engine.prevSide2Unit })
        unit->flushTinyState (0.0f);
    engine.unitsMayHaveMoved = true;
}

//==============================================================================
void TorvaProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    engine.prepare (readSettings(), sampleRate, samplesPerBlock);
    engine.setSettings (readSettings(), isNonRealtime());
    settingsSource.valid = false;

    // A latency left pending from before would otherwise overwrite the one
    // reported here at the next timer tick.
    pendingLatency.store (-1);
    reportLatency (engine.latencySamples);

    outputLevel.store (0.0f);
    grDb.store (0.0f);

    dryRing.prepare();

    // The fade keeps its position as a fraction across a change of rate.
    const auto fraction = bypassMix();
    bypassLength = std::max (1, static_cast<int> (std::ceil (sampleRate / 50.0)));
    bypassPosition = static_cast<int> (std::lround (fraction * static_cast<float> (bypassLength)));

    bypassPrimed = false;
    resting = false;
    silentInputSamples = 0;
    silentOutputSamples = 0;

    const auto counts = channelCounts();
    std::ostringstream rate;
    rate << sampleRate;

    juce::String line;
    line << "prepare: " << rate.str() << " Hz, buffer " << samplesPerBlock
         << ", latency " << getLatencySamples() << " samples, "
         << counts.mainIn << " in / " << counts.mainOut << " out";
    if (isNonRealtime())
        line << ", offline";
    torva::support::log (line);

    torva::support::log ("load: TORVA-52 " TORVA_VERSION_STRING " " + formatName()
                         + ", host " + juce::PluginHostType().getHostDescription()
                         + ", " + juce::SystemStats::getOperatingSystemName() + " 64-bit");

    // The host is about to start (or restart) the audio: the timer takes up
    // its busy pace for what the first blocks may bring.
    timerWorkArrives();
}

//==============================================================================
void TorvaProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (bypassPosition > 0 && bypassPrimed)
    {
        processBypassFade (buffer, midi, 0.0f);
        return;
    }

    bypassPosition = 0;
    bypassPrimed = true;
    processActive (buffer, midi);
}

void TorvaProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    if (bypassPosition < bypassLength && bypassPrimed)
    {
        processBypassFade (buffer, midi, 1.0f);
        hostBypassed.store (true, std::memory_order_relaxed);
        return;
    }

    // Fully bypassed (or bypassed from the start): the dry input delayed by
    // the latency; meters, rest state and engine stand still.
    bypassPosition = bypassLength;
    bypassPrimed = true;
    hostBypassed.store (true, std::memory_order_relaxed);
    midi.clear();

    const auto counts = channelCounts();
    fixUpChannels (buffer, counts);
    dryRing.delayInPlace (buffer, dryChannels (counts, buffer), buffer.getNumSamples(), dryLatency());
}

void TorvaProcessor::processBypassFade (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, float target) noexcept
{
    const auto n = buffer.getNumSamples();
    if (n <= fadeChunk)
    {
        processFadeChunk (buffer, midi, target);
        return;
    }

    // Views of the host buffer (no allocation for up to 32 channels). The
    // first chunk takes the MIDI and clears it, so the later ones get none.
    for (int start = 0; start < n; start += fadeChunk)
    {
        juce::AudioBuffer<float> chunk (buffer.getArrayOfWritePointers(), buffer.getNumChannels(),
                                        start, std::min (fadeChunk, n - start));
        processFadeChunk (chunk, midi, target);
    }
}

void TorvaProcessor::processFadeChunk (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi, float target) noexcept
{
    const auto start = dryRing.writePosition();
    processActive (buffer, midi);

    const auto n = buffer.getNumSamples();
    const auto targetPosition = target > 0.5f ? bypassLength : 0;
    const auto latency = dryLatency();
    const auto channels = dryRing.isReady() ? dryChannels (channelCounts(), buffer) : 0;

    float* x[torva::DryRing::numChannels] = { nullptr, nullptr };
    const float* ring[torva::DryRing::numChannels] = { nullptr, nullptr };
    for (int ch = 0; ch < channels; ++ch)
    {
        x[ch] = buffer.getWritePointer (ch);
        ring[ch] = dryRing.readPointer (ch);
    }

    auto position = bypassPosition;
    const auto length = static_cast<double> (bypassLength);

    for (int i = 0; i < n; ++i)
    {
        if (position < targetPosition)
            ++position;
        else if (position > targetPosition)
            --position;

        if (channels == 0)
            continue;

        // Raised cosine from 0 (processed) to 1 (bypassed). Weighting both
        // signals keeps the ends exact: the last fade sample is the dry one,
        // so the fully bypassed blocks that follow join without a step.
        const auto g = static_cast<float> (0.5 - 0.5 * std::cos (juce::MathConstants<double>::pi * position / length));
        const auto k = torva::DryRing::delayedIndex (start, i, latency);

        for (int ch = 0; ch < channels; ++ch)
            x[ch][i] = (1.0f - g) * x[ch][i] + g * ring[ch][k];
    }

    bypassPosition = position;
}

//==============================================================================
void TorvaProcessor::captureMidi (const juce::MidiBuffer& midi) noexcept
{
    auto captured = false;

    for (const auto event : midi)
    {
        // A control change needs all three bytes; a truncated one is dropped.
        if (event.numBytes < 3 || (event.data[0] & 0xf0) != 0xb0)
            continue;

        const int cc = event.data[1];
        if (cc >= 128)
            continue;

        const int value = std::min (static_cast<int> (event.data[2]), 127);

        const auto armed = learnParam.exchange (-1);
        if (armed >= 0)
        {
            // The learned parameter loses every other controller.
            for (auto& entry : ccParam)
            {
                auto expected = armed;
                entry.compare_exchange_strong (expected, -1);
            }
            ccParam[static_cast<size_t> (cc)].store (armed);
            midiLearned.store (true);
            captured = true;
        }

        if (ccParam[static_cast<size_t> (cc)].load() >= 0)
        {
            // The value first: the timer takes the mark, then reads the value.
            ccValue[static_cast<size_t> (cc)].store (static_cast<float> (value) / 127.0f);
            ccPending[static_cast<size_t> (cc)].store (true);
            captured = true;
        }
    }

    if (captured)
        noteTimerWork();
}

void TorvaProcessor::processActive (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) noexcept
{
    // Restores the previous floating-point mode on every way out.
    const juce::ScopedNoDenormals noDenormals;

    const auto n = buffer.getNumSamples();
    const auto counts = channelCounts();

    captureMidi (midi);
    midi.clear();
    hostBypassed.store (false, std::memory_order_relaxed);

    fixUpChannels (buffer, counts);
    const auto sampleBySample = ! engine.shortcuts().blockwiseSilence;
    const auto ringChannels = dryChannels (counts, buffer);
    // The ring tests its channels for silence as it keeps them; when those
    // are all the processed channels, that test is the block's.
    const auto keptSilent = dryRing.write (buffer, ringChannels, n, sampleBySample)
                            && ringChannels == std::min (counts.processing, buffer.getNumChannels());

    // The sidechain is a view of the host buffer's channels after the main
    // input; nothing is copied. A host buffer without those channels gets no
    // sidechain rather than a view past its end.
    const auto sidechainActive = counts.sidechain > 0 && counts.mainIn + counts.sidechain <= buffer.getNumChannels();
    juce::AudioBuffer<float> sidechain;
    if (sidechainActive)
        sidechain.setDataToReferTo (buffer.getArrayOfWritePointers() + counts.mainIn, counts.sidechain, n);

    const auto inputSilent = (keptSilent || isSilent (buffer, counts.processing, n, sampleBySample))
                             && (! sidechainActive || isSilent (sidechain, counts.sidechain, n, sampleBySample));
    const auto probeStored = noteInputSilence (inputSilent, n);

    updateEngineSettings();
    requestLatencyReport();
    noteLearnPhase();

    if (restThroughBlock (n))
        return;

    grDb.store (engine.process (buffer, counts.processing, sidechainActive ? &sidechain : nullptr),
                std::memory_order_relaxed);

    if (inputSilent)
        flushEngineUnits();

    noteOutputSilence (buffer, counts.processing, probeStored);

    // Meters, before the ceiling.
    const auto meterChannels = std::min (counts.processing, buffer.getNumChannels());
    const auto levels = measureOutput (buffer, meterChannels, n);
    outputLevel.store (levels.rms, std::memory_order_relaxed);
    raiseTo (peakLevel, levels.peak);

    if (outputSafety.load (std::memory_order_relaxed) && levels.peak > ceilingKnee && meterChannels > 0)
        applySoftCeiling (buffer, meterChannels, n);
}

bool TorvaProcessor::noteInputSilence (bool inputSilent, int numSamples) noexcept
{
    if (inputSilent)
    {
        silentInputSamples += numSamples;
    }
    else
    {
        silentInputSamples = 0;
        resting = false;
    }

    // After a second (at least 20000 samples) of silent input, with the
    // output silent for half a second or already resting, the engine's state
    // is kept as the probe that tells whether rest may go on.
    const auto sampleRate = getSampleRate();
    const auto restInputThreshold = std::max<std::int64_t> (20000, static_cast<std::int64_t> (sampleRate));
    const auto restOutputThreshold = static_cast<std::int64_t> (0.5 * sampleRate);

    if (inputSilent && silentInputSamples >= restInputThreshold
        && (resting || silentOutputSamples >= restOutputThreshold))
    {
        engine.storeRestProbe();
        return true;
    }

    return false;
}

void TorvaProcessor::requestLatencyReport() noexcept
{
    // The timer reports the latency; a value that returns to the reported one
    // before the timer ran withdraws the request.
    if (engine.latencySamples != reportedLatency.load (std::memory_order_relaxed))
    {
        pendingLatency.store (engine.latencySamples);
        noteTimerWork();
    }
    else if (pendingLatency.load (std::memory_order_relaxed) >= 0)
        pendingLatency.store (-1);
}

void TorvaProcessor::noteLearnPhase() noexcept
{
    // A LEARN started while the timer sleeps (its request raised on any
    // thread) wakes it with the first block that sees it; the timer keeps
    // ticking until the last phase's result is taken.
    if (engine.learnBusy (std::memory_order_relaxed))
        noteTimerWork();
}

bool TorvaProcessor::restThroughBlock (int numSamples) noexcept
{
    if (! resting)
        return false;

    if (engine.restProbeHolds())
    {
        engine.skipRestingBlock (numSamples);
        grDb.store (0.0f, std::memory_order_relaxed);
        outputLevel.store (0.0f, std::memory_order_relaxed);
        return true;
    }

    resting = false;
    return false;
}

void TorvaProcessor::noteOutputSilence (const juce::AudioBuffer<float>& buffer, int channels, bool probeStored) noexcept
{
    const auto n = buffer.getNumSamples();

    if (isSilent (buffer, channels, n, ! engine.shortcuts().blockwiseSilence))
    {
        silentOutputSamples += n;
        if (probeStored && engine.restProbeHolds())
            resting = true;
    }
    else
    {
        silentOutputSamples = 0;
    }
}
