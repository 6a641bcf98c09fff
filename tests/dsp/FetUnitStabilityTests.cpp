// The internal key closes a loop over one frame: the detector sees its own
// reduction a frame later. At the lowest unit rates (1x and TRACKING) a fast
// attack on a steep key combination stepped far past the reduction its key
// called for (50 dB for a 21 dB steady reduction) and rang. A square step
// into every key combination at every attack setting must settle no worse
// than the same step did at 2x, and must not ring once settled.

#include "EngineTestSupport.h"
#include "FetUnitTestSupport.h"
#include "dsp/FetMath.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>

using torva::dsp::Engine;
using torva::dsp::FetUnit;
using torva::test::makeUnit;
using torva::test::settingsWith;

namespace
{
constexpr std::array<float, 9> attacks { 20.0f, 30.0f, 40.0f, 60.0f, 80.0f, 150.0f, 250.0f, 500.0f, 800.0f };

/** The worst figures of each key combination (index = mask) over these
    attack settings, at 0 and -10 dBFS, measured at 2x before the loop was
    bounded (voicing 5, Rev D/LN), rounded up to 0.1 dB with at least
    0.05 dB to spare: the peak reduction
    over the steady one, and the steady ripple that the square's edges and
    the release leave. */
constexpr std::array<float, 16> overshootAt2x { 0.0f, 0.6f, 0.7f, 1.0f, 0.7f, 1.8f, 1.7f, 1.3f, 0.8f, 4.8f, 1.3f, 1.3f, 1.3f, 1.4f, 1.5f, 0.4f };
constexpr std::array<float, 16> rippleAt2x { 0.0f, 0.2f, 0.2f, 0.2f, 0.3f, 0.3f, 0.3f, 0.4f, 0.3f, 0.6f, 0.4f, 0.5f, 0.4f, 0.7f, 0.8f, 0.1f };

struct StepFigures
{
    float peak = 0.0f;     // largest reduction after the step, dB
    float steady = 0.0f;   // mean reduction over the last 0.2 s
    float ripple = 0.0f;   // its range over the last 0.2 s
};

/** Reduction figures of a 100 Hz square switched on after 0.1 s of silence
    and held for 1 s; `frame` runs one frame and returns the reduction. */
template <typename Frame>
StepFigures squareStep (double rate, float amplitude, Frame&& frame)
{
    const int silent = static_cast<int> (0.1 * rate);
    const int total = static_cast<int> (1.1 * rate);
    const int settled = total - static_cast<int> (0.2 * rate);
    const int period = static_cast<int> (std::lround (rate / 100.0));
    StepFigures f;
    float low = 1.0e9f, high = -1.0e9f;
    double sum = 0.0;
    for (int i = 0; i < total; ++i)
    {
        const float x = i < silent ? 0.0f : ((i - silent) % period < period / 2 ? amplitude : -amplitude);
        const float g = frame (x);
        f.peak = std::max (f.peak, g);
        if (i >= settled)
        {
            low = std::min (low, g);
            high = std::max (high, g);
            sum += static_cast<double> (g);
        }
    }
    f.steady = static_cast<float> (sum / (total - settled));
    f.ripple = high - low;
    return f;
}

StepFigures unitStep (const FetUnit::Settings& s, double rate, bool oversampled, float amplitude)
{
    auto u = makeUnit (s, rate, oversampled);
    return squareStep (rate, amplitude, [&u] (float x) {
        float l = x, r = x;
        u.processFrame (l, r, 1.0f, nullptr, 0.0f);
        return std::max (u.laneGrDb[0], u.laneGrDb[1]);
    });
}

bool printing()
{
    return std::getenv ("TORVA_PRINT_STEP_TABLES") != nullptr;
}

void expectSettled (const StepFigures& f, int mask)
{
    const auto m = static_cast<std::size_t> (mask);
    EXPECT_LE (f.peak - f.steady, overshootAt2x[m]) << "peak " << f.peak << ", steady " << f.steady;
    EXPECT_LE (f.ripple, rippleAt2x[m]) << "steady " << f.steady;
}
} // namespace

