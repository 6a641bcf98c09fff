// Frame processing of the FET unit: detectors, gain computer, ballistics,
// stereo link, overshoot, colour tracking and the colour stage.

#include "dsp/FetColourStage.h"
#include "dsp/FetUnit.h"

#include <algorithm>
#include <cmath>

namespace torva::dsp
{
namespace
{
/** Non-finite samples are processed as silence so that they never enter a
    recursive state. */
float finiteOrZero (float x) noexcept
{
    return std::isfinite (x) ? x : 0.0f;
}

constexpr float levelGuard = 1.0e-9f;
constexpr float log2Of10Over20 = 0.1660964f;
} // namespace

//==============================================================================
bool FetUnit::glideTick() noexcept
{
    if (glideCounter > 1)
    {
        --glideCounter;
        return false;
    }
    glideCounter = 16;

    if (gliding)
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

    for (unsigned n = 0; n < 2; ++n)
        releaseCoef[n] = releaseFastCoef + (releaseSlowCoef - releaseFastCoef) * std::clamp (grAverage[n] / 10.0f, 0.0f, 1.0f);
    return true;
}

void FetUnit::detectPunch (unsigned n, float a) noexcept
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

float FetUnit::filterKey (unsigned n, float x) noexcept
{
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

float FetUnit::gainTarget (float levelDb, float g, bool externalKey) const noexcept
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

void FetUnit::moveReduction (unsigned n, float target) noexcept
{
    float g = laneGrDb[n];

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
        if (v == 2 || v == 3)
        {
            const float half = target * 0.5f;
            auto& a = attackPartA[n];
            auto& b = attackPartB[n];
            a = half + (a - half) * (a < half ? attack2Coef : releaseCoef[n]);
            b = half + (b - half) * (b < half ? slowAttackCoef : releaseCoef[n]);
            g = a + b;
        }
        else
        {
            if (v >= 4 && holdSamples > 0)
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
            g = target + (g - target) * (g < target ? attackCoef : releaseCoef[n]);
            if (v >= 4)
            {
                attackPartA[n] = g;
                attackPartB[n] = 0.0f;
            }
        }
        laneGrDb[n] = g;
    }
    grAverage[n] = g + (grAverage[n] - g) * averageCoef;
}

float FetUnit::punchReduction (unsigned n, float g) noexcept
{
    if (! punchActive)
        return 0.0f;
    const float crest = fetmath::level ((punchPeak[n] + levelGuard) / (punchEnvelope[n] + levelGuard));
    float r = std::min (std::max (crest, 0.0f) * settings.punch, 0.7f * g);
    if (punchLong)
    {
        auto& sm = punchSmoothed[n];
        sm = r + (sm - r) * (r > sm ? punchAttackCoef : punchReleaseCoef);
        r = std::min (sm, g);
    }
    return r;
}

float FetUnit::overshoot (unsigned n, float linked) noexcept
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

void FetUnit::clearReduction() noexcept
{
    laneGrDb = grAverage = attackPartA = attackPartB = {};
}

//==============================================================================
void FetUnit::processFrame (float& left, float& right, float outputGain, const float* key, float lookaheadDb) noexcept
{
    const float x[2] { finiteOrZero (left), finiteOrZero (right) };
    // The lookahead reaches the overshoot follower and the gain reaches the
    // output filters: both are recursive, so neither may carry NaN in.
    const float v = finiteOrZero (lookaheadDb);
    outputGain = finiteOrZero (outputGain);

    if (punchActive)
        for (unsigned n = 0; n < 2; ++n)
            detectPunch (n, std::fabs (x[n]));

    const bool ticked = glideTick();

    const bool externalKey = key != nullptr;
    float levelDb[2];
    for (unsigned n = 0; n < 2; ++n)
    {
        const float k = externalKey ? finiteOrZero (key[n])
                                    : feedback[n] * (colourTracking ? trackGain[n] : ownLinkGain[n] * overshootGain[n]);
        const float out = filterKey (n, k);
        levelDb[n] = fetmath::level (std::max (std::fabs (out), keyFloorLevel[n]) + levelGuard);
    }

    const float u = settings.dualMono ? 0.0f : std::clamp (settings.link, 0.0f, 1.0f);
    const int voicing = settings.voicing;
    float linked[2] { 0.0f, 0.0f };
    float extra[2] { 0.0f, 0.0f };

    if (! compressing && ! colourTracking)
    {
        clearReduction();
        linked[0] = linked[1] = std::max (v, 0.0f);
    }
    else if (voicing >= 4 && compressing && ! colourTracking && u > 0.0f)
    {
        // Each lane detects on its own; the reductions are shared by their mean.
        float own[2];
        for (unsigned n = 0; n < 2; ++n)
        {
            moveReduction (n, gainTarget (levelDb[n], laneGrDb[n], externalKey));
            own[n] = laneGrDb[n] - punchReduction (n, laneGrDb[n]);
        }
        const float mean = (own[0] + own[1]) * 0.5f;
        for (unsigned n = 0; n < 2; ++n)
        {
            linked[n] = std::max (v, own[n] + u * (mean - own[n]));
            // Corrects the internal key back to the lane's own reduction.
            const float ownApplied = std::max (v, own[n]);
            ownLinkGain[n] = linked[n] == ownApplied ? 1.0f : fetmath::exp2Poly (log2Of10Over20 * (linked[n] - ownApplied));
            extra[n] = overshoot (n, linked[n]);
        }
    }
    else if (u >= 0.999f)
    {
        // One detector on the louder lane, one gain computer on lane 0.
        moveReduction (0, gainTarget (std::max (levelDb[0], levelDb[1]), laneGrDb[0], externalKey));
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
        ownLinkGain = { 1.0f, 1.0f };
    }
    else
    {
        // Levels linked before two independent gain computers.
        const float loudest = std::max (levelDb[0], levelDb[1]);
        for (unsigned n = 0; n < 2; ++n)
        {
            const float l = levelDb[n] + u * (loudest - levelDb[n]);
            moveReduction (n, gainTarget (l, laneGrDb[n], externalKey));
            linked[n] = std::max (v, laneGrDb[n] - punchReduction (n, laneGrDb[n]));
            extra[n] = overshoot (n, linked[n]);
        }
        ownLinkGain = { 1.0f, 1.0f };
    }

    if (colourTracking)
    {
        // Colour only: no reduction is applied, but the colour stages work at
        // the level compression would have produced.
        const float y0 = fetmath::gain (linked[0]);
        const float y1 = fetmath::gain (linked[1]);
        trackGain = { y0, y1 };
        const float e = x[0] * x[0] + x[1] * x[1];
        const float eOut = y0 * y0 * x[0] * x[0] + y1 * y1 * x[1] * x[1];
        energyIn = e + (energyIn - e) * energyCoef;
        energyOut = eOut + (energyOut - eOut) * energyCoef;
        if (ticked && energyIn > 1.0e-10f)
            levelRatioTarget = std::sqrt (energyOut / energyIn);
        levelRatio = levelRatioTarget + (levelRatio - levelRatioTarget) * ratioCoef;
        left = x[0];
        right = x[1];
        processChannels (left, right, 1.0f, 1.0f, outputGain, levelRatio);
        return;
    }

    left = x[0];
    right = x[1];
    processChannels (left, right, fetmath::gain (linked[0] + extra[0]), fetmath::gain (linked[1] + extra[1]), outputGain, 1.0f);
}

void FetUnit::processChannels (float& left, float& right, float gain0, float gain1, float outputGain, float ratio) noexcept
{
    const auto result = detail::runColourStage (vec, flags, colour, Vec4::lanes (left, right), Vec4::lanes (gain0, gain1),
                                                Vec4::broadcast (outputGain), Vec4::broadcast (ratio));
    feedback = { result.fetOutput.lane0(), result.fetOutput.lane1() };
    left = result.output.lane0();
    right = result.output.lane1();
}
} // namespace torva::dsp
