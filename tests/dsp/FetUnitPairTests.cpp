// The split stereo pair and the housekeeping between blocks.

#include "FetUnitTestSupport.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <random>
#include <string>
#include <vector>

using torva::dsp::FetUnit;
using torva::test::makeUnit;
using torva::test::settingsWith;

namespace
{
// Checks that one processPair call gives the same result as running its two units separately, and
// that the state kept between blocks is cached, compared and cleared correctly. In a pair the
// calling unit owns lane 0 and the partner lane 1. The caller keeps the partner's address and both
// version counts, and these decide when its combined constants are rebuilt. restsLike and
// flushTinyState belong together: the comparison is exact, so tiny residues must be flushed before
// two silent units can match. The last test runs these operations under a guard that counts
// allocations and locks.
constexpr double rate = 48000.0;

/** A loud-and-quiet test signal that makes both lanes compress and release. */
float drive (int i, double hz)
{
    // The envelope changes every 50 ms: 2400 quiet frames, then 4800 loud ones, repeating after
    // 7200. Frame 2399 is still at 0.05 and frame 2400 jumps to 0.8.
    const float envelope = (i / 2400) % 3 == 0 ? 0.05f : 0.8f;
    return envelope * static_cast<float> (std::sin (2.0 * std::numbers::pi * hz * i / rate));
}
} // namespace

TEST (FetUnitPair, unitsWithDifferentFeatureBitsEqualTwoMonoFrames)
{
    // keyed chooses between external keys and null key pointers, which leave each unit on its
    // internal key.
    struct Case { int mainVoicing; int sideVoicing; int mainEra; int sideEra; bool keyed; };
    const std::vector<Case> cases {
        { 5, 1, 1, 1, false }, { 5, 1, 1, 1, true }, { 2, 4, 0, 3, false }, { 5, 5, 1, 2, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.mainVoicing << "/" << c.sideVoicing << " eras " << c.mainEra << "/" << c.sideEra);
        auto main = makeUnit (settingsWith (c.mainEra, 15, c.mainVoicing), rate);
        auto side = makeUnit (settingsWith (c.sideEra, 4, c.sideVoicing), rate);
        // Without different flags the case would not exercise what this test is about, and the
        // comparison could pass for the wrong reason.
        ASSERT_NE (main.flags, side.flags);
        // The references are copied before the first frame, so they start from the same state and
        // constants as the pair.
        auto mainRef = main;
        auto sideRef = side;
        for (int i = 0; i < 9600; ++i)
        {
            const float x0 = drive (i, 200.0);
            // The offset of 1000 frames moves the envelope steps apart. At frame 1400 lane 1 turns
            // loud while lane 0 stays quiet, so a mix-up of the lanes would show.
            const float x1 = drive (i + 1000, 310.0);
            // The keys are crossed, each made from the other lane's signal, so a unit that
            // listened to its own input instead would differ.
            const float k0 = 0.5f * x1;
            const float k1 = 0.5f * x0;
            float l = x0, r = x1;
            main.processPair (side, l, r, 0.9f, 1.1f, c.keyed ? &k0 : nullptr, c.keyed ? &k1 : nullptr, 1.0f);

            const float keys0[2] { k0, k0 };
            const float keys1[2] { k1, k1 };
            // A reference is a stereo unit, so it gets the same sample on both lanes. Linking then
            // has two equal lanes to join and cannot alter the result.
            float a = x0, b = x0;
            mainRef.processFrame (a, b, 0.9f, c.keyed ? keys0 : nullptr, 1.0f);
            float d = x1, e = x1;
            sideRef.processFrame (d, e, 1.1f, c.keyed ? keys1 : nullptr, 1.0f);
            // Main is compared with lane 0 of its reference and side with lane 1 of its own,
            // because a unit in a pair uses the constants of the lane it stands for.
            ASSERT_EQ (l, a) << "frame " << i;
            ASSERT_EQ (r, e) << "frame " << i;
        }
    }
}