TEST (FetUnitStability, aSquareStepAtOneTimesSettlesAsItDidAtTwoTimesForEveryKeyCombinationAndAttack)
{
    for (float amplitude : { 1.0f, 0.316228f })
    {
        if (printing())
            std::printf ("1x, voicing 5, Rev D/LN, square step to %.0f dBFS: peak/steady reduction (dB) by attack (us)\n",
                         20.0 * std::log10 (static_cast<double> (amplitude)));
        for (int mask = 1; mask <= 15; ++mask)
        {
            if (printing())
                std::printf ("keys %2d:", mask);
            for (float attack : attacks)
            {
                auto s = settingsWith (1, mask, 5);
                s.attackUs = attack;
                const auto f = unitStep (s, 48000.0, false, amplitude);
                if (printing())
                    std::printf (" %5.1f/%4.1f", static_cast<double> (f.peak), static_cast<double> (f.steady));
                SCOPED_TRACE (testing::Message() << "keys " << mask << ", attack " << attack << " us, amplitude " << amplitude);
                EXPECT_GT (f.steady, 5.0f) << "the step compresses";
                expectSettled (f, mask);
            }
            if (printing())
                std::printf ("\n");
        }
    }
}

TEST (FetUnitStability, everyVoicingAndEraSettlesAtOneTimesWithoutRinging)
{
    for (int voicing = 1; voicing <= 5; ++voicing)
        for (int era : { 0, 2, 3 })
            for (int mask = 1; mask <= 15; ++mask)
                for (float attack : { 20.0f, 60.0f, 250.0f })
                {
                    auto s = settingsWith (era, mask, voicing);
                    s.attackUs = attack;
                    const auto f = unitStep (s, 44100.0, false, 1.0f);
                    SCOPED_TRACE (testing::Message() << "voicing " << voicing << ", era " << era << ", keys " << mask
                                                     << ", attack " << attack << " us");
                    const auto reference = unitStep (s, 88200.0, true, 1.0f);
                    // No worse than 2x, and never the runaway steps of old.
                    EXPECT_LE (f.peak - f.steady, std::max (reference.peak - reference.steady, 0.0f) + 0.5f);
                    EXPECT_LE (f.ripple, reference.ripple + 0.2f) << "steady " << f.steady;
                }
}

TEST (FetUnitStability, trackingSettlesOnASquareStepAsTwoTimesDid)
{
    // TRACKING runs the units at the host rate: the steepest combination at
    // the fastest attack, read through the meter the user sees.
    for (int mask : { 5, 6, 9 })
    {
        Engine::Settings s;
        s.tracking = true;
        s.unit.ratioMask = mask;
        s.unit.attackUs = 20.0f;
        s.inputDb = 24.0f;
        auto e = torva::test::preparedEngine (s, 48000.0, 48);
        ASSERT_EQ (e->factorLog2, 0);
        ASSERT_EQ (e->latencySamples, 0);

        juce::AudioBuffer<float> b (2, 48);
        int phase = 0;
        const auto f = squareStep (1000.0, 1.0f, [&] (float x) {
            // One 1 ms block per step: the meter reads each block's peak.
            for (int i = 0; i < 48; ++i, ++phase)
            {
                const float v = x == 0.0f ? 0.0f : (phase % 480 < 240 ? 1.0f : -1.0f);
                b.setSample (0, i, v);
                b.setSample (1, i, v);
            }
            e->setSettings (s, false);
            return e->process (b, 2, nullptr);
        });
        SCOPED_TRACE (testing::Message() << "TRACKING, keys " << mask);
        EXPECT_GT (f.steady, 5.0f);
        expectSettled (f, mask);
    }
}

TEST (FetUnitStability, anExternalKeyHasNoLoopAndKeepsItsFullAttackSpeed)
{
    // Keys 1+4 at the fastest attack at 1x: the bound slows the internal
    // key's steps, but an external key's first step is the set attack's.
    auto s = settingsWith (1, 9, 5);
    s.attackUs = 20.0f;
    auto u = makeUnit (s, 48000.0);
    ASSERT_GT (u.feedbackAttackCoef, u.attackCoef);

    const float key[2] { 1.0f, 1.0f };
    float l = 1.0f, r = 1.0f;
    u.processFrame (l, r, 1.0f, key, 0.0f);
    const float over = torva::dsp::fetmath::level (1.0f + 1.0e-9f) - u.thresholdDb;
    ASSERT_GT (over, u.ratioRow.kneeDb / 2.0f);
    const float target = (1.0f - 1.0f / u.ratioRow.ratio) * over;
    EXPECT_NEAR (u.laneGrDb[0], target * (1.0f - u.attackCoef), 1.0e-3f);
}
