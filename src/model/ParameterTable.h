#pragma once

#include "dsp/Engine.h"
#include "model/ParameterIds.h"
#include "model/UnitSerials.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <stdexcept>
#include <string_view>
#include <type_traits>

/** Every parameter in host order, one row each: its id, how the layout
    builds it, and the field of the engine's settings record it sets with the
    rule that reads it. The layout, the processor's cache of raw values and
    the settings reader walk these rows, and the checks at the end of this
    file fail the build when a settings field has no row or a row no field. */
namespace torva::params
{
using EngineSettings = dsp::Engine::Settings;
using UnitSettings = dsp::FetUnit::Settings;

//==============================================================================
// How the layout builds a parameter

enum class Shape
{
    inputLevel,  // 0 to 48 dB
    outputLevel, // -24 to 24 dB
    attackTime,  // 20 to 800 us on the 1-7 scale
    releaseTime, // 50 to 1100 ms on the 1-7 scale
    percent,     // 0 to 100 %
    toggle,
    choice,      // the row's items
    era,         // the era names
    headroom,    // -24 to 0 dBFS
    keyFilter,   // off, or 20 to 500 Hz
    keyTilt,     // -6 to 6 dB
    dryLevel,    // off at -48 dB, up to 6 dB
    catchTime,   // off, or 0.1 to 2 ms
    unitSerial   // a whole number, shown as the serial is heard
};

struct Layout
{
    Shape shape;
    float defaultValue;                  // plain: dB, us, ms, %, 0 or 1, item index, serial
    std::array<const char*, 4> items {}; // a choice's item names, null after the last
    bool automatable = true;
};

constexpr Layout inputLevel (float db) noexcept { return { Shape::inputLevel, db }; }
constexpr Layout outputLevel (float db) noexcept { return { Shape::outputLevel, db }; }
constexpr Layout attackTime (float us) noexcept { return { Shape::attackTime, us }; }
constexpr Layout releaseTime (float ms) noexcept { return { Shape::releaseTime, ms }; }
constexpr Layout percent (float amount) noexcept { return { Shape::percent, amount }; }
constexpr Layout toggle (bool on) noexcept { return { Shape::toggle, on ? 1.0f : 0.0f }; }
constexpr Layout eras (int item) noexcept { return { Shape::era, static_cast<float> (item) }; }
constexpr Layout headroom (float dbfs) noexcept { return { Shape::headroom, dbfs }; }
constexpr Layout keyFilter (float hz) noexcept { return { Shape::keyFilter, hz }; }
constexpr Layout keyTilt (float db) noexcept { return { Shape::keyTilt, db }; }
constexpr Layout dryLevel (float db) noexcept { return { Shape::dryLevel, db }; }
constexpr Layout catchTime (float ms) noexcept { return { Shape::catchTime, ms }; }
constexpr Layout serial (int number) noexcept { return { Shape::unitSerial, static_cast<float> (number) }; }

enum class Automation
{
    host,
    notByHost
};

constexpr Layout choice (std::array<const char*, 4> items, int item, Automation automation = Automation::host) noexcept
{
    return { Shape::choice, static_cast<float> (item), items, automation == Automation::host };
}

//==============================================================================
// Where the value lands in the engine's settings record, and how it is read

/** The part of the settings record a field is in. */
enum class Record
{
    none,   // no field: the parameter steers the editor only
    engine, // the record itself
    unit,   // unit 1's L or Mid lane
    unit2,
    side,   // unit 1's R or Side lane: unit 1's record with its own fields
    side2   // unit 2's R or Side lane: unit 2's record with its own fields
};

/** How the stored plain value becomes the field. */
enum class Read
{
    asIs,    // a float as stored; the engine takes a non-finite one as the default
    percent, // a float, 0 to 100 as 0 to 1
    on,      // a bool, true above 0.5 (so NaN is off)
    choice,  // an int, the nearest with ties to even; a non-finite value is the field's default
    key      // one bit of an int mask, set above 0.5
};

/** A field of one settings record, of one of the types the record holds. */
template <typename Owner>
struct FieldOf
{
    float Owner::*real = nullptr;
    int Owner::*whole = nullptr;
    bool Owner::*flag = nullptr;
};

struct Target
{
    Record record = Record::none;
    Read read = Read::asIs;
    FieldOf<EngineSettings> engine; // record engine
    FieldOf<UnitSettings> unit;     // the unit records
    int bit = 0;                    // Read::key
};

constexpr Target noField() noexcept { return {}; }

constexpr Target engineField (float EngineSettings::*f, Read read = Read::asIs) noexcept
{
    return { Record::engine, read, { f, nullptr, nullptr }, {}, 0 };
}
constexpr Target engineField (int EngineSettings::*f) noexcept
{
    return { Record::engine, Read::choice, { nullptr, f, nullptr }, {}, 0 };
}
constexpr Target engineField (bool EngineSettings::*f) noexcept
{
    return { Record::engine, Read::on, { nullptr, nullptr, f }, {}, 0 };
}
constexpr Target unitField (Record record, float UnitSettings::*f, Read read = Read::asIs) noexcept
{
    return { record, read, {}, { f, nullptr, nullptr }, 0 };
}
constexpr Target unitField (Record record, int UnitSettings::*f) noexcept
{
    return { record, Read::choice, {}, { nullptr, f, nullptr }, 0 };
}
constexpr Target unitField (Record record, bool UnitSettings::*f) noexcept
{
    return { record, Read::on, {}, { nullptr, nullptr, f }, 0 };
}
/** Ratio key 1 to 4 of a unit record, bit 0 to 3 of its mask. */
constexpr Target ratioKey (Record record, int key) noexcept
{
    return { record, Read::key, {}, { nullptr, &UnitSettings::ratioMask, nullptr }, key - 1 };
}

/** A unit record as a member of the settings record; null for the others. */
constexpr UnitSettings EngineSettings::*unitRecord (Record record) noexcept
{
    switch (record)
    {
        case Record::unit: return &EngineSettings::unit;
        case Record::unit2: return &EngineSettings::unit2;
        case Record::side: return &EngineSettings::side;
        case Record::side2: return &EngineSettings::side2;
        case Record::engine:
        case Record::none: break;
    }
    return nullptr;
}

//==============================================================================
// The rows, one table for each group of the host order

struct Row
{
    const char* id;
    const char* name;
    Layout layout;
    Target target;
};

namespace groups
{
using S = EngineSettings;
using U = UnitSettings;
constexpr auto unit = Record::unit, unit2 = Record::unit2, side = Record::side, side2 = Record::side2;

inline constexpr std::array<Row, 35> unitOne { {
    { ids::input, "Input", inputLevel (28.0f), engineField (&S::inputDb) },
    { ids::output, "Output", outputLevel (12.6f), engineField (&S::outputDb) },
    { ids::attack, "Attack", attackTime (250.0f), unitField (unit, &U::attackUs) },
    { ids::release, "Release", releaseTime (300.0f), unitField (unit, &U::releaseMs) },
    { ids::ratio1, "Ratio 1", toggle (true), ratioKey (unit, 1) },
    { ids::ratio2, "Ratio 2", toggle (false), ratioKey (unit, 2) },
    { ids::ratio3, "Ratio 3", toggle (false), ratioKey (unit, 3) },
    { ids::ratio4, "Ratio 4", toggle (false), ratioKey (unit, 4) },
    { ids::era, "Era", eras (1), unitField (unit, &U::era) },
    { ids::dualUnit, "Dual Unit", choice ({ "Off", "Serial", "Parallel" }, 0), engineField (&S::dualUnit) },
    { ids::era2, "Era 2", eras (2), engineField (&S::era2) },
    { ids::unitBlend, "Unit Blend", percent (50.0f), engineField (&S::unitBlend, Read::percent) },
    { ids::fetDrive, "FET Drive", percent (30.0f), unitField (unit, &U::fetDrive, Read::percent) },
    { ids::xfmrDrive, "Transformer", percent (30.0f), unitField (unit, &U::xfmrDrive, Read::percent) },
    { ids::headroom, "Headroom", headroom (-18.0f), unitField (unit, &U::headroomDbfs) },
    { ids::scHpf, "SC HPF", keyFilter (0.0f), unitField (unit, &U::scHpfHz) },
    { ids::scHpfSlope, "SC HPF Slope", choice ({ "6 dB/oct", "12 dB/oct", "24 dB/oct" }, 1),
      unitField (unit, &U::scHpfSlope) },
    { ids::scTilt, "SC Tilt", keyTilt (0.0f), unitField (unit, &U::scTiltDb) },
    { ids::scExt, "Ext SC", toggle (false), engineField (&S::scExt) },
    { ids::scListen, "SC Listen", toggle (false), engineField (&S::scListen) },
    { ids::stereoMode, "Stereo", choice ({ "Link", "Dual Mono", "M-S" }, 0), engineField (&S::stereoMode) },
    { ids::link, "Link %", percent (100.0f), unitField (unit, &U::link, Read::percent) },
    { ids::nukeBlend, "Nuke", percent (0.0f), engineField (&S::nukeBlend, Read::percent) },
    { ids::mix, "Mix", percent (100.0f), engineField (&S::mix, Read::percent) },
    { ids::dryGain, "Dry", dryLevel (-48.0f), engineField (&S::dryGainDb) },
    { ids::delta, "Delta", toggle (false), engineField (&S::delta) },
    { ids::autoGain, "Auto Gain", toggle (false), engineField (&S::autoGain) },
    { ids::colorOnly, "Color", toggle (false), unitField (unit, &U::colorOnly) },
    { ids::noise, "Noise", toggle (false), engineField (&S::noise) },
    { ids::catchTime, "Catch", catchTime (0.0f), engineField (&S::catchMs) },
    { ids::os, "Oversampling", choice ({ "1x", "2x", "4x" }, 1), engineField (&S::os) },
    { ids::osRender, "Render OS", choice ({ "Same", "2x", "4x", "8x" }, 0), engineField (&S::osRender) },
    { ids::tracking, "Tracking", toggle (false), engineField (&S::tracking) },
    // A display preference, not a sound: hosts must not automate it.
    { ids::scale, "Scale", choice ({ "Classic", "Modern" }, 0, Automation::notByHost), noField() },
    // Unit 2 also follows unit 1 until it has been seeded (see the reader).
    { ids::unitLink, "Unit Link", toggle (true), engineField (&S::unitLinked) },
} };

inline constexpr std::array<Row, 14> unitTwo { {
    { ids::input2, "Input 2", inputLevel (28.0f), engineField (&S::input2Db) },
    { ids::output2, "Output 2", outputLevel (0.0f), engineField (&S::output2Db) },
    { ids::attack2, "Attack 2", attackTime (250.0f), unitField (unit2, &U::attackUs) },
    { ids::release2, "Release 2", releaseTime (300.0f), unitField (unit2, &U::releaseMs) },
    { ids::unit2Ratio1, "Unit 2 Ratio 1", toggle (true), ratioKey (unit2, 1) },
    { ids::unit2Ratio2, "Unit 2 Ratio 2", toggle (false), ratioKey (unit2, 2) },
    { ids::unit2Ratio3, "Unit 2 Ratio 3", toggle (false), ratioKey (unit2, 3) },
    { ids::unit2Ratio4, "Unit 2 Ratio 4", toggle (false), ratioKey (unit2, 4) },
    { ids::unit2On, "Unit 2 On", toggle (true), engineField (&S::unit2On) },
    // Settings of unit 1 that came after unit 2's: the host order keeps them here.
    { ids::headroomAuto, "Headroom Auto", toggle (true), unitField (unit, &U::headroomAuto) },
    { ids::tolerance, "Tolerance", choice ({ "Off", "Light", "Vintage" }, 1), unitField (unit, &U::tolerance) },
    // Heard only while the user has chosen a unit (see the reader).
    { ids::unitSerial, "Unit Serial", serial (serials::defaultSerial), unitField (unit, &U::unitSerial) },
    { ids::punch, "Punch", percent (0.0f), unitField (unit, &U::punch, Read::percent) },
    { ids::scHpf2, "SC HPF 2", keyFilter (0.0f), unitField (unit2, &U::scHpfHz) },
} };

inline constexpr std::array<Row, 11> unitOneSide { {
    { ids::sideInput, "Input R/S", inputLevel (28.0f), engineField (&S::sideInputDb) },
    { ids::sideOutput, "Output R/S", outputLevel (12.6f), engineField (&S::sideOutputDb) },
    { ids::sideAttack, "Attack R/S", attackTime (250.0f), unitField (side, &U::attackUs) },
    { ids::sideRelease, "Release R/S", releaseTime (300.0f), unitField (side, &U::releaseMs) },
    { ids::sideRatio1, "Ratio 1 R/S", toggle (true), ratioKey (side, 1) },
    { ids::sideRatio2, "Ratio 2 R/S", toggle (false), ratioKey (side, 2) },
    { ids::sideRatio3, "Ratio 3 R/S", toggle (false), ratioKey (side, 3) },
    { ids::sideRatio4, "Ratio 4 R/S", toggle (false), ratioKey (side, 4) },
    { ids::sideMix, "Mix R/S", percent (100.0f), engineField (&S::sideMix, Read::percent) },
    { ids::stereoEdit, "Stereo Edit", choice ({ "L / Mid", "Both", "R / Side" }, 1), noField() },
    // The lanes split only outside Link mode (see the reader).
    { ids::stereoSplit, "Stereo Split", toggle (false), engineField (&S::stereoSplit) },
} };

inline constexpr std::array<Row, 8> unitTwoSide { {
    { ids::side2Input, "Input 2 R/S", inputLevel (28.0f), engineField (&S::side2InputDb) },
    { ids::side2Output, "Output 2 R/S", outputLevel (0.0f), engineField (&S::side2OutputDb) },
    { ids::side2Attack, "Attack 2 R/S", attackTime (250.0f), unitField (side2, &U::attackUs) },
    { ids::side2Release, "Release 2 R/S", releaseTime (300.0f), unitField (side2, &U::releaseMs) },
    { ids::side2Ratio1, "Unit 2 Ratio 1 R/S", toggle (true), ratioKey (side2, 1) },
    { ids::side2Ratio2, "Unit 2 Ratio 2 R/S", toggle (false), ratioKey (side2, 2) },
    { ids::side2Ratio3, "Unit 2 Ratio 3 R/S", toggle (false), ratioKey (side2, 3) },
    { ids::side2Ratio4, "Unit 2 Ratio 4 R/S", toggle (false), ratioKey (side2, 4) },
} };

/** Fields that no parameter sets: the instance's own settings (the slot's
    loudness trim, the voicing) and what the engine derives itself (dual mono
    from the stereo mode). */
inline constexpr std::array<Target, 3> fieldsSetElsewhere { engineField (&S::trimDb), unitField (unit, &U::voicing),
                                                            unitField (unit, &U::dualMono) };
} // namespace groups

using groups::fieldsSetElsewhere;

//==============================================================================
// All rows in host order

namespace detail
{
template <std::size_t... sizes>
constexpr auto joined (const std::array<Row, sizes>&... tables) noexcept
{
    std::array<Row, (sizes + ...)> all {};
    std::size_t n = 0;
    ((std::copy (tables.begin(), tables.end(), all.begin() + static_cast<std::ptrdiff_t> (n)), n += tables.size()), ...);
    return all;
}
} // namespace detail

inline constexpr auto rows = detail::joined (groups::unitOne, groups::unitTwo, groups::unitOneSide, groups::unitTwoSide);
inline constexpr std::size_t count = rows.size();

/** The row of an id, as a host position; a name that is no parameter does
    not compile. */
consteval std::size_t position (std::string_view id)
{
    for (std::size_t i = 0; i < count; ++i)
        if (id == rows[i].id)
            return i;

    throw std::logic_error ("no parameter has this id");
}

//==============================================================================
// The checks: every field of the settings record has exactly one source,
// every row has a field (or says it has none) of the type its layout stores

namespace detail
{
template <typename Owner, typename Field>
constexpr bool sameField (const FieldOf<Owner>& f, Field Owner::*member) noexcept
{
    if constexpr (std::is_same_v<Field, float>)
        return f.real == member;
    else if constexpr (std::is_same_v<Field, int>)
        return f.whole == member;
    else if constexpr (std::is_same_v<Field, bool>)
        return f.flag == member;
    else
        return false;
}

template <typename Field, typename Owner>
constexpr bool targets (const Target& t, Record record, Field Owner::*member) noexcept
{
    if (t.record != record)
        return false;
    if constexpr (std::is_same_v<Owner, EngineSettings>)
        return sameField (t.engine, member);
    else
        return sameField (t.unit, member);
}

/** The rows (and the fields set elsewhere) that set this field: one, or the
    four ratio keys of a mask. */
template <typename Field, typename Owner>
constexpr bool hasOneSource (Record record, Field Owner::*member, bool required) noexcept
{
    int sources = 0, keys = 0;
    for (const auto& row : rows)
    {
        if (targets (row.target, record, member))
        {
            ++sources;
            keys |= row.target.read == Read::key ? 1 << row.target.bit : 0;
        }
    }
    for (const auto& t : fieldsSetElsewhere)
        sources += targets (t, record, member) ? 1 : 0;

    const auto fromKeys = keys != 0;
    const auto expected = fromKeys ? 4 : 1;
    return (fromKeys ? keys == 0xF : true) && (sources == expected || (! required && sources == 0));
}

/** Unit 1's record is set field by field; the other unit records take from
    their rows only the fields that are their own. */
constexpr bool unitRecordHasOneSourceEach (Record record) noexcept
{
    bool ok = true;
    UnitSettings::forEachField ([&] (auto member, auto) { ok = ok && hasOneSource (record, member, record == Record::unit); });
    return ok;
}

constexpr bool everyFieldHasOneSource() noexcept
{
    bool ok = true;
    EngineSettings::forEachField ([&] (auto member, auto) {
        using Field = std::remove_cvref_t<decltype (EngineSettings {}.*member)>;
        if constexpr (! dsp::settings_fields::FieldListed<Field>)
            ok = ok && hasOneSource (Record::engine, member, true);
    });
    for (const auto record : { Record::unit, Record::unit2, Record::side, Record::side2 })
        ok = ok && unitRecordHasOneSourceEach (record);
    return ok;
}

/** The field's type is the one the read rule gives, and the rule suits the
    values the layout stores. */
constexpr bool fitsItsLayout (const Row& row) noexcept
{
    const auto& t = row.target;
    if (t.record == Record::none)
        return true;

    const auto real = t.record == Record::engine ? t.engine.real != nullptr : t.unit.real != nullptr;
    const auto whole = t.record == Record::engine ? t.engine.whole != nullptr : t.unit.whole != nullptr;
    const auto flag = t.record == Record::engine ? t.engine.flag != nullptr : t.unit.flag != nullptr;
    const auto shape = row.layout.shape;
    const auto stepped = shape == Shape::choice || shape == Shape::era || shape == Shape::unitSerial;

    switch (t.read)
    {
        case Read::asIs: return real && shape != Shape::toggle && shape != Shape::percent && ! stepped;
        case Read::percent: return real && shape == Shape::percent;
        case Read::on: return flag && shape == Shape::toggle;
        case Read::choice: return whole && stepped;
        case Read::key: return whole && shape == Shape::toggle && t.bit >= 0 && t.bit < 4;
    }
    return false;
}

constexpr bool everyRowFitsItsLayout() noexcept
{
    for (const auto& row : rows)
        if (! fitsItsLayout (row))
            return false;
    return true;
}

constexpr bool everyIdOnce() noexcept
{
    for (std::size_t i = 0; i < count; ++i)
        for (std::size_t j = i + 1; j < count; ++j)
            if (std::string_view (rows[i].id) == rows[j].id)
                return false;
    return true;
}
} // namespace detail

static_assert (detail::everyFieldHasOneSource(),
               "a field of the engine's settings has no row (or more than one): add its row above, or list it "
               "among fieldsSetElsewhere");
static_assert (detail::everyRowFitsItsLayout(), "a row's field, read rule and layout do not fit together");
static_assert (detail::everyIdOnce(), "two rows have the same id");
} // namespace torva::params
