// The engine's own oversampler computes both channels at once; its output
// must be the framework's half-band IIR oversampler's to the bit (same
// filters, same snapping of tiny states, same fractional delay), for every
// factor, channel count, block size and kind of material.

#include "dsp/HalfBandOversampler.h"
#include "support/SameBits.h"

#include <juce_dsp/juce_dsp.h>

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

using torva::dsp::HalfBandOversampler;

namespace
{
using torva::test::sameBits;

// Upper bound for a base-rate block: both oversamplers are prepared for it and the output buffers
// are this long, so no entry of `sizes` may exceed it. The entry 4096 meets it exactly.
constexpr int maxBlock = 4096;

// The order matters: `caseName` indexes its table of names with the enumerator's value, so a new
// material needs its name at the same position there.
enum class Material
{
    noise,
    sweep,
    silence,
    burstThenSilence
};

struct Case
{
    // Exponent of the factor, not the factor itself: 1, 2 and 3 stand for 2x, 4x and 8x.
    int stages;
    int channels;
    Material material;
};

/** Base-rate material of `length` samples per channel. */
std::vector<std::vector<float>> makeMaterial (Material m, int channels, int length)
{
    std::vector<std::vector<float>> x (static_cast<std::size_t> (channels), std::vector<float> (static_cast<std::size_t> (length)));
    // The fixed seed makes every run see the same samples, so a failing block and sample can be
    // reproduced.
    std::uint32_t seed = 12345u;
    for (int i = 0; i < length; ++i)
        for (int c = 0; c < channels; ++c)
        {
            // One sequence feeds all channels in turn, so two channels get different noise and a
            // swap of channels would show. Unsigned overflow wraps by definition, which the
            // generator relies on.
            seed = seed * 1664525u + 1013904223u;
            // The shift leaves 24 bits, which a float holds exactly. The result lies in [-1, 1): a
            // shifted value of 0 gives -1, and 8388608 gives 0.
            const float white = static_cast<float> (seed >> 8) / 16777216.0f * 2.0f - 1.0f;
            const double t = i / 48000.0;
            // The phase grows with the square of t, so the first channel's frequency is 20 + 2400
            // t Hz: 20 Hz at the start, 1220 Hz after half a second. The second channel runs at
            // twice that.
            const float sweep = static_cast<float> (0.8 * std::sin (2.0 * 3.141592653589793 * (20.0 + 1200.0 * t) * t * (c + 1)));
            float v = 0.0f;
            switch (m)
            {
                case Material::noise: v = white; break;
                case Material::sweep: v = sweep; break;
                case Material::silence: v = 0.0f; break;
                // Noise at a thousandth of full level for 300 samples, then exact zeros, so the
                // filter states decay to the tiny values where snapping matters.
                case Material::burstThenSilence: v = i < 300 ? white * 1.0e-3f : 0.0f; break;
            }
            x[static_cast<std::size_t> (c)][static_cast<std::size_t> (i)] = v;
        }
    return x;
}

/** A non-linear step on the upsampled block, the same for both, so that the
    way down sees material the way up did not produce. */
void shape (float* x, int n)
{
    for (int i = 0; i < n; ++i)
        x[i] = x[i] - 0.2f * x[i] * x[i] * x[i];
}

class HalfBandOversamplerMatches : public ::testing::TestWithParam<Case>
{
};
} // namespace

