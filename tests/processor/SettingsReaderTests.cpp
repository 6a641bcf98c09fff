// Where every field of the engine's settings record comes from, and how
// each parameter value is converted on the way.

#include "ProcessorTestKit.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace torva::test;
using Settings = torva::dsp::Engine::Settings;
using UnitSettings = torva::dsp::FetUnit::Settings;

TEST (SettingsReader, everyKeyCombinationBecomesItsMaskInEachOfTheFourUnitBlocks)
{
    // The four key parameters of one unit block, lowest bit first, and a getter for the mask they
    // should form. The getters capture nothing, so they convert to plain function pointers.
    struct Group
    {
        const char* name;
        std::array<const char*, 4> ids;
        int (*mask) (const Settings&);
    };
    const Group groups[] {
        { "unit", { "ratio1", "ratio2", "ratio3", "ratio4" }, [] (const Settings& s) { return s.unit.ratioMask; } },
        { "unit2", { "unit2Ratio1", "unit2Ratio2", "unit2Ratio3", "unit2Ratio4" }, [] (const Settings& s) { return s.unit2.ratioMask; } },
        { "side", { "sideRatio1", "sideRatio2", "sideRatio3", "sideRatio4" }, [] (const Settings& s) { return s.side.ratioMask; } },
        { "side2", { "side2Ratio1", "side2Ratio2", "side2Ratio3", "side2Ratio4" }, [] (const Settings& s) { return s.side2.ratioMask; } },
    };

    TorvaProcessor p;
    for (const auto& g : groups)
    {
        for (int mask = 0; mask < 16; ++mask)
        {
            // Bit n drives key n + 1: mask 5 is binary 0101 and switches on the first and third
            // keys. All four keys are written for each mask, so nothing carries over from the
            // previous one.
            for (int bit = 0; bit < 4; ++bit)
                setPlain (p, g.ids[static_cast<size_t> (bit)], (mask >> bit) & 1 ? 1.0f : 0.0f);
            EXPECT_EQ (g.mask (p.readSettings()), mask) << g.name;
        }

        // Exactly 0.5 is off, just above it is on.
        auto* key2 = p.apvts.getRawParameterValue (g.ids[1]);
        // The loop above ends with all keys on, mask 15, so they are cleared to leave the second
        // key as the only one in play.
        for (int bit = 0; bit < 4; ++bit)
            setPlain (p, g.ids[static_cast<size_t> (bit)], 0.0f);
        // Stored straight into the raw value that the reader loads, because setting the parameter
        // would pass through its range and a key could not stay between off and on.
        key2->store (0.5f);
        EXPECT_EQ (g.mask (p.readSettings()), 0) << g.name;
        key2->store (0.5001f);
        // The second key is bit 1, hence mask 2.
        EXPECT_EQ (g.mask (p.readSettings()), 2) << g.name;
        key2->store (0.0f);
    }
}

TEST (SettingsReader, choicesRoundToTheNearestIntegerWithTiesToEven)
{
    struct Case
    {
        float value;
        int expected;
    };
    // The ties tell the rounding modes apart: 0.5 gives 0 and 2.5 gives 2, where rounding halves
    // away from zero would give 1 and 3. 1.5 gives 2 either way.
    const Case cases[] {
        { 0.0f, 0 }, { 0.49f, 0 }, { 0.5f, 0 }, { 0.51f, 1 }, { 1.5f, 2 }, { 2.5f, 2 }, { 2.51f, 3 }, { 3.0f, 3 },
    };

    TorvaProcessor p;
    // These refer to the raw values behind the parameters, so fractions and non-numbers reach the
    // reader without being snapped to a legal choice first.
    auto& era = *p.apvts.getRawParameterValue ("era");
    auto& os = *p.apvts.getRawParameterValue ("os");
    auto& dualUnit = *p.apvts.getRawParameterValue ("dualUnit");
    for (const auto& c : cases)
    {
        era.store (c.value);
        os.store (c.value);
        dualUnit.store (c.value);
        const auto s = p.readSettings();
        EXPECT_EQ (s.unit.era, c.expected) << c.value;
        EXPECT_EQ (s.os, c.expected) << c.value;
        EXPECT_EQ (s.dualUnit, c.expected) << c.value;
    }

    // A value that is not a number takes the field's default rather than an
    // undefined conversion.
    era.store (std::numeric_limits<float>::quiet_NaN());
    os.store (std::numeric_limits<float>::infinity());
    const auto s = p.readSettings();
    // The expected values come from default-constructed records, so the test keeps holding if a
    // default is changed.
    EXPECT_EQ (s.unit.era, UnitSettings {}.era);
    EXPECT_EQ (s.os, Settings {}.os);
}

