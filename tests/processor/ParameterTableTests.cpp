// The parameter table is the one list that the layout, the processor's raw
// values and the settings reader walk: it must hold every parameter of the
// layout, reach every field of the engine's settings, and the reader must
// carry each parameter's value into the field its row names.

#include "ProcessorTestKit.h"

#include "model/ParameterTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <string_view>
#include <vector>

using namespace torva::test;
namespace params = torva::params;
using Settings = params::EngineSettings;
using UnitSettings = params::UnitSettings;

namespace
{
/** A plain value of the parameter other than its default: a step of its own
    for every row where the range has room, else the other switch position
    or the next item. */
float otherValue (const juce::RangedAudioParameter& p, std::size_t row)
{
    const auto defaultPlain = p.convertFrom0to1 (p.getDefaultValue());

    if (const auto items = p.getNumSteps(); items <= 16)
    {
        const auto item = (juce::roundToInt (p.getDefaultValue() * static_cast<float> (items - 1)) + 1) % items;
        return p.convertFrom0to1 (static_cast<float> (item) / static_cast<float> (items - 1));
    }

    auto value = p.convertFrom0to1 (0.1f + 0.8f * static_cast<float> (row + 1) / static_cast<float> (params::count + 1));
    if (value == defaultPlain)
        value = p.convertFrom0to1 (0.05f);
    return value;
}

/** The field a row names, as a number: a bool as 0 or 1, a ratio key as its
    bit of the mask. */
template <typename Owner>
double fieldOf (const Owner& record, const params::FieldOf<Owner>& f, const params::Target& t)
{
    if (f.real != nullptr)
        return record.*f.real;
    if (f.flag != nullptr)
        return record.*f.flag ? 1.0 : 0.0;
    const auto whole = record.*f.whole;
    return t.read == params::Read::key ? (whole >> t.bit) & 1 : whole;
}

double fieldOf (const Settings& s, const params::Target& t)
{
    if (t.record == params::Record::engine)
        return fieldOf (s, t.engine, t);
    return fieldOf (s.*params::unitRecord (t.record), t.unit, t);
}

/** What the read rule makes of a stored plain value. */
double readAs (params::Read read, float plain)
{
    switch (read)
    {
        case params::Read::asIs: return plain;
        case params::Read::percent: return plain * 0.01f;
        case params::Read::on:
        case params::Read::key: return plain > 0.5f ? 1.0 : 0.0;
        case params::Read::choice: return std::nearbyint (plain);
    }
    return std::nan ("");
}

/** Sets every parameter whose row the pick chooses to its other value and
    the rest to their defaults. */
template <typename Pick>
void setRows (TorvaProcessor& p, Pick pick)
{
    for (std::size_t i = 0; i < params::count; ++i)
    {
        auto& param = parameter (p, params::rows[i].id);
        setPlain (p, params::rows[i].id, pick (i) ? otherValue (param, i) : param.convertFrom0to1 (param.getDefaultValue()));
    }
}

/** Fields of a record whose values differ between two reads, by name order
    of the record's list; the names are the field positions. */
template <typename Record>
std::vector<int> unchangedFields (const Record& a, const Record& b)
{
    std::vector<int> unchanged;
    int position = 0;
    Record::forEachField ([&] (auto member, auto) {
        using Field = std::remove_cvref_t<decltype (a.*member)>;
        if constexpr (! torva::dsp::settings_fields::FieldListed<Field>)
            if (a.*member == b.*member)
                unchanged.push_back (position);
        ++position;
    });
    return unchanged;
}

int fieldPosition (bool UnitSettings::*member)
{
    int position = 0, found = -1;
    UnitSettings::forEachField ([&] (auto m, auto) {
        if constexpr (std::is_same_v<decltype (m), bool UnitSettings::*>)
            if (m == member)
                found = position;
        ++position;
    });
    return found;
}
} // namespace

TEST (ParameterTable, holdsEveryParameterOfTheLayoutInHostOrder)
{
    TorvaProcessor p;
    const auto& parameters = p.getParameters();
    ASSERT_EQ (static_cast<std::size_t> (parameters.size()), params::count);

    for (std::size_t i = 0; i < params::count; ++i)
    {
        const auto& ranged = dynamic_cast<const juce::RangedAudioParameter&> (*parameters[static_cast<int> (i)]);
        EXPECT_EQ (ranged.paramID, params::rows[i].id) << i;
        EXPECT_EQ (&p.raw[i], p.apvts.getRawParameterValue (ranged.paramID)) << ranged.paramID;
    }
}

TEST (ParameterTable, everyFieldOfTheEngineAndUnitSettingsMovesWithTheParametersOrTheInstance)
{
    TorvaProcessor p;
    p.unitChosen = true;
    p.unit2Seeded = true;

    setRows (p, [] (std::size_t) { return false; });
    const auto before = p.readSettings();

    setRows (p, [] (std::size_t) { return true; });
    p.voicing = 3;
    p.levelMatchAB = true;
    p.slotTrimDb[0] = -2.5f;
    const auto after = p.readSettings();

    EXPECT_EQ (unchangedFields (before, after), std::vector<int> {});
    // Dual mono is the one field the engine derives itself, from the stereo mode.
    EXPECT_EQ (unchangedFields (before.unit, after.unit), std::vector<int> { fieldPosition (&UnitSettings::dualMono) });
}

TEST (ParameterTable, theSettingsCarryTheValueOfEveryParameterInTheFieldOfItsRow)
{
    TorvaProcessor p;
    p.unitChosen = true;
    p.unit2Seeded = true;

    // Each row takes its other value in a different set of rounds, so that
    // two rows whose values landed in each other's fields would differ in one.
    for (std::size_t round = 0; (std::size_t { 1 } << round) <= params::count; ++round)
    {
        setRows (p, [round] (std::size_t i) { return (((i + 1) >> round) & 1) != 0; });
        const auto s = p.readSettings();

        for (std::size_t i = 0; i < params::count; ++i)
        {
            const auto& row = params::rows[i];
            if (row.target.record == params::Record::none)
                continue;

            auto expected = readAs (row.target.read, plain (p, row.id));

            // The two fields that combine with another setting: the lanes
            // split only outside Link mode, and a chosen serial is heard as
            // it is shown.
            if (std::string_view (row.id) == torva::ids::stereoSplit)
                expected = expected > 0.0 && s.stereoMode != 0 ? 1.0 : 0.0;
            if (std::string_view (row.id) == torva::ids::unitSerial)
                expected = torva::serials::shownSerial (static_cast<int> (expected));

            EXPECT_EQ (fieldOf (s, row.target), expected) << row.id << ", round " << round;
        }
    }
}
