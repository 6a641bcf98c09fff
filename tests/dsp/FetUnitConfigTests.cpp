// Configuration of the FET unit: the row corrections per voicing, the part
// tolerance, change detection, ballistics time constants, the sidechain
// filter and the feature bits.

#include "FetUnitTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

using torva::dsp::FetUnit;
using torva::test::makeUnit;
using torva::test::settingsWith;

namespace
{
// One-pole coefficient for a time constant: after that many seconds a step has closed all but 1/e
// of its distance. For example 1.75 ms at 48 kHz is 84 samples and gives exp(-1/84), about
// 0.98817. The work is done in double and rounded to float once, at the end.
float coefFor (double seconds, double sampleRate)
{
    return static_cast<float> (std::exp (-1.0 / (seconds * sampleRate)));
}
} // namespace

TEST (FetUnitConfig, voicingCorrectionsReshapeTheSelectedRow)
{
    struct Case { int era; int mask; int voicing; float ratio; float thresholdOffsetDb; float releaseScale; };
    // From voicing 4 on, the squeeze acts on the part of the ratio above 1, so 1:1 would stay 1:1.
    // For era 1 with mask 3, 10 * 1.124 = 11.24 becomes 10.24 * 0.93 + 1 = 10.5232. All buttons
    // take a plain factor of 0.75 instead, 17 * 1.22 * 0.75 = 15.555, and there voicings 4 and 5
    // differ just in the release scale. Single keys that have an entry of their own, such as 5.26
    // or 8.71, replace ratio and threshold offset outright.
    const std::vector<Case> cases {
        { 1, 1, 1, 4.0f, 0.0f, 1.0f },
        { 1, 9, 1, 18.0f, 6.0f, 0.7f },
        { 0, 9, 2, 18.0f * 2.015f, 6.0f, 0.7f },
        { 2, 15, 3, 17.0f * 1.22f, 0.0f, 0.035f },
        { 1, 1, 4, 3.79f, 0.0f, 1.0f },                      // 4:1 keeps its row, squeezed
        { 1, 2, 5, 5.26f, 0.69f, 1.0f },
        { 0, 4, 4, 6.6f, 1.37f, 1.0f },
        { 2, 8, 5, 8.71f, 2.77f, 1.0f },
        { 1, 3, 4, (10.0f * 1.124f - 1.0f) * 0.93f + 1.0f, 3.5f, 1.15f },
        { 1, 15, 4, 17.0f * 1.22f * 0.75f, 2.5f, 0.0175f },
        { 1, 15, 5, 17.0f * 1.22f * 0.75f, 2.5f, 0.175f },
        { 1, 40, 5, 17.0f * 1.22f * 0.75f, 2.5f, 0.175f },    // clamped to all buttons
        { 1, -3, 5, 1.0f, 0.0f, 1.0f },                      // clamped to no key
        { 3, 1, 5, (2.0f * 1.053f - 1.0f) * 0.93f + 1.0f, -1.0f, 1.0f }, // AE's first key has no entry
        { 3, 2, 4, (4.0f * 0.975f - 1.0f) * 0.93f + 1.0f, 0.0f, 1.0f },
        { 3, 4, 5, 5.26f, 0.69f, 1.0f },
        { 9, 8, 5, 8.71f, 2.77f, 1.0f },
        { 3, 15, 5, 17.0f * 0.914f * 0.75f, 2.5f, 0.175f },
        { -2, 0, 5, 1.0f, 0.0f, 1.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "era " << c.era << " mask " << c.mask << " voicing " << c.voicing);
        FetUnit u;
        // The row is chosen by setSettings alone; no prepare with a sample rate is needed before
        // it can be read.
        u.setSettings (settingsWith (c.era, c.mask, c.voicing));
        EXPECT_FLOAT_EQ (u.ratioRow.ratio, c.ratio);
        EXPECT_FLOAT_EQ (u.ratioRow.thresholdOffsetDb, c.thresholdOffsetDb);
        EXPECT_FLOAT_EQ (u.ratioRow.releaseScale, c.releaseScale);
        // A ratio of exactly 1, which is what no key gives, has to switch compression off
        // altogether.
        EXPECT_EQ (u.compressing, c.ratio > 1.0f);
    }
}

