// Two frames through processFramePair must be exactly two processFrame calls,
// and two frames through processPairFrames exactly two processPair calls:
// every output sample, the first frame's reductions and keys, and every byte
// of the units afterwards (the colour states' spare elements included).

#include "FetUnitTestSupport.h"
#include "support/RealtimeGuard.h"
#include "support/SameBits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <numbers>
#include <vector>

using torva::dsp::FetUnit;
using torva::test::makeUnit;
using torva::test::settingsWith;

namespace
{
using torva::test::sameBits;

constexpr double rate = 96000.0;

// Comparing raw bytes covers members that no test names, so state that a paired pass forgets to
// update shows up at once. It also means that padding has to match.
bool sameUnit (const FetUnit& a, const FetUnit& b)
{
    return std::memcmp (static_cast<const void*> (&a), static_cast<const void*> (&b), sizeof a) == 0;
}

/** A unit and a byte-for-byte copy of it, for the reference calls. */
struct Twin
{
    FetUnit unit;
    FetUnit ref;

    explicit Twin (const FetUnit& u) : unit (u)
    {
        // The raw copy overwrites the default-constructed ref, spare elements and padding
        // included, which a copy member by member may leave out. Without it sameUnit could fail
        // before any frame is processed.
        std::memcpy (static_cast<void*> (&ref), static_cast<const void*> (&u), sizeof u);
    }
};

/** Two tones with bursts and a high partial, so that successive frames
    differ in sign and size and the clips change form between them. */
float input (int i, unsigned lane, float level)
{
    const double t = i / rate;
    // Every third block of 700 frames, about 7.3 ms, drops to 0.05 or -26 dB, so attack and
    // release both get their turn.
    const float burst = (i / 700) % 3 == 0 ? 0.05f : 1.0f;
    // Each lane has its own tone, so swapped lanes cannot cancel out in the comparison.
    const double f = lane == 0 ? 150.0 : 230.0;
    // The 17 kHz part turns by about 64 degrees per frame at this rate, which makes neighbouring
    // frames clearly different.
    return level * burst * static_cast<float> (0.7 * std::sin (2.0 * std::numbers::pi * f * t)
                                               + 0.3 * std::sin (2.0 * std::numbers::pi * 17000.0 * t));
}

// edit changes a common base record in place, so each case lists just what sets it apart. level
// scales the input and decides how far the clips are driven.
struct Case
{
    const char* name;
    std::function<void (FetUnit::Settings&)> edit;
    bool oversampled;
    bool externalKey;
    float level;
};
} // namespace

