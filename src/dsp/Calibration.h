#pragma once

#include "dsp/Choices.h"

#include <array>
#include <cstdint>

/** Compiled-in calibration of the FET unit: per ratio-key combination and per
    hardware era, how the unit compresses and colours. Constant data only;
    nothing reads it from a file or writes it. */
namespace torva::cal
{
/** One ratio-key combination. */
struct RatioRow
{
    float ratio;              // static ratio; 1 = no compression
    float thresholdOffsetDb;  // threshold = headroom + offset - 6
    float kneeDb;             // soft-knee width centred on the threshold; 0 = hard
    float attackScale;        // factor on the attack time constant
    float releaseScale;       // factor on the release time constant
    float distortionWeight;   // extra FET distortion: drive factors use 1 + 2 * weight
    float attackDelayMs;      // hold-off of a new rise after a quiet spell; 0 = none
    std::int32_t measured;    // 1 where the row comes from a reference measurement
    const char* note;
};

/** One hardware era's character. */
struct EraRow
{
    float inputOffsetDb;
    float fetEvenBase;
    float lowCutHz;
    float xfmrScale;
    float xfmrBandHz;
    float fetClipDrive;
    float fetClipBias;
    float presenceHz;
    float presenceDb;
    float topLowpassHz;
    float outputHighpassHz;
    float noiseFloorDb;
    float releaseScale;
    float slowReleaseScale;
    float slowAttackMs;
    float reserved;
    const char* note;
};

inline constexpr int numMasks = 16;
inline constexpr int numEras = choices::indexOf (choices::Era::ae) + 1;

namespace detail
{
inline constexpr const char* measuredNote = "measured Rev D reference, 2026-09-30";
}

/** Rows for Rev A, Rev D/LN and Rev F, indexed by the ratio-key mask. */
inline constexpr std::array<RatioRow, numMasks> classicMatrix { {
    { 1.0f,  0.0f, 0.0f, 1.0f,  1.0f,   0.0f, 0.0f, 0, "colour mode, no GR" },
    { 4.0f,  0.0f, 6.9f, 1.0f,  1.0f,   0.0f, 0.0f, 1, detail::measuredNote },
    { 8.0f,  2.0f, 1.8f, 1.15f, 1.0f,   0.0f, 0.0f, 1, detail::measuredNote },
    { 10.0f, 3.5f, 3.5f, 1.1f,  1.15f,  0.2f, 0.0f, 0, "4+8 blend: soft knee, slower release" },
    { 12.0f, 4.0f, 1.5f, 1.3f,  1.0f,   0.0f, 0.0f, 1, detail::measuredNote },
    { 14.0f, 5.0f, 2.5f, 1.2f,  0.8f,   0.3f, 0.0f, 0, "between 12 and all" },
    { 15.0f, 5.5f, 2.0f, 1.25f, 0.7f,   0.3f, 0.0f, 0, "between 12 and all" },
    { 16.0f, 4.5f, 1.5f, 1.3f,  0.5f,   0.5f, 0.2f, 0, "towards all-buttons" },
    { 20.0f, 5.0f, 0.2f, 1.5f,  1.0f,   0.0f, 0.0f, 1, detail::measuredNote },
    { 18.0f, 6.0f, 1.2f, 1.3f,  0.7f,   0.3f, 0.0f, 0, "between 20 and all" },
    { 18.0f, 6.0f, 1.0f, 1.35f, 0.6f,   0.4f, 0.0f, 0, "between 20 and all" },
    { 17.0f, 4.0f, 1.0f, 1.4f,  0.4f,   0.6f, 0.3f, 0, "towards all-buttons" },
    { 19.0f, 6.5f, 0.9f, 1.4f,  0.6f,   0.4f, 0.0f, 0, "between 20 and all" },
    { 17.0f, 3.5f, 0.8f, 1.45f, 0.3f,   0.7f, 0.4f, 0, "towards all-buttons" },
    { 17.0f, 3.0f, 0.8f, 1.45f, 0.25f,  0.8f, 0.5f, 0, "towards all-buttons" },
    { 17.0f, 0.0f, 0.4f, 1.5f,  0.035f, 0.4f, 0.6f, 1, detail::measuredNote },
} };

/** Rows for AE, indexed by the ratio-key mask. */
inline constexpr std::array<RatioRow, numMasks> aeMatrix { {
    { 1.0f,   0.0f, 0.0f,  1.0f,  1.0f,   0.0f, 0.0f, 0, "colour mode, no GR" },
    { 2.0f,  -1.0f, 12.0f, 0.9f,  1.0f,   0.0f, 0.0f, 0, "AE 2:1, softest knee" },
    { 4.0f,   0.0f, 6.9f,  1.0f,  1.0f,   0.0f, 0.0f, 0, "as Classic 4" },
    { 5.0f,   0.5f, 6.0f,  1.0f,  1.1f,   0.1f, 0.0f, 0, "between 4 and 8" },
    { 8.0f,   2.0f, 1.8f,  1.15f, 1.0f,   0.0f, 0.0f, 0, "as Classic 8" },
    { 9.0f,   3.0f, 3.5f,  1.1f,  1.1f,   0.2f, 0.0f, 0, "between 8 and 12" },
    { 10.0f,  3.5f, 3.5f,  1.1f,  1.15f,  0.2f, 0.0f, 0, "as Classic 4+8" },
    { 12.0f,  4.0f, 2.0f,  1.25f, 0.6f,   0.4f, 0.1f, 0, "towards all-buttons" },
    { 20.0f,  5.0f, 0.2f,  1.5f,  1.0f,   0.0f, 0.0f, 0, "as Classic 20" },
    { 18.0f,  6.0f, 1.2f,  1.3f,  0.8f,   0.2f, 0.0f, 0, "between 20 and all" },
    { 18.0f,  6.0f, 1.2f,  1.3f,  0.7f,   0.3f, 0.0f, 0, "as Classic 4+20" },
    { 17.0f,  4.5f, 1.0f,  1.4f,  0.45f,  0.5f, 0.3f, 0, "towards all-buttons" },
    { 18.0f,  6.0f, 1.0f,  1.35f, 0.6f,   0.4f, 0.0f, 0, "as Classic 8+20" },
    { 17.0f,  4.0f, 0.9f,  1.4f,  0.35f,  0.6f, 0.4f, 0, "towards all-buttons" },
    { 17.0f,  4.0f, 1.0f,  1.4f,  0.4f,   0.6f, 0.3f, 0, "as Classic 4+8+20" },
    { 17.0f,  0.0f, 0.4f,  1.5f,  0.035f, 0.4f, 0.6f, 0, "as Classic all-buttons" },
} };

/** Character of the eras Rev A, Rev D/LN, Rev F and AE. */
inline constexpr std::array<EraRow, numEras> eraCharacter { {
    { 5.0f, -0.04f,  18.0f, 0.15f, 120.0f, 0.2f,  0.3f,  3000.0f, 0.0f, 22000.0f, 10.0f, -84.0f, 1.0f, 4.0f, 0.0f,  0.0f,
      "Rev A: dirtiest, FET preamp, estimate" },
    { 0.0f, -0.036f, 10.0f, 0.1f,  110.0f, 0.08f, 0.18f, 3000.0f, 0.0f, 28000.0f, 6.0f,  -96.0f, 1.0f, 3.0f, 0.0f,  0.0f,
      "Rev D/LN: linearised FET, full lows, estimate" },
    { 0.0f, -0.05f,  35.0f, 0.16f, 140.0f, 0.09f, 0.0f,  3500.0f, 1.5f, 30000.0f, 20.0f, -92.0f, 1.4f, 3.5f, 0.0f,  0.0f,
      "Rev F: class A/B, brighter, less low end, estimate" },
    { 0.0f, -0.03f,  15.0f, 0.09f, 110.0f, 0.07f, 0.15f, 3000.0f, 0.0f, 26000.0f, 8.0f,  -98.0f, 1.0f, 4.0f, 10.0f, 0.0f,
      "AE: softest, estimate" },
} };

/** Ratio corrections from voicing 2 on, indexed by the clamped mask. */
inline constexpr std::array<float, numMasks> classicRatioCorrV2 {
    1.0f, 1.0f, 1.0f, 1.124f, 1.0f, 1.633f, 1.794f, 0.829f,
    1.0f, 2.015f, 0.836f, 0.824f, 0.852f, 0.84f, 0.839f, 1.22f };

inline constexpr std::array<float, numMasks> aeRatioCorrV2 {
    1.0f, 1.053f, 0.975f, 1.0f, 1.0f, 1.0f, 1.0f, 0.948f,
    0.945f, 1.047f, 1.044f, 0.923f, 1.069f, 0.903f, 0.912f, 0.914f };

/** Headroom in dBFS used while the automatic headroom is on, per era. */
inline constexpr std::array<float, numEras> autoHeadroomDbfs { -13.0f, -18.0f, -18.0f, -18.0f };

/** Coefficient of the FET stage's cubic term from voicing 2 on, per era. */
inline constexpr std::array<float, numEras> fetCubicV2 { -0.046f, -0.041f, -0.057f, -0.0135f };

/** The era used as a table index: out-of-range eras select the nearest row. */
int clampedEra (int era) noexcept;

/** The mask used as a table index, clamped to 0..15. */
int clampedMask (int mask) noexcept;

/** True when the era selects the AE tables (3 or more). */
bool isAeEra (int era) noexcept;

/** The ratio row of an era and key mask, both clamped. */
const RatioRow& ratioRowFor (int era, int mask) noexcept;

/** The era row, clamped. */
const EraRow& eraRowFor (int era) noexcept;

/** The voicing-2 ratio correction of an era and key mask, both clamped. */
float ratioCorrectionV2 (int era, int mask) noexcept;

/** The gain in dB the INPUT control gives in an era: 0 dB at an INPUT of
    24 dB, moved by the era's input offset. The engine's input gain. */
float inputGainDb (float inputDb, int era) noexcept;

/** The INPUT that gives a gain of `gainDb` in an era: the inverse of
    inputGainDb, with which LEARN sets the INPUT control. */
float inputForGainDb (float gainDb, int era) noexcept;
} // namespace torva::cal