TEST (FetUnitPair, identicalSettingsInAPairEqualOneDualMonoUnit)
{
    for (int voicing = 1; voicing <= 5; ++voicing)
        for (bool keyed : { false, true })
        {
            SCOPED_TRACE (testing::Message() << "voicing " << voicing << " keyed " << keyed);
            auto s = settingsWith (0, 11, voicing);
            // Without dual mono the single unit could link its lanes, which two separate units do
            // not do.
            s.dualMono = true;
            s.punch = 0.5f;
            s.scHpfHz = 120.0f;
            // A tolerance gives a unit constants that can differ by lane, so the side unit has to
            // use its lane 1 values for the outputs to agree.
            s.tolerance = 1;
            auto single = makeUnit (s, rate);
            auto main = makeUnit (s, rate);
            auto side = makeUnit (s, rate);
            for (int i = 0; i < 9600; ++i)
            {
                const float x0 = drive (i, 150.0);
                const float x1 = drive (i + 1700, 95.0);
                float l = x0, r = x1;
                // The key for lane 0 comes first, so passing x1 and then x0 matches the order of
                // the array given to the single unit.
                main.processPair (side, l, r, 1.0f, 1.0f, keyed ? &x1 : nullptr, keyed ? &x0 : nullptr, 0.0f);
                const float keys[2] { x1, x0 };
                float a = x0, b = x1;
                single.processFrame (a, b, 1.0f, keyed ? keys : nullptr, 0.0f);
                ASSERT_EQ (l, a) << "frame " << i;
                ASSERT_EQ (r, b) << "frame " << i;
                // Each unit of the pair stores its reduction under its own lane index: main at 0,
                // side at 1.
                ASSERT_EQ (main.laneGrDb[0], single.laneGrDb[0]) << "frame " << i;
                ASSERT_EQ (side.laneGrDb[1], single.laneGrDb[1]) << "frame " << i;
            }
        }
}

TEST (FetUnitPair, aVersionOrPartnerChangeRebuildsThePairConstants)
{
    auto main = makeUnit (settingsWith (1, 1, 5), rate);
    auto sideSettings = settingsWith (1, 2, 5);
    auto side = makeUnit (sideSettings, rate);
    float l = 0.1f, r = 0.1f;
    // The first call has to build the combined constants and record whom they were built for; the
    // three checks after it read that record.
    main.processPair (side, l, r, 1.0f, 1.0f, nullptr, nullptr, 0.0f);
    EXPECT_EQ (main.pairPartner, &side);
    EXPECT_EQ (main.pairVersionPartner, side.version);
    EXPECT_EQ (main.pairVec.tolDrive.lane1(), 1.0f);

    // A setting changed on the side unit only.
    sideSettings.tolerance = 2;
    side.setSettings (sideSettings);
    // Makes sure the change really moved the lane 1 constant. Otherwise the check on pairVec below
    // would also pass with stale data.
    ASSERT_NE (side.tolDrive[1], 1.0f);
    // Nothing told main about the change. It has to notice it by comparing the stored version with
    // side.version.
    main.processPair (side, l, r, 1.0f, 1.0f, nullptr, nullptr, 0.0f);
    EXPECT_EQ (main.pairVersionPartner, side.version);
    EXPECT_EQ (main.pairVec.tolDrive.lane1(), side.tolDrive[1]);
    EXPECT_EQ (main.pairVec.tolDrive.lane0(), main.tolDrive[0]);
    EXPECT_EQ (main.pairVec.clipBias.lane1(), side.clipBias[1]);

    // Another partner with the same version count still rebuilds.
    auto other = side;
    other.clipBias = { 0.25f, 0.25f };
    other.packLanes();
    // packLanes raises the version. Side is packed as well, to keep both counts equal after other
    // was packed, so the version alone cannot reveal the new partner.
    side.packLanes();
    ASSERT_EQ (other.version, side.version);
    main.processPair (other, l, r, 1.0f, 1.0f, nullptr, nullptr, 0.0f);
    EXPECT_EQ (main.pairPartner, &other);
    EXPECT_EQ (main.pairVec.clipBias.lane1(), 0.25f);

    // The main unit's own change as well.
    const auto before = main.pairVersionSelf;
    auto mainSettings = settingsWith (1, 1, 5);
    mainSettings.tolerance = 1;
    main.setSettings (mainSettings);
    // Pairs with different flags have a test of their own; the check of pairVec below is meant for
    // a pair whose flags agree.
    ASSERT_EQ (main.flags, other.flags);
    main.processPair (other, l, r, 1.0f, 1.0f, nullptr, nullptr, 0.0f);
    EXPECT_GT (main.pairVersionSelf, before);
    EXPECT_EQ (main.pairVec.lowCutPole.lane0(), main.lowCutPole[0]);
}

