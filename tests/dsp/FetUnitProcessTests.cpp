// Frame processing of the FET unit: static curve, knee, attack delay,
// ballistics, stereo link forms, lookahead and colour-only behaviour.

#include "FetUnitTestSupport.h"
#include "dsp/FetMath.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using torva::dsp::FetUnit;
using torva::test::makeUnit;
using torva::test::settingsWith;
namespace fm = torva::dsp::fetmath;

namespace
{
// Checks the reduction that processFrame settles to, and the route it takes there, against values
// computed independently. Most static tests feed a constant external key through runKeyed until
// the recursion stands still, then compare laneGrDb with staticReduction, allowing for the stall
// that stallBound estimates. Timing tests count the frames in which the reduction does not move.
// The remaining tests run a second unit on matching input and compare outputs, often bit for bit,
// so both units must be built and fed in step. Throughout, laneGrDb is what the detector stores;
// linking and lookahead act later, on the applied gain.
constexpr double rate = 48000.0;

/** Runs a steady external key (and input) of the given amplitude. */
void runKeyed (FetUnit& u, float amplitude, int frames, std::vector<float>* reductions = nullptr)
{
    // A constant key has no ripple, so the reduction can come to rest at one value. The audio
    // carries the same amplitude, and processFrame overwrites it, hence the reload in each pass.
    const float key[2] { amplitude, amplitude };
    for (int i = 0; i < frames; ++i)
    {
        float l = amplitude, r = amplitude;
        u.processFrame (l, r, 1.0f, key, 0.0f);
        if (reductions != nullptr)
            reductions->push_back (u.laneGrDb[0]);
    }
}

float amplitudeAt (float db)
{
    // 20 dB is a factor of ten, so -20 gives 0.1 and 0 gives 1.
    return std::pow (10.0f, db / 20.0f);
}

/** The static reduction of the gain computer with an external key: the fixed
    point of g = target(level, g), worked out directly from the rule. */
float staticReduction (float ratio, float thresholdDb, float kneeDb, float amplitude)
{
    // Uses the unit's own level function, so its approximation error cancels in the comparison.
    // The small offset keeps the argument above zero for a silent key.
    const float levelDb = fm::level (amplitude + 1.0e-9f);
    float g = 0.0f;
    for (int i = 0; i < 500; ++i)
    {
        // The ratio grows with the reduction and stops at 1.32 times its base once g reaches 20
        // dB. With ratio 4, 15 dB over and outside the knee, the first pass gives 0.75 x 15 =
        // 11.25 dB. The second uses ratio 4.72 and gives about 11.82 dB, and so on until g
        // repeats.
        const float r = ratio * (1.0f + 0.32f * std::min (0.05f * g, 1.0f));
        const float slope = 1.0f - 1.0f / r;
        const float o = levelDb - thresholdDb;
        // Inside the knee the curve is a parabola that starts at zero at -knee / 2 and reaches
        // slope x knee / 2 at the upper edge, where it meets the straight line. Testing for a
        // positive knee first avoids 0 / 0 at the threshold with a hard knee.
        if (kneeDb > 0.0f && std::fabs (o) <= kneeDb / 2.0f)
            g = slope * (o + kneeDb / 2.0f) * (o + kneeDb / 2.0f) / (2.0f * kneeDb);
        else
            g = o > 0.0f ? slope * o : 0.0f;
    }
    return g;
}

/** How far a one-pole recursion with coefficient c can stall short of its
    target in single precision: a step below half an ulp of the state is
    lost, so the residue is about half an ulp / (1 - c). */
float stallBound (float value, float c)
{
    // The spacing to the next float above the value. Near 12 it is about 9.5e-7, so a coefficient
    // of 0.9999 allows an error of roughly 0.0095 dB. The coefficient must be below 1.
    const float ulp = std::nextafter (std::fabs (value), 1.0e30f) - std::fabs (value);
    return 1.0e-5f + ulp / (1.0f - c);
}

double rms (const std::vector<float>& x, std::size_t from)
{
    // Needs from to be smaller than the size, as an empty range would divide zero by zero.
    double sum = 0.0;
    for (std::size_t i = from; i < x.size(); ++i)
        sum += static_cast<double> (x[i]) * static_cast<double> (x[i]);
    return std::sqrt (sum / static_cast<double> (x.size() - from));
}

float sine (int i, double hz, float amplitude)
{
    return amplitude * static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * i / rate));
}
} // namespace