TEST (FetUnitConfig, serial412GivesItsKnownDeviationsAndVintageTriplesThem)
{
    // The first index is the lane. Each lane has its own six values, so the two channels of one
    // serial differ from each other.
    const FetUnit::ToleranceDeviations expected[2] {
        { 0.451934f, 0.432790f, -0.277537f, 0.088592f, 0.779758f, -0.525061f },
        { 0.849744f, 0.978420f, -0.815601f, 0.088772f, 0.440670f, 0.334344f },
    };
    for (unsigned lane = 0; lane < 2; ++lane)
    {
        SCOPED_TRACE (lane);
        const auto light = FetUnit::toleranceDeviations (1, 412, lane);
        const auto& e = expected[lane];
        const float light6[] { light.d0, light.d1, light.k0, light.k1, light.k2, light.k3 };
        const float want6[] { e.d0, e.d1, e.k0, e.k1, e.k2, e.k3 };
        for (int i = 0; i < 6; ++i)
        {
            // The expected values are written to six decimals, so both sides are scaled by a
            // million and rounded before an exact comparison: 0.451934 becomes 451934.
            const double roundedToSix = std::round (static_cast<double> (light6[i]) * 1.0e6);
            EXPECT_EQ (roundedToSix, std::round (static_cast<double> (want6[i]) * 1.0e6)) << "value " << i;
        }

        // Settings above 2 must act like 2. The exact comparison also demands that the tripled
        // value is a single multiplication of the same draw, not a fresh draw with a wider range.
        for (int tolerance : { 2, 3, 99 })
        {
            const auto vintage = FetUnit::toleranceDeviations (tolerance, 412, lane);
            EXPECT_EQ (vintage.d0, 3.0f * light.d0);
            EXPECT_EQ (vintage.d1, 3.0f * light.d1);
            EXPECT_EQ (vintage.k0, 3.0f * light.k0);
            EXPECT_EQ (vintage.k1, 3.0f * light.k1);
            EXPECT_EQ (vintage.k2, 3.0f * light.k2);
            EXPECT_EQ (vintage.k3, 3.0f * light.k3);
        }
    }
}

TEST (FetUnitConfig, specialSerialsAndToleranceOffGiveFixedDeviations)
{
    // Comparing bytes also tells 0.0 from -0.0. Switched off, the tolerance must therefore give
    // true positive zeros; multiplying a negative deviation by 0 would leave -0.0 and fail.
    auto same = [] (const FetUnit::ToleranceDeviations& a, const FetUnit::ToleranceDeviations& b) {
        return std::memcmp (&a, &b, sizeof (a)) == 0;
    };
    const FetUnit::ToleranceDeviations zero {};
    for (unsigned lane = 0; lane < 2; ++lane)
    {
        SCOPED_TRACE (lane);
        for (int tolerance : { 1, 2 })
        {
            // Serial 1967 has to behave exactly as serial 5252, and serial 1 is the unit without
            // any deviation, at both strengths of the tolerance.
            EXPECT_TRUE (same (FetUnit::toleranceDeviations (tolerance, 1967, lane),
                               FetUnit::toleranceDeviations (tolerance, 5252, lane)));
            EXPECT_TRUE (same (FetUnit::toleranceDeviations (tolerance, 1, lane), zero));
        }
        // Tolerance 0 or less wins over the serial, including those that have a fixed set of their
        // own.
        for (int serial : { 1, 412, 733, 1967, 9999, -5, std::numeric_limits<int>::min() })
            for (int tolerance : { 0, -1 })
                EXPECT_TRUE (same (FetUnit::toleranceDeviations (tolerance, serial, lane), zero)) << serial;
    }

    // This serial has a fixed set for lane 0 and none for lane 1, so the two lanes differ by the
    // full lane 0 deviation. Two of its values sit right at the limit of 3.
    const auto lane0 = FetUnit::toleranceDeviations (2, 733, 0);
    EXPECT_EQ (lane0.d0, 3.0f);
    EXPECT_FLOAT_EQ (lane0.d1, 1.8f);
    EXPECT_FLOAT_EQ (lane0.k0, -1.2f);
    EXPECT_EQ (lane0.k1, 0.0f);
    EXPECT_EQ (lane0.k2, 0.0f);
    EXPECT_EQ (lane0.k3, 3.0f);
    EXPECT_TRUE (same (FetUnit::toleranceDeviations (2, 733, 1), zero));

    // Extreme serials stay within the spread (the generator wraps, never overflows).
    for (int serial : { std::numeric_limits<int>::min(), -1, std::numeric_limits<int>::max() })
    {
        const auto d = FetUnit::toleranceDeviations (2, serial, 1);
        for (float x : { d.d0, d.d1, d.k0, d.k1, d.k2, d.k3 })
            EXPECT_LE (std::fabs (x), 3.0f) << serial;
    }
}

