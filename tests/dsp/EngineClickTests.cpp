// A parameter changed while the host plays in real time must never click:
// gains ramp, structural changes crossfade, and anything that moves the
// delays of the paths (the factor, CATCH, the render factor's pad) fades out
// and back in. A click shows as a jump in the second difference of a low
// tone, which is tiny while the tone runs smoothly.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <vector>

using torva::dsp::Engine;
using torva::test::preparedEngine;

namespace
{
constexpr double rate = 48000.0;
constexpr int block = 256;

/** The largest second difference over both channels of a stretch. */
float largestSecondDifference (const std::vector<float>& left, const std::vector<float>& right, std::size_t from,
                               std::size_t to)
{
    float largest = 0.0f;
    for (const auto* ch : { &left, &right })
        for (std::size_t i = std::max<std::size_t> (from, 2); i < to; ++i)
            largest = std::max (largest, std::fabs ((*ch)[i] - 2.0f * (*ch)[i - 1] + (*ch)[i - 2]));
    return largest;
}
} // namespace

TEST (EngineClicks, changingAParameterWhilePlayingNeverStepsTheWaveform)
{
    struct Case
    {
        const char* what;
        std::function<void (Engine::Settings&)> from;
        std::function<void (Engine::Settings&)> to;
    };
    const auto none = [] (Engine::Settings&) {};
    // The live factor is 2x throughout; a render factor of 4x or 8x pads it.
    const std::vector<Case> cases {
        { "render factor 4x", none, [] (auto& s) { s.osRender = 2; } },
        { "render factor 8x at 1x", [] (auto& s) { s.os = 0; }, [] (auto& s) { s.osRender = 3; } },
        { "render factor back to the live one", [] (auto& s) { s.osRender = 3; }, [] (auto& s) { s.osRender = 0; } },
        { "live factor 4x", none, [] (auto& s) { s.os = 2; } },
        { "TRACKING", none, [] (auto& s) { s.tracking = true; } },
        { "CATCH on", none, [] (auto& s) { s.catchMs = 1.0f; } },
        { "keys 4 and 3", none, [] (auto& s) { s.unit.ratioMask = 12; } },
        { "ATTACK to OFF", none, [] (auto& s) { s.unit.colorOnly = true; } },
        { "input +6 dB", none, [] (auto& s) { s.inputDb += 6.0f; } },
        { "output -6 dB", none, [] (auto& s) { s.outputDb = -6.0f; } },
        { "mix half", none, [] (auto& s) { s.mix = 0.5f; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Engine::Settings s;
        c.from (s);
        auto e = preparedEngine (s, rate, block);
        auto changed = s;
        c.to (changed);

        const int before = static_cast<int> (0.5 * rate) / block;
        const int after = static_cast<int> (0.3 * rate) / block;
        std::vector<float> left, right;
        juce::AudioBuffer<float> b (2, block);
        for (int k = 0; k < before + after; ++k)
        {
            for (int i = 0; i < block; ++i)
            {
                const auto t = static_cast<double> (k * block + i) / rate;
                const auto x = 0.25f * static_cast<float> (std::sin (2.0 * 3.141592653589793 * 100.0 * t));
                b.setSample (0, i, x);
                b.setSample (1, i, x);
            }
            e->setSettings (k < before ? s : changed, false);
            e->process (b, 2, nullptr);
            left.insert (left.end(), b.getReadPointer (0), b.getReadPointer (0) + block);
            right.insert (right.end(), b.getReadPointer (1), b.getReadPointer (1) + block);
        }

        const auto change = static_cast<std::size_t> (before * block);
        const float steady = largestSecondDifference (left, right, change - static_cast<std::size_t> (0.2 * rate), change);
        const float around = largestSecondDifference (left, right, change, left.size());
        ASSERT_GT (steady, 0.0f);
        EXPECT_LT (around / steady, 5.0f) << "steady " << steady << ", after the change " << around;
    }
}

TEST (EngineClicks, aRenderFactorChangeInRealTimeFadesAndTheLatencyFollowsIt)
{
    Engine::Settings s;
    auto e = preparedEngine (s, rate, block);
    const int latency = e->latencySamples;

    auto render = s;
    render.osRender = 3;   // 8x offline: the live 2x path gets a pad
    e->setSettings (render, false);
    EXPECT_GT (e->latencySamples, latency);
    EXPECT_EQ (e->factorLog2, 1) << "the live factor stays";
    EXPECT_EQ (e->appliedPad, 0) << "the pad waits for the fade-out";
    EXPECT_EQ (e->fadeOutRemaining, 960);

    // Turned back half way: the fade turns round and nothing moved.
    juce::AudioBuffer<float> b (2, 480);
    b.clear();
    e->process (b, 2, nullptr);
    e->setSettings (s, false);
    EXPECT_EQ (e->latencySamples, latency);
    EXPECT_EQ (e->fadeOutRemaining, 0);
    EXPECT_EQ (e->fadeInRemaining, 480);

    // Through to the end: the pad and the dry path's delay land together
    // once the fade-out is over, and a 20 ms fade-in follows.
    e->process (b, 2, nullptr);
    for (int k = 0; k < 3; ++k)
    {
        e->setSettings (render, false);
        e->process (b, 2, nullptr);
        EXPECT_EQ (e->appliedPad == 0, k < 2) << "block " << k;
    }
    EXPECT_EQ (e->appliedPad, e->latencySamples - latency);
    EXPECT_EQ (e->appliedLatency, e->latencySamples);
    EXPECT_EQ (e->fadeInLength, 960);
    EXPECT_EQ (e->factorLog2, 1);
}
