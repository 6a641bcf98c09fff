// Turns the parameters' plain values and the per-instance members into the
// engine's settings record, on the audio thread whenever one of them changed.

#include "processor/PluginProcessor.h"

#include "model/ParameterChoices.h"
#include "model/ParameterIds.h"
#include "model/ParameterTable.h"
#include "model/UnitSerials.h"

#include <algorithm>
#include <cmath>

namespace
{
namespace params = torva::params;
using Settings = params::EngineSettings;
using params::Read;
using params::Record;

constexpr Settings defaults {};

// Nearest integer, ties to even. A non-finite value takes the field's
// default instead of an undefined conversion; huge ones are clamped first.
int nearestChoice (float value, int fallback) noexcept
{
    if (! std::isfinite (value))
        return fallback;
    return static_cast<int> (std::nearbyint (std::clamp (value, -1.0e6f, 1.0e6f)));
}

/** Sets a field of one record from a plain value by the row's read rule. */
template <typename Owner>
void setField (Owner& record, const Owner& recordDefaults, const params::FieldOf<Owner>& field,
               const params::Target& target, float value) noexcept
{
    switch (target.read)
    {
        case Read::asIs: record.*field.real = value; break;
        case Read::percent: record.*field.real = value * 0.01f; break;
        // Exactly 0.5 is off; NaN is off too.
        case Read::on: record.*field.flag = value > 0.5f; break;
        case Read::choice: record.*field.whole = nearestChoice (value, recordDefaults.*field.whole); break;
        case Read::key:
        {
            const auto bit = 1 << target.bit;
            record.*field.whole = (record.*field.whole & ~bit) | (value > 0.5f ? bit : 0);
            break;
        }
    }
}

void setTarget (Settings& s, const params::Target& target, float value) noexcept
{
    if (target.record == Record::engine)
    {
        setField (s, defaults, target.engine, target, value);
    }
    else if (target.record != Record::none)
    {
        const auto unit = params::unitRecord (target.record);
        setField (s.*unit, defaults.*unit, target.unit, target, value);
    }
}

// An R/Side lane's record is its unit's record with the lane's own fields,
// so the rows of those records are read after the copy.
constexpr bool isSideLane (Record record) noexcept
{
    return record == Record::side || record == Record::side2;
}
} // namespace

TorvaProcessor::InstanceSettings TorvaProcessor::readInstanceSettings() const noexcept
{
    InstanceSettings instance;

    // The serial seeds the part tolerances; the hidden worn serial is heard
    // as the worn unit it is shown as.
    constexpr auto serialRow = params::position (torva::ids::unitSerial);
    const int serial = unitChosen.load (std::memory_order_relaxed)
                           ? nearestChoice (raw[serialRow].load (std::memory_order_relaxed), defaults.unit.unitSerial)
                           : instanceSerial.load (std::memory_order_relaxed);
    instance.unitSerial = torva::serials::shownSerial (serial);
    instance.voicing = voicing.load (std::memory_order_relaxed);

    // The slot's loudness trim applies only while slots are compared at
    // matched loudness. activeSlot is kept in 0..3 by its writers; the clamp
    // only guards the index.
    instance.trimDb = levelMatchAB.load (std::memory_order_relaxed)
                          ? slotTrimDb[static_cast<size_t> (std::clamp (activeSlot.load (std::memory_order_relaxed), 0, 3))]
                                .load (std::memory_order_relaxed)
                          : 0.0f;
    instance.unit2Seeded = unit2Seeded.load (std::memory_order_relaxed);
    return instance;
}

torva::dsp::Engine::Settings TorvaProcessor::readSettings() const noexcept
{
    Settings s;
    const auto readRows = [this, &s] (bool sideLanes) {
        for (std::size_t i = 0; i < params::count; ++i)
            if (isSideLane (params::rows[i].target.record) == sideLanes)
                setTarget (s, params::rows[i].target, raw[i].load (std::memory_order_relaxed));
    };

    readRows (false);

    const auto instance = readInstanceSettings();
    s.unit.unitSerial = instance.unitSerial;
    s.unit.voicing = instance.voicing;
    s.trimDb = instance.trimDb;

    // Until the timer has copied unit 1's values into unit 2's parameters,
    // unit 2 keeps following unit 1, so unlinking never jumps to stale values.
    s.unitLinked = s.unitLinked || ! instance.unit2Seeded;

    // In Link mode both lanes run as one, whatever the split says.
    s.stereoSplit = s.stereoSplit && s.stereoMode != torva::choices::indexOf (torva::choices::StereoMode::link);

    s.side = s.unit;
    s.side2 = s.unit2;
    readRows (true);

    return s;
}

void TorvaProcessor::updateEngineSettings() noexcept
{
    // The count is taken before the values: a change that lands meanwhile
    // moves it again, so the next block reads once more.
    SettingsSource source;
    source.parameterChanges = parameterChanges.load (std::memory_order_acquire);
    source.instance = readInstanceSettings();
    source.offline = isNonRealtime();
    source.valid = true;

    if (source == settingsSource && ! engine.holdsBackSettings() && engine.shortcuts().skipRepeatedSettings)
        return;

    settingsSource = source;
    engine.setSettings (readSettings(), source.offline);
}