TEST (FetUnitConfig, toleranceReachesTheLaneConstants)
{
    auto s = settingsWith (1, 1, 5);
    for (int serial : { 412, 733, 5 })
    {
        SCOPED_TRACE (serial);
        s.unitSerial = serial;
        s.tolerance = 0;
        // With the tolerance off, the factors must be exactly 1 and not just close to it, whatever
        // the serial says, so a nominal unit is not coloured by rounding.
        const auto nominal = makeUnit (s, 48000.0);
        for (unsigned n = 0; n < 2; ++n)
        {
            EXPECT_EQ (nominal.tolDrive[n], 1.0f);
            EXPECT_EQ (nominal.tolTrim[n], 1.0f);
            // The corner here is 10 * 0.6 = 6 Hz, a pole of about 0.99921. The comparison is
            // exact, so the expression keeps to float and to this order of factors; doing it in
            // double could change the last bit.
            EXPECT_EQ (nominal.lowCutPole[n], std::exp (-2.0f * 3.14159265f * 10.0f * 0.6f / 48000.0f));
        }

        s.tolerance = 2;
        const auto off = makeUnit (s, 48000.0);
        for (unsigned n = 0; n < 2; ++n)
        {
            const auto d = FetUnit::toleranceDeviations (2, serial, n);
            // Serial 733 shows the sizes in lane 0: d0 = 3 gives a drive of 1.24, d1 = 1.8 gives a
            // trim of 0.18 dB or about 1.0209, and k3 = 3 raises the clip bias from 0.054 to
            // 0.0702.
            EXPECT_FLOAT_EQ (off.tolDrive[n], 1.0f + 0.08f * d.d0);
            EXPECT_FLOAT_EQ (off.tolTrim[n], std::pow (10.0f, 0.1f * d.d1 / 20.0f));
            EXPECT_FLOAT_EQ (off.clipBias[n], (1.0f + 0.1f * d.k3) * 0.3f * 0.18f);
            // The drive is held twice, as an array and as a vector, and the two have to agree lane
            // by lane. Code that changes one must refresh the other.
            EXPECT_EQ (off.vec.tolDrive.lane (n), off.tolDrive[n]);
        }
    }
}

