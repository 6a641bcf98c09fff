#include "dsp/Engine.h"

#include <cmath>

namespace torva::dsp
{
namespace
{
void replaceNonFinite (float& value, float fallback) noexcept
{
    if (! std::isfinite (value))
        value = fallback;
}

void sanitiseUnit (FetUnit::Settings& u) noexcept
{
    const FetUnit::Settings d;
    replaceNonFinite (u.attackUs, d.attackUs);
    replaceNonFinite (u.releaseMs, d.releaseMs);
    replaceNonFinite (u.fetDrive, d.fetDrive);
    replaceNonFinite (u.xfmrDrive, d.xfmrDrive);
    replaceNonFinite (u.headroomDbfs, d.headroomDbfs);
    replaceNonFinite (u.scHpfHz, d.scHpfHz);
    replaceNonFinite (u.scTiltDb, d.scTiltDb);
    replaceNonFinite (u.link, d.link);
    replaceNonFinite (u.punch, d.punch);
}

bool unitStructureDiffers (const FetUnit::Settings& a, const FetUnit::Settings& b) noexcept
{
    return a.ratioMask != b.ratioMask || a.era != b.era || a.headroomAuto != b.headroomAuto
        || a.colorOnly != b.colorOnly || a.scHpfSlope != b.scHpfSlope || a.tolerance != b.tolerance
        || a.unitSerial != b.unitSerial || a.voicing != b.voicing;
}
} // namespace

Engine::Route Engine::routeFor (const Settings& s) noexcept
{
    Route r;
    r.midSide = s.stereoMode == 2;
    r.serial = s.dualUnit == 1 && s.unit2On;
    r.parallel = s.dualUnit == 2 && s.unit2On;
    r.unitLinked = s.unitLinked;
    r.scListen = s.scListen;
    r.split = s.stereoMode != 0 && s.stereoSplit;
    return r;
}

bool Engine::differsStructurally (const Settings& a, const Settings& b) noexcept
{
    // Unit 2's and the side units' masks count even while unit 2 is linked and
    // ignores its own: a later unlink must not switch the graph without a fade.
    return unitStructureDiffers (a.unit, b.unit)
        || a.stereoMode != b.stereoMode || a.dualUnit != b.dualUnit || a.unit2On != b.unit2On
        || a.unitLinked != b.unitLinked || a.era2 != b.era2 || a.scListen != b.scListen
        || a.stereoSplit != b.stereoSplit
        || a.unit2.ratioMask != b.unit2.ratioMask || a.side.ratioMask != b.side.ratioMask
        || a.side2.ratioMask != b.side2.ratioMask;
}

Engine::Settings Engine::withStructureOf (const Settings& next, const Settings& current) noexcept
{
    Settings s = next;
    s.unit.ratioMask = current.unit.ratioMask;
    s.unit.era = current.unit.era;
    s.unit.headroomAuto = current.unit.headroomAuto;
    s.unit.colorOnly = current.unit.colorOnly;
    s.unit.scHpfSlope = current.unit.scHpfSlope;
    s.unit.tolerance = current.unit.tolerance;
    s.unit.unitSerial = current.unit.unitSerial;
    s.unit.voicing = current.unit.voicing;
    s.stereoMode = current.stereoMode;
    s.dualUnit = current.dualUnit;
    s.unit2On = current.unit2On;
    s.unitLinked = current.unitLinked;
    s.era2 = current.era2;
    s.scListen = current.scListen;
    s.stereoSplit = current.stereoSplit;
    s.unit2.ratioMask = current.unit2.ratioMask;
    s.side.ratioMask = current.side.ratioMask;
    s.side2.ratioMask = current.side2.ratioMask;
    return s;
}

Engine::Settings Engine::sanitised (const Settings& in) noexcept
{
    const Settings d;
    Settings s = in;
    sanitiseUnit (s.unit);
    sanitiseUnit (s.unit2);
    sanitiseUnit (s.side);
    sanitiseUnit (s.side2);
    replaceNonFinite (s.inputDb, d.inputDb);
    replaceNonFinite (s.outputDb, d.outputDb);
    replaceNonFinite (s.nukeBlend, d.nukeBlend);
    replaceNonFinite (s.mix, d.mix);
    replaceNonFinite (s.unitBlend, d.unitBlend);
    replaceNonFinite (s.catchMs, d.catchMs);
    replaceNonFinite (s.trimDb, d.trimDb);
    replaceNonFinite (s.dryGainDb, d.dryGainDb);
    replaceNonFinite (s.input2Db, d.input2Db);
    replaceNonFinite (s.output2Db, d.output2Db);
    replaceNonFinite (s.sideInputDb, d.sideInputDb);
    replaceNonFinite (s.sideOutputDb, d.sideOutputDb);
    replaceNonFinite (s.sideMix, d.sideMix);
    replaceNonFinite (s.side2InputDb, d.side2InputDb);
    replaceNonFinite (s.side2OutputDb, d.side2OutputDb);
    return s;
}

float unitGainReductionDb (const FetUnit& u) noexcept
{
    return u.colourTracking ? 0.0f : std::max (u.laneGrDb[0], u.laneGrDb[1]);
}
} // namespace torva::dsp
