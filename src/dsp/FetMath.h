#pragma once

#include "dsp/Simd4.h"

#include <bit>
#include <cmath>
#include <cstdint>

/** Fast level and gain approximations and the soft clips of the FET unit.
    Their exact polynomial forms are part of the calibration: the tables
    were fitted through them, so they are not to be replaced by library
    logarithms and exponentials. */
namespace torva::dsp::fetmath
{
/** Level in dB of a positive magnitude (callers add 1e-9 first). */
inline float level (float x) noexcept
{
    const auto bits = std::bit_cast<std::uint32_t> (x);
    const auto e = static_cast<float> (static_cast<int> ((bits >> 23) & 0xffu) - 127);
    const auto m = std::bit_cast<float> ((bits & 0x007fffffu) | 0x3f800000u);
    return 6.0206f * ((((0.15824871f * m - 1.051875f) * m + 3.0478833f) * m) + e - 2.1542463f);
}

/** 2^y by the exponent bits and a cubic on the fraction; 0 below 2^-126.
    Capped at 2^127 so that the exponent field never overflows. */
inline float exp2Poly (float y) noexcept
{
    if (! (y >= -126.0f))
        return 0.0f;
    y = y < 127.0f ? y : 127.0f;
    // floor() by truncation: y is within [-126, 127] here, so this is exact
    // and avoids a library call per sample on the SSE2 baseline.
    int n = static_cast<int> (y);
    if (static_cast<float> (n) > y)
        --n;
    const float f = y - static_cast<float> (n);
    const auto scale = std::bit_cast<float> (static_cast<std::uint32_t> (n + 127) << 23);
    return scale * (((0.07944154f * f + 0.22741236f) * f + 0.6931472f) * f + 1.0f);
}

/** Four-wide level(): element by element the same operations in the same
    order as the scalar form, so every element equals it exactly. Computes
    the levels of both lanes in one pass. */
inline Vec4 level (Vec4 x) noexcept
{
    const __m128i bits = _mm_castps_si128 (x.v);
    const __m128i exponent = _mm_sub_epi32 (_mm_and_si128 (_mm_srli_epi32 (bits, 23), _mm_set1_epi32 (0xff)),
                                            _mm_set1_epi32 (127));
    const Vec4 e { _mm_cvtepi32_ps (exponent) };
    const Vec4 m { _mm_castsi128_ps (_mm_or_si128 (_mm_and_si128 (bits, _mm_set1_epi32 (0x007fffff)),
                                                   _mm_set1_epi32 (0x3f800000))) };
    const auto c = [] (float k) noexcept { return Vec4::broadcast (k); };
    return c (6.0206f) * ((((c (0.15824871f) * m - c (1.051875f)) * m + c (3.0478833f)) * m) + e - c (2.1542463f));
}

/** Four-wide exp2Poly(): identical to the scalar form element by element
    (truncation corrected to the floor, the same cubic, 0 below 2^-126 and
    for NaN), so that several gains of one frame cost one pass. */
inline Vec4 exp2Poly (Vec4 y) noexcept
{
    const auto c = [] (float k) noexcept { return Vec4::broadcast (k); };
    // Compares false for NaN, which therefore gives 0 as in the scalar form.
    const auto valid = greaterEqual (y, c (-126.0f));
    // minps returns its second operand unless the first is smaller: y < 127 ? y : 127.
    y = vmin (y, c (127.0f));
    const __m128i truncated = _mm_cvttps_epi32 (y.v);
    // Where truncation rounded up (negative fractions) the mask is -1.
    const auto roundedUp = lessThan (y, Vec4 { _mm_cvtepi32_ps (truncated) });
    const __m128i n = _mm_add_epi32 (truncated, _mm_castps_si128 (roundedUp.v));
    const Vec4 f = y - Vec4 { _mm_cvtepi32_ps (n) };
    const Vec4 scale { _mm_castsi128_ps (_mm_slli_epi32 (_mm_add_epi32 (n, _mm_set1_epi32 (127)), 23)) };
    const auto result = scale * (((c (0.07944154f) * f + c (0.22741236f)) * f + c (0.6931472f)) * f + c (1.0f));
    return select (valid, result, Vec4::zero());
}

/** Linear gain of a reduction r in dB (positive = reduction); 1 for r <= 0. */
inline float gain (float r) noexcept
{
    if (! (r > 0.0f))
        return 1.0f;
    return exp2Poly (-0.1660964f * r);
}

/** dB->gain(+r) by the same polynomial, without the clamp at 1. */
inline float boost (float r) noexcept
{
    return exp2Poly (0.1660964f * r);
}

/** Soft clip x - x^3/3, limited to +-2/3 beyond |x| = 1. */
inline float softClip (float x) noexcept
{
    if (x >= 1.0f)
        return 2.0f / 3.0f;
    if (x <= -1.0f)
        return -2.0f / 3.0f;
    return x - x * x * x / 3.0f;
}

/** Antiderivative of softClip, continuous at |x| = 1. */
inline float softClipIntegral (float x) noexcept
{
    const float a = std::fabs (x);
    if (a >= 1.0f)
        return 2.0f / 3.0f * a - 0.25f;
    const float x2 = x * x;
    return x2 / 2.0f - x2 * x2 / 12.0f;
}

/** Four-wide soft clip; the same arithmetic as the scalar form, element by
    element, so that both give identical results. */
[[gnu::always_inline]] inline Vec4 softClip (Vec4 x) noexcept
{
    const auto one = Vec4::broadcast (1.0f);
    const auto limit = Vec4::broadcast (2.0f / 3.0f);
    const auto inner = x - x * x * x / Vec4::broadcast (3.0f);
    const auto outer = select (lessThan (x, Vec4::zero()), -limit, limit);
    return select (lessThan (vabs (x), one), inner, outer);
}

/** Four-wide antiderivative of the soft clip. */
[[gnu::always_inline]] inline Vec4 softClipIntegral (Vec4 x) noexcept
{
    const auto a = vabs (x);
    const auto x2 = x * x;
    const auto inner = x2 / Vec4::broadcast (2.0f) - x2 * x2 / Vec4::broadcast (12.0f);
    const auto outer = Vec4::broadcast (2.0f / 3.0f) * a - Vec4::broadcast (0.25f);
    return select (lessThan (a, Vec4::broadcast (1.0f)), inner, outer);
}

/** The soft clip of an antiderivative pair: previous input p and previous
    antiderivative fp are updated. Without anti-aliasing the clip is taken
    directly, and p and fp still follow so that switching costs no jump.
    With `twoFrames`, elements 0 and 1 hold one frame's lanes and elements 2
    and 3 the next frame's: the second frame's previous values are the first
    frame's, and p and fp end as the second frame's, repeated. */
template <bool fourLanes = false, bool twoFrames = false>
[[gnu::always_inline]] inline Vec4 antiAliasedClip (Vec4 x, Vec4& p, Vec4& fp, bool antiAliased) noexcept
{
    static_assert (! (fourLanes && twoFrames));
    // Both layouts carry two independent pairs of lanes.
    constexpr bool pairs = fourLanes || twoFrames;
    const auto secondFrame = [] (Vec4 v) noexcept { return Vec4 { _mm_movehl_ps (v.v, v.v) }; };

    if (! antiAliased)
    {
        const auto y = softClip (x);
        p = twoFrames ? secondFrame (x) : x;
        const auto fx = softClipIntegral (x);
        fp = twoFrames ? secondFrame (fx) : fx;
        return y;
    }

    if constexpr (twoFrames)
        p = Vec4 { _mm_movelh_ps (p.v, x.v) };

    const auto one = Vec4::broadcast (1.0f);
    const auto a = vabs (x);
    const auto x2 = x * x;
    const auto sum = x + p;
    Vec4 quartic, closedTerm;
    if constexpr (pairs)
    {
        // Four lanes of two unit pairs or two frames: every element carries a lane.
        quartic = x2 * x2 / Vec4::broadcast (12.0f);
        closedTerm = (p * p + x * x) * sum / Vec4::broadcast (12.0f);
    }
    else
    {
        // Lanes 0 and 1 sit in elements 0 and 1 and again in 2 and 3, so the
        // two quotients by 12 that every frame needs share one division: the
        // quartic term of the antiderivative in elements 0 and 1, the closed
        // form's term in 2 and 3. Each element is the same quotient as in its
        // own division.
        const Vec4 numerators { _mm_movelh_ps ((x2 * x2).v, ((p * p + x * x) * sum).v) };
        const auto quotients = numerators / Vec4::broadcast (12.0f);
        quartic = Vec4 { _mm_movelh_ps (quotients.v, quotients.v) };
        closedTerm = Vec4 { _mm_movehl_ps (quotients.v, quotients.v) };
    }
    // softClipIntegral (x), with its quotient taken from the shared division.
    const auto fx = select (lessThan (a, one), x2 / Vec4::broadcast (2.0f) - quartic,
                            Vec4::broadcast (2.0f / 3.0f) * a - Vec4::broadcast (0.25f));
    if constexpr (twoFrames)
        fp = Vec4 { _mm_movelh_ps (fp.v, fx.v) };
    const auto finish = [&] (Vec4 y) noexcept
    {
        p = twoFrames ? secondFrame (x) : x;
        fp = twoFrames ? secondFrame (fx) : fx;
        return y;
    };
    // Closed form of the antiderivative difference inside |x| < 1: no
    // division, so no loss when x and p are close. It serves a pair of lanes
    // only when both of them are inside.
    const auto bothSmall = lessThan (vmax (a, vabs (p)), one);
    const int small = signBits (bothSmall);
    const bool firstPairSmall = (small & 3) == 3;
    const bool secondPairSmall = ! pairs || (small & 12) == 12;
    if (firstPairSmall && secondPairSmall)
        return finish (sum * Vec4::broadcast (0.5f) - closedTerm);

    const auto diff = x - p;
    const auto nearlyEqual = lessThan (vabs (diff), Vec4::broadcast (1.0e-4f));
    // Where the inputs nearly coincide the quotient loses all its digits:
    // take the clip of the midpoint instead. The divisor is replaced there so
    // that no lane divides by zero.
    const auto safeDiff = select (nearlyEqual, one, diff);
    const auto quotient = (fx - fp) / safeDiff;
    Vec4 y = select (nearlyEqual, softClip (sum * Vec4::broadcast (0.5f)), quotient);
    if constexpr (pairs)
    {
        // The pair whose lanes are both inside keeps its closed form.
        const Vec4 closedPairs { _mm_castsi128_ps (_mm_setr_epi32 (firstPairSmall ? -1 : 0, firstPairSmall ? -1 : 0,
                                                                   secondPairSmall ? -1 : 0, secondPairSmall ? -1 : 0)) };
        y = select (closedPairs, sum * Vec4::broadcast (0.5f) - closedTerm, y);
    }
    return finish (y);
}
} // namespace torva::dsp::fetmath