TEST (FetUnitProcess, staticCurveAtEquilibriumMatchesTheGainComputer)
{
    // Ratio and threshold worked out by hand from the rows, the voicing
    // corrections and the default headroom of -18 dBFS.
    struct Case { int era; int mask; int voicing; float ratio; float thresholdDb; float kneeDb; };
    const std::vector<Case> cases {
        { 1, 1, 1, 4.0f, -24.0f, 6.9f },
        { 0, 2, 2, 8.0f, -22.0f, 1.8f },
        { 3, 1, 3, 2.106f, -25.0f, 12.0f },
        { 1, 5, 4, 21.862f * 0.93f + 1.0f, -19.0f, 2.5f },
        { 2, 8, 5, 8.71f, -21.23f, 0.2f },
        { 1, 15, 5, 17.0f * 1.22f * 0.75f, -21.5f, 0.4f },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "era " << c.era << " mask " << c.mask << " voicing " << c.voicing);
        // -10 dB lies below even the widest knee, which reaches 6 dB to each side. 1 dB falls
        // inside some knees and above others, 6 dB sits at the edge of the widest, and 15 dB is
        // clear of them all.
        for (float overDb : { -10.0f, 1.0f, 6.0f, 15.0f })
        {
            SCOPED_TRACE (overDb);
            auto u = makeUnit (settingsWith (c.era, c.mask, c.voicing), rate);
            // Ratio and threshold are checked before the run, so a failure at the end points to
            // the curve or the ballistics and not to the set-up.
            ASSERT_FLOAT_EQ (u.ratioRow.ratio, c.ratio);
            ASSERT_FLOAT_EQ (u.thresholdDb, c.thresholdDb);
            const float a = amplitudeAt (c.thresholdDb + overDb);
            runKeyed (u, a, static_cast<int> (3.0 * rate));
            const float expected = staticReduction (c.ratio, c.thresholdDb, c.kneeDb, a);
            // Voicings 2 and 3 approach the target with an additional slower coefficient, and the
            // slowest one decides how early the recursion stalls.
            const float slowest = c.voicing == 2 || c.voicing == 3 ? u.slowAttackCoef : u.attackCoef;
            EXPECT_NEAR (u.laneGrDb[0], expected, stallBound (expected, slowest));
            // Both lanes saw the same samples, so their reductions must agree exactly.
            EXPECT_EQ (u.laneGrDb[1], u.laneGrDb[0]);
        }
    }
}

TEST (FetUnitProcess, hardKneeGivesNoReductionAtOrBelowThreshold)
{
    for (int voicing : { 1, 3, 5 })
    {
        SCOPED_TRACE (voicing);
        struct Level { float overDb; bool reduces; };
        for (const auto& l : std::vector<Level> { { -6.0f, false }, { -0.01f, false }, { 0.0f, false }, { 0.5f, true }, { 8.0f, true } })
        {
            auto u = makeUnit (settingsWith (1, 8, voicing), rate);
            // Written straight into the prepared unit. No setSettings call follows that could
            // replace it.
            u.ratioRow.kneeDb = 0.0f;
            const float levelDb = u.thresholdDb + l.overDb;
            // Place the detector level exactly: invert the fast level function.
            float a = amplitudeAt (levelDb);
            // Each pass multiplies the amplitude by the remaining error in dB. If the fast
            // function reads 0.01 dB too low, the factor is about 1.00115. Without this, cases as
            // close as 0.01 dB could fall on the wrong side of the threshold.
            for (int i = 0; i < 30; ++i)
                a *= amplitudeAt (levelDb - fm::level (a + 1.0e-9f));
            // Exactly at the threshold there is still no reduction, since the rule asks for a
            // level strictly above it.
            runKeyed (u, a, static_cast<int> (3.0 * rate));
            if (l.reduces)
                EXPECT_NEAR (u.laneGrDb[0], staticReduction (u.ratioRow.ratio, u.thresholdDb, 0.0f, a), 1e-3f) << l.overDb;
            else
                EXPECT_LE (u.laneGrDb[0], 0.0f) << l.overDb;
        }
    }
}

