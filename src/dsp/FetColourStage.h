#pragma once

#include "dsp/FetMath.h"
#include "dsp/FetUnit.h"

namespace torva::dsp::detail
{
/** What one pass of the colour stage gives back besides its output: the
    FET-stage output of each lane, the key of the internal detector. */
struct ColourResult
{
    Vec4 output;
    Vec4 fetOutput;
};

/** The colour and gain stage of one frame of both lanes in one 4-wide pass:
    input transformer, FET stage, FET soft clip, output limiter, gain and
    trim, output cubic, output filters. Optional stages are chosen by the
    feature bits once per frame, never per lane. The constants may come from
    one unit or from a split pair; the states are those of one unit. With
    `fourLanes`, elements 2 and 3 carry the lanes of a second unit or pair. */
template <bool fourLanes = false>
[[gnu::always_inline]] inline ColourResult runColourStage (const FetUnit::LaneVectors& k, std::uint32_t flags, FetUnit::ColourState& st,
                                    Vec4 x, Vec4 laneGain, Vec4 outputGain, Vec4 levelRatio) noexcept
{
    using namespace fetmath;
    const bool antiAliased = (flags & FetUnit::flagAntiAliased) != 0;
    const auto one = Vec4::broadcast (1.0f);

    // Input transformer: the low roll-off is removed, the low band is driven
    // into the transformer's soft clip at the model's operating level.
    st.lowCut = x + (st.lowCut - x) * k.lowCutPole;
    const auto withoutLows = x - st.lowCut;
    st.band = withoutLows + (st.band - withoutLows) * k.xfmrBandPole;
    const auto rest = withoutLows - st.band;
    const auto clipped = antiAliasedClip<fourLanes> (st.band * k.xfmrOverHeadroom, st.xfmrClipPrevious, st.xfmrClipPreviousF, antiAliased);
    const auto q = (rest + clipped * k.headroomOverXfmr) * laneGain;

    // FET stage: its distortion grows with the gain reduction (d = 0 without).
    const auto d = one - laneGain;
    const auto ke = k.fetEven * d * k.tolDrive * k.invHeadroom;
    const auto ko = k.fetOdd * d * k.tolDrive * k.invHeadroomSquared;
    const auto p = st.previousFetInput;
    const auto three = Vec4::broadcast (3.0f);
    Vec4 f;
    Vec4 dcCorrection = Vec4::zero();
    if ((flags & FetUnit::flagVoicing2) == 0)
    {
        f = antiAliased ? ke * (p * p + p * q + q * q) / three + (p + q) * Vec4::broadcast (0.5f)
                        : ke * q * q + q;
    }
    else
    {
        const auto u = vmin (vmax (q, -k.clampLevel), k.clampLevel);
        const auto v = vmin (vmax (p, -k.clampLevel), k.clampLevel);
        if ((flags & FetUnit::flagSmoothedCubic) == 0)
        {
            f = antiAliased ? ko * (v * v * v + u * v * v + u * u * v + u * u * u) * Vec4::broadcast (0.25f)
                                  + ke * (u * u + u * v + v * v) / three + q
                            : ko * u * u * u + ke * u * u + q;
        }
        else
        {
            st.smooth100 = u + (st.smooth100 - u) * k.oddSmoothPole;
            const auto q2 = antiAliased ? (u * u + u * v + v * v) / three : u * u;
            f = st.smooth100 * ko * q2 + ke * q2 + q;
            if ((flags & FetUnit::flagDcCorrection) != 0)
            {
                st.smooth20 = q2 + (st.smooth20 - q2) * k.dcTrackPole;
                dcCorrection = ke * st.smooth20;
            }
        }
        st.smooth60 = u + (st.smooth60 - u) * k.lowBandPole;
        f = f + d * k.lowBandWeight * st.smooth60 * st.smooth60 * k.invHeadroom;
    }
    st.fetOutput = f;
    st.previousFetInput = q;
    const auto signal = (f - dcCorrection) * levelRatio;

    // FET soft clip around its biased operating point; the normalisation
    // gives unity gain for small signals.
    const auto kIn = signal * k.invHeadroom * k.clipDrive + k.clipBias;
    const auto clipPrevious = st.fetClipPrevious;
    auto t = antiAliasedClip<fourLanes> (kIn, st.fetClipPrevious, st.fetClipPreviousF, antiAliased);
    if (antiAliased && (flags & FetUnit::flagVoicing2) != 0)
        t = t + (kIn - (clipPrevious + kIn) * Vec4::broadcast (0.5f)) * vmax (one - kIn * kIn, Vec4::zero());
    auto y = (t - k.clipAtBias) * k.clipNorm * k.headroomGain;

    if ((flags & FetUnit::flagLimiter) != 0)
    {
        const auto ky = k.limiterK * y;
        const auto ky2 = ky * ky;
        y = y / vsqrt (vsqrt (one + ky2 * ky2));
    }

    y = outputGain * y * k.tolTrim;

    if ((flags & FetUnit::flagOutputCubic) != 0)
    {
        auto w = y;
        if ((flags & FetUnit::flagSmoothedCubic) != 0)
        {
            st.smooth1k = y + (st.smooth1k - y) * k.cubicSmoothPole;
            w = st.smooth1k;
        }
        y = y - k.outputCubic * y * y * w;
    }

    st.outputHighpass = y + (st.outputHighpass - y) * k.outputHighpassPole;
    y = y - st.outputHighpass;

    if ((flags & FetUnit::flagOutputLowpass) != 0)
    {
        st.outputLowpass = y + (st.outputLowpass - y) * k.outputLowpassPole;
        y = st.outputLowpass;
    }

    if ((flags & FetUnit::flagPresence) != 0)
    {
        const auto out = k.peakB0 * y + st.peak1;
        st.peak1 = k.peakB1 * y - k.peakA1 * out + st.peak2;
        st.peak2 = k.peakB2 * y - k.peakA2 * out;
        y = out;
    }

    return { y, f };
}
} // namespace torva::dsp::detail
