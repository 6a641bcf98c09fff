#pragma once

// The detector steps of the FET unit, shared by whole frames and split pairs.
// They run several times per oversampled frame, so they are defined here and
// forced inline into both callers: a call per step would cost more than most
// of the steps themselves and would push the lane states through memory.

#include "dsp/FetMath.h"
#include "dsp/FetUnit.h"
#include "dsp/Voicing.h"

#include <algorithm>
#include <cmath>
#include <limits>

#define TORVA_DSP_HOT [[gnu::always_inline]] inline

namespace torva::dsp
{
namespace detail
{
constexpr float levelGuard = 1.0e-9f;
constexpr float log2Of10Over20 = 0.1660964f;

/** Non-finite samples are processed as silence so that they never enter a
    recursive state. */
TORVA_DSP_HOT float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

/** finiteOrZero of four values at once, element by element. */
TORVA_DSP_HOT Vec4 finiteOrZero (Vec4 x) noexcept
{
    // |x| <= the largest float holds exactly for the finite values (never for NaN).
    const Vec4 finite = greaterEqual (Vec4::broadcast (std::numeric_limits<float>::max()), vabs (x));
    return { _mm_and_ps (finite.v, x.v) };
}

/** Colour only drives the FET clip and the output stages at the level that
    compression would have produced (`levelRatio`); the output then gets its
    level back, so that colour colours and never compresses. */
TORVA_DSP_HOT float restoreLevel (float output, float levelRatio) noexcept
{
    return levelRatio != 1.0f && levelRatio > 0.0f ? output / levelRatio : output;
}
} // namespace detail

TORVA_DSP_HOT bool FetUnit::glideTick() noexcept
{
    if (glideCounter > 1)
    {
        --glideCounter;
        return false;
    }
    glideCounter = 16;

    if (gliding)
        stepGlides();

    for (unsigned n = 0; n < 2; ++n)
        releaseCoef[n] = releaseFastCoef + (releaseSlowCoef - releaseFastCoef) * std::clamp (grAverage[n] / 10.0f, 0.0f, 1.0f);
    return true;
}

TORVA_DSP_HOT float FetUnit::followLevelRatio (float energy, float energyAfterGain, bool ticked) noexcept
{
    energyIn = energy + (energyIn - energy) * energyCoef;
    energyOut = energyAfterGain + (energyOut - energyAfterGain) * energyCoef;
    if (ticked && energyIn > 1.0e-10f)
        levelRatioTarget = std::sqrt (energyOut / energyIn);
    levelRatio = levelRatioTarget + (levelRatio - levelRatioTarget) * ratioCoef;
    return levelRatio;
}

TORVA_DSP_HOT void FetUnit::detectPunch (unsigned n, float a) noexcept
{
    if (a >= punchPeak[n])
    {
        punchPeak[n] = a;
        punchHold[n] = punchLong ? punchHoldSamples : 0;
    }
    else
    {
        if (punchHold[n] > 0)
            --punchHold[n];
        if (punchHold[n] < 1)
            punchPeak[n] = a + (punchPeak[n] - a) * punchPeakRelease;
    }
    punchEnvelope[n] = punchPeak[n] + (punchEnvelope[n] - punchPeak[n]) * punchEnvelopeCoef;
}

TORVA_DSP_HOT float FetUnit::filterKey (unsigned n, float x) noexcept
{
    if (hpfMode == 0 && ! tiltOn)
    {
        // The key as it is: the usual case, taken in one test.
        keyFloorLevel[n] = 0.0f;
        keySignal[n] = x;
        return x;
    }

    float out = x;
    const float g = hpfG;
    // One zero-delay-feedback state-variable high-pass; returns hp.
    auto svf = [g] (float in, float& s1, float& s2, float k) noexcept {
        const float hp = (in - (g + k) * s1 - s2) / (1.0f + k * g + g * g);
        const float bp = g * hp + s1;
        const float lp = g * bp + s2;
        s1 = bp + g * hp;
        s2 = lp + g * bp;
        return hp;
    };
    auto& s = svfState[n];
    switch (hpfMode)
    {
        case 1:
            hpfState[n] = x + (hpfState[n] - x) * hpfPole;
            out = x - hpfState[n];
            break;
        case 2:
            out = svf (x, s[0], s[1], 1.4142135f);
            break;
        case 4:
            out = svf (svf (x, s[0], s[1], 1.8477591f), s[2], s[3], 0.76536685f);
            break;
        default:
            break;
    }
    // The floor keeps a high-passed key from hiding a loud low end entirely.
    keyFloorLevel[n] = hpfMode == 0 ? 0.0f : std::fabs (x) * keyFloor;

    if (tiltOn)
    {
        tiltState[n] = out + (tiltState[n] - out) * tiltPole;
        out = (out - tiltState[n]) * tiltHighGain + tiltState[n] * tiltLowGain;
    }
    keySignal[n] = out;
    return out;
}

TORVA_DSP_HOT float FetUnit::gainTarget (float levelDb, float g, bool externalKey) const noexcept
{
    // The ratio rises with the reduction, as the FET's resistance curve does.
    const float r = ratioRow.ratio * (1.0f + 0.32f * std::min (0.05f * g, 1.0f));
    if (r <= 1.0f)
        return 0.0f;
    // With the internal key the detector sees the reduced signal (feedback),
    // so the slope that gives the same static curve is R' - 1.
    const float slope = externalKey ? 1.0f - 1.0f / r : r - 1.0f;
    const float o = levelDb - thresholdDb;
    const float w = ratioRow.kneeDb;
    if (w > 0.0f && std::fabs (o) <= w / 2.0f)
        return slope * (o + w / 2.0f) * (o + w / 2.0f) / (2.0f * w);
    return o > 0.0f ? slope * o : 0.0f;
}

TORVA_DSP_HOT void FetUnit::moveReduction (unsigned n, float target, bool externalKey) noexcept
{
    float g = laneGrDb[n];
    const float attack = externalKey ? attackCoef : feedbackAttackCoef;
    const float attack2 = externalKey ? attack2Coef : feedbackAttack2Coef;

    // Saturates just above the limit so that hours of quiet never overflow.
    quietCounter[n] = g < 0.5f ? std::min (quietCounter[n] + 1, quietSamples + 1) : 0;

    bool held = false;
    if (delayCounter[n] > 0)
    {
        --delayCounter[n];
        held = true;
    }
    else if (attackDelaySamples > 0 && target > g + 0.5f && quietCounter[n] > quietSamples)
    {
        quietCounter[n] = 0;
        delayCounter[n] = attackDelaySamples - 1;
        held = true;
    }

    if (! held)
    {
        const int v = settings.voicing;
        if (voicing::twoStageAttack (v))
        {
            const float half = target * 0.5f;
            auto& a = attackPartA[n];
            auto& b = attackPartB[n];
            a = half + (a - half) * (a < half ? attack2 : releaseCoef[n]);
            b = half + (b - half) * (b < half ? slowAttackCoef : releaseCoef[n]);
            g = a + b;
        }
        else
        {
            if (voicing::allButtonsHold (v) && holdSamples > 0)
            {
                if (target >= g - 0.5f)
                {
                    holdCounter[n] = holdSamples;
                }
                else if (holdCounter[n] > 0)
                {
                    --holdCounter[n];
                    target = g;
                }
            }
            g = target + (g - target) * (g < target ? attack : releaseCoef[n]);
            if (voicing::allButtonsHold (v))
            {
                attackPartA[n] = g;
                attackPartB[n] = 0.0f;
            }
        }
        laneGrDb[n] = g;
    }
    grAverage[n] = g + (grAverage[n] - g) * averageCoef;
}

TORVA_DSP_HOT float FetUnit::punchReduction (unsigned n, float g) noexcept
{
    if (! punchActive)
        return 0.0f;
    const float crest = fetmath::level ((punchPeak[n] + detail::levelGuard) / (punchEnvelope[n] + detail::levelGuard));
    float r = std::min (std::max (crest, 0.0f) * settings.punch, 0.7f * g);
    if (punchLong)
    {
        auto& sm = punchSmoothed[n];
        sm = r + (sm - r) * (r > sm ? punchAttackCoef : punchReleaseCoef);
        r = std::min (sm, g);
    }
    return r;
}

TORVA_DSP_HOT float FetUnit::overshoot (unsigned n, float linked) noexcept
{
    if (! (overshootAmount > 0.0f) || colourTracking)
    {
        overshootGain[n] = 1.0f;
        return 0.0f;
    }
    auto& follower = overshootFollower[n];
    follower = linked + (follower - linked) * overshootCoef;
    const float extra = linked > follower ? (linked - follower) * overshootAmount : 0.0f;
    overshootGain[n] = extra > 0.0f ? fetmath::boost (extra) : 1.0f;
    return extra;
}

TORVA_DSP_HOT void FetUnit::clearReduction() noexcept
{
    laneGrDb = grAverage = attackPartA = attackPartB = {};
}
} // namespace torva::dsp

#undef TORVA_DSP_HOT