TEST (FetUnitProcess, allButtonsHoldsANewAttackOffAfterAQuietSpell)
{
    struct Case { double sr; int voicing; int era; int delayFrames; };
    // The delays match 0.6 ms rounded to whole frames: 26.46 becomes 26 at 44.1 kHz, 28.8 becomes
    // 29 at 48 kHz and 57.6 becomes 58 at 96 kHz. Era and voicing vary without changing them.
    const std::vector<Case> cases {
        { 44100.0, 1, 1, 26 }, { 48000.0, 1, 1, 29 }, { 96000.0, 1, 1, 58 },
        { 44100.0, 5, 3, 26 }, { 48000.0, 3, 0, 29 }, { 96000.0, 5, 2, 58 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.sr << " Hz, voicing " << c.voicing);
        for (bool longQuiet : { true, false })
        {
            // A new unit has to start with no quiet time on record, or the 40 ms case would
            // already be held off.
            auto u = makeUnit (settingsWith (c.era, 15, c.voicing), c.sr);
            // 60 ms of quiet passes the 50 ms limit; 40 ms does not.
            runKeyed (u, 0.0f, static_cast<int> ((longQuiet ? 0.06 : 0.04) * c.sr));
            std::vector<float> g;
            runKeyed (u, 1.0f, 200, &g);
            // Counts the leading frames whose reduction is still exactly zero. The 200 recorded
            // frames are well beyond the longest delay of 58. After a short quiet spell the very
            // first loud frame must already reduce.
            int unchanged = 0;
            while (unchanged < static_cast<int> (g.size()) && g[static_cast<std::size_t> (unchanged)] == 0.0f)
                ++unchanged;
            EXPECT_EQ (unchanged, longQuiet ? c.delayFrames : 0);
        }
    }
}

TEST (FetUnitProcess, eachVoicingReleasesToItsNewTargetWithoutUndershoot)
{
    struct Case { int voicing; int mask; int holdFrames; };
    // 1680 frames are 35 ms at 48 kHz. Only the two all-buttons cases expect this hold; the others
    // must begin to release on the first softer frame.
    const std::vector<Case> cases {
        { 1, 1, 0 }, { 2, 1, 0 }, { 3, 1, 0 }, { 4, 1, 0 }, { 5, 1, 0 }, { 4, 15, 1680 }, { 5, 15, 1680 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "voicing " << c.voicing << " mask " << c.mask);
        auto u = makeUnit (settingsWith (1, c.mask, c.voicing), rate);
        // Both levels lie above the threshold, so the release ends at a smaller reduction and not
        // at zero. That is what makes an undershoot visible.
        const float loud = amplitudeAt (u.thresholdDb + 20.0f);
        const float softer = amplitudeAt (u.thresholdDb + 5.0f);
        runKeyed (u, loud, static_cast<int> (3.0 * rate));
        const float high = u.laneGrDb[0];
        const float target = staticReduction (u.ratioRow.ratio, u.thresholdDb, u.ratioRow.kneeDb, softer);
        const float slowAttack = c.voicing == 2 || c.voicing == 3 ? u.slowAttackCoef : u.attackCoef;
        const float expectedHigh = staticReduction (u.ratioRow.ratio, u.thresholdDb, u.ratioRow.kneeDb, loud);
        // The hold is counted from this value, so the attack must have come to rest first.
        ASSERT_NEAR (high, expectedHigh, stallBound (expectedHigh, slowAttack));

        std::vector<float> g;
        runKeyed (u, softer, static_cast<int> (14.0 * rate), &g);
        // Equality to the last bit marks a held frame, because even the smallest release step
        // would change the value.
        int held = 0;
        while (held < static_cast<int> (g.size()) && g[static_cast<std::size_t> (held)] == high)
            ++held;
        EXPECT_EQ (held, c.holdFrames) << "the release waits only in the all-buttons hold";
        // Over all 14 seconds the reduction may neither rise again nor drop below its new target,
        // apart from small margins for rounding.
        for (std::size_t i = 1; i < g.size(); ++i)
        {
            ASSERT_LE (g[i], g[i - 1] + 1e-6f) << "frame " << i;
            ASSERT_GE (g[i], target - 1e-4f) << "frame " << i;
        }
        // The approach from above stalls as well, this time by an amount set by the slow release
        // coefficient.
        EXPECT_NEAR (g.back(), target, stallBound (target, u.releaseSlowCoef));
    }
}

