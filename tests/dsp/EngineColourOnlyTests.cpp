// ATTACK turned to OFF: the unit colours the sound and does not compress.
// From voicing 2 on, the colour stages are driven at the level compression
// would have produced; the output must still follow the input's level, and
// the gain-reduction meter, which reads 0, must be telling the truth.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using torva::dsp::Engine;
using torva::test::preparedEngine;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 480;          // 10 ms: one level reading per block
constexpr int stepBlock = 50;       // the step comes 0.5 s in
constexpr int blocks = 150;         // and lasts 1 s

/** The colour stages' own saturation at -10 dBFS (8 dB above the default
    headroom) costs up to 0.08 dB; a colour mode that compressed was 10 dB
    short a second after the step. */
constexpr double colourToleranceDb = 0.15;

double levelDb (const juce::AudioBuffer<float>& b)
{
    double sum = 0.0;
    for (int c = 0; c < b.getNumChannels(); ++c)
        for (int i = 0; i < b.getNumSamples(); ++i)
        {
            const auto x = static_cast<double> (b.getSample (c, i));
            sum += x * x;
        }
    return 10.0 * std::log10 (sum / (b.getNumChannels() * b.getNumSamples()) + 1.0e-30);
}
} // namespace

TEST (EngineColourOnly, aTwentyDecibelStepComesOutTwentyDecibelsLouderWithTheMeterAtZero)
{
    for (int voicing = 1; voicing <= 5; ++voicing)
        for (int mask : { 1, 4, 9, 15 })
            for (int os : { 0, 1 })
            {
                SCOPED_TRACE (testing::Message() << "voicing " << voicing << ", keys " << mask << ", os " << os);
                Engine::Settings s;
                s.unit.colorOnly = true;
                s.unit.voicing = voicing;
                s.unit.ratioMask = mask;
                s.os = os;
                auto e = preparedEngine (s, rate, block);

                std::vector<double> levels;
                juce::AudioBuffer<float> b (2, block);
                for (int k = 0; k < blocks; ++k)
                {
                    const float amplitude = k < stepBlock ? 0.0316228f : 0.316228f;   // -30, then -10 dBFS
                    for (int i = 0; i < block; ++i)
                    {
                        const auto t = static_cast<double> (k * block + i) / rate;
                        const auto x = amplitude * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 1000.0 * t));
                        b.setSample (0, i, x);
                        b.setSample (1, i, 0.9f * x);
                    }
                    e->setSettings (s, false);
                    ASSERT_EQ (e->process (b, 2, nullptr), 0.0f) << "block " << k;
                    levels.push_back (levelDb (b));
                }

                const double before = levels[stepBlock - 1];
                EXPECT_NEAR (levels[stepBlock - 10], before, 0.01) << "settled before the step";
                // From the first whole block after the step (the latency is a
                // few samples) to the end, including the 50 ms where a
                // compressing colour mode overshot most.
                for (int k = stepBlock + 1; k < blocks; ++k)
                    ASSERT_NEAR (levels[static_cast<std::size_t> (k)] - before, 20.0, colourToleranceDb) << "block " << k;
            }
}
