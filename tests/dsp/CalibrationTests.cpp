// Row lookups must never index outside the tables, whatever the settings
// record carries, and must pick the AE tables exactly from era 3 on.

#include "dsp/Calibration.h"

#include <gtest/gtest.h>

#include <vector>

using namespace torva::cal;

TEST (Calibration, outOfRangeMasksAndErasSelectTheNearestRow)
{
    struct Case { int era; int mask; const RatioRow* row; const EraRow* eraRow; };
    // Mask and era are clamped separately: a mask below 0 lands on row 0 and one above 15 on row
    // 15, while eras are held to 0 to 3. Era 99 with mask -1 therefore gives aeMatrix[0] and
    // eraCharacter[3].
    const std::vector<Case> cases {
        { 1, 0, &classicMatrix[0], &eraCharacter[1] },
        { 1, -7, &classicMatrix[0], &eraCharacter[1] },
        { 0, 15, &classicMatrix[15], &eraCharacter[0] },
        { 2, 16, &classicMatrix[15], &eraCharacter[2] },
        { 2, 1000, &classicMatrix[15], &eraCharacter[2] },
        { -1, 8, &classicMatrix[8], &eraCharacter[0] },
        { -100, 4, &classicMatrix[4], &eraCharacter[0] },
        { 3, 1, &aeMatrix[1], &eraCharacter[3] },
        { 4, 2, &aeMatrix[2], &eraCharacter[3] },
        { 99, -1, &aeMatrix[0], &eraCharacter[3] },
        { 99, 99, &aeMatrix[15], &eraCharacter[3] },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "era " << c.era << " mask " << c.mask);
        // Compares addresses, not values, so another row that happens to hold equal numbers does
        // not pass.
        EXPECT_EQ (&ratioRowFor (c.era, c.mask), c.row);
        EXPECT_EQ (&eraRowFor (c.era), c.eraRow);
    }
}

TEST (Calibration, voicingCorrectionsFollowTheEraTableAndClampTheMask)
{
    // Mask 15 gives 1.22 for era 1 but 0.914 for era 3, which shows the switch of table; era -3
    // with mask 20 clamps to era 0 and mask 15 and gives 1.22 again.
    struct Case { int era; int mask; float expected; };
    const std::vector<Case> cases {
        { 0, 9, 2.015f }, { 2, 5, 1.633f }, { 1, 15, 1.22f }, { -3, 20, 1.22f },
        { 3, 1, 1.053f }, { 3, 15, 0.914f }, { 7, -2, 1.0f }, { 3, 12, 1.069f },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ratioCorrectionV2 (c.era, c.mask), c.expected) << "era " << c.era << " mask " << c.mask;
}

// Negative masks are clamped to row 0 too, so a ratio other than 1 there would compress with no
// key held.
TEST (Calibration, noKeyLatchedNeverCompressesOnAnyTableOrVoicing)
{
    EXPECT_EQ (classicMatrix[0].ratio, 1.0f);
    EXPECT_EQ (aeMatrix[0].ratio, 1.0f);
    EXPECT_EQ (classicRatioCorrV2[0], 1.0f);
    EXPECT_EQ (aeRatioCorrV2[0], 1.0f);
}

// The mask has one bit per key, so 1, 2, 4 and 8 are the single keys. Mask 1 means 4:1 in the
// classic table but 2:1 in the AE table.
TEST (Calibration, singleKeysGiveTheirNominalRatiosPerTable)
{
    struct Case { const std::array<RatioRow, numMasks>* table; int mask; float ratio; };
    const std::vector<Case> cases {
        { &classicMatrix, 1, 4.0f }, { &classicMatrix, 2, 8.0f }, { &classicMatrix, 4, 12.0f }, { &classicMatrix, 8, 20.0f },
        { &aeMatrix, 1, 2.0f }, { &aeMatrix, 2, 4.0f }, { &aeMatrix, 4, 8.0f }, { &aeMatrix, 8, 20.0f },
    };
    for (const auto& c : cases)
        EXPECT_EQ ((*c.table)[static_cast<std::size_t> (c.mask)].ratio, c.ratio) << "mask " << c.mask;
}

TEST (Calibration, automaticHeadroomIsHigherOnlyOnTheFirstEra)
{
    EXPECT_EQ (autoHeadroomDbfs[static_cast<std::size_t> (clampedEra (-4))], -13.0f);
    // Eras 4 to 7 clamp to 3, so the loop also covers values past the table's end.
    for (int era = 1; era < 8; ++era)
        EXPECT_EQ (autoHeadroomDbfs[static_cast<std::size_t> (clampedEra (era))], -18.0f) << era;
}

TEST (Calibration, learnsInputSettingThatGivesBackTheGainTheEngineApplies)
{
    // INPUT 24 dB adds nothing of its own; only the era's offset remains.
    for (int era = -1; era <= 4; ++era)
        EXPECT_FLOAT_EQ (inputGainDb (24.0f, era), eraRowFor (era).inputOffsetDb) << "era " << era;

    // LEARN's INPUT, run forward again, gives the gain it was asked for.
    for (int era = 0; era < numEras; ++era)
        for (const float gainDb : { -30.0f, -6.5f, 0.0f, 4.25f, 19.0f })
            EXPECT_NEAR (inputGainDb (inputForGainDb (gainDb, era), era), gainDb, 1.0e-5f)
                << "era " << era << ", gain " << gainDb;
}
