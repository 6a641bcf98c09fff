// Two split pairs sharing one colour pass must be exactly two pairs run one
// after the other: every output sample, reduction, key and colour state bit.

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

/** Everything a pair leaves behind that the next frame or the engine reads. */
void expectSameState (const FetUnit& a, const FetUnit& b, int frame)
{
    // Raw bytes are compared, so 0.0 and -0.0 count as different. Any padding inside the colour
    // state takes part too.
    ASSERT_EQ (std::memcmp (&a.colour, &b.colour, sizeof a.colour), 0) << "colour state, frame " << frame;
    for (unsigned n = 0; n < 2; ++n)
    {
        ASSERT_TRUE (sameBits (a.laneGrDb[n], b.laneGrDb[n])) << frame;
        ASSERT_TRUE (sameBits (a.feedback[n], b.feedback[n])) << frame;
        ASSERT_TRUE (sameBits (a.keySignal[n], b.keySignal[n])) << frame;
        ASSERT_TRUE (sameBits (a.grAverage[n], b.grAverage[n])) << frame;
    }
}

// edit receives the settings in the order first main, first side, second main, second side, and
// changes only what the case needs on top of the shared defaults.
struct Case
{
    const char* name;
    std::function<void (FetUnit::Settings&, FetUnit::Settings&, FetUnit::Settings&, FetUnit::Settings&)> edit;
    bool oversampled;
    float firstLevel;   // input level of the first pair
    float secondLevel;  // input level of the second pair
};
} // namespace

