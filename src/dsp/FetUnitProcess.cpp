// Frame processing of the FET unit: detectors, gain computer, ballistics,
// stereo link, overshoot, colour tracking and the colour stage.

#include "dsp/FetColourStage.h"
#include "dsp/FetUnit.h"
#include "dsp/FetUnitDetector.h"
#include "dsp/Voicing.h"

#include <algorithm>
#include <cmath>

namespace torva::dsp
{
using detail::finiteOrZero;
using detail::levelGuard;
using detail::log2Of10Over20;
using detail::restoreLevel;

namespace
{
/** The colour stage of one unit on a frame (lane gains in elements 0 and 1),
    inlined into the frame so that its gains and its FET output stay in
    registers. */
[[gnu::always_inline]] inline void colourPass (FetUnit& u, Vec4 x, Vec4 laneGains, float outputGain, float ratio,
                                               float& left, float& right) noexcept
{
    const auto result = detail::runColourStage (u.vec, u.flags, u.colour, x, laneGains, Vec4::broadcast (outputGain),
                                                Vec4::broadcast (ratio));
    u.feedback = { result.fetOutput.lane0(), result.fetOutput.lane1() };
    left = result.output.lane0();
    right = result.output.lane1();
}
} // namespace

//==============================================================================
void FetUnit::stepGlides() noexcept
{
    bool allSnapped = true;
    for (auto* g : { &headroom, &fetEven, &fetOdd, &xfmr })
    {
        g->current = g->current + (g->target - g->current) * glideStep;
        if (std::fabs (g->target - g->current) <= (std::fabs (g->target) + 1.0f) * 1.0e-5f)
            g->current = g->target;
        else
            allSnapped = false;
    }
    gliding = ! allSnapped;
    recomputeDerived();
    packLanes();
}

//==============================================================================
[[gnu::always_inline]] inline Vec4 FetUnit::frameKeyLevels (const float (&x)[2], const float* key, bool& ticked) noexcept
{
    if (punchActive)
        for (unsigned n = 0; n < 2; ++n)
            detectPunch (n, std::fabs (x[n]));

    ticked = glideTick();

    float keyMagnitude[2];
    for (unsigned n = 0; n < 2; ++n)
    {
        const float k = key != nullptr ? finiteOrZero (key[n])
                                       : feedback[n] * (colourTracking ? trackGain[n] : ownLinkGain[n] * overshootGain[n]);
        const float out = filterKey (n, k);
        keyMagnitude[n] = std::max (std::fabs (out), keyFloorLevel[n]) + levelGuard;
    }
    // Both lanes' levels in one pass.
    return fetmath::level (Vec4::lanes (keyMagnitude[0], keyMagnitude[1]));
}

[[gnu::always_inline]] inline Vec4 FetUnit::frameGains (const float (&x)[2], const float* key, float v, bool& ticked) noexcept
{
    const Vec4 levels = frameKeyLevels (x, key, ticked);
    const float levelDb[2] { levels.lane0(), levels.lane1() };
    const bool externalKey = key != nullptr;

    const float u = linkAmount;
    float linked[2] { 0.0f, 0.0f };
    float extra[2] { 0.0f, 0.0f };
    // The applied reduction each lane would have on its own (shared-mean link
    // only); where it differs from the linked one, the internal key is
    // corrected by the gain of the difference.
    float ownApplied[2] { 0.0f, 0.0f };
    bool ownLinked = false;

    if (linkMode == LinkMode::clear)
    {
        clearReduction();
        linked[0] = linked[1] = std::max (v, 0.0f);
    }
    else if (linkMode == LinkMode::mean)
    {
        // Each lane detects on its own; the reductions are shared by their mean.
        float own[2];
        for (unsigned n = 0; n < 2; ++n)
        {
            moveReduction (n, gainTarget (levelDb[n], laneGrDb[n], externalKey), externalKey);
            own[n] = laneGrDb[n] - punchReduction (n, laneGrDb[n]);
        }
        const float mean = (own[0] + own[1]) * 0.5f;
        for (unsigned n = 0; n < 2; ++n)
        {
            linked[n] = std::max (v, own[n] + u * (mean - own[n]));
            ownApplied[n] = std::max (v, own[n]);
            extra[n] = overshoot (n, linked[n]);
        }
        ownLinked = true;
    }
    else if (linkMode == LinkMode::louderLane)
    {
        // One detector on the louder lane, one gain computer on lane 0.
        moveReduction (0, gainTarget (std::max (levelDb[0], levelDb[1]), laneGrDb[0], externalKey), externalKey);
        laneGrDb[1] = laneGrDb[0];
        attackPartA[1] = attackPartA[0];
        attackPartB[1] = attackPartB[0];
        grAverage[1] = grAverage[0];
        quietCounter[1] = quietCounter[0];
        delayCounter[1] = delayCounter[0];
        holdCounter[1] = holdCounter[0];
        linked[0] = linked[1] = std::max (v, laneGrDb[0] - punchReduction (0, laneGrDb[0]));
        extra[0] = extra[1] = overshoot (0, linked[0]);
        overshootFollower[1] = overshootFollower[0];
        overshootGain[1] = overshootGain[0];
    }
    else
    {
        // Levels linked before two independent gain computers.
        const float loudest = std::max (levelDb[0], levelDb[1]);
        for (unsigned n = 0; n < 2; ++n)
        {
            const float l = levelDb[n] + u * (loudest - levelDb[n]);
            moveReduction (n, gainTarget (l, laneGrDb[n], externalKey), externalKey);
            linked[n] = std::max (v, laneGrDb[n] - punchReduction (n, laneGrDb[n]));
            extra[n] = overshoot (n, linked[n]);
        }
    }

    // Every exponential of the frame in one 4-wide pass: the lane gains
    // gain(r) in elements 0 and 1 (r = L + extra, or L alone while colour
    // tracking), the own-versus-linked gains 2^(0.1660964 (L - own)) in
    // elements 2 and 3. Each element takes exactly the scalar arithmetic.
    const float r0 = colourTracking ? linked[0] : linked[0] + extra[0];
    const float r1 = colourTracking ? linked[1] : linked[1] + extra[1];
    // Elements 2 and 3 hold the linked and own reductions (both 0 outside
    // the shared-mean link), so that one subtraction gives r - 0 = r in
    // elements 0 and 1 and L - own in 2 and 3, and two comparisons give
    // the masks: r > 0 and L != own.
    const Vec4 minuends { _mm_setr_ps (r0, r1, ownLinked ? linked[0] : 0.0f, ownLinked ? linked[1] : 0.0f) };
    const Vec4 subtrahends { _mm_setr_ps (0.0f, 0.0f, ownLinked ? ownApplied[0] : 0.0f, ownLinked ? ownApplied[1] : 0.0f) };
    const Vec4 exponents = (minuends - subtrahends)
                         * Vec4 { _mm_setr_ps (-log2Of10Over20, -log2Of10Over20, log2Of10Over20, log2Of10Over20) };
    // gain() is 1 unless r > 0 (NaN included); an own gain is exactly 1 where
    // the linked and own reductions are equal.
    const Vec4 useExponential { _mm_shuffle_ps (_mm_cmplt_ps (subtrahends.v, minuends.v), _mm_cmpneq_ps (minuends.v, subtrahends.v),
                                                _MM_SHUFFLE (3, 2, 1, 0)) };
    const Vec4 gains = select (useExponential, fetmath::exp2Poly (exponents), Vec4::broadcast (1.0f));
    alignas (16) float gainElements[4];
    _mm_store_ps (gainElements, gains.v);
    ownLinkGain = { gainElements[2], gainElements[3] };
    return gains;
}

void FetUnit::processFrame (float& left, float& right, float outputGain, const float* key, float lookaheadDb) noexcept
{
    const float x[2] { finiteOrZero (left), finiteOrZero (right) };
    // The lookahead reaches the overshoot follower and the gain reaches the
    // output filters: both are recursive, so neither may carry NaN in.
    const float v = finiteOrZero (lookaheadDb);
    outputGain = finiteOrZero (outputGain);

    bool ticked = false;
    const Vec4 gains = frameGains (x, key, v, ticked);

    if (colourTracking)
    {
        // Colour only: no reduction is applied, but the colour stages work at
        // the level compression would have produced, and the output gets the
        // input's level back.
        const float y0 = gains.lane0();
        const float y1 = gains.lane1();
        trackGain = { y0, y1 };
        const float e = x[0] * x[0] + x[1] * x[1];
        const float eOut = y0 * y0 * x[0] * x[0] + y1 * y1 * x[1] * x[1];
        const float ratio = followLevelRatio (e, eOut, ticked);
        colourPass (*this, Vec4::lanes (x[0], x[1]), Vec4::broadcast (1.0f), outputGain, ratio, left, right);
        left = restoreLevel (left, ratio);
        right = restoreLevel (right, ratio);
        return;
    }

    // Lanes 0 and 1 repeated in the spare elements, as everywhere else.
    colourPass (*this, Vec4::lanes (x[0], x[1]), Vec4 { _mm_movelh_ps (gains.v, gains.v) }, outputGain, 1.0f, left, right);
}

FetUnit::FirstFrame FetUnit::processFramePair (float& left, float& right, float& nextLeft, float& nextRight, float outputGain,
                                               const float* key, const float* nextKey, float lookaheadDb,
                                               float nextLookaheadDb) noexcept
{
    // Colour tracking scales each frame by its own level ratio, and a glide
    // changes the colour constants between the frames: frame by frame then.
    if (colourTracking || gliding)
    {
        processFrame (left, right, outputGain, key, lookaheadDb);
        const FirstFrame first { laneGrDb, keySignal };
        processFrame (nextLeft, nextRight, outputGain, nextKey, nextLookaheadDb);
        return first;
    }

    // Every input of the two frames through finiteOrZero in two passes.
    const Vec4 inputs = finiteOrZero (Vec4 { _mm_setr_ps (left, right, nextLeft, nextRight) });
    const Vec4 scalars = finiteOrZero (Vec4 { _mm_setr_ps (lookaheadDb, nextLookaheadDb, outputGain, outputGain) });
    alignas (16) float in[4];
    alignas (16) float sc[4];
    _mm_store_ps (in, inputs.v);
    _mm_store_ps (sc, scalars.v);
    const float x[2] { in[0], in[1] };
    const float nextX[2] { in[2], in[3] };
    const float v = sc[0];
    const float nextV = sc[1];
    const auto gain = Vec4 { _mm_shuffle_ps (scalars.v, scalars.v, _MM_SHUFFLE (2, 2, 2, 2)) };
    const auto unity = Vec4::broadcast (1.0f);

    // The input transformer does not depend on the detector: both frames'
    // in one pass. The FET stage closes the internal key's loop, so each
    // frame's waits for its own detector, which waits for the frame before.
    const auto front = detail::colourFront<false, true> (vec, (flags & flagAntiAliased) != 0, colour,
                                                         inputs);
    bool ticked = false;
    const Vec4 gains = frameGains (x, key, v, ticked);
    const FirstFrame first { laneGrDb, keySignal };
    Vec4 f;
    const auto signal = detail::colourFet (vec, flags, colour, detail::firstFrameOf (front),
                                           Vec4 { _mm_movelh_ps (gains.v, gains.v) }, unity, f);
    feedback = { f.lane0(), f.lane1() };

    const Vec4 nextGains = frameGains (nextX, nextKey, nextV, ticked);
    const auto nextSignal = detail::colourFet (vec, flags, colour, detail::secondFrameOf (front),
                                               Vec4 { _mm_movelh_ps (nextGains.v, nextGains.v) }, unity, f);
    feedback = { f.lane0(), f.lane1() };

    // The tail of both frames in one pass.
    const auto y = detail::colourTail<false, true> (vec, flags, colour, detail::joinFrames (signal, nextSignal), gain);
    alignas (16) float out[4];
    _mm_store_ps (out, y.v);
    left = out[0];
    right = out[1];
    nextLeft = out[2];
    nextRight = out[3];
    return first;
}
} // namespace torva::dsp
