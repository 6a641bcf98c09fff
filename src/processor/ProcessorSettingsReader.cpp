// Turns the parameters' plain values and the per-instance members into the
// engine's settings record, on the audio thread whenever one of them changed.

#include "processor/PluginProcessor.h"

#include "model/ParameterChoices.h"
#include "model/UnitSerials.h"

#include <algorithm>
#include <cmath>

namespace
{
using Settings = torva::dsp::Engine::Settings;
using UnitSettings = torva::dsp::FetUnit::Settings;

float asIs (const std::atomic<float>* value) noexcept
{
    return value->load (std::memory_order_relaxed);
}

float percent (const std::atomic<float>* value) noexcept
{
    return asIs (value) * 0.01f;
}

// Exactly 0.5 is off; NaN is off too.
bool isOn (const std::atomic<float>* value) noexcept
{
    return asIs (value) > 0.5f;
}

// Nearest integer, ties to even. A non-finite value takes the field's
// default instead of an undefined conversion; huge ones are clamped first.
int choice (const std::atomic<float>* value, int fallback) noexcept
{
    const auto v = asIs (value);
    if (! std::isfinite (v))
        return fallback;
    return static_cast<int> (std::nearbyint (std::clamp (v, -1.0e6f, 1.0e6f)));
}

int keys (const std::atomic<float>* k1, const std::atomic<float>* k2,
          const std::atomic<float>* k3, const std::atomic<float>* k4) noexcept
{
    return (isOn (k1) ? 1 : 0) | (isOn (k2) ? 2 : 0) | (isOn (k3) ? 4 : 0) | (isOn (k4) ? 8 : 0);
}
} // namespace

TorvaProcessor::InstanceSettings TorvaProcessor::readInstanceSettings() const noexcept
{
    const UnitSettings unitDefaults;
    InstanceSettings instance;

    // The serial seeds the part tolerances; the hidden worn serial is heard
    // as the worn unit it is shown as.
    const int serial = unitChosen.load (std::memory_order_relaxed)
                           ? choice (rawUnitSerial, unitDefaults.unitSerial)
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
    const Settings defaults;
    const UnitSettings unitDefaults;
    Settings s;

    s.unit.attackUs = asIs (raw.attack);
    s.unit.releaseMs = asIs (raw.release);
    s.unit.ratioMask = keys (raw.ratio1, raw.ratio2, raw.ratio3, raw.ratio4);
    s.unit.era = choice (raw.era, unitDefaults.era);
    s.unit.fetDrive = percent (raw.fetDrive);
    s.unit.xfmrDrive = percent (raw.xfmrDrive);
    s.unit.headroomDbfs = asIs (raw.headroom);
    s.unit.headroomAuto = isOn (raw.headroomAuto);
    s.unit.colorOnly = isOn (raw.colorOnly);
    s.unit.scHpfHz = asIs (raw.scHpf);
    s.unit.scHpfSlope = choice (raw.scHpfSlope, unitDefaults.scHpfSlope);
    s.unit.scTiltDb = asIs (raw.scTilt);
    s.unit.link = percent (raw.link);
    s.unit.tolerance = choice (rawTolerance, unitDefaults.tolerance);

    const auto instance = readInstanceSettings();
    s.unit.unitSerial = instance.unitSerial;
    s.unit.punch = percent (rawPunch);
    s.unit.voicing = instance.voicing;

    s.inputDb = asIs (raw.input);
    s.outputDb = asIs (raw.output);
    s.os = choice (raw.os, defaults.os);
    s.osRender = choice (raw.osRender, defaults.osRender);
    s.tracking = isOn (raw.tracking);
    s.noise = isOn (raw.noise);
    s.stereoMode = choice (raw.stereoMode, defaults.stereoMode);
    s.scExt = isOn (raw.scExt);
    s.scListen = isOn (raw.scListen);
    s.nukeBlend = percent (raw.nukeBlend);
    s.mix = percent (raw.mix);
    s.autoGain = isOn (raw.autoGain);
    s.dualUnit = choice (raw.dualUnit, defaults.dualUnit);
    s.era2 = choice (raw.era2, defaults.era2);
    s.unitBlend = percent (raw.unitBlend);
    s.catchMs = asIs (raw.catchTime);

    s.trimDb = instance.trimDb;

    s.dryGainDb = asIs (raw.dryGain);
    s.delta = isOn (raw.delta);

    // Until the timer has copied unit 1's values into unit 2's parameters,
    // unit 2 keeps following unit 1, so unlinking never jumps to stale values.
    s.unitLinked = isOn (raw.unitLink) || ! instance.unit2Seeded;

    s.unit2On = isOn (raw.unit2On);
    s.input2Db = asIs (raw.input2);
    s.output2Db = asIs (raw.output2);
    s.unit2.attackUs = asIs (raw.attack2);
    s.unit2.releaseMs = asIs (raw.release2);
    s.unit2.ratioMask = keys (raw.unit2Ratio1, raw.unit2Ratio2, raw.unit2Ratio3, raw.unit2Ratio4);
    s.unit2.scHpfHz = asIs (raw.scHpf2);

    s.stereoSplit =
        s.stereoMode != torva::choices::indexOf (torva::choices::StereoMode::link) && isOn (raw.stereoSplit);

    s.side = s.unit;
    s.side.attackUs = asIs (raw.sideAttack);
    s.side.releaseMs = asIs (raw.sideRelease);
    s.side.ratioMask = keys (raw.sideRatio1, raw.sideRatio2, raw.sideRatio3, raw.sideRatio4);
    s.sideInputDb = asIs (raw.sideInput);
    s.sideOutputDb = asIs (raw.sideOutput);
    s.sideMix = percent (raw.sideMix);

    s.side2 = s.unit2;
    s.side2.attackUs = asIs (raw.side2Attack);
    s.side2.releaseMs = asIs (raw.side2Release);
    s.side2.ratioMask = keys (raw.side2Ratio1, raw.side2Ratio2, raw.side2Ratio3, raw.side2Ratio4);
    s.side2InputDb = asIs (raw.side2Input);
    s.side2OutputDb = asIs (raw.side2Output);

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
