#pragma once

#include <emmintrin.h>

namespace torva::dsp
{
/** Fixed 4-wide float vector on SSE2. The width is part of the unit's data
    layout (lane 0, lane 1 and two spare elements), so it must not follow the
    widest vector unit of the build machine. Trivially copyable, no
    constructor: it lives inside units that are zero-initialised as a whole. */
struct Vec4
{
    __m128 v;

    static Vec4 zero() noexcept { return { _mm_setzero_ps() }; }
    static Vec4 broadcast (float x) noexcept { return { _mm_set1_ps (x) }; }
    /** Lane 0 and lane 1, repeated in the spare elements so that they never
        hold values that could raise a floating-point fault of their own. */
    static Vec4 lanes (float lane0, float lane1) noexcept { return { _mm_setr_ps (lane0, lane1, lane0, lane1) }; }

    float lane0() const noexcept { return _mm_cvtss_f32 (v); }
    float lane1() const noexcept { return _mm_cvtss_f32 (_mm_shuffle_ps (v, v, _MM_SHUFFLE (1, 1, 1, 1))); }
    float lane (unsigned n) const noexcept { return n == 0 ? lane0() : lane1(); }
};

inline Vec4 operator+ (Vec4 a, Vec4 b) noexcept { return { _mm_add_ps (a.v, b.v) }; }
inline Vec4 operator- (Vec4 a, Vec4 b) noexcept { return { _mm_sub_ps (a.v, b.v) }; }
inline Vec4 operator* (Vec4 a, Vec4 b) noexcept { return { _mm_mul_ps (a.v, b.v) }; }
inline Vec4 operator/ (Vec4 a, Vec4 b) noexcept { return { _mm_div_ps (a.v, b.v) }; }
inline Vec4 operator- (Vec4 a) noexcept { return { _mm_sub_ps (_mm_setzero_ps(), a.v) }; }

inline Vec4 vmin (Vec4 a, Vec4 b) noexcept { return { _mm_min_ps (a.v, b.v) }; }
inline Vec4 vmax (Vec4 a, Vec4 b) noexcept { return { _mm_max_ps (a.v, b.v) }; }
inline Vec4 vabs (Vec4 a) noexcept { return { _mm_andnot_ps (_mm_set1_ps (-0.0f), a.v) }; }
inline Vec4 vsqrt (Vec4 a) noexcept { return { _mm_sqrt_ps (a.v) }; }

/** Comparison masks: all bits set in the elements where the test holds. */
inline Vec4 lessThan (Vec4 a, Vec4 b) noexcept { return { _mm_cmplt_ps (a.v, b.v) }; }
inline Vec4 greaterEqual (Vec4 a, Vec4 b) noexcept { return { _mm_cmpge_ps (a.v, b.v) }; }

/** Per element: mask ? a : b. */
inline Vec4 select (Vec4 mask, Vec4 a, Vec4 b) noexcept
{
    return { _mm_or_ps (_mm_and_ps (mask.v, a.v), _mm_andnot_ps (mask.v, b.v)) };
}

/** One bit per element (bit n for element n) of a comparison mask. */
inline int signBits (Vec4 mask) noexcept { return _mm_movemask_ps (mask.v); }

/** Each element copied from lane 0 or lane 1 of two vectors: element 0 and 2
    from a, element 1 and 3 from b. Builds the mixed constants of a split pair. */
inline Vec4 mixLanes (Vec4 a, Vec4 b) noexcept
{
    return Vec4::lanes (a.lane0(), b.lane1());
}
} // namespace torva::dsp
