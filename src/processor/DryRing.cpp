#include "processor/DryRing.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>

#include <emmintrin.h>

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
    knownZeros = size;
    knownZeroChannels = numChannels;
}

bool DryRing::isZero (const float* x, int numSamples) noexcept
{
    // The bits of a run of 64 samples are or-ed in four independent
    // registers, so that the loads do not wait on one chain of ors; a run of
    // sound ends the scan early.
    constexpr int run = 64;
    const auto magnitude = _mm_castsi128_ps (_mm_set1_epi32 (0x7fffffff));
    int i = 0;
    for (; i + run <= numSamples; i += run)
    {
        auto a = _mm_setzero_ps(), b = _mm_setzero_ps(), c = _mm_setzero_ps(), d = _mm_setzero_ps();
        for (int j = i; j < i + run; j += 16)
        {
            a = _mm_or_ps (a, _mm_loadu_ps (x + j));
            b = _mm_or_ps (b, _mm_loadu_ps (x + j + 4));
            c = _mm_or_ps (c, _mm_loadu_ps (x + j + 8));
            d = _mm_or_ps (d, _mm_loadu_ps (x + j + 12));
        }
        const auto bits = _mm_castps_si128 (_mm_and_ps (_mm_or_ps (_mm_or_ps (a, b), _mm_or_ps (c, d)), magnitude));
        if (_mm_movemask_epi8 (_mm_cmpeq_epi32 (bits, _mm_setzero_si128())) != 0xffff)
            return false;
    }

    std::uint32_t bits = 0;
    for (; i < numSamples; ++i)
        bits |= std::bit_cast<std::uint32_t> (x[i]);
    return (bits & 0x7fffffffu) == 0;
}

bool DryRing::write (const juce::AudioBuffer<float>& block, int channels, int numSamples, bool sampleBySample) noexcept
{
    if (! isReady())
        return false;

    const auto written = std::min (numSamples, size);
    const auto skipped = numSamples - written;
    const auto kept = std::min (channels, numChannels);
    // A channel that was not kept before may hold anything.
    if (kept > knownZeroChannels)
        knownZeros = 0;
    knownZeroChannels = kept;

    std::array<bool, numChannels> zero {};
    bool allZero = true;
    for (int ch = 0; ch < kept; ++ch)
    {
        zero[static_cast<size_t> (ch)] = ! sampleBySample && isZero (block.getReadPointer (ch, skipped), written);
        allZero = allZero && zero[static_cast<size_t> (ch)];
    }

    if (! allZero || knownZeros < size)
    {
        for (int ch = 0; ch < kept; ++ch)
        {
            const auto* x = block.getReadPointer (ch, skipped);
            auto* out = ring.getWritePointer (ch);

            // At most two runs: up to the ring's end, then from its start.
            const auto p = (writePos + skipped) % size;
            const auto first = std::min (written, size - p);

            if (zero[static_cast<size_t> (ch)])
            {
                std::copy (x, x + first, out + p);
                std::copy (x + first, x + written, out);
                continue;
            }

            for (int j = 0; j < first; ++j)
                out[p + j] = cleanSample (x[j]);

            for (int j = first; j < written; ++j)
                out[j - first] = cleanSample (x[j]);
        }
    }

    knownZeros = allZero ? std::min (size, knownZeros + written) : 0;
    advance (numSamples);
    return allZero && skipped == 0 && ! sampleBySample;
}

void DryRing::delayInPlace (juce::AudioBuffer<float>& block, int channels, int numSamples, int latency) noexcept
{
    if (! isReady() || numSamples <= 0)
        return;

    knownZeros = 0;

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
