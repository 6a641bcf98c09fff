// The key path and the shaping of the applied reduction: sidechain filter
// responses, tilt, punch, overshoot and the glide of changed settings.

#include "FetUnitTestSupport.h"
#include "dsp/FetMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <complex>
#include <numbers>
#include <vector>

using torva::dsp::FetUnit;
using torva::test::makeUnit;
using torva::test::settingsWith;

namespace
{
// Compares the level of the filtered key with textbook transfer functions, then checks what
// happens to a reduction after it has been computed. The response tests push an external sine
// through processFrame with silent audio, read keySignal and hold it against a formula evaluated
// at the same frequency. The punch and overshoot tests run two units side by side on identical
// input, so a gap between their outputs comes from the one value that differs while the stored
// laneGrDb must stay equal. The glide test counts ticks from the first frame, so no frame may run
// before its loop.
constexpr double rate = 48000.0;
constexpr double pi = std::numbers::pi;

/** Gain in dB of the unit's key filter for a sine of the given frequency,
    measured on `keySignal` in steady state over whole periods. */
double keyGainDb (FetUnit& u, double hz)
{
    // The sums below need whole cycles of the squared sine, or the ratio picks up a ripple. 50 Hz
    // gives exactly 960 frames. 15 kHz gives 3.2, rounded to 3, and 40 x 3 = 120 frames hold 37.5
    // cycles, which is still 75 whole cycles of the square.
    const int period = static_cast<int> (std::lround (rate / hz));
    // One second of run-in lets the filter transient die before anything is summed.
    const int settle = static_cast<int> (rate);
    double in = 0.0, out = 0.0;
    for (int i = 0; i < settle + 40 * period; ++i)
    {
        const auto x = static_cast<float> (std::sin (2.0 * pi * hz * i / rate));
        const float key[2] { x, x };
        float l = 0.0f, r = 0.0f;
        u.processFrame (l, r, 1.0f, key, 0.0f);
        if (i >= settle)
        {
            in += static_cast<double> (x) * static_cast<double> (x);
            out += static_cast<double> (u.keySignal[0]) * static_cast<double> (u.keySignal[0]);
        }
    }
    return 10.0 * std::log10 (out / in);
}

/** Exact responses of the key filters: the one-pole form, and
    maximally flat high-passes mapped by the prewarped bilinear transform. */
double expectedHighpassDb (int mode, double corner, double hz)
{
    // Angle per sample in radians, so the result depends on the test rate of 48 kHz.
    const double w = 2.0 * pi * hz / rate;
    if (mode == 1)
    {
        const double p = std::exp (-2.0 * pi * corner / rate);
        // The negative angle makes z a delay of one sample, so the next line reads as p (1 - z) /
        // (1 - p z) with z in the role usually written as z to the power -1.
        const std::complex<double> z = std::polar (1.0, -w);
        return 20.0 * std::log10 (std::abs (p * (1.0 - z) / (1.0 - p * z)));
    }
    // Both tangents undo the frequency warping of the bilinear transform, so omega is exactly 1 at
    // the corner. Every order then gives 1 / sqrt (2) there, which is -3.01 dB.
    const double omega = std::tan (w / 2.0) / std::tan (pi * corner / rate);
    // For the modes other than 1 the mode number is the filter order itself, 2 or 4.
    const double order = mode;
    return 20.0 * std::log10 (std::pow (omega, order) / std::sqrt (1.0 + std::pow (omega, 2.0 * order)));
}
} // namespace

TEST (FetUnitKeyPath, sidechainHighpassHasTheResponseOfItsOrder)
{
    struct Case { int slope; int mode; double corner; };
    // Slopes 0, 1 and 2 select modes 1, 2 and 4. Slope 5 lies past these and must still land on
    // mode 4.
    const std::vector<Case> cases { { 0, 1, 150.0 }, { 1, 2, 150.0 }, { 2, 4, 150.0 }, { 1, 2, 2000.0 }, { 5, 4, 600.0 } };
    for (const auto& c : cases)
        for (double ratio : { 0.25, 0.5, 1.0, 2.0, 8.0 })
        {
            // The ratios reach from two octaves below the corner to three above it: 37.5 Hz to
            // 1200 Hz for the 150 Hz corner, and up to 16 kHz for the 2 kHz one.
            const double hz = c.corner * ratio;
            auto s = settingsWith (1, 1, 4);   // no key floor below voicing 5
            s.scHpfHz = static_cast<float> (c.corner);
            s.scHpfSlope = c.slope;
            auto u = makeUnit (s, rate);
            // Checked first because the expected curve is chosen from c.mode; with another mode in
            // the unit the comparison below would say nothing useful.
            ASSERT_EQ (u.hpfMode, c.mode);
            EXPECT_NEAR (keyGainDb (u, hz), expectedHighpassDb (c.mode, c.corner, hz), 0.02)
                << "mode " << c.mode << " corner " << c.corner << " at " << hz << " Hz";
        }
}

