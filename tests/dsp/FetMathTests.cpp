// The fast level and gain approximations and the soft clips, against the
// exact functions they stand for.

#include "dsp/FetMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using namespace torva::dsp;
using namespace torva::dsp::fetmath;

// Stepping the exponent instead of x gives each decade from 1e-9 to 1e3, that is -180 dB to +60
// dB, the same ten thousand or so points. The largest absolute error in dB is kept and held
// against the limit once.
TEST (FetMath, levelFollowsDecibelsWithinItsFitOverTheDetectorRange)
{
    double worst = 0.0;
    for (double lx = -9.0; lx <= 3.0; lx += 1.0e-4)
    {
        const auto x = static_cast<float> (std::pow (10.0, lx));
        // The exact value is taken from the rounded float x and not from lx, so the rounding of
        // the argument does not count as an error of the fit.
        worst = std::max (worst, std::fabs (static_cast<double> (level (x)) - 20.0 * std::log10 (static_cast<double> (x))));
    }
    EXPECT_LT (worst, 0.008);

    struct Case { float x; float db; float tolerance; };
    // The offset seen at 1.0 comes back unchanged one octave up and one octave down: a factor of 2
    // has to add exactly 6.0206 dB, whatever the fit does in between.
    const std::vector<Case> cases {
        { 1.0f, 6.4594e-05f, 1e-8f },     // the fit is offset by a hair at 0 dB
        { 2.0f, 6.0206f + 6.4594e-05f, 1e-5f },
        { 0.5f, -6.0206f + 6.4594e-05f, 1e-5f },
        { 1.0e-9f, -180.0f, 0.008f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (level (c.x), c.db, c.tolerance) << c.x;
}

// Both errors are relative, approximation divided by exact value minus 1, because the results span
// many decades. The limit of 6.5e-4 is about 0.0056 dB.
TEST (FetMath, gainAndBoostFollowTheExactExponentialAndClampAtTheEnds)
{
    double worstGain = 0.0;
    double worstBoost = 0.0;
    // A reduction of 700 dB is a gain of 1e-35, still above the smallest normal float 2^-126 at
    // about 758.6 dB, so a relative error has a meaning over the whole sweep.
    for (double r = 0.0; r <= 700.0; r += 1.0e-3)
        worstGain = std::max (worstGain, std::fabs (static_cast<double> (gain (static_cast<float> (r))) / std::pow (10.0, -r / 20.0) - 1.0));
    for (double r = 0.0; r <= 100.0; r += 1.0e-3)
        worstBoost = std::max (worstBoost, std::fabs (static_cast<double> (boost (static_cast<float> (r))) / std::pow (10.0, r / 20.0) - 1.0));
    EXPECT_LT (worstGain, 6.5e-4);
    EXPECT_LT (worstBoost, 6.5e-4);

    struct Case { float r; float expected; };
    const std::vector<Case> cases {
        { 0.0f, 1.0f }, { -3.0f, 1.0f }, { -1.0e30f, 1.0f },  // no reduction is unity, never a boost
        { 760.0f, 0.0f }, { 1.0e30f, 0.0f },                  // below 2^-126 the gain is 0
        { 6.0206f, 0.5f },
    };
    for (const auto& c : cases)
        EXPECT_NEAR (gain (c.r), c.expected, 1e-6f) << c.r;
    // 758 dB is about 2^-125.9, just inside the cut-off. Together with the 760 dB entry above it
    // pins where the gain drops to 0.
    EXPECT_GT (gain (758.0f), 0.0f);
    // 2^128 is already past the float range, so the exponent of a huge boost must be clamped or
    // the result would be infinite.
    EXPECT_TRUE (std::isfinite (boost (1.0e30f)));
}

TEST (FetMath, softClipAndItsAntiderivativeAreContinuousAndLimited)
{
    struct Case { float x; float clip; float integral; };
    // Inside -1..1 the clip is x - x^3/3 and its integral x^2/2 - x^4/12; outside they are +-2/3
    // and 2|x|/3 - 1/4. The integrals must join at 1: 1/2 - 1/12 and 2/3 - 1/4 are both 5/12.
    const std::vector<Case> cases {
        { 0.0f, 0.0f, 0.0f },
        { 0.5f, 0.5f - 0.125f / 3.0f, 0.125f - 0.0625f / 12.0f },
        { -0.5f, -0.5f + 0.125f / 3.0f, 0.125f - 0.0625f / 12.0f },
        { 1.0f, 2.0f / 3.0f, 5.0f / 12.0f },
        { -1.0f, -2.0f / 3.0f, 5.0f / 12.0f },
        { 3.0f, 2.0f / 3.0f, 2.0f - 0.25f },
        { -3.0f, -2.0f / 3.0f, 2.0f - 0.25f },
    };
    for (const auto& c : cases)
    {
        EXPECT_FLOAT_EQ (softClip (c.x), c.clip) << c.x;
        EXPECT_FLOAT_EQ (softClipIntegral (c.x), c.integral) << c.x;
        // The clip is odd and its integral even, so with x and -x in the lanes the clip changes
        // sign in lane 1 while the integral stays the same.
        const auto v = Vec4::lanes (c.x, -c.x);
        EXPECT_FLOAT_EQ (softClip (v).lane0(), c.clip) << c.x;
        EXPECT_FLOAT_EQ (softClip (v).lane1(), -c.clip) << c.x;
        EXPECT_FLOAT_EQ (softClipIntegral (v).lane1(), c.integral) << c.x;
    }
}

TEST (FetMath, antiAliasedClipIsTheMeanOfTheClipBetweenSuccessiveInputs)
{
    struct Case { float previous; float x; };
    const std::vector<Case> cases {
        { 0.1f, 0.4f }, { -0.9f, 0.95f }, { 0.5f, 2.5f }, { -4.0f, 3.0f }, { 1.5f, 1.50005f }, { 0.3f, 0.3f }, { 2.0f, 2.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.previous << " -> " << c.x);
        // Reference: the mean of the clip over [previous, x] by fine integration.
        double mean = 0.0;
        // The difference quotient of the integral is 0/0 for equal inputs and loses its digits for
        // close ones, so here the clip at the midpoint is the reference. The steps 1.5 to 1.50005,
        // 0.3 to 0.3 and 2 to 2 come this way.
        if (std::fabs (c.x - c.previous) < 1e-4f)
        {
            mean = softClip ((c.x + c.previous) / 2.0f);
        }
        else
        {
            constexpr int steps = 200000;
            for (int i = 0; i < steps; ++i)
            {
                const double t = static_cast<double> (c.previous) + (static_cast<double> (c.x) - static_cast<double> (c.previous)) * (i + 0.5) / steps;
                const double tc = std::clamp (t, -1.0, 1.0);
                mean += tc - tc * tc * tc / 3.0;
            }
            mean /= steps;
        }
        auto p = Vec4::broadcast (c.previous);
        // fp has to hold the integral at p before the call. The call then moves both on to x,
        // ready for the next sample.
        auto fp = softClipIntegral (p);
        const auto y = antiAliasedClip (Vec4::broadcast (c.x), p, fp, true);
        EXPECT_NEAR (y.lane0(), mean, 2e-5);
        EXPECT_NEAR (y.lane1(), mean, 2e-5);
        EXPECT_EQ (p.lane0(), c.x);
        EXPECT_EQ (fp.lane0(), softClipIntegral (c.x));

        // Without anti-aliasing the clip is direct, and the history still follows.
        auto p2 = Vec4::broadcast (c.previous);
        auto fp2 = softClipIntegral (p2);
        EXPECT_EQ (antiAliasedClip (Vec4::broadcast (c.x), p2, fp2, false).lane0(), softClip (c.x));
        EXPECT_EQ (p2.lane0(), c.x);
    }

    // Lanes decide their own branch: one lane steady, the other jumping.
    auto p = Vec4::lanes (2.0f, -3.0f);
    auto fp = softClipIntegral (p);
    // Lane 0 does not move and must give the clip at 2, which is 2/3. Lane 1 goes from -3 to 3,
    // where the integral is 1.75 at both ends, so its mean is 0 / 6 = 0.
    const auto y = antiAliasedClip (Vec4::lanes (2.0f, 3.0f), p, fp, true);
    EXPECT_FLOAT_EQ (y.lane0(), 2.0f / 3.0f);
    EXPECT_NEAR (y.lane1(), 0.0f, 1e-6f);
}

TEST (FetMath, fourWideLevelAndExponentialEqualTheScalarFormsBitForBit)
{
    // Every input class the detector can meet: ordinary values on both sides
    // of each integer exponent, the clamps at -126 and 127, integers (where
    // truncation is already the floor), denormal and huge magnitudes, NaN
    // and the infinities.
    std::vector<float> inputs { -126.0f, -125.99999f, -126.00001f, 127.0f, 126.99999f, 127.5f, 1.0e30f, -1.0e30f,
                                0.0f, -0.0f, 1.0f, -1.0f, 1.0e-40f, 3.4e38f, std::numeric_limits<float>::quiet_NaN(),
                                std::numeric_limits<float>::infinity(), -std::numeric_limits<float>::infinity() };
    for (float y = -140.0f; y < 140.0f; y += 0.01337f)
        inputs.push_back (y);

    // Comparing bytes lets a NaN match the same NaN and tells 0.0 from -0.0; the == operator would
    // do the opposite in both cases.
    const auto same = [] (float a, float b) { return std::memcmp (&a, &b, sizeof a) == 0; };
    // The window moves by one value, not by four, so apart from the three values at each end every
    // input passes through all four lanes.
    for (std::size_t i = 0; i + 4 <= inputs.size(); ++i)
    {
        alignas (16) float in[4] { inputs[i], inputs[i + 1], inputs[i + 2], inputs[i + 3] };
        alignas (16) float powers[4];
        _mm_store_ps (powers, exp2Poly (Vec4 { _mm_load_ps (in) }).v);

        alignas (16) float magnitudes[4];
        // The added 1e-9 keeps the argument of the logarithm above zero: an input of 0 becomes
        // 1e-9, or -180 dB.
        for (int k = 0; k < 4; ++k)
            magnitudes[k] = std::fabs (in[k]) + 1.0e-9f;
        alignas (16) float levels[4];
        _mm_store_ps (levels, level (Vec4 { _mm_load_ps (magnitudes) }).v);

        for (int k = 0; k < 4; ++k)
        {
            EXPECT_TRUE (same (powers[k], exp2Poly (in[k]))) << in[k];
            // NaN and the infinities are compared for the exponential alone; for the level the two
            // forms are held equal on finite magnitudes.
            if (std::isfinite (magnitudes[k]))
            {
                EXPECT_TRUE (same (levels[k], level (magnitudes[k]))) << magnitudes[k];
            }
        }
    }
}