TEST (FetUnitProcess, dualMonoKeepsTheLanesIndependentWhileLinkJoinsThem)
{
    for (int voicing : { 1, 3, 5 })
    {
        SCOPED_TRACE (voicing);
        auto s = settingsWith (1, 1, voicing);
        // Full link is requested on purpose: dual mono has to override it.
        s.link = 1.0f;
        s.dualMono = true;
        auto dual = makeUnit (s, rate);
        auto reference = makeUnit (s, rate);   // the same lane 1 with a silent lane 0
        s.dualMono = false;
        auto linked = makeUnit (s, rate);
        for (int i = 0; i < static_cast<int> (rate); ++i)
        {
            const float loud = sine (i, 220.0, 0.9f);
            // 0.01 is -40 dBFS, low enough that this lane earns no reduction of its own. Reduction
            // or level changes seen on it would have to come from the loud lane.
            const float quiet = sine (i, 330.0, 0.01f);
            float l = loud, r = quiet;
            dual.processFrame (l, r, 1.0f, nullptr, 0.0f);
            float l0 = 0.0f, r0 = quiet;
            reference.processFrame (l0, r0, 1.0f, nullptr, 0.0f);
            // The reference has silence on lane 0, so bit-equal output on lane 1 means that
            // nothing of the loud lane leaks across.
            ASSERT_EQ (r, r0) << "frame " << i;
            ASSERT_EQ (dual.laneGrDb[1], 0.0f) << "frame " << i;
            float ll = loud, lr = quiet;
            linked.processFrame (ll, lr, 1.0f, nullptr, 0.0f);
        }
        // Shows that the loud lane really compressed; without that, independence would be proved
        // by two idle lanes.
        EXPECT_GT (dual.laneGrDb[0], 3.0f);
        // Below voicing 4 linked lanes store the same reduction. From there on each lane keeps its
        // own, and ownLinkGain carries the difference, a value above 1 meaning that the lane is
        // reduced more than it asked for.
        if (voicing < 4)
            EXPECT_EQ (linked.laneGrDb[1], linked.laneGrDb[0]) << "one detector on the louder lane";
        else
            EXPECT_GT (linked.ownLinkGain[1], 1.0f) << "the quiet lane takes the shared mean";
    }
}

TEST (FetUnitProcess, fullLinkFromVoicing4SharesTheMeanReduction)
{
    // No link amount is set here, so the test relies on settingsWith giving full link.
    auto u = makeUnit (settingsWith (1, 8, 5), rate);
    const float key[2] { amplitudeAt (u.thresholdDb + 20.0f), 0.0f };
    for (int i = 0; i < static_cast<int> (2.0 * rate); ++i)
    {
        float l = 0.1f, r = 0.1f;
        u.processFrame (l, r, 1.0f, key, 0.0f);
    }
    EXPECT_GT (u.laneGrDb[0], 10.0f);
    // The lane with the silent key stores no reduction even under full link, because the mean is
    // formed when the gain is applied.
    EXPECT_EQ (u.laneGrDb[1], 0.0f);
    // Each lane lies half of lane 0's reduction away from the mean. The factor 0.1660964 is log2
    // (10) / 20 and turns dB into powers of two. With 20 dB on lane 0 the mean is 10 dB, which
    // gives about 0.316 for lane 0 and 3.16 for lane 1.
    const float half = u.laneGrDb[0] / 2.0f;
    // own-versus-linked gains: lane 0 applies less than its own, lane 1 more.
    EXPECT_FLOAT_EQ (u.ownLinkGain[0], fm::exp2Poly (-0.1660964f * half));
    EXPECT_FLOAT_EQ (u.ownLinkGain[1], fm::exp2Poly (0.1660964f * half));
}