TEST (SettingsReader, theUnitSerialComesFromTheInstanceOrTheChosenUnitAnd5252IsHeardAs1967)
{
    struct Case
    {
        bool chosen;
        int instance;
        float parameter;
        int expected;
    };
    // The source is picked first and the replacement applied to the result. In the second row the
    // unused parameter holds 5252 and the instance's 5253 stays; in the fifth the instance holds
    // 5252 but the chosen 5253 wins, so neither becomes 1967.
    const Case cases[] {
        { false, 5252, 100.0f, 1967 },
        { false, 5253, 5252.0f, 5253 },
        { false, 7, 5252.0f, 7 },
        { true, 412, 5252.0f, 1967 },
        { true, 5252, 5253.0f, 5253 },
        { true, 412, 99.0f, 99 },
    };

    TorvaProcessor p;
    for (const auto& c : cases)
    {
        p.unitChosen = c.chosen;
        p.instanceSerial = c.instance;
        setPlain (p, "unitSerial", c.parameter);
        const auto s = p.readSettings();
        EXPECT_EQ (s.unit.unitSerial, c.expected) << c.chosen << " " << c.instance << " " << c.parameter;
        // The side lane is the same unit, so it must carry the same serial, replacement included.
        EXPECT_EQ (s.side.unitSerial, c.expected);
    }
}

TEST (SettingsReader, theSlotTrimReachesTheEngineOnlyWhileLevelMatchIsOn)
{
    TorvaProcessor p;
    p.slotTrimDb[2] = -3.5f;
    p.slotTrimDb[0] = 6.0f;

    struct Case
    {
        bool levelMatch;
        int slot;
        float expected;
    };
    // Slot 1 never had a trim set, so it gives 0 even with level match on. The rows for slots 2
    // and 0 with level match off give 0 although -3.5 and 6 are still stored there.
    const Case cases[] { { true, 2, -3.5f }, { false, 2, 0.0f }, { true, 0, 6.0f }, { true, 1, 0.0f }, { false, 0, 0.0f } };
    for (const auto& c : cases)
    {
        p.levelMatchAB = c.levelMatch;
        p.activeSlot = c.slot;
        EXPECT_EQ (p.readSettings().trimDb, c.expected) << c.levelMatch << " " << c.slot;
    }
}

TEST (SettingsReader, unit2FollowsUnit1UntilItHasBeenSeeded)
{
    struct Case
    {
        float unitLink;
        bool seeded;
        bool linked;
    };
    // Linked is the link switch or not yet seeded, so only the last row, link off and seeded, lets
    // unit 2 go its own way.
    const Case cases[] { { 1.0f, false, true }, { 1.0f, true, true }, { 0.0f, false, true }, { 0.0f, true, false } };

    TorvaProcessor p;
    for (const auto& c : cases)
    {
        setPlain (p, "unitLink", c.unitLink);
        p.unit2Seeded = c.seeded;
        EXPECT_EQ (p.readSettings().unitLinked, c.linked) << c.unitLink << " " << c.seeded;
    }
}

TEST (SettingsReader, theLanesSplitOnlyOutsideLinkModeWithTheSplitOn)
{
    TorvaProcessor p;
    for (int mode = 0; mode < 3; ++mode)
    {
        // The split parameter itself stays on in mode 0; it is the reader that reports false
        // there. Code using the record therefore need not check the mode again.
        for (const auto split : { 0.0f, 1.0f })
        {
            setPlain (p, "stereoMode", static_cast<float> (mode));
            setPlain (p, "stereoSplit", split);
            const auto s = p.readSettings();
            EXPECT_EQ (s.stereoMode, mode);
            EXPECT_EQ (s.stereoSplit, mode != 0 && split > 0.5f) << mode << " " << split;
        }
    }
}

