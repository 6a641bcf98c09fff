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

/** Elements 0 and 1 of a vector in all four, or elements 2 and 3. */
[[gnu::always_inline]] inline Vec4 firstFrameOf (Vec4 v) noexcept { return { _mm_movelh_ps (v.v, v.v) }; }
[[gnu::always_inline]] inline Vec4 secondFrameOf (Vec4 v) noexcept { return { _mm_movehl_ps (v.v, v.v) }; }
/** Elements 0 and 1 of a, then elements 0 and 1 of b. */
[[gnu::always_inline]] inline Vec4 joinFrames (Vec4 a, Vec4 b) noexcept { return { _mm_movelh_ps (a.v, b.v) }; }

/** Input transformer: the low roll-off is removed, the low band is driven
    into the transformer's soft clip at the model's operating level. Gives
    the stage's output before the lane gains. The recursive filters run frame
    by frame; with `twoFrames` the clip takes two frames (elements 0 and 1,
    then 2 and 3) in one pass, and x holds them likewise. */
template <bool fourLanes = false, bool twoFrames = false>
[[gnu::always_inline]] inline Vec4 colourFront (const FetUnit::LaneVectors& k, bool antiAliased, FetUnit::ColourState& st,
                                                Vec4 x) noexcept
{
    const auto filters = [&] (Vec4 in, Vec4& restOut) noexcept
    {
        st.lowCut = in + (st.lowCut - in) * k.lowCutPole;
        const auto withoutLows = in - st.lowCut;
        st.band = withoutLows + (st.band - withoutLows) * k.xfmrBandPole;
        restOut = withoutLows - st.band;
        return st.band;
    };

    Vec4 rest, band;
    if constexpr (twoFrames)
    {
        Vec4 restA, restB;
        const auto bandA = filters (firstFrameOf (x), restA);
        const auto bandB = filters (secondFrameOf (x), restB);
        rest = joinFrames (restA, restB);
        band = joinFrames (bandA, bandB);
    }
    else
    {
        band = filters (x, rest);
    }
    const auto clipped = fetmath::antiAliasedClip<fourLanes, twoFrames> (band * k.xfmrOverHeadroom, st.xfmrClipPrevious,
                                                                         st.xfmrClipPreviousF, antiAliased);
    return rest + clipped * k.headroomOverXfmr;
}

/** FET stage of one frame: its distortion grows with the gain reduction
    (d = 0 without). Takes the input transformer's output and the lane
    gains; gives the FET output f, and the signal on to the FET clip. */
[[gnu::always_inline]] inline Vec4 colourFet (const FetUnit::LaneVectors& k, std::uint32_t flags, FetUnit::ColourState& st,
                                              Vec4 front, Vec4 laneGain, Vec4 levelRatio, Vec4& fetOutput) noexcept
{
    using namespace fetmath;
    const bool antiAliased = (flags & FetUnit::flagAntiAliased) != 0;
    const auto one = Vec4::broadcast (1.0f);
    const auto q = front * laneGain;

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
    fetOutput = f;
    return (f - dcCorrection) * levelRatio;
}

/** The colour tail: FET soft clip, output limiter, gain and trim, output
    cubic, output filters. Nothing in it reaches back to the detector. With
    `twoFrames` the signal and the output gains hold two frames (elements 0
    and 1, then 2 and 3): the memoryless steps take both in one pass, the
    recursive filters run frame by frame. */
template <bool fourLanes = false, bool twoFrames = false>
[[gnu::always_inline]] inline Vec4 colourTail (const FetUnit::LaneVectors& k, std::uint32_t flags, FetUnit::ColourState& st,
                                               Vec4 signal, Vec4 outputGain) noexcept
{
    using namespace fetmath;
    const bool antiAliased = (flags & FetUnit::flagAntiAliased) != 0;
    const auto one = Vec4::broadcast (1.0f);

    // FET soft clip around its biased operating point; the normalisation
    // gives unity gain for small signals.
    const auto kIn = signal * k.invHeadroom * k.clipDrive + k.clipBias;
    const auto clipPrevious = twoFrames ? joinFrames (st.fetClipPrevious, kIn) : st.fetClipPrevious;
    auto t = antiAliasedClip<fourLanes, twoFrames> (kIn, st.fetClipPrevious, st.fetClipPreviousF, antiAliased);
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

    const bool cubic = (flags & FetUnit::flagOutputCubic) != 0;
    const bool smoothedCubic = cubic && (flags & FetUnit::flagSmoothedCubic) != 0;
    if (cubic && ! smoothedCubic)
        y = y - k.outputCubic * y * y * y;

    const auto filters = [&] (Vec4 in) noexcept
    {
        if (smoothedCubic)
        {
            st.smooth1k = in + (st.smooth1k - in) * k.cubicSmoothPole;
            in = in - k.outputCubic * in * in * st.smooth1k;
        }

        st.outputHighpass = in + (st.outputHighpass - in) * k.outputHighpassPole;
        in = in - st.outputHighpass;

        if ((flags & FetUnit::flagOutputLowpass) != 0)
        {
            st.outputLowpass = in + (st.outputLowpass - in) * k.outputLowpassPole;
            in = st.outputLowpass;
        }

        if ((flags & FetUnit::flagPresence) != 0)
        {
            const auto out = k.peakB0 * in + st.peak1;
            st.peak1 = k.peakB1 * in - k.peakA1 * out + st.peak2;
            st.peak2 = k.peakB2 * in - k.peakA2 * out;
            in = out;
        }
        return in;
    };

    if constexpr (twoFrames)
    {
        const auto first = filters (firstFrameOf (y));
        return joinFrames (first, filters (secondFrameOf (y)));
    }
    else
    {
        return filters (y);
    }
}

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
    const auto front = colourFront<fourLanes> (k, (flags & FetUnit::flagAntiAliased) != 0, st, x);
    Vec4 f;
    const auto signal = colourFet (k, flags, st, front, laneGain, levelRatio, f);
    return { colourTail<fourLanes> (k, flags, st, signal, outputGain), f };
}
} // namespace torva::dsp::detail