TEST (FetUnitConfig, unchangedSettingsLeaveTheVersionAloneAndNonFiniteFieldsReapply)
{
    const auto s = settingsWith (2, 5, 5);
    auto u = makeUnit (s, 48000.0);
    // The version stands for the applied configuration: it must stay put when an equal record
    // comes in and grow when a single field differs.
    const auto version = u.version;
    u.setSettings (s);
    EXPECT_EQ (u.version, version);

    auto changed = s;
    changed.releaseMs = 301.0f;
    u.setSettings (changed);
    EXPECT_GT (u.version, version);

    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Case { const char* field; float FetUnit::Settings::*member; float bad; };
    // A pointer to the member lets one loop spoil a single field at a time and then read the same
    // field back from the unit and from a default record.
    const std::vector<Case> cases {
        { "attackUs", &FetUnit::Settings::attackUs, nan },
        { "releaseMs", &FetUnit::Settings::releaseMs, inf },
        { "headroomDbfs", &FetUnit::Settings::headroomDbfs, -inf },
        { "link", &FetUnit::Settings::link, nan },
        { "punch", &FetUnit::Settings::punch, nan },
        { "scTiltDb", &FetUnit::Settings::scTiltDb, inf },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.field);
        auto bad = s;
        bad.*c.member = c.bad;
        // A fresh unit for each field keeps the version count and the replaced value of one case
        // out of the next.
        auto unit = makeUnit (s, 48000.0);
        unit.setSettings (bad);
        const auto first = unit.version;
        // The unit keeps the default in place of the bad value, so the same record still differs
        // from the stored one on the second call. This matters for the infinities, which unlike
        // NaN are equal to themselves.
        unit.setSettings (bad);
        EXPECT_GT (unit.version, first) << "a non-finite record never compares equal";
        EXPECT_EQ (unit.settings.*c.member, FetUnit::Settings {}.*c.member) << "the field's default is used";
        // These constants feed recursive filters and gains, where one NaN or infinity would stay
        // in the state long after the setting was put right.
        for (float x : { unit.attackCoef, unit.releaseFastCoef, unit.releaseSlowCoef, unit.thresholdDb,
                         unit.headroomGain, unit.tiltLowGain, unit.tiltHighGain })
            EXPECT_TRUE (std::isfinite (x));
    }
}

TEST (FetUnitConfig, attackAndReleaseTimeConstantsFollowTheVoicing)
{
    constexpr double sr = 48000.0;
    // The release setting is bent by a power law before use: 50, 300 and 1100 ms become time
    // constants of about 0.135, 0.43 and 0.99 s.
    auto base = [] (double ms) { return 0.001 * 10.9 * std::pow (ms, 0.644); };
    const double releaseBase300 = base (300.0);
    const double releaseBase50 = base (50.0);
    const double releaseBase1100 = base (1100.0);
    // 300 ms sits between the third and fourth point of the release table.
    const double pos300 = 6.0 * std::log (1100.0 / 300.0) / std::log (22.0);
    // The two neighbouring points are blended in the log domain: 0.522 of the way from 0.922 to
    // 1.038 gives about 0.981. A linear blend would miss the tolerance of the float comparison.
    const double corr300 = std::exp (std::log (1.038) * (pos300 - 2.0) + std::log (0.922) * (3.0 - pos300));
    struct Case { int era; int mask; int voicing; float attackUs; float releaseMs; double tauAttack; double tauFastRelease; double tauSlowRelease; };
    // At 50 ms from voicing 3 on, the factor 0.48 shortens the fast release and leaves the slow
    // one alone. In the voicing 5 row with 20 us, 2.8 ms * 0.0642857 gives an attack of 0.18 ms.
    // The AE row with 790 us still counts as the slowest attack, so the match is a range and not
    // one exact value.
    const std::vector<Case> cases {
        // era 1, single key 1: attackScale 1, releaseScale 1, slow x3
        { 1, 1, 1, 250.0f, 300.0f, 250e-6 * 7.0, releaseBase300, releaseBase300 * 3.0 },
        { 1, 1, 2, 20.0f, 300.0f, 20e-6 * 7.0, releaseBase300, releaseBase300 * 3.0 },
        { 1, 1, 3, 20.0f, 50.0f, 20e-6 * 2.0, releaseBase50 * 0.48, releaseBase50 * 3.0 },
        { 1, 1, 3, 800.0f, 200.0f, 800e-6 * 7.0, base (200.0), base (200.0) * 3.0 },
        { 1, 1, 4, 800.0f, 1100.0f, 0.0028, releaseBase1100 * 0.8, releaseBase1100 * 0.8 * 3.0 },
        { 1, 1, 5, 20.0f, 50.0f, 0.0028 * 0.0642857142857143, releaseBase50 * 1.338 * 0.48, releaseBase50 * 1.338 * 3.0 },
        // Rev F releases 1.4 times slower and slow x3.5; key 2 attacks 1.15 times slower
        { 2, 2, 1, 100.0f, 300.0f, 100e-6 * 7.0 * 1.15, releaseBase300 * 1.4, releaseBase300 * 1.4 * 3.5 },
        // AE's slowest attack is a fixed 10 ms, three times longer from voicing 3
        { 3, 2, 2, 800.0f, 300.0f, 0.010, releaseBase300, releaseBase300 * 4.0 },
        { 3, 2, 5, 790.0f, 300.0f, 0.030, releaseBase300 * corr300, releaseBase300 * corr300 * 4.0 },
        { 1, 1, 5, 800.0f, 300.0f, 0.0028, releaseBase300 * corr300, releaseBase300 * corr300 * 3.0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "era " << c.era << " voicing " << c.voicing << " attack " << c.attackUs << " release " << c.releaseMs);
        auto s = settingsWith (c.era, c.mask, c.voicing);
        s.attackUs = c.attackUs;
        s.releaseMs = c.releaseMs;
        const auto u = makeUnit (s, sr);
        EXPECT_FLOAT_EQ (u.attackCoef, coefFor (c.tauAttack, sr));
        EXPECT_FLOAT_EQ (u.releaseFastCoef, coefFor (c.tauFastRelease, sr));
        if (c.tauSlowRelease > 0.0)
        {
            EXPECT_FLOAT_EQ (u.releaseSlowCoef, coefFor (c.tauSlowRelease, sr));
        }
    }
}