TEST (FetUnitKeyPath, keyFloorLimitsTheHighpassTo6dBFromVoicing5)
{
    auto s = settingsWith (1, 1, 5);
    s.scHpfHz = 1000.0f;
    s.scHpfSlope = 2;
    // 50 Hz lies at about a twentieth of the corner, so the fourth-order filter takes off roughly
    // 104 dB, far beyond the 60 dB asked for.
    auto u = makeUnit (s, rate);
    // The key signal itself is filtered; the detector level has a floor.
    EXPECT_LT (keyGainDb (u, 50.0), -60.0);
    const float x = 0.5f;
    const float key[2] { x, x };
    float l = 0.0f, r = 0.0f;
    u.processFrame (l, r, 1.0f, key, 0.0f);
    // 0.5011872 is 10^(-6 / 20). The floor follows the raw key sample of this same frame, so an
    // input of 0.5 gives about 0.2506 however much the high-pass removes.
    EXPECT_FLOAT_EQ (u.keyFloorLevel[0], x * 0.5011872f);
}

TEST (FetUnitKeyPath, tiltTurnsTheKeyAroundOneKilohertz)
{
    for (float tilt : { -6.0f, -2.0f, 3.0f, 6.0f })
        for (double hz : { 20.0, 1000.0, 15000.0 })
        {
            auto s = settingsWith (1, 1, 5);
            s.scTiltDb = tilt;
            auto u = makeUnit (s, rate);
            // The split is a one-pole low-pass L: out = high x (1 - L) + low x L.
            const double p = std::exp (-2.0 * pi * 1000.0 / rate);
            const std::complex<double> z = std::polar (1.0, -2.0 * pi * hz / rate);
            const auto lowPart = (1.0 - p) / (1.0 - p * z);
            // Dividing by 40 instead of 20 gives each side half of the tilt. With a tilt of +6 dB
            // the lows drop by 3 dB and the highs rise by 3 dB.
            const double lowGain = std::pow (10.0, -static_cast<double> (tilt) / 40.0);
            const double highGain = std::pow (10.0, static_cast<double> (tilt) / 40.0);
            const double expected = 20.0 * std::log10 (std::abs (highGain * (1.0 - lowPart) + lowGain * lowPart));
            EXPECT_NEAR (keyGainDb (u, hz), expected, 0.02) << tilt << " dB at " << hz << " Hz";
            // At 20 Hz the low-pass part is almost 1, so the formula must come out near minus half
            // the tilt. This checks the expected curve itself, independently of the unit.
            if (hz == 20.0)
            {
                EXPECT_NEAR (expected, -static_cast<double> (tilt) / 2.0, 0.05);
            }
        }
}

TEST (FetUnitKeyPath, punchLetsTransientsThroughWithoutTouchingTheStoredReduction)
{
    // active states whether punch may take effect for this mask and voicing; the test sets punch
    // to 1 in every case.
    struct Case { int mask; int voicing; bool active; };
    // Punch needs a ratio of 12 or all buttons; from voicing 4 the 12:1 key is
    // recalibrated below 12.
    const std::vector<Case> cases { { 15, 5, true }, { 15, 3, true }, { 4, 1, true }, { 4, 5, false }, { 1, 5, false }, { 2, 2, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "mask " << c.mask << " voicing " << c.voicing);
        auto s = settingsWith (1, c.mask, c.voicing);
        auto plain = makeUnit (s, rate);
        // Set only after plain has been built, so the two units differ in this one field.
        s.punch = 1.0f;
        auto punchy = makeUnit (s, rate);
        ASSERT_EQ (punchy.punchActive, c.active);

        double plainPeak = 0.0, punchyPeak = 0.0;
        for (int i = 0; i < static_cast<int> (rate); ++i)
        {
            // A steady tone with a short burst every 100 ms.
            const bool burst = i % 4800 < 240;
            const float x = (burst ? 0.9f : 0.2f) * static_cast<float> (std::sin (2.0 * pi * 500.0 * i / rate));
            const float key[2] { x, x };
            float l = x, r = x, l2 = x, r2 = x;
            plain.processFrame (l, r, 1.0f, key, 0.0f);
            punchy.processFrame (l2, r2, 1.0f, key, 0.0f);
            // Exact equality, because punch may shape only the gain that is applied. If it fed
            // back into the stored reduction, the units would drift apart from here on.
            ASSERT_EQ (plain.laneGrDb[0], punchy.laneGrDb[0]) << "frame " << i;
            // Skips the burst at the very start, which meets a unit with no reduction yet, so the
            // peaks come from bursts that follow the steady tone.
            if (burst && i > 4800)
            {
                plainPeak = std::max (plainPeak, static_cast<double> (std::fabs (l)));
                punchyPeak = std::max (punchyPeak, static_cast<double> (std::fabs (l2)));
            }
        }
        // An inactive unit must match to the last bit even with punch at 1, while an active one
        // must let peaks through at least 5 % higher.
        if (c.active)
            EXPECT_GT (punchyPeak, plainPeak * 1.05);
        else
            EXPECT_EQ (punchyPeak, plainPeak);
    }
}