TEST (FetUnitPair, restsLikeIgnoresExactlyTheRunningCounters)
{
    // Warmed up with 100 ms of signal, so that the states compared below hold real values and not
    // just their initial ones.
    auto base = makeUnit (settingsWith (1, 15, 5), rate);
    for (int i = 0; i < 4800; ++i)
    {
        float l = drive (i, 200.0), r = drive (i, 300.0);
        base.processFrame (l, r, 1.0f, nullptr, 0.0f);
    }

    // restsAlike is the expected answer after change has been applied to a copy of the warmed-up
    // unit.
    struct Case { std::string what; std::function<void (FetUnit&)> change; bool restsAlike; };
    // The glide counter case uses counter % 16 + 1, which stays within 1 to 16 and always differs
    // from the old value: 15 becomes 16 and 16 becomes 1. The cases one ulp apart, and the state
    // of 1e-21, show that the comparison has no tolerance. The hold, delay and punch hold counters
    // do count as differences, unlike the quiet and glide counters.
    const std::vector<Case> cases {
        { "nothing", [] (FetUnit&) {}, true },
        { "glide counter", [] (FetUnit& u) { u.glideCounter = u.glideCounter % 16 + 1; }, true },
        { "quiet counter of lane 0", [] (FetUnit& u) { u.quietCounter[0] += 1000; }, true },
        { "quiet counter of lane 1", [] (FetUnit& u) { u.quietCounter[1] = 77; }, true },
        { "both quiet counters and the glide counter",
          [] (FetUnit& u) { u.quietCounter = { 3, 4 }; u.glideCounter = 9; }, true },
        { "hold counter", [] (FetUnit& u) { u.holdCounter[0] += 1; }, false },
        { "delay counter", [] (FetUnit& u) { u.delayCounter[1] += 1; }, false },
        { "punch hold", [] (FetUnit& u) { u.punchHold[0] += 1; }, false },
        { "one ulp of a colour state",
          [] (FetUnit& u) { u.colour.lowCut = torva::dsp::Vec4::lanes (u.colour.lowCut.lane0(), std::nextafter (u.colour.lowCut.lane1(), 1.0f)); },
          false },
        { "a tiny filter state", [] (FetUnit& u) { u.svfState[1][3] = 1.0e-21f; }, false },
        { "the gain reduction", [] (FetUnit& u) { u.laneGrDb[1] = std::nextafter (u.laneGrDb[1], 100.0f); }, false },
        { "a constant", [] (FetUnit& u) { u.attackCoef = std::nextafter (u.attackCoef, 0.0f); }, false },
        { "the version", [] (FetUnit& u) { u.packLanes(); }, false },
        { "the pair partner", [] (FetUnit& u) { u.pairPartner = &u; }, false },
        { "a settings field", [] (FetUnit& u) { u.settings.punch = 0.01f; }, false },
    };
    for (const auto& c : cases)
    {
        // A fresh copy for each case, so changes do not pile up.
        auto other = base;
        c.change (other);
        EXPECT_EQ (base.restsLike (other), c.restsAlike) << c.what;
        // The question is asked in both directions because the answer must not depend on which
        // unit asks.
        EXPECT_EQ (other.restsLike (base), c.restsAlike) << c.what;
    }
}

