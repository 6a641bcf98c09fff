/*
 * Looks up calibration rows and converts between INPUT settings and gain. Table indices are
 * clamped first, so an out-of-range era or mask reads the nearest row instead of memory outside
 * the table.
 */
#include "dsp/Calibration.h"

#include <algorithm>

namespace torva::cal
{
int clampedEra (int era) noexcept { return std::clamp (era, 0, numEras - 1); }

int clampedMask (int mask) noexcept { return std::clamp (mask, 0, numMasks - 1); }

bool isAeEra (int era) noexcept { return era >= choices::indexOf (choices::Era::ae); }

const RatioRow& ratioRowFor (int era, int mask) noexcept
{
    // The unclamped era is enough here: 7 selects the AE table, just as eraRowFor clamps it to the
    // AE row.
    const auto& table = isAeEra (era) ? aeMatrix : classicMatrix;
    return table[static_cast<std::size_t> (clampedMask (mask))];
}

const EraRow& eraRowFor (int era) noexcept
{
    return eraCharacter[static_cast<std::size_t> (clampedEra (era))];
}

namespace
{
/** The INPUT at which the control itself adds no gain. */
constexpr float unityInputDb = 24.0f;
} // namespace

float inputGainDb (float inputDb, int era) noexcept
{
    // With era 0's offset of 5 dB, an INPUT of 24 gives 24 - 24 + 5 = 5 dB.
    return inputDb - unityInputDb + eraRowFor (era).inputOffsetDb;
}

float inputForGainDb (float gainDb, int era) noexcept
{
    return gainDb + unityInputDb - eraRowFor (era).inputOffsetDb;
}

float ratioCorrectionV2 (int era, int mask) noexcept
{
    const auto& table = isAeEra (era) ? aeRatioCorrV2 : classicRatioCorrV2;
    return table[static_cast<std::size_t> (clampedMask (mask))];
}
} // namespace torva::cal