TEST (FetUnitConfig, twoStageAttackAndAllButtonsFloorShapeTheAttack)
{
    constexpr double sr = 48000.0;
    struct Case { int voicing; int mask; float attackUs; double tauAttack2; float attackFloor; };
    // p is the place of the attack setting in its range, 0 at 20 us and 1 at 800 us. The cases use
    // the slow end, where the second stage differs most from the first.
    const double p = (800.0 - 20.0) / 780.0;
    // With p = 1 the base of 5.6 ms becomes 4.6 * 5.6 = 25.76 ms in voicing 2 and 1.9 * 5.6 =
    // 10.64 ms in voicing 3. Voicings 1 and 5 have no slower second stage and keep 5.6 and 2.8 ms.
    const std::vector<Case> cases {
        { 2, 1, 800.0f, (1.0 + 3.6 * std::sqrt (p)) * 800e-6 * 7.0, 0.0f },
        { 3, 1, 800.0f, (1.0 + 3.6 * std::sqrt (p) * (1.0 - 0.75 * p)) * 800e-6 * 7.0, 0.0f },
        { 1, 1, 800.0f, 800e-6 * 7.0, 0.0f },
        { 5, 1, 800.0f, 0.0028, 0.0f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.voicing);
        auto s = settingsWith (1, c.mask, c.voicing);
        s.attackUs = c.attackUs;
        const auto u = makeUnit (s, sr);
        EXPECT_FLOAT_EQ (u.attack2Coef, coefFor (c.tauAttack2, sr));
    }

    // All buttons: the attack can never be faster than the floor of its ratio.
    for (int voicing : { 1, 3, 4, 5 })
    {
        auto s = settingsWith (1, 15, voicing);
        s.attackUs = 20.0f;
        const auto u = makeUnit (s, sr);
        const double k = voicing < 4 ? 0.15 : 0.1;
        // A coefficient nearer to 1 is slower, so the floor is a lower bound on the coefficient.
        // In voicing 5 the ratio is 15.555 and the floor 1 - 0.1 / 20.5326, about 0.99513, or some
        // 4.3 ms at 48 kHz. The 20 us setting asks for far less, so both attack stages must land
        // on the floor.
        const auto attackFloor = static_cast<float> (1.0 - k / (1.32 * static_cast<double> (u.ratioRow.ratio)));
        EXPECT_EQ (u.attackCoef, attackFloor) << voicing;
        EXPECT_EQ (u.attack2Coef, attackFloor) << voicing;
    }
}