TEST (FetUnitProcess, lookaheadReducesAQuietSignalWithoutTouchingTheStoredReduction)
{
    for (int voicing : { 1, 5 })
    {
        auto plain = makeUnit (settingsWith (1, 1, voicing), rate);
        auto ahead = makeUnit (settingsWith (1, 1, voicing), rate);
        std::vector<float> a, b;
        for (int i = 0; i < static_cast<int> (rate); ++i)
        {
            // -60 dBFS, too quiet to cause a reduction, so a level difference between the units
            // can come only from the lookahead argument.
            float l = sine (i, 1000.0, 0.001f), r = l;
            // Copied before the first call, which overwrites l and r with its output.
            float l2 = l, r2 = r;
            plain.processFrame (l, r, 1.0f, nullptr, 0.0f);
            ahead.processFrame (l2, r2, 1.0f, nullptr, 6.0f);
            a.push_back (l);
            b.push_back (l2);
            ASSERT_EQ (ahead.laneGrDb[0], 0.0f);
        }
        // The first half second is left out to skip the settling. A lookahead reduction of 6 dB
        // has to appear in full, as a factor of about 0.501.
        const double ratioDb = 20.0 * std::log10 (rms (b, a.size() / 2) / rms (a, a.size() / 2));
        EXPECT_NEAR (ratioDb, -6.0, 0.01) << voicing;
    }
}

TEST (FetUnitProcess, colourOnlyChangesTimbreButNeverAppliesReduction)
{
    for (int voicing : { 1, 2, 5 })
    {
        SCOPED_TRACE (voicing);
        auto s = settingsWith (0, 15, voicing);
        s.fetDrive = 1.0f;
        s.xfmrDrive = 1.0f;
        s.colorOnly = true;
        // The three units share their drives and differ only in mask and colour only. The order
        // matters, because s is changed between the constructions.
        auto colour = makeUnit (s, rate);
        s.ratioMask = 0;
        s.colorOnly = false;
        auto noKeys = makeUnit (s, rate);
        s.ratioMask = 15;
        auto compressor = makeUnit (s, rate);

        std::vector<float> in, outColour, outNoKeys, outCompressor;
        for (int i = 0; i < 4800; ++i)
        {
            const float x = sine (i, 100.0, 0.7f);
            float l = x, r = x, l2 = x, r2 = x, l3 = x, r3 = x;
            colour.processFrame (l, r, 1.0f, nullptr, 0.0f);
            noKeys.processFrame (l2, r2, 1.0f, nullptr, 0.0f);
            compressor.processFrame (l3, r3, 1.0f, nullptr, 0.0f);
            in.push_back (x);
            outColour.push_back (l);
            outNoKeys.push_back (l2);
            outCompressor.push_back (l3);
        }
        // 1 to 2 ms in, a compressor has already pulled the level down while
        // colour only has not; its level follows compression only slowly
        // (50 ms), so that loudness is held without a gain-reduction envelope.
        std::vector<float> colourStart (outColour.begin() + 48, outColour.begin() + 96);
        // This window covers less than half a cycle of the 100 Hz tone. That is harmless, since
        // both units are measured over the same frames.
        std::vector<float> noKeysStart (outNoKeys.begin() + 48, outNoKeys.begin() + 96);
        // Frames 480 to 959 hold exactly one cycle of 100 Hz, so these levels do not depend on the
        // phase.
        std::vector<float> compStart (outCompressor.begin() + 480, outCompressor.begin() + 960);
        std::vector<float> colourLater (outColour.begin() + 480, outColour.begin() + 960);
        // Voicing 1 has no tracking and must agree almost exactly. The others may already have
        // moved by up to 1 % this early.
        EXPECT_NEAR (rms (colourStart, 0) / rms (noKeysStart, 0), 1.0, voicing == 1 ? 1e-6 : 1e-2);
        // Less than half means that the compressor ends up more than 6 dB below colour only.
        EXPECT_LT (rms (compStart, 0), 0.5 * rms (colourLater, 0));

        double difference = 0.0;
        for (std::size_t i = 0; i < in.size(); ++i)
            difference = std::max (difference, std::fabs (static_cast<double> (outColour[i] - in[i])));
        EXPECT_GT (difference, 1e-3) << "the colour stages change the sound";
        if (voicing == 1)
        {
            EXPECT_EQ (outColour, outNoKeys) << "without tracking, colour only is the no-key unit";
            EXPECT_EQ (colour.laneGrDb[0], 0.0f);
        }
    }
}

