// Split stereo pair (two units, one per lane) and the housekeeping between
// blocks: the rest comparison and the denormal flush.

#include "dsp/FetColourStage.h"
#include "dsp/FetUnit.h"
#include "dsp/FetUnitDetector.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace torva::dsp
{
using detail::finiteOrZero;
using detail::restoreLevel;

namespace
{
/** Element 0 (and 2) from the main unit's lane 0, element 1 (and 3) from the
    side unit's lane 1. */
FetUnit::LaneVectors mixPairConstants (const FetUnit::LaneVectors& m, const FetUnit::LaneVectors& s) noexcept
{
    FetUnit::LaneVectors p;
    // Every member is a Vec4; walk them as an array so that no constant can
    // be forgotten when one is added.
    static_assert (sizeof (FetUnit::LaneVectors) % sizeof (Vec4) == 0);
    constexpr std::size_t count = sizeof (FetUnit::LaneVectors) / sizeof (Vec4);
    // The members are copied through local arrays because stepping a pointer from one struct
    // member to the next is undefined in C++; memcpy in and out gives the same walk legally.
    Vec4 mv[count];
    Vec4 sv[count];
    Vec4 pv[count];
    std::memcpy (mv, &m, sizeof (m));
    std::memcpy (sv, &s, sizeof (s));
    for (std::size_t i = 0; i < count; ++i)
        pv[i] = mixLanes (mv[i], sv[i]);
    std::memcpy (static_cast<void*> (&p), pv, sizeof (p));
    return p;
}
} // namespace

//==============================================================================
// detectLane in two stages, so that a split pair can take both lanes' levels
// and both lanes' gains in one 4-wide pass between and after them.

[[gnu::always_inline]] inline float FetUnit::laneKeyStage (unsigned n, float x, const float* key, bool& ticked) noexcept
{
    // The unit works on lane n only and repeats its results in the other lane m. Shared code such
    // as glideTick reads both lanes, and processOnePair may hand the unit to processFrame whenever
    // the flags differ.
    const unsigned m = 1u - n;

    // The punch detector follows the input itself, not the key. It has to run before
    // laneReductionStage, where punchReduction compares the new peak with the new envelope.
    if (punchActive)
    {
        detectPunch (n, std::fabs (x));
        punchPeak[m] = punchPeak[n];
        punchEnvelope[m] = punchEnvelope[n];
        punchHold[m] = punchHold[n];
    }

    // Returns true on one call in sixteen. That call steps a running glide and derives the release
    // coefficients from grAverage as the previous frame left it: an average of 5 dB lies halfway
    // between the fast and the slow coefficient.
    ticked = glideTick();
    releaseCoef[m] = releaseCoef[n];

    // Without an external key the detector hears the FET output stored by the previous frame.
    // While colour tracks, that output was never turned down, so trackGain scales it to the level
    // that compression would have given and the feedback loop still closes.
    const float k = key != nullptr ? finiteOrZero (*key)
                                   : feedback[n] * (colourTracking ? trackGain[n] : overshootGain[n]);
    const float out = filterKey (n, k);
    keySignal[m] = out;
    // levelGuard keeps the argument of the logarithm above zero: a silent key gives 1e-9, about
    // -180 dB, instead of minus infinity.
    return std::max (std::fabs (out), keyFloorLevel[n]) + detail::levelGuard;
}

// The second stage turns a level in dB into a reduction. The returned value has two meanings: with
// gainFollows true it is a reduction in dB that still has to go through gain(); with false it is a
// finished linear gain. The caller has to test the flag before using the value.
[[gnu::always_inline]] inline float FetUnit::laneReductionStage (unsigned n, float x, float levelDb, bool externalKey,
                                                                float lookaheadDb, bool ticked, float& levelRatioOut,
                                                                bool& gainFollows) noexcept
{
    const unsigned m = 1u - n;

    if (compressing || colourTracking)
    {
        // The target depends on the reduction already held. With ratio 4 and 10 dB held, r = 4 *
        // (1 + 0.32 * 0.5) = 4.64; an internal key 2 dB above a hard knee then asks for 3.64 * 2 =
        // 7.28 dB. moveReduction approaches that target by one attack or release step.
        moveReduction (n, gainTarget (levelDb, laneGrDb[n], externalKey), externalKey);
        laneGrDb[m] = laneGrDb[n];
        attackPartA[m] = attackPartA[n];
        attackPartB[m] = attackPartB[n];
        grAverage[m] = grAverage[n];
        quietCounter[m] = quietCounter[n];
        delayCounter[m] = delayCounter[n];
    }
    else
    {
        // With the held reduction at zero the punch relief is zero too, so only a positive
        // lookaheadDb can still reduce the gain.
        clearReduction();
    }

    // Punch relief lowers the reduction used for this frame but leaves laneGrDb alone. At 10 dB
    // held, the relief is limited to 7 dB, or to the full 10 dB after the long mode's smoothing,
    // so the difference does not drop below zero. lookaheadDb then sets the least reduction.
    const float reduction = std::max (lookaheadDb, laneGrDb[n] - punchReduction (n, laneGrDb[n]));

    if (! colourTracking)
    {
        // The caller takes gain() of the returned reduction.
        const float extra = overshoot (n, reduction);
        // The extra part exists only while the reduction runs ahead of its follower: at 8 dB
        // against an updated follower of 6 dB, an amount of 0.5 adds 1 dB. overshootGain is kept
        // for the internal key of the next frame.
        overshootFollower[m] = overshootFollower[n];
        overshootGain[m] = overshootGain[n];
        // A ratio of exactly 1 makes restoreLevel pass the output through undivided.
        levelRatioOut = 1.0f;
        gainFollows = true;
        return reduction + extra;
    }

    // A mono lane counts as two equal channels in the energy averages.
    const float y = fetmath::gain (reduction);
    trackGain = { y, y };
    const float e = 2.0f * x * x;
    const float eOut = 2.0f * y * y * x * x;
    // The ratio target is renewed only on a tick, and only while energyIn exceeds 1e-10, so
    // silence keeps the last one. With a steady y of 0.5, energyOut settles at a quarter of
    // energyIn and the ratio at sqrt(0.25) = 0.5.
    levelRatioOut = followLevelRatio (e, eOut, ticked);
    // The signal keeps unity gain here; the computed reduction lives on only in levelRatioOut and
    // trackGain.
    gainFollows = false;
    return 1.0f;
}

// Scalar form of the two stages for one lane. It advances the detector state, so it may run only
// once per lane and frame, and the feedback of the previous frame has to be in place.
float FetUnit::detectLane (unsigned n, float input, const float* key, float lookaheadDb, float& levelRatioOut) noexcept
{
    // Keeps both n and 1u - n valid indices. An n of 2 would otherwise make the unsigned
    // difference wrap round to a huge index.
    n = std::min (n, 1u);
    const float x = finiteOrZero (input);
    bool ticked = false;
    const float magnitude = laneKeyStage (n, x, key, ticked);
    bool gainFollows = false;
    const float r = laneReductionStage (n, x, fetmath::level (magnitude), key != nullptr, finiteOrZero (lookaheadDb),
                                        ticked, levelRatioOut, gainFollows);
    return gainFollows ? fetmath::gain (r) : r;
}

[[gnu::always_inline]] inline Vec4 FetUnit::pairGains (FetUnit& side, float x0, float x1, const float* mainKey,
                                                       const float* sideKey, float lookaheadDb, float& ratio0,
                                                       float& ratio1) noexcept
{
    if (&side == this)
    {
        // One unit serving both lanes: its lane 0 must finish before lane 1.
        return Vec4::lanes (detectLane (0, x0, mainKey, lookaheadDb, ratio0),
                            side.detectLane (1, x1, sideKey, lookaheadDb, ratio1));
    }

    // The two units share nothing, so their stages may interleave: both
    // levels in one pass, then both gains in one pass. Each element takes
    // exactly the scalar arithmetic of detectLane.
    const float v = finiteOrZero (lookaheadDb);
    bool ticked0 = false, ticked1 = false;
    const float magnitude0 = laneKeyStage (0, x0, mainKey, ticked0);
    const float magnitude1 = side.laneKeyStage (1, x1, sideKey, ticked1);
    // Both logarithms are taken in one call, which is why the key stages of both units have to be
    // finished first.
    const Vec4 levels = fetmath::level (Vec4::lanes (magnitude0, magnitude1));
    bool follows0 = false, follows1 = false;
    const float r0 = laneReductionStage (0, x0, levels.lane0(), mainKey != nullptr, v, ticked0, ratio0, follows0);
    const float r1 = side.laneReductionStage (1, x1, levels.lane1(), sideKey != nullptr, v, ticked1, ratio1, follows1);
    // A gain of 10^(-r/20) equals 2^(-r * log2(10)/20). For r = 20 dB the exponent is about -3.32
    // and the gain 0.1.
    const Vec4 exponents = Vec4::lanes (r0, r1) * Vec4::broadcast (-detail::log2Of10Over20);
    // gain() is 1 unless r > 0; a colour-tracking lane returned its gain.
    const Vec4 useExponential { _mm_castsi128_ps (_mm_setr_epi32 (follows0 && r0 > 0.0f ? -1 : 0, follows1 && r1 > 0.0f ? -1 : 0,
                                                                  follows0 && r0 > 0.0f ? -1 : 0, follows1 && r1 > 0.0f ? -1 : 0)) };
    // Supplies the elements that the mask leaves out: 1 for a lane without reduction, or the gain
    // that a colour-tracking lane has already returned.
    const Vec4 direct = Vec4::lanes (follows0 ? 1.0f : r0, follows1 ? 1.0f : r1);
    return select (useExponential, fetmath::exp2Poly (exponents), direct);
}

// Rebuilds the mixed constants only when the partner or one of the two versions has changed. It
// copies this unit's flags alone, so callers compare the flags of both units beforehand.
[[gnu::always_inline]] inline void FetUnit::refreshPairConstants (const FetUnit& side) noexcept
{
    if (pairPartner != &side || pairVersionSelf != version || pairVersionPartner != side.version)
    {
        pairVec = mixPairConstants (vec, side.vec);
        pairFlags = flags;
        pairPartner = &side;
        pairVersionSelf = version;
        pairVersionPartner = side.version;
    }
}

// Runs one stereo frame with this unit on the left and side on the right: detectors first, then
// one shared colour pass, then the feedback for the next frame.
void FetUnit::processOnePair (FetUnit& side, float& left, float& right, float mainOutputGain, float sideOutputGain,
                              const float* mainKey, const float* sideKey, float lookaheadDb) noexcept
{
    if (flags != side.flags)
    {
        // Different feature sets cannot share one colour pass: each unit runs
        // its own lane as a mono frame.
        const float mainKeys[2] { mainKey != nullptr ? *mainKey : 0.0f, mainKey != nullptr ? *mainKey : 0.0f };
        // processFrame takes one key per channel, so the single key is repeated. Without a key it
        // gets nullptr, not a pointer to these zeros, because a non-null key would count as an
        // external one that is silent.
        const float sideKeys[2] { sideKey != nullptr ? *sideKey : 0.0f, sideKey != nullptr ? *sideKey : 0.0f };
        float l0 = left, l1 = left;
        processFrame (l0, l1, mainOutputGain, mainKey != nullptr ? mainKeys : nullptr, lookaheadDb);
        float r0 = right, r1 = right;
        side.processFrame (r0, r1, sideOutputGain, sideKey != nullptr ? sideKeys : nullptr, lookaheadDb);
        // The main unit's result is read from lane 0 and the side unit's from lane 1, the same
        // lanes they hold in the shared pass.
        left = l0;
        right = r1;
        return;
    }

    const float x0 = finiteOrZero (left);
    const float x1 = finiteOrZero (right);
    mainOutputGain = finiteOrZero (mainOutputGain);
    sideOutputGain = finiteOrZero (sideOutputGain);
    float ratio0 = 1.0f;
    float ratio1 = 1.0f;
    // The detectors go first because a tick inside them may step a glide; refreshPairConstants
    // then picks up the new constants for this same frame.
    const Vec4 laneGains = pairGains (side, x0, x1, mainKey, sideKey, lookaheadDb, ratio0, ratio1);
    refreshPairConstants (side);

    // The pass runs on this unit's colour state, which carries the filters of both lanes;
    // side.colour is not touched on this path.
    const auto result = detail::runColourStage (pairVec, pairFlags, colour, Vec4::lanes (x0, x1), laneGains,
                                                Vec4::lanes (mainOutputGain, sideOutputGain), Vec4::lanes (ratio0, ratio1));
    // The feedback is the FET stage's output, not the final output, so the output gain does not
    // influence the detector.
    const float f0 = result.fetOutput.lane0();
    const float f1 = result.fetOutput.lane1();
    feedback = { f0, f1 };
    side.feedback = { f1, f1 };
    left = restoreLevel (result.output.lane0(), ratio0);
    right = restoreLevel (result.output.lane1(), ratio1);
}

// Takes two consecutive frames of one pair. The returned snapshot holds the reductions and keys of
// the first frame, which the second frame overwrites in the units.
FetUnit::PairFirstFrame FetUnit::processPairFrames (FetUnit& side, float& left, float& right, float& nextLeft,
                                                    float& nextRight, float mainOutputGain, float sideOutputGain,
                                                    const float* mainKey, const float* sideKey, const float* nextMainKey,
                                                    const float* nextSideKey, float lookaheadDb, float nextLookaheadDb) noexcept
{
    // Mono frames of two feature sets, or colour constants that glide
    // between the frames: frame by frame then.
    if (flags != side.flags || gliding || side.gliding)
    {
        processOnePair (side, left, right, mainOutputGain, sideOutputGain, mainKey, sideKey, lookaheadDb);
        // Has to be copied between the two calls, before the second one replaces these values.
        const PairFirstFrame first { { laneGrDb, keySignal }, { side.laneGrDb, side.keySignal } };
        processOnePair (side, nextLeft, nextRight, mainOutputGain, sideOutputGain, nextMainKey, nextSideKey, nextLookaheadDb);
        return first;
    }

    const float x0 = finiteOrZero (left);
    const float x1 = finiteOrZero (right);
    const float y0 = finiteOrZero (nextLeft);
    const float y1 = finiteOrZero (nextRight);
    mainOutputGain = finiteOrZero (mainOutputGain);
    sideOutputGain = finiteOrZero (sideOutputGain);
    // Without a glide the detectors leave the versions alone, so the
    // constants are those each frame would have refreshed to.
    refreshPairConstants (side);

    // As in processFramePair: the input transformer and the tail of both
    // frames in one pass each, the FET stage frame by frame.
    const auto front = detail::colourFront<false, true> (pairVec, (pairFlags & flagAntiAliased) != 0, colour,
                                                         Vec4 { _mm_setr_ps (x0, x1, y0, y1) });
    float ratio0 = 1.0f, ratio1 = 1.0f, ratio2 = 1.0f, ratio3 = 1.0f;
    const Vec4 gains = pairGains (side, x0, x1, mainKey, sideKey, lookaheadDb, ratio0, ratio1);
    const PairFirstFrame first { { laneGrDb, keySignal }, { side.laneGrDb, side.keySignal } };
    Vec4 f;
    const auto signal = detail::colourFet (pairVec, pairFlags, colour, detail::firstFrameOf (front), gains,
                                           Vec4::lanes (ratio0, ratio1), f);
    // Has to be stored before the next pairGains: without an external key, the second frame's
    // detectors listen to exactly these values. This dependency is why the FET stage cannot take
    // both frames at once.
    feedback = { f.lane0(), f.lane1() };
    side.feedback = { f.lane1(), f.lane1() };

    const Vec4 nextGains = pairGains (side, y0, y1, nextMainKey, nextSideKey, nextLookaheadDb, ratio2, ratio3);
    const auto nextSignal = detail::colourFet (pairVec, pairFlags, colour, detail::secondFrameOf (front), nextGains,
                                               Vec4::lanes (ratio2, ratio3), f);
    feedback = { f.lane0(), f.lane1() };
    side.feedback = { f.lane1(), f.lane1() };

    const auto y = detail::colourTail<false, true> (pairVec, pairFlags, colour, detail::joinFrames (signal, nextSignal),
                                                    Vec4::lanes (mainOutputGain, sideOutputGain));
    // Elements 0 and 1 hold the first frame and 2 and 3 the second, in the order in which the
    // inputs were packed. Each sample is divided by the ratio of its own lane and frame.
    alignas (16) float out[4];
    _mm_store_ps (out, y.v);
    left = restoreLevel (out[0], ratio0);
    right = restoreLevel (out[1], ratio1);
    nextLeft = restoreLevel (out[2], ratio2);
    nextRight = restoreLevel (out[3], ratio3);
    return first;
}

void FetUnit::processTwoPairs (FetUnit& side, float& left, float& right, float mainOutputGain, float sideOutputGain,
                               const float* mainKey, const float* sideKey, FetUnit& second, FetUnit& secondSide,
                               float& secondLeft, float& secondRight, float secondMainOutputGain,
                               float secondSideOutputGain, const float* secondMainKey, const float* secondSideKey,
                               float lookaheadDb) noexcept
{
    // The joined pass loads and stores each pair's colour state as a copy. If second were this
    // unit, both pairs would start from the same state and the later store would erase the earlier
    // one; run in turn, the second pair continues from the first.
    const FetUnit* units[4] { this, &side, &second, &secondSide };
    bool distinct = true;
    for (int i = 0; i < 4; ++i)
        for (int j = i + 1; j < 4; ++j)
            distinct = distinct && units[i] != units[j];

    // The three flag comparisons together make all four units equal, so pairFlags can serve both
    // pairs.
    if (! distinct || flags != side.flags || second.flags != secondSide.flags || flags != second.flags)
    {
        processOnePair (side, left, right, mainOutputGain, sideOutputGain, mainKey, sideKey, lookaheadDb);
        second.processOnePair (secondSide, secondLeft, secondRight, secondMainOutputGain, secondSideOutputGain, secondMainKey,
                            secondSideKey, lookaheadDb);
        return;
    }

    // Four different units, one feature set: the two pairs run their
    // detectors one after the other and share one colour pass, the first
    // pair in elements 0 and 1, the second in 2 and 3. The pairs share no
    // state, so each lane's arithmetic is exactly that of processPair.
    const float x0 = finiteOrZero (left);
    const float x1 = finiteOrZero (right);
    const float y0 = finiteOrZero (secondLeft);
    const float y1 = finiteOrZero (secondRight);
    float ratio0 = 1.0f, ratio1 = 1.0f, ratio2 = 1.0f, ratio3 = 1.0f;
    const Vec4 firstGains = pairGains (side, x0, x1, mainKey, sideKey, lookaheadDb, ratio0, ratio1);
    const Vec4 secondGains = second.pairGains (secondSide, y0, y1, secondMainKey, secondSideKey, lookaheadDb, ratio2, ratio3);
    // A glide needs no fallback here, unlike in processPairFrames: only one frame is run, and its
    // detectors have already done any stepping.
    refreshPairConstants (side);
    second.refreshPairConstants (secondSide);

    // Puts elements 0 and 1 of a first and elements 0 and 1 of b after them, dropping the repeated
    // upper halves.
    const auto join = [] (Vec4 a, Vec4 b) noexcept { return Vec4 { _mm_movelh_ps (a.v, b.v) }; };
    const std::array<const FetUnit*, 3> joinedUnits { &side, &second, &secondSide };
    const std::array<std::int64_t, 4> joinedVersions { pairVersionSelf, pairVersionPartner, second.pairVersionSelf,
                                                       second.pairVersionPartner };
    // The joined constants are cached in this unit. Another partner or a changed version of any of
    // the four units rebuilds them.
    if (twoPairsUnits != joinedUnits || twoPairsVersions != joinedVersions)
    {
        twoPairsUnits = joinedUnits;
        twoPairsVersions = joinedVersions;
        const auto& k1 = pairVec;
        const auto& k2 = second.pairVec;
        auto& k = twoPairsVec;
#define TORVA_JOIN(m) k.m = join (k1.m, k2.m);
        TORVA_JOIN (lowCutPole) TORVA_JOIN (xfmrBandPole) TORVA_JOIN (outputHighpassPole) TORVA_JOIN (tolDrive)
        TORVA_JOIN (clipBias) TORVA_JOIN (clipAtBias) TORVA_JOIN (clipNorm) TORVA_JOIN (tolTrim)
        TORVA_JOIN (xfmrOverHeadroom) TORVA_JOIN (headroomOverXfmr) TORVA_JOIN (fetEven) TORVA_JOIN (fetOdd)
        TORVA_JOIN (invHeadroom) TORVA_JOIN (invHeadroomSquared) TORVA_JOIN (clampLevel) TORVA_JOIN (lowBandPole)
        TORVA_JOIN (lowBandWeight) TORVA_JOIN (clipDrive) TORVA_JOIN (headroomGain) TORVA_JOIN (limiterK)
        TORVA_JOIN (outputCubic) TORVA_JOIN (outputLowpassPole) TORVA_JOIN (peakB0) TORVA_JOIN (peakB1) TORVA_JOIN (peakB2)
        TORVA_JOIN (peakA1) TORVA_JOIN (peakA2) TORVA_JOIN (oddSmoothPole) TORVA_JOIN (cubicSmoothPole) TORVA_JOIN (dcTrackPole)
#undef TORVA_JOIN
    }
    // A new constant changes the size and stops the build until it is added to the list above and
    // the 30 is raised.
    static_assert (sizeof (LaneVectors) == 30 * sizeof (Vec4), "every constant is joined");
    const auto& k = twoPairsVec;

    auto& s1 = colour;
    auto& s2 = second.colour;
    ColourState st;
// One list drives both the join and the split, so a state that is loaded is also written back.
#define TORVA_STATES(X) X (lowCut) X (band) X (previousFetInput) X (smooth100) X (smooth20) X (smooth60) X (smooth1k) \
    X (fetOutput) X (xfmrClipPrevious) X (xfmrClipPreviousF) X (fetClipPrevious) X (fetClipPreviousF) X (outputHighpass) \
    X (outputLowpass) X (peak1) X (peak2)
#define TORVA_JOIN_STATE(m) st.m = join (s1.m, s2.m);
    TORVA_STATES (TORVA_JOIN_STATE)
#undef TORVA_JOIN_STATE
    static_assert (sizeof (ColourState) == 16 * sizeof (Vec4), "every state is joined");

    const auto result = detail::runColourStage<true> (
        k, pairFlags, st, Vec4 { _mm_setr_ps (x0, x1, y0, y1) }, join (firstGains, secondGains),
        Vec4 { _mm_setr_ps (finiteOrZero (mainOutputGain), finiteOrZero (sideOutputGain), finiteOrZero (secondMainOutputGain),
                            finiteOrZero (secondSideOutputGain)) },
        Vec4 { _mm_setr_ps (ratio0, ratio1, ratio2, ratio3) });

    // Each unit keeps its lanes repeated in the spare elements.
#define TORVA_SPLIT_STATE(m) s1.m = Vec4 { _mm_movelh_ps (st.m.v, st.m.v) }; s2.m = Vec4 { _mm_movehl_ps (st.m.v, st.m.v) };
    // From joined elements 0 1 2 3, the first pair receives 0 1 0 1 and the second 2 3 2 3.
    TORVA_STATES (TORVA_SPLIT_STATE)
#undef TORVA_SPLIT_STATE
#undef TORVA_STATES

    alignas (16) float out[4];
    alignas (16) float fet[4];
    _mm_store_ps (out, result.output.v);
    _mm_store_ps (fet, result.fetOutput.v);
    // Same layout as processOnePair leaves, so the next frame can take either path.
    feedback = { fet[0], fet[1] };
    side.feedback = { fet[1], fet[1] };
    second.feedback = { fet[2], fet[3] };
    secondSide.feedback = { fet[3], fet[3] };
    left = restoreLevel (out[0], ratio0);
    right = restoreLevel (out[1], ratio1);
    secondLeft = restoreLevel (out[2], ratio2);
    secondRight = restoreLevel (out[3], ratio3);
}

//==============================================================================
bool FetUnit::restsLike (const FetUnit& other) const noexcept
{
    // Byte copies, so that padding takes part exactly as stored.
    alignas (FetUnit) unsigned char a[sizeof (FetUnit)];
    alignas (FetUnit) unsigned char b[sizeof (FetUnit)];
    // Comparing whole objects lets a new field take part without further work. A field that
    // changes while the unit rests has to be blanked below, or two resting units would stop
    // matching.
    std::memcpy (a, static_cast<const void*> (this), sizeof (FetUnit));
    std::memcpy (b, static_cast<const void*> (&other), sizeof (FetUnit));

    // These keep running while a unit rests.
    for (auto* bytes : { a, b })
    {
        // glideCounter moves with each detector call, and quietCounter climbs until it saturates
        // at quietSamples + 1. They are cleared in the copies only; the units keep their counts.
        std::memset (bytes + offsetof (FetUnit, glideCounter), 0, sizeof (glideCounter));
        std::memset (bytes + offsetof (FetUnit, quietCounter), 0, sizeof (quietCounter));
    }
    // Bytes are stricter than float comparison: 0.0 and -0.0 count as different.
    return std::memcmp (a, b, sizeof (FetUnit)) == 0;
}

// Decaying states approach zero without reaching it and would end as slow denormals. Setting them
// to exactly 0.0 ends the decay and also turns -0.0 into 0.0, which matters to the byte comparison
// in restsLike. The parameter is not used.
void FetUnit::flushTinyState (float) noexcept
{
    auto flush = [] (float& x, float threshold) noexcept {
        if (std::fabs (x) < threshold)
            x = 0.0f;
    };
    auto flushLanes = [&flush] (std::array<float, 2>& x, float threshold) noexcept {
        flush (x[0], threshold);
        flush (x[1], threshold);
    };
    auto flushVec = [] (Vec4& x) noexcept {
        x = select (lessThan (vabs (x), Vec4::broadcast (1.0e-20f)), Vec4::zero(), x);
    };

    flushLanes (laneGrDb, 1.0e-4f);
    flushLanes (attackPartA, 1.0e-4f);
    flushLanes (attackPartB, 1.0e-4f);
    flushLanes (overshootFollower, 1.0e-4f);
    // The average only steers the release time, on a scale of 10 dB, so 0.01 dB shifts releaseCoef
    // by a thousandth of its range.
    flushLanes (grAverage, 0.01f);

    // Energies: compared as they are, no magnitude taken.
    if (energyIn < 1.0e-10f)
        energyIn = 0.0f;
    // This limit equals the one in followLevelRatio, which ignores an energyIn that is not above
    // 1e-10.
    if (energyOut < 1.0e-10f)
        energyOut = 0.0f;

    // Far above the denormal range of a float, which begins near 1.2e-38, yet far below any
    // audible level.
    constexpr float tiny = 1.0e-20f;
    for (auto* lanes : { &punchPeak, &punchEnvelope, &punchSmoothed, &keySignal, &feedback, &hpfState, &tiltState })
        flushLanes (*lanes, tiny);
    for (auto& lane : svfState)
        for (auto& s : lane)
            flush (s, tiny);

    // These are the same sixteen states as in TORVA_STATES. A state added to ColourState has to be
    // added here by hand as well.
    for (auto* state : { &colour.lowCut, &colour.band, &colour.previousFetInput, &colour.smooth100, &colour.smooth20,
                         &colour.smooth60, &colour.smooth1k, &colour.fetOutput, &colour.xfmrClipPrevious,
                         &colour.xfmrClipPreviousF, &colour.fetClipPrevious, &colour.fetClipPreviousF,
                         &colour.outputHighpass, &colour.outputLowpass, &colour.peak1, &colour.peak2 })
        flushVec (*state);
}
} // namespace torva::dsp