TEST (FetUnitConfig, overshootOnlyAtVoicing4AllButtonsWithFastAttack)
{
    struct Case { int voicing; int mask; float attackUs; float amount; };
    // Voicing, mask and attack must all fit: changing voicing 4 to 3 or 5, or mask 15 to 14, gives
    // 0 even with the fastest attack. The amount is full up to 37 us and gone from 127 us.
    const std::vector<Case> cases {
        { 4, 15, 800.0f, 0.0f }, { 4, 15, 127.0f, 0.0f }, { 4, 15, 37.0f, 0.7f }, { 4, 15, 20.0f, 0.7f },
        { 5, 15, 20.0f, 0.0f }, { 4, 14, 20.0f, 0.0f }, { 3, 15, 20.0f, 0.0f },
    };
    for (const auto& c : cases)
    {
        auto s = settingsWith (1, c.mask, c.voicing);
        s.attackUs = c.attackUs;
        const auto u = makeUnit (s, 48000.0);
        EXPECT_NEAR (u.overshootAmount, c.amount, 1e-6f) << c.voicing << " " << c.mask << " " << c.attackUs;
    }
    auto s = settingsWith (1, 15, 4);
    // 100 us lies between the two ends, so it has to give a partial amount. The exact shape of the
    // fade is left open here.
    s.attackUs = 100.0f;
    const auto u = makeUnit (s, 48000.0);
    EXPECT_GT (u.overshootAmount, 0.0f);
    EXPECT_LT (u.overshootAmount, 0.7f);
}

TEST (FetUnitConfig, sidechainFilterModesFollowCornerAndSlope)
{
    constexpr double sr = 48000.0;
    struct Case { float hz; int slope; float tiltDb; int mode; double corner; bool tilt; };
    // Below 1 Hz the filter is off, yet its constants are still worked out for a 1 Hz corner.
    // Slopes 0, 1 and 2 select modes 1, 2 and 4, and a slope above 2 counts as 2. A tilt of 0.01
    // dB is treated as none while 0.02 dB switches it on. The 50 kHz corner is held at 0.45 *
    // 48000 = 21600 Hz.
    const std::vector<Case> cases {
        { 0.0f, 1, 0.0f, 0, 1.0, false },
        { 0.99f, 2, 0.0f, 0, 1.0, false },
        { 1.0f, 0, 0.0f, 1, 1.0, false },
        { 100.0f, 0, 0.01f, 1, 100.0, false },
        { 100.0f, 1, -0.02f, 2, 100.0, true },
        { 250.0f, 2, 6.0f, 4, 250.0, true },
        { 250.0f, 7, -6.0f, 4, 250.0, true },
        { 50000.0f, 1, 0.0f, 2, 0.45 * sr, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.hz << " Hz slope " << c.slope << " tilt " << c.tiltDb);
        auto s = settingsWith (1, 1, 5);
        s.scHpfHz = c.hz;
        s.scHpfSlope = c.slope;
        s.scTiltDb = c.tiltDb;
        const auto u = makeUnit (s, sr);
        EXPECT_EQ (u.hpfMode, c.mode);
        EXPECT_EQ (u.tiltOn, c.tilt);
        // The tangent matches the corner of a bilinear filter to the wanted frequency. It grows
        // without bound towards half the sample rate, which is why the corner needs its limit; at
        // 0.45 it is about 6.31.
        EXPECT_FLOAT_EQ (u.hpfG, static_cast<float> (std::tan (3.141592653589793 * c.corner / sr)));
        EXPECT_FLOAT_EQ (u.hpfPole, std::exp (-2.0f * 3.14159265f * static_cast<float> (c.corner) / static_cast<float> (sr)));
        EXPECT_FLOAT_EQ (u.tiltLowGain * u.tiltHighGain, 1.0f);
        // Each side takes half of the tilt: 6 dB gives about 1.4125 for the highs and 0.708 for
        // the lows, 6 dB apart and with a product of 1.
        EXPECT_FLOAT_EQ (u.tiltHighGain, std::pow (10.0f, c.tiltDb / 40.0f));
    }
}

