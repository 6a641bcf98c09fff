// Gains and mixes ramp instead of jumping: a wrong step clicks, a ramp that
// never lands leaves the engine awake, and a multiplicative ramp through 0
// would compute 0 x infinity.

#include "dsp/EngineSmoother.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using torva::dsp::EngineSmoother;

TEST (EngineSmoother, rampsLandExactlyOnTheirTargetAfterTheRampLength)
{
    struct Case { EngineSmoother::Kind kind; float from; float to; int length; };
    const std::vector<Case> cases {
        { EngineSmoother::Kind::linear, 0.0f, 1.0f, 959 },
        { EngineSmoother::Kind::linear, 1.0f, 0.25f, 7 },
        { EngineSmoother::Kind::multiplicative, 1.0f, 2.0f, 960 },
        { EngineSmoother::Kind::multiplicative, 1.0f, 0.0f, 100 },  // to silence
        { EngineSmoother::Kind::multiplicative, 0.0f, 0.5f, 100 },  // from silence
        { EngineSmoother::Kind::multiplicative, 1.0f, 3.0f, 1 },
    };
    for (const auto& c : cases)
    {
        EngineSmoother s (c.kind, c.from);
        s.setRampLength (c.length);
        s.setTarget (c.to);
        float previous = c.from;
        for (int i = 0; i < c.length; ++i)
        {
            const float v = s.next();
            ASSERT_TRUE (std::isfinite (v));
            // Monotonic towards the target: never overshoots, never turns back.
            EXPECT_LE ((v - previous) * (c.to - c.from), (c.to - c.from) * (c.to - c.from)) << i;
            EXPECT_GE ((v - previous) * (c.to - c.from), 0.0f) << i;
            previous = v;
        }
        EXPECT_EQ (previous, c.to);
        EXPECT_FALSE (s.isRamping());
        EXPECT_EQ (s.next(), c.to);
    }
}

TEST (EngineSmoother, aMultiplicativeRampIsLinearInDecibels)
{
    EngineSmoother s (EngineSmoother::Kind::multiplicative, 1.0f);
    s.setRampLength (100);
    s.setTarget (std::pow (10.0f, 12.0f / 20.0f));
    for (int i = 1; i < 100; ++i)
        EXPECT_NEAR (20.0f * std::log10 (s.next()), 12.0f * static_cast<float> (i) / 100.0f, 2.0e-4f) << i;
}

TEST (EngineSmoother, aTargetEqualWithinFloatPrecisionDoesNotRestartTheRamp)
{
    EngineSmoother s (EngineSmoother::Kind::linear, 0.0f);
    s.setRampLength (10);
    s.setTarget (1.0f);
    for (int i = 0; i < 4; ++i)
        s.next();
    s.setTarget (std::nextafter (1.0f, 2.0f));
    EXPECT_EQ (s.getStepsLeft(), 6);
    s.setTarget (0.5f);
    EXPECT_EQ (s.getStepsLeft(), 10);
}

TEST (EngineSmoother, withoutARampLengthANewTargetAppliesAtOnce)
{
    EngineSmoother s (EngineSmoother::Kind::multiplicative, 1.0f);
    s.setTarget (4.0f);
    EXPECT_FALSE (s.isRamping());
    EXPECT_EQ (s.getCurrent(), 4.0f);
    EXPECT_EQ (s.next(), 4.0f);
}