TEST (FetUnitKeyPath, overshootDeepensTheAttackOnlyWhileTheReductionRises)
{
    auto s = settingsWith (1, 15, 4);
    s.attackUs = 20.0f;
    auto with = makeUnit (s, rate);
    // A copy, so every constant and state is shared and the amount cleared below is the sole
    // difference.
    auto without = with;
    without.overshootAmount = 0.0f;
    ASSERT_FLOAT_EQ (with.overshootAmount, 0.7f);

    const float key[2] { 0.0f, 0.0f };
    float l = 0.0f, r = 0.0f;
    // 100 ms of silent key puts both units at rest before the step to full scale, so the rise in
    // reduction starts from nothing.
    for (int i = 0; i < 4800; ++i)
    {
        with.processFrame (l, r, 1.0f, key, 0.0f);
        without.processFrame (l, r, 1.0f, key, 0.0f);
    }
    double deepest = 0.0;
    double lastRatio = 0.0;
    for (int i = 0; i < static_cast<int> (rate); ++i)
    {
        const float loudKey[2] { 1.0f, 1.0f };
        float a = 0.1f, b = 0.1f, c = 0.1f, d = 0.1f;
        with.processFrame (a, b, 1.0f, loudKey, 0.0f);
        without.processFrame (c, d, 1.0f, loudKey, 0.0f);
        ASSERT_EQ (with.laneGrDb[0], without.laneGrDb[0]);
        // Both units get the same 0.1 at the input, so the quotient of the outputs is the extra
        // gain of the overshoot. A quotient of 0.7, for example, is about -3.1 dB.
        lastRatio = static_cast<double> (a / c);
        deepest = std::min (deepest, 20.0 * std::log10 (lastRatio));
    }
    EXPECT_LT (deepest, -3.0) << "the overshoot pulls the attack deeper";
    EXPECT_NEAR (lastRatio, 1.0, 1e-3) << "and settles once the reduction holds";
}

TEST (FetUnitKeyPath, changedDriveAndHeadroomGlideAndThenSnap)
{
    auto s = settingsWith (1, 1, 5);
    auto u = makeUnit (s, rate);
    // Changing the settings of a unit that is already prepared starts a glide; the value does not
    // jump.
    s.headroomDbfs = -6.0f;
    u.setSettings (s);
    ASSERT_TRUE (u.gliding);

    const double start = -18.0;
    const double target = -6.0;
    float l = 0.0f, r = 0.0f;
    // The first frame after prepare ticks; then one step every 16 frames.
    for (int ticks = 1; ticks <= 40; ++ticks)
    {
        for (int i = 0; i < 16; ++i)
        {
            l = r = 0.0f;
            u.processFrame (l, r, 1.0f, nullptr, 0.0f);
        }
        // Each tick closes the fraction glideStep of the remaining distance. The gap starts at 12
        // dB, so after n ticks headroom sits 12 (1 - glideStep)^n dB below the target of -6.
        const double expected = target + (start - target) * std::pow (1.0 - static_cast<double> (u.glideStep), ticks);
        ASSERT_NEAR (u.headroom.current, expected, 1e-4) << ticks;
        // The threshold and the packed vector constants must move with each tick, or the detector
        // and the audio path would work with different headrooms.
        ASSERT_FLOAT_EQ (u.thresholdDb, u.thresholdBaseDb + u.headroom.current);
        ASSERT_EQ (u.vec.headroomGain.lane1(), u.headroomGain);
    }
    // 20 ms time constant overall: well within 0.5 s everything has snapped.
    for (int i = 0; i < static_cast<int> (0.5 * rate); ++i)
        u.processFrame (l, r, 1.0f, nullptr, 0.0f);
    EXPECT_FALSE (u.gliding);
    // Compared exactly, since the exponential approach alone would only creep towards -6; the snap
    // has to write the target value.
    EXPECT_EQ (u.headroom.current, -6.0f);
    const auto version = u.version;
    // 64 frames span four tick slots of 16, so a tick that still did work would show up in the
    // version.
    for (int i = 0; i < 64; ++i)
        u.processFrame (l, r, 1.0f, nullptr, 0.0f);
    EXPECT_EQ (u.version, version) << "a finished glide repacks nothing";
}