TEST (FetUnitConfig, eachVoicingSetsItsFeatureBits)
{
    using F = FetUnit;
    struct Case { int era; int voicing; double sr; bool oversampled; std::uint32_t flags; };
    // The output lowpass bit depends on voicing and sample rate together: voicing 4 has it at 48
    // kHz but not at 44.1 kHz, voicing 1 at 96 kHz but not at 48 kHz, and voicing 3 lacks it even
    // at 96 kHz. Era 2 adds the presence bit. In the last row the eight flags named above it are
    // all set at once, hence 0xff.
    const std::vector<Case> cases {
        { 1, 1, 48000.0, false, 0u },
        { 1, 1, 96000.0, true, F::flagAntiAliased | F::flagOutputLowpass },
        { 2, 1, 44100.0, false, F::flagPresence },
        { 1, 2, 48000.0, false, F::flagVoicing2 | F::flagLimiter | F::flagOutputCubic },
        { 1, 3, 96000.0, false, F::flagVoicing2 | F::flagLimiter | F::flagOutputCubic },
        { 1, 4, 44100.0, false, F::flagVoicing2 | F::flagLimiter | F::flagOutputCubic | F::flagSmoothedCubic },
        { 1, 4, 48000.0, false, F::flagVoicing2 | F::flagLimiter | F::flagOutputCubic | F::flagOutputLowpass | F::flagSmoothedCubic },
        { 1, 5, 48000.0, false, F::flagVoicing2 | F::flagLimiter | F::flagOutputCubic | F::flagOutputLowpass | F::flagSmoothedCubic | F::flagDcCorrection },
        { 2, 5, 192000.0, true, 0xffu },
    };
    for (const auto& c : cases)
    {
        const auto u = makeUnit (settingsWith (c.era, 1, c.voicing), c.sr, c.oversampled);
        EXPECT_EQ (u.flags, c.flags) << "era " << c.era << " voicing " << c.voicing << " at " << c.sr;
    }
}

TEST (FetUnitConfig, voicing1HasNoModernTermsAndItsLowpassOnlyBelowTheBand)
{
    for (int era = 0; era < 4; ++era)
    {
        SCOPED_TRACE (era);
        // All buttons are pressed here so that the zeros hold even for the setting with the
        // strongest character, in each of the four eras.
        const auto at44 = makeUnit (settingsWith (era, 15, 1), 44100.0);
        EXPECT_EQ (at44.outputLowpassPole[0], 0.0f);
        EXPECT_EQ (at44.flags & FetUnit::flagOutputLowpass, 0u);
        EXPECT_EQ (at44.fetOdd.current, 0.0f);
        EXPECT_EQ (at44.lowBandWeight, 0.0f);
        EXPECT_EQ (at44.outputCubic, 0.0f);
        EXPECT_EQ (at44.limiterK, 0.0f);

        const auto at96 = makeUnit (settingsWith (era, 1, 1), 96000.0);
        // The corner is read from the calibration table, so a retuned era needs no new number in
        // this test.
        const float corner = torva::cal::eraCharacter[static_cast<std::size_t> (era)].topLowpassHz;
        EXPECT_EQ (at96.outputLowpassPole[0], std::exp (-2.0f * 3.14159265f * corner / 96000.0f));
    }
}

TEST (FetUnitConfig, automaticHeadroomPerEraSetsThresholdAndLimiter)
{
    struct Case { int era; float headroom; };
    // An era outside the table is clamped to its nearest end: 8 behaves like 3 and -1 like 0.
    for (const auto& c : std::vector<Case> { { 0, -13.0f }, { 1, -18.0f }, { 2, -18.0f }, { 3, -18.0f }, { 8, -18.0f }, { -1, -13.0f } })
    {
        auto s = settingsWith (c.era, 8, 5);
        s.headroomAuto = true;
        // The manual headroom is set to a value that no era uses, so a unit that ignored the
        // automatic mode would fail the checks below.
        s.headroomDbfs = -3.0f;
        const auto u = makeUnit (s, 48000.0);
        EXPECT_EQ (u.headroom.current, c.headroom) << c.era;
        // The threshold moves with the headroom: 2.77 - 6 - 18 = -21.23 dB for era 1, and -16.23
        // dB for era 0.
        EXPECT_FLOAT_EQ (u.thresholdDb, 2.77f - 6.0f + c.headroom) << c.era;
        // Dividing by the headroom as a linear level scales the limiter to it: -18 dB is about
        // 0.1259, so the factor on the clip drive is about 11.9.
        EXPECT_FLOAT_EQ (u.limiterK, 1.5f * u.eraRow.fetClipDrive / std::pow (10.0f, c.headroom / 20.0f)) << c.era;
    }
}

