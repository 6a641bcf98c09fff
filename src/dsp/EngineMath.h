#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>

/** Small numeric helpers shared by the engine's source files. */
namespace torva::dsp::engine_math
{
/** Nearest integer, halves to the even one (the default rounding mode). */
inline int nearestInt (double x) noexcept
{
    return static_cast<int> (std::nearbyint (x));
}

/** Linear gain of a level in dB; -100 dB or less is silence. Levels above
    +240 dB are treated as +240 dB so that a wild but finite setting can never
    produce an infinite gain. */
inline float dbToGain (float db) noexcept
{
    if (db <= -100.0f)
        return 0.0f;
    return static_cast<float> (std::pow (10.0, static_cast<double> (std::min (db, 240.0f)) / 20.0));
}

/** 20 ms in samples at a rate, with 0.02 held in single precision (so 959 at
    48 kHz): the ramps that advance with the audio use this length. */
inline int rampLength20msSingle (double rate) noexcept
{
    return static_cast<int> (std::floor (rate * static_cast<double> (0.02f)));
}

/** log2 of a positive float from its exponent bits and a cubic in the
    mantissa; the unit's level detector uses the same polynomial, so the
    lookahead sees exactly the levels the units will. */
inline float fastLog2 (float x) noexcept
{
    std::uint32_t bits = 0;
    std::memcpy (&bits, &x, sizeof bits);
    const int e = static_cast<int> ((bits >> 23) & 0xffu) - 127;
    bits = (bits & 0x007fffffu) | 0x3f800000u;
    float m = 0.0f;
    std::memcpy (&m, &bits, sizeof m);
    return static_cast<float> (e) + ((0.15824871f * m - 1.0518750f) * m + 3.0478833f) * m - 2.1542463f;
}

/** Turns a left/right frame into mid and side in place, each half the sum
    and half the difference, so that decoding restores the frame exactly. */
[[gnu::always_inline]] inline void encodeMidSide (float& a, float& b) noexcept
{
    const float mid = (a + b) * 0.5f;
    const float side = (a - b) * 0.5f;
    a = mid;
    b = side;
}

/** Turns a mid/side frame back into left/right in place. */
[[gnu::always_inline]] inline void decodeMidSide (float& a, float& b) noexcept
{
    const float mid = a, side = b;
    a = mid + side;
    b = mid - side;
}
} // namespace torva::dsp::engine_math