TEST (FetUnitFramePair, twoFramesInOnePassGiveExactlyTwoSingleFrames)
{
    const std::vector<Case> cases {
        { "voicing 5, 8:1, anti-aliased", [] (auto& s) { s.ratioMask = 2; }, true, false, 0.5f },
        { "voicing 5, plain clips", [] (auto& s) { s.ratioMask = 2; }, false, false, 0.5f },
        { "voicing 4, all buttons, fast attack, punch", [] (auto& s) { s.voicing = 4; s.ratioMask = 15; s.attackUs = 20.0f; s.punch = 0.7f; }, true, false, 0.8f },
        { "voicing 3, Rev F, partial link, external key", [] (auto& s) { s.voicing = 3; s.era = 2; s.link = 0.4f; }, true, true, 0.6f },
        { "voicing 2, Rev A, dual mono", [] (auto& s) { s.voicing = 2; s.era = 0; s.dualMono = true; s.ratioMask = 3; }, true, false, 0.6f },
        { "voicing 1, AE", [] (auto& s) { s.voicing = 1; s.era = 3; s.ratioMask = 8; }, true, false, 0.6f },
        { "tolerance, automatic headroom, external key", [] (auto& s) { s.tolerance = 2; s.headroomAuto = true; s.era = 0; }, true, true, 0.7f },
        { "colour only", [] (auto& s) { s.colorOnly = true; s.ratioMask = 4; }, true, false, 0.7f },
        // Far past the clips, the anti-aliased clips of two successive frames
        // take different forms (closed, quotient, midpoint) in one pass.
        { "driven far past the clips", [] (auto& s) { s.xfmrDrive = 1.0f; s.fetDrive = 1.0f; s.ratioMask = 1; }, true, false, 60.0f },
        { "driven far past the clips, plain", [] (auto& s) { s.xfmrDrive = 1.0f; s.ratioMask = 1; }, false, false, 60.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto s = settingsWith (1, 1, 5);
        c.edit (s);
        // Both units start from one configured unit and from then on receive the same calls, apart
        // from the frame processing under test.
        Twin twin (makeUnit (s, rate, c.oversampled));
        auto& u = twin.unit;
        auto& ref = twin.ref;

        for (int i = 0; i < 8000; i += 2)
        {
            if (i == 4000)
            {
                // An in-place change glides the colour constants for a while.
                auto changed = s;
                changed.fetDrive = 0.9f;
                changed.headroomDbfs = -9.0f;
                changed.xfmrDrive = 0.6f;
                u.setSettings (changed);
                // Both copies have to change before the same frame, otherwise their glides would
                // run out of step.
                ref.setSettings (changed);
            }
            float l = input (i, 0, c.level), r = input (i, 1, c.level), nl = input (i + 1, 0, c.level), nr = input (i + 1, 1, c.level);
            // The calls overwrite the samples they are given, so the reference needs its own
            // copies of the input.
            float rl = l, rr = r, rnl = nl, rnr = nr;
            // The keys are taken from other channels and frames than the ones they go with, so a
            // pass that reads the wrong key or falls back to the input gives a different
            // reduction.
            const float key[2] { 0.3f * nl, 0.5f * l };
            const float nextKey[2] { 0.2f * r, 0.4f * nr };
            const float lookahead = (i / 500) % 2 == 1 ? 1.5f : 0.0f;
            // On every third pair the second frame gets 2.5 while the first has 0 or 1.5, so a
            // pass that used one value for both frames would be caught.
            const float nextLookahead = i % 6 == 0 ? 2.5f : lookahead;
            const float outputGain = 1.3f;

            const auto first = u.processFramePair (l, r, nl, nr, outputGain, c.externalKey ? key : nullptr,
                                                   c.externalKey ? nextKey : nullptr, lookahead, nextLookahead);
            ref.processFrame (rl, rr, outputGain, c.externalKey ? key : nullptr, lookahead);
            // These have to be saved between the two calls because the second frame overwrites
            // them. For the same reason the paired call returns the first frame's values instead
            // of leaving them in the unit.
            const auto refReduction = ref.laneGrDb;
            const auto refKey = ref.keySignal;
            ref.processFrame (rnl, rnr, outputGain, c.externalKey ? nextKey : nullptr, nextLookahead);

            // A mismatch ends the test at once: the state feeds back, so after the first wrong bit
            // the later frames would just repeat the failure.
            ASSERT_TRUE (sameBits (l, rl) && sameBits (r, rr)) << "first frame " << i;
            ASSERT_TRUE (sameBits (nl, rnl) && sameBits (nr, rnr)) << "second frame " << i + 1;
            for (unsigned n = 0; n < 2; ++n)
            {
                ASSERT_TRUE (sameBits (first.laneGrDb[n], refReduction[n])) << "first frame's reduction " << i;
                ASSERT_TRUE (sameBits (first.keySignal[n], refKey[n])) << "first frame's key " << i;
            }
            ASSERT_TRUE (sameUnit (u, ref)) << "unit state after frame " << i + 1;
        }
    }
}

// edit receives the settings of the main and the side unit, in that order, so that a case can make
// the two differ.
struct PairCase
{
    const char* name;
    std::function<void (FetUnit::Settings&, FetUnit::Settings&)> edit;
    bool oversampled;
    bool externalKeys;
    float level;
};

TEST (FetUnitFramePair, twoFramesOfASplitPairInOnePassGiveExactlyTwoSinglePairFrames)
{
    const std::vector<PairCase> cases {
        { "mid/side keys 8:1 and 12:1", [] (auto& m, auto& s) { m.ratioMask = 2; s.ratioMask = 4; }, true, false, 0.6f },
        { "all buttons main, punch side, external keys", [] (auto& m, auto& s) { m.ratioMask = 15; s.ratioMask = 1; s.punch = 0.8f; }, true, true, 0.7f },
        { "colour-only side", [] (auto& m, auto& s) { m.ratioMask = 8; s.colorOnly = true; }, true, false, 0.7f },
        { "voicing 1 pair, plain clips", [] (auto& m, auto& s) { m.voicing = 1; s.voicing = 1; m.ratioMask = 8; }, false, false, 0.6f },
        { "different voicings run as two units", [] (auto& m, auto& s) { m.voicing = 5; s.voicing = 3; s.ratioMask = 4; }, true, false, 0.6f },
        { "driven far past the clips", [] (auto& m, auto& s) { m.xfmrDrive = s.xfmrDrive = 1.0f; m.ratioMask = 1; s.ratioMask = 8; }, true, false, 60.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both sides start from the same dual mono record, and a case then changes what it needs
        // on either one.
        auto ms = settingsWith (1, 1, 5), ss = ms;
        ms.dualMono = ss.dualMono = true;
        c.edit (ms, ss);
        Twin main (makeUnit (ms, rate, c.oversampled)), side (makeUnit (ss, rate, c.oversampled));

        for (int i = 0; i < 6000; i += 2)
        {
            if (i == 3000)
            {
                // A glide on the side unit only: the pair constants change.
                auto changed = ss;
                changed.headroomDbfs = -9.0f;
                changed.fetDrive = 0.9f;
                side.unit.setSettings (changed);
                side.ref.setSettings (changed);
            }
            float l = input (i, 0, c.level), r = input (i, 1, c.level), nl = input (i + 1, 0, c.level), nr = input (i + 1, 1, c.level);
            float rl = l, rr = r, rnl = nl, rnr = nr;
            const float mainKey = 0.3f * r, sideKey = 0.5f * l, nextMainKey = 0.2f * nr, nextSideKey = 0.4f * nl;
            const float lookahead = (i / 500) % 2 == 1 ? 1.5f : 0.0f;
            const float nextLookahead = i % 6 == 0 ? 2.5f : lookahead;
            // The parameter is a reference so that the returned pointer leads to the caller's
            // variable, which outlives the call. With a parameter by value it would point to a
            // dead copy.
            const auto key = [&c] (const float& k) { return c.externalKeys ? &k : nullptr; };

            const auto first = main.unit.processPairFrames (side.unit, l, r, nl, nr, 0.9f, 1.2f, key (mainKey), key (sideKey),
                                                            key (nextMainKey), key (nextSideKey), lookahead, nextLookahead);
            main.ref.processPair (side.ref, rl, rr, 0.9f, 1.2f, key (mainKey), key (sideKey), lookahead);
            // The braces copy the state of both reference units after the first frame, before the
            // next call replaces it.
            const FetUnit::PairFirstFrame expected { { main.ref.laneGrDb, main.ref.keySignal },
                                                     { side.ref.laneGrDb, side.ref.keySignal } };
            main.ref.processPair (side.ref, rnl, rnr, 0.9f, 1.2f, key (nextMainKey), key (nextSideKey), nextLookahead);

            ASSERT_TRUE (sameBits (l, rl) && sameBits (r, rr)) << "first frame " << i;
            ASSERT_TRUE (sameBits (nl, rnl) && sameBits (nr, rnr)) << "second frame " << i + 1;
            for (unsigned n = 0; n < 2; ++n)
            {
                ASSERT_TRUE (sameBits (first.main.laneGrDb[n], expected.main.laneGrDb[n])) << i;
                ASSERT_TRUE (sameBits (first.main.keySignal[n], expected.main.keySignal[n])) << i;
                ASSERT_TRUE (sameBits (first.side.laneGrDb[n], expected.side.laneGrDb[n])) << i;
                ASSERT_TRUE (sameBits (first.side.keySignal[n], expected.side.keySignal[n])) << i;
            }
            // A main unit that shared a pass remembers its partner's address.
            const auto* partner = main.unit.pairPartner;
            // The two main units have different partners by nature, side.unit and side.ref, so
            // their addresses cannot be equal. What must agree is whether a partner is remembered
            // at all.
            ASSERT_EQ (partner == nullptr ? nullptr : &side.ref, main.ref.pairPartner);
            // The reference's address is put in just for the byte comparison, which would
            // otherwise fail on this one pointer.
            main.unit.pairPartner = main.ref.pairPartner;
            ASSERT_TRUE (sameUnit (main.unit, main.ref)) << "main unit after frame " << i + 1;
            // The unit's own pointer has to return before the next frame, or it would go on with
            // the address of the reference's partner.
            main.unit.pairPartner = partner;
            ASSERT_TRUE (sameUnit (side.unit, side.ref)) << "side unit after frame " << i + 1;
        }
    }
}

TEST (FetUnitFramePair, twoFramesInOnePassNeitherAllocateNorLock)
{
    auto u = makeUnit (settingsWith (1, 2, 5), rate, true);
    // side and other are copies of one unit and so share a voicing, unlike the case above whose
    // voicings differ and which runs as two units.
    auto side = u, other = u;
    // The guard comes after the units are built, so it counts what happens in the processing loop
    // and not their setup.
    torva::test::RealtimeGuard guard;
    for (int i = 0; i < 512; ++i)
    {
        // The samples are set anew in each round because both calls write their output into them;
        // the second call works on the output of the first.
        float l = 0.5f, r = -0.4f, nl = 0.3f, nr = 0.2f;
        u.processFramePair (l, r, nl, nr, 1.0f, nullptr, nullptr, 0.0f, 0.0f);
        side.processPairFrames (other, l, r, nl, nr, 1.0f, 1.0f, nullptr, nullptr, nullptr, nullptr, 0.0f, 0.0f);
    }
    EXPECT_EQ (guard.allocations(), 0u);
    EXPECT_EQ (guard.locks(), 0u);
}