TEST (FetUnitProcess, silenceWithTheInternalKeySettlesToExactSilence)
{
    for (int era = 0; era < 4; ++era)
        for (int voicing = 1; voicing <= 5; ++voicing)
            for (bool os : { false, true })
            {
                SCOPED_TRACE (testing::Message() << "era " << era << " voicing " << voicing << " oversampled " << os);
                // The frame count below is the same at both rates, so an oversampled unit runs for
                // half a second and a plain one for a full second.
                auto u = makeUnit (settingsWith (era, 15, voicing), os ? 96000.0 : rate, os);
                float l = 0.0f, r = 0.0f;
                for (int i = 0; i < static_cast<int> (rate); ++i)
                {
                    // Cleared each time, because the previous call left its output in these
                    // variables and would otherwise feed it back in.
                    l = r = 0.0f;
                    u.processFrame (l, r, 1.0f, nullptr, 0.0f);
                    // The reduction must be exactly zero in every frame. The output is checked
                    // after the last frame only and may keep a residue below 1e-7, which is -140
                    // dB.
                    ASSERT_EQ (u.laneGrDb[0], 0.0f);
                }
                EXPECT_LT (std::fabs (l), 1e-7f);
                EXPECT_LT (std::fabs (r), 1e-7f);
            }
}

TEST (FetUnitProcess, nonFiniteSamplesGainsAndLookaheadAreTakenAsZero)
{
    const float bad[] { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
                        -std::numeric_limits<float>::infinity() };
    for (float b : bad)
        for (int voicing : { 1, 4 })
        {
            SCOPED_TRACE (testing::Message() << b << " voicing " << voicing);
            auto s = settingsWith (1, 15, voicing);
            s.attackUs = 20.0f;   // overshoot on at voicing 4
            auto u = makeUnit (s, rate);
            auto reference = makeUnit (s, rate);
            for (int i = 0; i < 4000; ++i)
            {
                const float x = sine (i, 440.0, 0.5f);
                // One frame in 97 is spoiled and the target rotates: frame 5 hits the input, 102
                // the key, 199 the gain and 296 the lookahead, then the cycle repeats.
                const bool spoil = i % 97 == 5;
                const int what = (i / 97) % 4;   // input, key, output gain, lookahead
                float l = spoil && what == 0 ? b : x, r = x;
                // The reference receives a real zero wherever the tested unit receives the bad
                // value. Input and key are spoiled on lane 0 only, so lane 1 also shows whether
                // the damage spreads.
                float l0 = spoil && what == 0 ? 0.0f : x, r0 = x;
                const float key[2] { spoil && what == 1 ? b : x, x };
                const float key0[2] { spoil && what == 1 ? 0.0f : x, x };
                const float gain = spoil && what == 2 ? b : 1.0f;
                const float gain0 = spoil && what == 2 ? 0.0f : 1.0f;
                const float ahead = spoil && what == 3 ? b : 2.0f;
                const float ahead0 = spoil && what == 3 ? 0.0f : 2.0f;
                // The key array is used from frame 2000 on, so the spoiled key samples first count
                // at frame 2042. Before that the internal key is under test.
                u.processFrame (l, r, gain, i < 2000 ? nullptr : key, ahead);
                reference.processFrame (l0, r0, gain0, i < 2000 ? nullptr : key0, ahead0);
                // A NaN is unequal even to itself, so this fails if one reaches the output.
                // Checking every frame also shows that a bad value leaves no trace in the states.
                ASSERT_EQ (l, l0) << i;
                ASSERT_EQ (r, r0) << i;
            }
        }
}
