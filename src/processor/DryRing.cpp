#include "processor/DryRing.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace torva
{
namespace
{
// Non-finite input is kept out of the ring: the crossfade multiplies the dry
// sample even while its weight is 0, and 0 x NaN would reach the output.
float cleanSample (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}
} // namespace

void DryRing::prepare()
{
    if (ring.getNumChannels() != numChannels || ring.getNumSamples() != size)
        ring.setSize (numChannels, size);

    ring.clear();
    writePos = 0;
}

void DryRing::write (const juce::AudioBuffer<float>& block, int channels, int numSamples) noexcept
{
    if (! isReady())
        return;

    const auto written = std::min (numSamples, size);
    const auto skipped = numSamples - written;

    for (int ch = 0; ch < std::min (channels, numChannels); ++ch)
    {
        const auto* x = block.getReadPointer (ch, skipped);
        auto* out = ring.getWritePointer (ch);

        // At most two runs: up to the ring's end, then from its start.
        const auto p = (writePos + skipped) % size;
        const auto first = std::min (written, size - p);

        for (int j = 0; j < first; ++j)
            out[p + j] = cleanSample (x[j]);

        for (int j = first; j < written; ++j)
            out[j - first] = cleanSample (x[j]);
    }

    advance (numSamples);
}

void DryRing::delayInPlace (juce::AudioBuffer<float>& block, int channels, int numSamples, int latency) noexcept
{
    if (! isReady() || numSamples <= 0)
        return;

    // Sample by sample, each kept before the delayed one is read: with no
    // latency a sample reads itself back, and a block longer than the ring
    // reads what it wrote itself.
    for (int ch = 0; ch < std::min (channels, numChannels); ++ch)
    {
        auto* kept = ring.getWritePointer (ch);
        auto* x = block.getWritePointer (ch);
        auto p = writePos;

        for (int j = 0; j < numSamples; ++j)
        {
            kept[p] = cleanSample (x[j]);
            x[j] = kept[(p + size - latency) % size];
            p = (p + 1) % size;
        }
    }

    advance (numSamples);
}

void DryRing::advance (int numSamples) noexcept
{
    writePos = static_cast<int> ((static_cast<std::int64_t> (writePos) + numSamples) % size);
}
} // namespace torva