// Both oversamplers get the same consecutive blocks and keep their filter state from one block to
// the next, so a deviation may surface only in a later block. Each block is compared after the way
// up, shaped identically, and compared again after the way down.
TEST_P (HalfBandOversamplerMatches, theFrameworkBitForBitInEveryBlockSize)
{
    const auto [stages, channels, kind] = GetParam();

    using Framework = juce::dsp::Oversampling<float>;
    // The second argument is again the exponent. `false` declines the maximum-quality filters, and
    // `true` asks for a whole-sample latency, which the framework reaches with a fractional delay
    // on the way down.
    Framework reference (static_cast<std::size_t> (channels), static_cast<std::size_t> (stages),
                         Framework::filterHalfBandPolyphaseIIR, false, true);
    reference.initProcessing (maxBlock);

    HalfBandOversampler ours;
    ours.prepare (channels, stages, maxBlock);

    // An assertion that ends the test, because with different factors the later comparisons would
    // read blocks of different lengths.
    ASSERT_EQ (ours.getFactor(), static_cast<int> (reference.getOversamplingFactor()));
    ASSERT_EQ (std::bit_cast<std::uint32_t> (ours.getLatencyInSamples()),
               std::bit_cast<std::uint32_t> (reference.getLatencyInSamples()));

    // Sizes from 1 to the largest, in an order that crosses every boundary.
    const std::vector<int> sizes { 1, 2, 3, 4096, 7, 64, 1, 511, 512, 513, 1000, 5, 4095, 2, 256, 33 };
    int total = 0;
    for (int n : sizes)
        total += n;
    const auto input = makeMaterial (kind, channels, total);

    std::vector<std::vector<float>> refOut (static_cast<std::size_t> (channels), std::vector<float> (maxBlock));
    std::vector<std::vector<float>> ourOut (static_cast<std::size_t> (channels), std::vector<float> (maxBlock));

    int offset = 0;
    for (std::size_t b = 0; b < sizes.size(); ++b)
    {
        const int n = sizes[b];
        std::vector<const float*> in;
        std::vector<float*> refPtr, ourPtr;
        for (int c = 0; c < channels; ++c)
        {
            // The pointers move on by `offset`, so the blocks join into one continuous signal.
            in.push_back (input[static_cast<std::size_t> (c)].data() + offset);
            refPtr.push_back (refOut[static_cast<std::size_t> (c)].data());
            ourPtr.push_back (ourOut[static_cast<std::size_t> (c)].data());
        }

        auto refUp = reference.processSamplesUp (juce::dsp::AudioBlock<const float> (in.data(), static_cast<std::size_t> (channels),
                                                                                       static_cast<std::size_t> (n)));
        auto ourUp = ours.processSamplesUp (in.data(), n);
        ASSERT_EQ (ourUp.numSamples, static_cast<int> (refUp.getNumSamples()));

        for (int c = 0; c < channels; ++c)
        {
            int at = -1;
            ASSERT_TRUE (sameBits (ourUp.channels[static_cast<std::size_t> (c)], refUp.getChannelPointer (static_cast<std::size_t> (c)),
                                   ourUp.numSamples, at))
                << "up, block " << b << " (" << n << " samples), channel " << c << ", sample " << at;
            // Shaped in place and only after the comparison: the way down is handed no upsampled
            // input, but works on the block that the way up returned.
            shape (ourUp.channels[static_cast<std::size_t> (c)], ourUp.numSamples);
            shape (refUp.getChannelPointer (static_cast<std::size_t> (c)), ourUp.numSamples);
        }

        juce::dsp::AudioBlock<float> refBlock (refPtr.data(), static_cast<std::size_t> (channels), static_cast<std::size_t> (n));
        reference.processSamplesDown (refBlock);
        ours.processSamplesDown (ourPtr.data(), n);

        for (int c = 0; c < channels; ++c)
        {
            int at = -1;
            ASSERT_TRUE (sameBits (ourPtr[static_cast<std::size_t> (c)], refPtr[static_cast<std::size_t> (c)], n, at))
                << "down, block " << b << " (" << n << " samples), channel " << c << ", sample " << at;
        }
        offset += n;
    }
}

namespace
{
std::vector<Case> allCases()
{
    std::vector<Case> cases;
    for (int stages = 1; stages <= 3; ++stages)
        for (int channels = 1; channels <= 2; ++channels)
            for (auto m : { Material::noise, Material::sweep, Material::silence, Material::burstThenSilence })
                cases.push_back ({ stages, channels, m });
    return cases;
}

// Test names may hold only letters, digits and underscores and must be unique. Two stages, one
// channel and the sweep give "4x_mono_sweep".
std::string caseName (const ::testing::TestParamInfo<Case>& param)
{
    static const char* materialNames[] { "noise", "sweep", "silence", "burstThenSilence" };
    return std::to_string (1 << param.param.stages) + "x_" + (param.param.channels == 1 ? "mono" : "stereo") + "_"
         + materialNames[static_cast<int> (param.param.material)];
}
} // namespace

INSTANTIATE_TEST_SUITE_P (FactorsChannelsAndMaterial, HalfBandOversamplerMatches, ::testing::ValuesIn (allCases()), caseName);

// `a` is run once to fill its filters and delays, reset, and run again on the same noise. Its
// second output must equal the first output of `b`, which has no past.
TEST (HalfBandOversampler, resetReturnsToTheStateOfAFreshOversampler)
{
    HalfBandOversampler a, b;
    a.prepare (2, 2, 64);
    b.prepare (2, 2, 64);
    const auto noise = makeMaterial (Material::noise, 2, 64);
    const float* in[2] = { noise[0].data(), noise[1].data() };
    std::vector<float> outA0 (64), outA1 (64), outB0 (64), outB1 (64);
    float* outA[2] = { outA0.data(), outA1.data() };
    float* outB[2] = { outB0.data(), outB1.data() };

    a.processSamplesUp (in, 64);
    a.processSamplesDown (outA, 64);
    a.reset();

    // Overwrites what the first pass left in `outA`, so only the pass after the reset is compared.
    a.processSamplesUp (in, 64);
    a.processSamplesDown (outA, 64);
    b.processSamplesUp (in, 64);
    b.processSamplesDown (outB, 64);

    EXPECT_EQ (0, std::memcmp (outA0.data(), outB0.data(), 64 * sizeof (float)));
    EXPECT_EQ (0, std::memcmp (outA1.data(), outB1.data(), 64 * sizeof (float)));
}
