#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace torva
{
/** The dry input that the bypass fades to: the last samples of up to two
    channels, read back delayed by the engine's latency. prepare allocates;
    everything else runs on the audio thread and neither allocates nor
    locks. Until prepared, nothing is kept and nothing is delayed. */
class DryRing
{
public:
    static constexpr int size = 16384;
    static constexpr int numChannels = 2;

    /** Sizes the ring once and clears it. Allocates. */
    void prepare();

    bool isReady() const noexcept { return ring.getNumSamples() > 0; }

    /** Where the next sample kept goes. */
    int writePosition() const noexcept { return writePos; }

    /** The ring position of the sample latency samples before sample offset
        of a block whose first sample went to blockStart. */
    static int delayedIndex (int blockStart, int offset, int latency) noexcept
    {
        return (blockStart + 2 * size - latency + offset) % size;
    }

    const float* readPointer (int channel) const noexcept { return ring.getReadPointer (channel); }

    /** Keeps a block's first channels (at most numChannels). Only the last
        size samples of a longer block can ever be read back, so only those
        are written. Silence (what a resting instance gets) needs no
        cleaning: it is copied as it is, or not written at all while the
        whole ring already holds zeros. Returns true when the whole block's
        kept channels were exactly zero, so that the caller need not test
        them again. `sampleBySample` (the benchmark's baseline only) cleans
        every sample as before and returns false. */
    bool write (const juce::AudioBuffer<float>& block, int channels, int numSamples, bool sampleBySample = false) noexcept;

    /** Every sample exactly zero (either sign); NaN is not. */
    static bool isZero (const float* x, int numSamples) noexcept;

    /** Keeps the block's first channels and replaces each of their samples
        by the one latency samples before it: the fully bypassed output. */
    void delayInPlace (juce::AudioBuffer<float>& block, int channels, int numSamples, int latency) noexcept;

private:
    void advance (int numSamples) noexcept;

    juce::AudioBuffer<float> ring;
    int writePos = 0;

    // How many of the newest samples of the first knownZeroChannels
    // channels are known to be zero, up to size.
    int knownZeros = 0;
    int knownZeroChannels = 0;
};
} // namespace torva
