// Configuration of the FET unit: settings, derived constants, vector packing.

#include "dsp/FetUnit.h"

#include <cstring>

namespace torva::dsp
{
namespace
{
/** Copies field by field so that the padding of the stored record keeps the
    zeros of construction (units are compared byte for byte). */
void copyFields (FetUnit::Settings& dst, const FetUnit::Settings& src) noexcept
{
    dst.attackUs = src.attackUs;
    dst.releaseMs = src.releaseMs;
    dst.ratioMask = src.ratioMask;
    dst.era = src.era;
    dst.fetDrive = src.fetDrive;
    dst.xfmrDrive = src.xfmrDrive;
    dst.headroomDbfs = src.headroomDbfs;
    dst.headroomAuto = src.headroomAuto;
    dst.colorOnly = src.colorOnly;
    dst.scHpfHz = src.scHpfHz;
    dst.scHpfSlope = src.scHpfSlope;
    dst.scTiltDb = src.scTiltDb;
    dst.dualMono = src.dualMono;
    dst.link = src.link;
    dst.tolerance = src.tolerance;
    dst.unitSerial = src.unitSerial;
    dst.punch = src.punch;
    dst.voicing = src.voicing;
}
} // namespace

FetUnit::FetUnit() noexcept
{
    std::memset (static_cast<void*> (this), 0, sizeof (FetUnit));

    copyFields (settings, Settings {});
    sampleRate = 96000.0;
    ratioRow = cal::classicMatrix[1];
    eraRow = cal::eraCharacter[1];
    configured = false;
    snapNext = true;
    pairVersionSelf = -1;
    pairVersionPartner = -1;
}
} // namespace torva::dsp