TEST (FetUnitPair, flushTinyStateClearsOnlyBelowEachThreshold)
{
    using Setter = std::function<void (FetUnit&, float)>;
    using Getter = std::function<float (const FetUnit&)>;
    struct Case { std::string what; Setter set; Getter get; float value; float expected; };
    // Turns a pointer to a two-lane member and a lane index into a setter and a getter. Both are
    // captured by value, so the returned functions stay valid after the call.
    auto lanes = [] (std::array<float, 2> FetUnit::*m, unsigned n) {
        return std::pair<Setter, Getter> { [m, n] (FetUnit& u, float v) { (u.*m)[n] = v; },
                                           [m, n] (const FetUnit& u) { return (u.*m)[n]; } };
    };
    std::vector<Case> cases;
    auto add = [&cases] (std::string what, std::pair<Setter, Getter> access, float value, float expected) {
        cases.push_back ({ std::move (what), access.first, access.second, value, expected });
    };
    // The values are placed on either side of each limit. For reductions 9e-5 dB is cleared and
    // 1.1e-4 dB kept, which puts the limit between them; a kept value must come back unchanged.
    add ("reduction 5e-5 dB", lanes (&FetUnit::laneGrDb, 0), 5.0e-5f, 0.0f);
    add ("reduction 2e-4 dB", lanes (&FetUnit::laneGrDb, 1), 2.0e-4f, 2.0e-4f);
    add ("negative reduction -5e-5 dB", lanes (&FetUnit::laneGrDb, 1), -5.0e-5f, 0.0f);
    add ("attack component A 9e-5 dB", lanes (&FetUnit::attackPartA, 1), 9.0e-5f, 0.0f);
    add ("attack component B 1.1e-4 dB", lanes (&FetUnit::attackPartB, 0), 1.1e-4f, 1.1e-4f);
    add ("overshoot follower 5e-5 dB", lanes (&FetUnit::overshootFollower, 0), 5.0e-5f, 0.0f);
    // The average has a much coarser limit than the reductions, between 0.009 and 0.011 dB.
    add ("average 0.009 dB", lanes (&FetUnit::grAverage, 0), 0.009f, 0.0f);
    add ("average 0.011 dB", lanes (&FetUnit::grAverage, 1), 0.011f, 0.011f);
    // Signal and filter states use a far smaller limit: 1e-21 is cleared with either sign, while
    // 2e-20 survives.
    add ("punch peak 1e-21", lanes (&FetUnit::punchPeak, 0), 1.0e-21f, 0.0f);
    add ("punch envelope 1e-19", lanes (&FetUnit::punchEnvelope, 1), 1.0e-19f, 1.0e-19f);
    add ("punch smoothed -1e-21", lanes (&FetUnit::punchSmoothed, 1), -1.0e-21f, 0.0f);
    add ("key signal 1e-21", lanes (&FetUnit::keySignal, 1), 1.0e-21f, 0.0f);
    add ("feedback -1e-21", lanes (&FetUnit::feedback, 0), -1.0e-21f, 0.0f);
    add ("high-pass state 1e-21", lanes (&FetUnit::hpfState, 0), 1.0e-21f, 0.0f);
    add ("tilt state 2e-20", lanes (&FetUnit::tiltState, 1), 2.0e-20f, 2.0e-20f);
    add ("state-variable state 1e-21", { [] (FetUnit& u, float v) { u.svfState[1][2] = v; },
                                         [] (const FetUnit& u) { return u.svfState[1][2]; } }, 1.0e-21f, 0.0f);
    add ("energy in 9e-11", { [] (FetUnit& u, float v) { u.energyIn = v; }, [] (const FetUnit& u) { return u.energyIn; } },
         9.0e-11f, 0.0f);
    add ("energy out 2e-10", { [] (FetUnit& u, float v) { u.energyOut = v; }, [] (const FetUnit& u) { return u.energyOut; } },
         2.0e-10f, 2.0e-10f);
    // -1 is far larger in size than the energy limit and is still cleared, so energies are judged
    // by their signed value and not by magnitude.
    add ("negative energy", { [] (FetUnit& u, float v) { u.energyIn = v; }, [] (const FetUnit& u) { return u.energyIn; } },
         -1.0f, 0.0f);
    // Lane 0 holds an ordinary 0.5 while lane 1 holds the residue, so the flush has to decide for
    // each lane and not for the vector as a whole.
    add ("colour band lane 1 -1e-21", { [] (FetUnit& u, float v) { u.colour.band = torva::dsp::Vec4::lanes (0.5f, v); },
                                        [] (const FetUnit& u) { return u.colour.band.lane1(); } }, -1.0e-21f, 0.0f);
    add ("peaking state 2e-20", { [] (FetUnit& u, float v) { u.colour.peak2 = torva::dsp::Vec4::broadcast (v); },
                                  [] (const FetUnit& u) { return u.colour.peak2.lane0(); } }, 2.0e-20f, 2.0e-20f);
    add ("FET clip history 1e-21", { [] (FetUnit& u, float v) { u.colour.fetClipPreviousF = torva::dsp::Vec4::broadcast (v); },
                                     [] (const FetUnit& u) { return u.colour.fetClipPreviousF.lane0(); } }, 1.0e-21f, 0.0f);

    for (const auto& c : cases)
    {
        auto u = makeUnit (settingsWith (1, 1, 5), rate);
        c.set (u, c.value);
        u.flushTinyState (0.0f);
        EXPECT_EQ (c.get (u), c.expected) << c.what;
    }

    // A unit flushed after silence rests like a freshly flushed copy of itself
    // that never saw the tiny residue.
    auto a = makeUnit (settingsWith (1, 1, 5), rate);
    auto b = a;
    // The residue lies below the limit but still breaks the exact comparison. Since a is never
    // flushed, the match at the end also shows that flushing changes nothing else in a fresh unit.
    b.colour.outputHighpass = torva::dsp::Vec4::broadcast (1.0e-22f);
    EXPECT_FALSE (a.restsLike (b));
    b.flushTinyState (0.0f);
    EXPECT_TRUE (a.restsLike (b));
}