TEST (SettingsReader, plainValuesArriveAsIsAndPercentagesAsFractions)
{
    TorvaProcessor p;
    struct Case
    {
        const char* id;
        float plain;
        float (*field) (const Settings&);
        float expected;
    };
    // A percentage row expects a hundredth of its plain value, a plain row expects the value
    // itself. The loop tells the two kinds apart from these numbers alone, so a new row needs no
    // flag.
    const Case cases[] {
        { "fetDrive", 30.0f, [] (const Settings& s) { return s.unit.fetDrive; }, 0.3f },
        { "xfmrDrive", 55.0f, [] (const Settings& s) { return s.unit.xfmrDrive; }, 0.55f },
        { "mix", 100.0f, [] (const Settings& s) { return s.mix; }, 1.0f },
        { "sideMix", 50.0f, [] (const Settings& s) { return s.sideMix; }, 0.5f },
        { "link", 25.0f, [] (const Settings& s) { return s.unit.link; }, 0.25f },
        { "punch", 40.0f, [] (const Settings& s) { return s.unit.punch; }, 0.4f },
        { "nukeBlend", 20.0f, [] (const Settings& s) { return s.nukeBlend; }, 0.2f },
        { "unitBlend", 75.0f, [] (const Settings& s) { return s.unitBlend; }, 0.75f },
        { "input", 31.5f, [] (const Settings& s) { return s.inputDb; }, 31.5f },
        { "output", -6.0f, [] (const Settings& s) { return s.outputDb; }, -6.0f },
        { "attack", 400.0f, [] (const Settings& s) { return s.unit.attackUs; }, 400.0f },
        { "release", 800.0f, [] (const Settings& s) { return s.unit.releaseMs; }, 800.0f },
        { "headroom", -12.0f, [] (const Settings& s) { return s.unit.headroomDbfs; }, -12.0f },
        { "input2", 20.0f, [] (const Settings& s) { return s.input2Db; }, 20.0f },
        { "attack2", 100.0f, [] (const Settings& s) { return s.unit2.attackUs; }, 100.0f },
        { "sideAttack", 600.0f, [] (const Settings& s) { return s.side.attackUs; }, 600.0f },
        { "side2Release", 200.0f, [] (const Settings& s) { return s.side2.releaseMs; }, 200.0f },
        { "side2Output", 3.0f, [] (const Settings& s) { return s.side2OutputDb; }, 3.0f },
    };

    for (const auto& c : cases)
    {
        setPlain (p, c.id, c.plain);
        // The plain value the parameter holds (its range may snap it).
        const auto held = plain (p, c.id);
        // For fetDrive 30 and 0.3 differ by 29.7, so it counts as a percentage; input has 31.5
        // twice and counts as plain. A row with 0 for both would count as plain, which gives the
        // same zero.
        const auto isPercent = std::abs (c.expected - c.plain) > 1.0e-3f;
        // This check is tight and uses the value the parameter really holds. The next one uses the
        // table's number with a looser margin: 0.0008 for a release of 800, and never less than
        // 0.00001, which also covers the negative values.
        EXPECT_FLOAT_EQ (c.field (p.readSettings()), isPercent ? held * 0.01f : held) << c.id;
        // The parameter's own range round trip costs a few float steps.
        EXPECT_NEAR (c.field (p.readSettings()), c.expected, std::max (1.0e-5f, 1.0e-6f * c.expected)) << c.id;
    }
}

TEST (SettingsReader, sideBlocksCopyTheirUnitAndEveryRecordStartsFromTheDefaults)
{
    TorvaProcessor p;
    // The two units get different eras, filters and side attacks, so a field read from the wrong
    // unit shows up as a wrong number.
    setPlain (p, "era", 3.0f);
    setPlain (p, "era2", 0.0f);
    setPlain (p, "tolerance", 2.0f);
    setPlain (p, "scHpf", 120.0f);
    setPlain (p, "scHpf2", 200.0f);
    setPlain (p, "sideAttack", 700.0f);
    setPlain (p, "side2Attack", 90.0f);
    p.voicing = 3;

    const auto s = p.readSettings();
    const UnitSettings defaults;

    // The side lane of unit 1 is unit 1 with its own times and keys.
    auto expectedSide = s.unit;
    // Starting from unit 1's record and replacing only the lane's own fields states the rule
    // directly: whatever is not replaced here must equal unit 1.
    expectedSide.attackUs = 700.0f;
    // Release and keys are taken from the result itself, so the comparison leaves these two open
    // and is about the other fields.
    expectedSide.releaseMs = s.side.releaseMs;
    expectedSide.ratioMask = s.side.ratioMask;
    EXPECT_EQ (s.side, expectedSide);
    EXPECT_EQ (s.side.era, 3);
    EXPECT_EQ (s.side.voicing, 3);
    EXPECT_EQ (s.side.tolerance, 2);

    // Unit 2's blocks hold only their own times, keys and filter; the engine
    // takes the rest from unit 1 and era2.
    EXPECT_EQ (s.era2, 0);
    EXPECT_EQ (s.unit2.era, defaults.era);
    EXPECT_EQ (s.side2.era, defaults.era);
    // The voicing was set to 3 above and reached unit 1's side block, yet unit 2 must still show
    // the default.
    EXPECT_EQ (s.unit2.voicing, defaults.voicing);
    EXPECT_EQ (s.unit2.scHpfHz, plain (p, "scHpf2"));
    // Both lanes of unit 2 share one sidechain filter setting; there is no separate one for the
    // side.
    EXPECT_EQ (s.side2.scHpfHz, s.unit2.scHpfHz);
    EXPECT_EQ (s.side2.attackUs, plain (p, "side2Attack"));

    // The engine sets dualMono itself; the reader never does.
    EXPECT_FALSE (s.unit.dualMono);
    EXPECT_FALSE (s.side.dualMono);
}