TEST (FetUnitConfig, laterChangesGlideWhileTheFirstSettingsSnap)
{
    auto s = settingsWith (1, 1, 5);
    auto u = makeUnit (s, 48000.0);
    EXPECT_FALSE (u.gliding);
    EXPECT_EQ (u.headroom.current, -18.0f);

    s.headroomDbfs = -6.0f;
    s.fetDrive = 0.9f;
    u.setSettings (s);
    EXPECT_TRUE (u.gliding);
    // No frame has been processed yet, so the current value has to stay where it was while the
    // target alone moves. Jumping here would put a step into the sound.
    EXPECT_EQ (u.headroom.current, -18.0f);
    EXPECT_EQ (u.headroom.target, -6.0f);
    EXPECT_FLOAT_EQ (u.fetEven.target, 3.0f * u.fetEven.current);

    // Preparing starts a new stream, where there is nothing to glide from, so pending targets
    // become current at once.
    u.prepare (48000.0);
    EXPECT_FALSE (u.gliding);
    EXPECT_EQ (u.headroom.current, -6.0f);
}

TEST (FetUnitConfig, colourOnlyTracksFromVoicing2AndStartsAtTheCurrentReduction)
{
    struct Case { int voicing; int mask; bool colorOnly; bool tracking; bool compressing; };
    // Tracking needs colour only, voicing 2 or later and at least one key. Colour only turns
    // compression off in each of its rows, so the two states are not both true in any row.
    const std::vector<Case> cases {
        { 1, 1, true, false, false }, { 2, 1, true, true, false }, { 5, 15, true, true, false },
        { 5, 0, true, false, false }, { 5, 1, false, false, true }, { 5, 0, false, false, false },
    };
    for (const auto& c : cases)
    {
        auto s = settingsWith (1, c.mask, c.voicing);
        s.colorOnly = c.colorOnly;
        const auto u = makeUnit (s, 48000.0);
        EXPECT_EQ (u.colourTracking, c.tracking) << c.voicing << " " << c.mask;
        EXPECT_EQ (u.compressing, c.compressing) << c.voicing << " " << c.mask;
    }

    auto s = settingsWith (1, 1, 5);
    auto u = makeUnit (s, 48000.0);
    // The lanes get different reductions to show which one counts: the ratio starts from the
    // larger, 12 dB, or about 0.251. With the target set to the same value, switching over causes
    // no jump in level.
    u.laneGrDb = { 6.0f, 12.0f };
    s.colorOnly = true;
    u.setSettings (s);
    EXPECT_FLOAT_EQ (u.levelRatio, std::pow (10.0f, -12.0f / 20.0f));
    EXPECT_EQ (u.levelRatioTarget, u.levelRatio);
    EXPECT_EQ (u.energyIn, 0.0f);
}

TEST (FetUnitConfig, aDefaultUnitIsZeroedAsAWhole)
{
    FetUnit a;
    FetUnit b;
    // The comparison takes in padding as well, so a default unit has to clear its whole storage
    // and not just its members. The tests that compare units byte by byte depend on this.
    EXPECT_EQ (std::memcmp (&a, &b, sizeof (FetUnit)), 0);
    EXPECT_FALSE (a.configured);
    // The first settings after construction are to be taken over without a glide, as the values in
    // a new unit are defaults and not a sound to move away from.
    EXPECT_TRUE (a.snapNext);
    EXPECT_EQ (a.sampleRate, 96000.0);
    EXPECT_EQ (a.eraRow.lowCutHz, torva::cal::eraCharacter[1].lowCutHz);
    EXPECT_EQ (a.ratioRow.ratio, 4.0f);
}