TEST (FetUnitPair, audioThreadOperationsNeitherAllocateNorLock)
{
    auto s = settingsWith (1, 15, 5);
    auto main = makeUnit (s, rate);
    auto side = makeUnit (settingsWith (1, 4, 5), rate);
    auto other = makeUnit (settingsWith (2, 1, 2), rate);
    std::mt19937 rng (7);
    std::uniform_real_distribution<float> noise (-1.0f, 1.0f);

    // Created after the units and the random generator, so their construction is not counted.
    torva::test::RealtimeGuard guard;
    bool rests = false;
    for (int block = 0; block < 50; ++block)
    {
        // Both settings change from block to block, so setSettings runs with real changes: the
        // attack climbs from 20 to 510 us, and colour only is on in blocks 3, 10, 17 and so on.
        s.attackUs = 20.0f + static_cast<float> (block) * 10.0f;
        s.colorOnly = block % 7 == 3;
        main.setSettings (s);
        for (int i = 0; i < 256; ++i)
        {
            float l = noise (rng), r = noise (rng);
            const float key[2] { l, r };
            main.processFrame (l, r, 1.0f, block % 2 == 0 ? key : nullptr, 0.5f);
            // Two partners take turns within every frame, so changing the partner also happens
            // under the guard. The calls work in place, each taking the output of the one before
            // as its input.
            main.processPair (side, l, r, 1.0f, 0.8f, &key[0], nullptr, 0.0f);
            main.processPair (other, l, r, 1.0f, 0.8f, nullptr, nullptr, 0.0f);
        }
        main.flushTinyState (0.0f);
        // As long as rests is false, restsLike really runs in each block; a true result would skip
        // the later calls. The check after the loop therefore also confirms that all 50
        // comparisons took place.
        rests = rests || main.restsLike (side);
    }
    main.prepare (96000.0);
    EXPECT_FALSE (rests);
    EXPECT_EQ (guard.allocations(), 0u);
    EXPECT_EQ (guard.locks(), 0u);
}