TEST (FetUnitTwoPairs, sharingOneColourPassGivesExactlyTwoSeparatePairs)
{
    const std::vector<Case> cases {
        { "unit 1 and all-buttons layer, anti-aliased", [] (auto& m, auto& s, auto& nm, auto& ns) {
              m.ratioMask = 2; s.ratioMask = 4; nm.ratioMask = ns.ratioMask = 15; }, true, 0.5f, 0.5f },
        // One pair's clips leave |x| < 1 while the other's stay inside, so
        // the anti-aliased clips take different forms in the two halves.
        { "one pair driven far past its clips", [] (auto& m, auto& s, auto& nm, auto& ns) {
              // The first pair's input peaks at 60, or 6 in the quiet bursts, against 0.05 and
              // 0.005 in the second.
              m.ratioMask = 1; s.ratioMask = 8; nm.ratioMask = ns.ratioMask = 15; m.xfmrDrive = s.xfmrDrive = 1.0f; }, true, 60.0f, 0.05f },
        { "the other pair driven far past its clips", [] (auto& m, auto& s, auto& nm, auto& ns) {
              m.ratioMask = 1; s.ratioMask = 8; nm.ratioMask = ns.ratioMask = 15; nm.xfmrDrive = ns.xfmrDrive = 1.0f; }, true, 0.05f, 60.0f },
        { "without oversampling, colour-only side", [] (auto& m, auto& s, auto& nm, auto& ns) {
              m.ratioMask = 4; s.colorOnly = true; nm.ratioMask = ns.ratioMask = 15; }, false, 0.7f, 0.7f },
        { "different feature sets run one after the other", [] (auto& m, auto& s, auto& nm, auto& ns) {
              // Voicings 5 and 3 differ between the pairs, not within one. The caller passes the
              // second pair just the same and must get the same bits.
              m.voicing = s.voicing = 5; nm.voicing = ns.voicing = 3; }, true, 0.5f, 0.5f },
        { "AE, punch and tolerance", [] (auto& m, auto& s, auto& nm, auto& ns) {
              for (auto* u : { &m, &s, &nm, &ns }) { u->era = 3; u->tolerance = 2; u->punch = 0.7f; }
              m.ratioMask = 8; s.ratioMask = 2; nm.ratioMask = ns.ratioMask = 15; }, true, 0.9f, 0.9f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto ms = settingsWith (1, 1, 5), ss = ms, nms = ms, nss = ms;
        // Set before the edit, so a case could still override it.
        for (auto* u : { &ms, &ss, &nms, &nss })
            u->dualMono = true;
        c.edit (ms, ss, nms, nss);

        auto main = makeUnit (ms, rate, c.oversampled), side = makeUnit (ss, rate, c.oversampled);
        auto nuke = makeUnit (nms, rate, c.oversampled), nukeSide = makeUnit (nss, rate, c.oversampled);
        // Copied before the first frame, so each reference starts from the same state as its
        // partner. From here on both must get the same calls at the same frames.
        auto refMain = main, refSide = side, refNuke = nuke, refNukeSide = nukeSide;

        for (int i = 0; i < 6000; ++i)
        {
            if (i == 3000)
            {
                // Gliding drive and new settings on one unit of each pair:
                // the pair constants are rebuilt while the pairs share a pass.
                auto changedMain = ms;
                changedMain.fetDrive = 0.9f;
                auto changedNukeSide = nss;
                changedNukeSide.headroomDbfs = -9.0f;
                changedNukeSide.attackUs = 40.0f;
                // The reference changes in the same frame, before either is processed; one frame's
                // delay would already break the bit match.
                for (auto* u : { &main, &refMain })
                    u->setSettings (changedMain);
                for (auto* u : { &nukeSide, &refNukeSide })
                    u->setSettings (changedNukeSide);
            }
            const double t = i / rate;
            // 900 frames at 0.1, then 1800 at full level: a 20 dB step up and down every 2700
            // frames, so the reduction keeps moving. The settings change at frame 3000 falls in a
            // quiet stretch.
            const float burst = (i / 900) % 3 == 0 ? 0.1f : 1.0f;
            const float a = burst * static_cast<float> (std::sin (2.0 * std::numbers::pi * 150.0 * t));
            const float b = burst * static_cast<float> (std::sin (2.0 * std::numbers::pi * 2300.0 * t));
            const float key = 0.3f * b;

            // The second pair gets the two sines swapped, so a mix-up between the halves of the
            // shared pass shows in the output.
            float l = c.firstLevel * a, r = c.firstLevel * b, nl = c.secondLevel * b, nr = c.secondLevel * a;
            // The inputs are copied first because processing overwrites them in place.
            float rl = l, rr = r, rnl = nl, rnr = nr;
            // Starts well after the settings change, so a mismatch from one isn't confused with
            // the other.
            const float lookahead = i > 4000 ? 1.5f : 0.0f;

            // The results come back through nl and nr, so this is built anew around each frame's
            // locals. Gains and keys must match those of the refNuke call below.
            const FetUnit::SecondPair second { nuke, nukeSide, nl, nr, 1.2f, 0.8f, nullptr, nullptr };
            main.processPair (side, l, r, 0.9f, 1.1f, &key, nullptr, lookahead, &second);
            refMain.processPair (refSide, rl, rr, 0.9f, 1.1f, &key, nullptr, lookahead);
            refNuke.processPair (refNukeSide, rnl, rnr, 1.2f, 0.8f, nullptr, nullptr, lookahead);

            ASSERT_TRUE (sameBits (l, rl) && sameBits (r, rr)) << "first pair, frame " << i;
            ASSERT_TRUE (sameBits (nl, rnl) && sameBits (nr, rnr)) << "second pair, frame " << i;
            // State is compared in every frame as well, since a difference there may reach the
            // output only later.
            expectSameState (main, refMain, i);
            expectSameState (side, refSide, i);
            expectSameState (nuke, refNuke, i);
            expectSameState (nukeSide, refNukeSide, i);
        }
    }
}

TEST (FetUnitTwoPairs, sharingOneColourPassNeitherAllocatesNorLocks)
{
    auto s = settingsWith (1, 2, 5);
    s.dualMono = true;
    auto main = makeUnit (s, rate, true), side = makeUnit (s, rate, true);
    // main and side are already built with mask 2, so this affects the second pair alone.
    s.ratioMask = 15;
    auto nuke = makeUnit (s, rate, true), nukeSide = makeUnit (s, rate, true);

    // Created after all four units, so their setup is not counted and only the frames below are.
    torva::test::RealtimeGuard guard;
    for (int i = 0; i < 512; ++i)
    {
        // Set again in each frame because the call writes its output over them.
        float l = 0.5f, r = -0.4f, nl = 0.3f, nr = 0.2f;
        const FetUnit::SecondPair second { nuke, nukeSide, nl, nr, 1.0f, 1.0f, nullptr, nullptr };
        main.processPair (side, l, r, 1.0f, 1.0f, nullptr, nullptr, 0.0f, &second);
    }
    EXPECT_EQ (guard.allocations(), 0u);
    EXPECT_EQ (guard.locks(), 0u);
}
