// Configuration of the FET unit: settings, derived constants, vector packing.

#include "dsp/Choices.h"
#include "dsp/FetUnit.h"
#include "dsp/FetMath.h"
#include "dsp/Voicing.h"
#include "dsp/WornSerial.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <numbers>

namespace torva::dsp
{
namespace
{
/** The key filter's poles for its slope choice: one per 6 dB/oct; a value
    past the last item takes the steepest slope. */
int keyFilterPoles (int slope) noexcept
{
    using choices::indexOf;
    using choices::ScHpfSlope;

    if (slope == indexOf (ScHpfSlope::perOctave6))
        return 1;
    if (slope == indexOf (ScHpfSlope::perOctave12))
        return 2;
    return 4;
}

/** Copies field by field so that the padding of the stored record keeps the
    zeros of construction (units are compared byte for byte). */
void copyFields (FetUnit::Settings& dst, const FetUnit::Settings& src) noexcept
{
    FetUnit::Settings::forEachField ([&] (auto member, settings_fields::Change) { dst.*member = src.*member; });
}

/** A non-finite field takes its default, so that NaN or infinity never
    reaches a recursive state. */
FetUnit::Settings withFiniteFields (const FetUnit::Settings& s, bool& hadNonFinite) noexcept
{
    auto result = s;
    hadNonFinite = settings_fields::replaceNonFinite (result);
    return result;
}

// Time constants in seconds. The smoothing corners are written as the time
// constant 1 / (2 pi f) of their corner frequency f, as the poles take them.
constexpr double overshootSeconds = 0.006;              // the all-buttons overshoot's decay
constexpr double allButtonsHoldSeconds = 0.035;         // the all-buttons hold before the release
constexpr double slowestAttackSeconds = 0.0028;         // voicing 4's attack at 800 us
constexpr double fastestOverSlowestAttack = 0.0642857142857143; // 180 us / 2.8 ms: its range down to 20 us
constexpr double averageSeconds = 0.8;                  // the reduction's running average
constexpr double energySeconds = 0.5;                   // colour tracking's energy followers
constexpr double levelRatioSeconds = 0.05;              // colour tracking's level-ratio glide
constexpr double slowAttackSeconds = 0.15;              // slow half of voicings 2 and 3's two-part attack
constexpr double lowBandSeconds = 0.0026525823878959394;      // 60 Hz corner of the low-band weight
constexpr double oddSmoothSeconds = 0.001591549432737564;     // 100 Hz corner smoothing the cubic term
constexpr double cubicSmoothSeconds = 0.0001591549432737564;  // 1 kHz corner smoothing the output cubic
constexpr double dcTrackSeconds = 0.00795774716368782;        // 20 Hz corner tracking the squared term's DC
constexpr double glideSeconds = 0.00125;                // the drive and headroom glides
constexpr double quietSeconds = 0.05;                   // under 0.5 dB this long re-arms the attack delay
constexpr double punchHoldSeconds = 0.025;              // punch: hold of the peak
constexpr double punchAttackSeconds = 0.0005;           // punch: attack of its reduction
constexpr double punchReleaseSeconds = 0.005;           // punch: release of its reduction
constexpr float keyFloorGain = 0.5011872f;              // -6 dB: voicing 5's floor of a high-passed key
constexpr float tiltCornerHz = 1000.0f;                 // pivot of the sidechain tilt

/** One-pole coefficient of a time constant in seconds, derived in double. */
float coefOf (double seconds, double sampleRate) noexcept
{
    const double n = seconds * sampleRate;
    return n > 0.0 ? static_cast<float> (std::exp (-1.0 / n)) : 0.0f;
}

/** One-pole coefficient of a corner frequency, in single precision. */
float poleOf (float hz, double sampleRate) noexcept
{
    return std::exp (-2.0f * std::numbers::pi_v<float> * hz / static_cast<float> (sampleRate));
}

float dbToGain (double db) noexcept
{
    return static_cast<float> (std::pow (10.0, db / 20.0));
}

int nearestInt (double x) noexcept
{
    return static_cast<int> (std::lround (x));
}

/** Entry of the voicing-4 single-key tables for a mask, or -1 where the row
    stands (not a single key, or AE's first key). */
int singleKeyEntry (int mask, bool ae) noexcept
{
    switch (mask)
    {
        case 1: return ae ? -1 : 0;
        case 2: return ae ? 0 : 1;
        case 4: return ae ? 1 : 2;
        case 8: return 3;
        default: return -1;
    }
}

/** A ratio row as the voicing reshapes it: the row, whether the measured
    tables set it, and the trim of the FET drive that goes with it. */
struct VoicedRow
{
    cal::RatioRow row;
    bool measured;
    float driveTrim;
};

VoicedRow voicedRatioRow (cal::RatioRow row, int v, int era, int rawMask) noexcept
{
    VoicedRow voiced { row, false, 1.0f };
    auto& r = voiced.row;
    if (voicing::correctedRatios (v))
        r.ratio *= cal::ratioCorrectionV2 (era, rawMask);
    if (! voicing::measuredRatios (v))
        return voiced;

    voiced.measured = true;
    if (rawMask <= 14)
    {
        r.ratio = (r.ratio - 1.0f) * 0.93f + 1.0f;
        if (const int entry = singleKeyEntry (rawMask, cal::isAeEra (era)); entry >= 0)
        {
            const auto i = static_cast<std::size_t> (entry);
            if (FetUnit::v4SingleRatio[i] > 0.0f)
                r.ratio = FetUnit::v4SingleRatio[i];
            if (FetUnit::v4SingleThr[i] > -50.0f)
                r.thresholdOffsetDb = FetUnit::v4SingleThr[i];
        }
        return voiced;
    }

    // All keys pressed.
    r.ratio *= 0.75f;
    r.thresholdOffsetDb += 2.5f;
    r.releaseScale *= (voicing::overshootingAllButtons (v) ? 0.5f : 5.0f);
    voiced.driveTrim = 0.81f;
    return voiced;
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
    twoPairsVersions = { -1, -1, -1, -1 };
}

//==============================================================================
void FetUnit::setSettings (const Settings& s) noexcept
{
    if (configured && ! settingsNonFinite && s == settings)
        return;

    configured = true;
    const int previousEra = settings.era;
    const auto clean = withFiniteFields (s, settingsNonFinite);
    copyFields (settings, clean);

    const int v = clean.voicing;
    const int rawMask = clean.ratioMask;
    const int era = cal::clampedEra (clean.era);

    eraRow = cal::eraRowFor (clean.era);
    ratioRow = cal::ratioRowFor (clean.era, rawMask);

    const auto voiced = voicedRatioRow (ratioRow, v, clean.era, rawMask);
    ratioRow = voiced.row;
    const bool adjusted = voiced.measured;
    const float driveTrim = voiced.driveTrim;

    compressing = ratioRow.ratio > 1.0f && ! clean.colorOnly;

    const bool wasTracking = colourTracking;
    colourTracking = clean.colorOnly && ratioRow.ratio > 1.0f && voicing::colourTracksLevel (v);
    if (colourTracking && ! wasTracking)
    {
        // Start at the level compression had reached, so that switching to
        // colour only does not jump in loudness.
        const float g = std::max (laneGrDb[0], laneGrDb[1]);
        const float start = g > 0.0f ? dbToGain (-static_cast<double> (g)) : 1.0f;
        levelRatio = start;
        levelRatioTarget = start;
        energyIn = 0.0f;
        energyOut = 0.0f;
    }

    linkAmount = clean.dualMono ? 0.0f : std::clamp (clean.link, 0.0f, 1.0f);
    if (! compressing && ! colourTracking)
        linkMode = LinkMode::clear;
    else if (voicing::meanLink (v) && compressing && ! colourTracking && linkAmount > 0.0f)
        linkMode = LinkMode::mean;
    else if (linkAmount >= 0.999f)
        linkMode = LinkMode::louderLane;
    else
        linkMode = LinkMode::levelsLinked;

    thresholdBaseDb = ratioRow.thresholdOffsetDb - 6.0f;
    headroom.target = clean.headroomAuto ? cal::autoHeadroomDbfs[static_cast<std::size_t> (era)] : clean.headroomDbfs;

    const double c = static_cast<double> (clean.fetDrive) / 0.3;
    const double weight = static_cast<double> (ratioRow.distortionWeight);
    const double w = 2.0 * weight;
    double even = static_cast<double> (eraRow.fetEvenBase) * c * (1.0 + w);
    double odd = 0.0;
    if (voicing::cubicFetTerm (v))
    {
        double k = 6.0 * weight + 0.1;
        double kOdd = k;
        if (adjusted)
        {
            k = voicing::overshootingAllButtons (v) ? 17.0 + w : (24.3 + w) * static_cast<double> (driveTrim);
            kOdd = 1.15 * (w + 1.7);
        }
        even *= 0.1 * k;
        odd = kOdd * c * static_cast<double> (cal::fetCubicV2[static_cast<std::size_t> (era)]) * (1.0 + w);
    }
    fetEven.target = static_cast<float> (even);
    fetOdd.target = static_cast<float> (odd);
    xfmr.target = static_cast<float> (std::max (static_cast<double> (clean.xfmrDrive) / 0.3, 0.05)
                                      * static_cast<double> (eraRow.xfmrScale));

    if (snapNext)
    {
        snapGlides();
    }
    else
    {
        gliding = true;
    }
    recomputeDerived();

    packLanes();
    snapNext = false;
    updateCoefficients();

    if (clean.era != previousEra)
        resetFetClipAntiAliasing();
}

void FetUnit::recomputeDerived() noexcept
{
    thresholdDb = thresholdBaseDb + headroom.current;
    headroomGain = headroom.current <= -100.0f ? 0.0f : dbToGain (static_cast<double> (headroom.current));
    invHeadroomGain = headroomGain > 0.0f ? 1.0f / headroomGain : 0.0f;
    xfmrOverHeadroom = xfmr.current * invHeadroomGain;
    headroomOverXfmr = xfmr.current != 0.0f ? headroomGain / xfmr.current : 0.0f;
    clampLevel = fetOdd.current == 0.0f ? headroomGain * 2.0f
                                        : headroomGain * std::min (std::sqrt (0.25f / std::fabs (fetOdd.current)), 2.0f);
}

void FetUnit::snapGlides() noexcept
{
    for (auto* g : { &headroom, &fetEven, &fetOdd, &xfmr })
        g->current = g->target;
    gliding = false;
}

void FetUnit::resetFetClipAntiAliasing() noexcept
{
    colour.fetClipPrevious = vec.clipBias;
    colour.fetClipPreviousF = fetmath::softClipIntegral (vec.clipBias);
}

//==============================================================================
FetUnit::ToleranceDeviations FetUnit::toleranceDeviations (int tolerance, int serial, unsigned lane) noexcept
{
    ToleranceDeviations d;
    if (tolerance <= choices::indexOf (choices::Tolerance::off))
        return d;

    const float spread = tolerance == choices::indexOf (choices::Tolerance::light) ? 1.0f : 3.0f;
    const int s = serials::partsSerial (serial);

    if (s == 1)
        return d;

    if (s == 733)
    {
        if (lane == 0)
        {
            d.d0 = spread;
            d.d1 = 0.6f * spread;
            d.k0 = -0.4f * spread;
            d.k3 = spread;
        }
        return d;
    }

    // Unsigned 64-bit throughout: the sequence wraps by design and a
    // negative serial must not make the arithmetic undefined.
    std::uint64_t x = 2u * static_cast<std::uint64_t> (static_cast<std::int64_t> (s)) + lane + 5252u;
    auto draw = [&x, spread] {
        x = x * 25214903917ull + 11u;
        const auto bits = static_cast<std::uint32_t> (x >> 16);
        const float r = std::min (static_cast<float> (static_cast<double> (bits) / 4294967296.0), 0.99999988f);
        return (2.0f * r - 1.0f) * spread;
    };
    d.k1 = draw();
    d.k0 = draw();
    d.k2 = draw();
    d.d0 = draw();
    d.k3 = draw();
    d.d1 = draw();
    return d;
}

//==============================================================================
namespace
{
/** Where an attack time sits on voicing 4's log axis: 0 at 800 us, 1 at 20 us
    (below 0 for longer times). */
double attackLogPosition (double attackUs) noexcept
{
    return std::log (800.0 / std::max (attackUs, 20.0)) / std::log (40.0);
}

/** Pole of the output low-pass: the era's top corner or a one-pole that is
    2 dB down at 20 kHz, as the voicing says, otherwise none. */
float outputLowpassPoleFor (int v, const cal::EraRow& era, double sr) noexcept
{
    float lowpass = 0.0f;
    if (voicing::eraTopLowpass (v))
    {
        if (0.4 * sr > static_cast<double> (era.topLowpassHz))
            lowpass = poleOf (era.topLowpassHz, sr);
    }
    else if (voicing::airLowpass (v) && 0.45 * sr > 20000.0)
    {
        // Pole of the one-pole low-pass that is 2 dB down at 20 kHz.
        const double g = 0.6309573650360107;
        const double cw = std::cos (2.0 * std::numbers::pi * 20000.0 / sr);
        const double b = 1.0 - g * cw;
        lowpass = static_cast<float> ((2.0 * b - std::sqrt (std::max (4.0 * b * b - 4.0 * (1.0 - g) * (1.0 - g), 0.0)))
                                      / (2.0 * (1.0 - g)));
    }
    return lowpass;
}
} // namespace

void FetUnit::updateCoefficients() noexcept
{
    updateOvershootAndHold();
    updateAttack();
    updateRelease();
    updateFollowers();
    updateColourSmoothing();
    updatePunch();
    updateLaneColour();
    packLanes();
    updateSidechainFilter();
}

void FetUnit::updateOvershootAndHold() noexcept
{
    // Overshoot of the all-buttons mode, only at fast attacks.
    const int v = settings.voicing;
    const double sr = sampleRate;
    const bool allButtons = settings.ratioMask >= 15;
    overshootAmount = 0.0f;
    if (voicing::overshootingAllButtons (v) && allButtons)
    {
        const double x = std::clamp (attackLogPosition (static_cast<double> (settings.attackUs)), 0.0, 1.0);
        const double o = std::clamp ((x - 0.5) / 0.3333333, 0.0, 1.0);
        overshootAmount = static_cast<float> (0.7 * o * o * (3.0 - 2.0 * o));
    }
    overshootCoef = coefOf (overshootSeconds, sr);
    holdSamples = (voicing::allButtonsHold (v) && allButtons) ? nearestInt (allButtonsHoldSeconds * sr) : 0;
}

void FetUnit::updateAttack() noexcept
{
    const int v = settings.voicing;
    const double sr = sampleRate;
    const double a = static_cast<double> (settings.attackUs);
    const double ratio = static_cast<double> (ratioRow.ratio);
    const bool allButtons = settings.ratioMask >= 15;

    // The attack's time constant
    const double p = std::clamp ((a - 20.0) / 780.0, 0.0, 1.0);
    const double j = voicing::shapedAttack (v) ? 7.0 - 5.0 * std::pow (1.0 - p, 12.0) : 7.0;
    const double attackScale = static_cast<double> (ratioRow.attackScale);
    const bool slowAttack = eraRow.slowAttackMs > 0.0f && a >= 790.0;
    double tauA = 0.0;
    if (slowAttack)
    {
        tauA = static_cast<double> (eraRow.slowAttackMs) * 0.001 * (voicing::shapedAttack (v) ? 3.0 : 1.0);
    }
    else if (! voicing::logAttackAxis (v))
    {
        tauA = a * 1e-6 * j * attackScale;
    }
    else
    {
        const double q = attackLogPosition (a);
        tauA = q < 0.0 ? slowestAttackSeconds * attackScale
                       : slowestAttackSeconds * std::pow (fastestOverSlowestAttack, std::pow (std::min (q, 1.0), 1.3))
                             * attackScale;
    }
    attackCoef = coefOf (tauA, sr);

    // The second, slower part of a two-stage attack
    if (voicing::twoStageAttack (v) && ! slowAttack)
    {
        const double m = voicing::shapedAttack (v) ? 1.0 - 0.75 * p : 1.0;
        attack2Coef = coefOf ((1.0 + 3.6 * std::sqrt (p) * m) * tauA, sr);
    }
    else
    {
        attack2Coef = attackCoef;
    }

    // The all-buttons mode bounds both parts
    if (allButtons)
    {
        const double k = voicing::logAttackAxis (v) ? 0.1 : 0.15;
        const auto attackFloor = static_cast<float> (1.0 - k / (1.32 * ratio));
        attackCoef = std::max (attackFloor, attackCoef);
        attack2Coef = std::max (attackFloor, attack2Coef);
    }
    lowBandWeight = voicing::lowBandTerm (v, allButtons) ? -0.085f : 0.0f;

    // With the internal key the detector sees its own reduction one frame
    // later, through a slope of R' - 1: a step of (1 - c) towards the target
    // moves the loop by (1 - c) R' per frame. Above 1 the reduction steps past
    // what its key calls for (at the lowest unit rates by tens of dB), above 2
    // it rings. The bound keeps (1 - c) R' at most 3/4 for the largest R' (the
    // ratio grows by up to 1.32 with the reduction), so that the reduction
    // reaches its level from below within a few frames and a single loud
    // sample at a waveform's edge does not pull it far up; an attack slower
    // than that stands as it is, so the higher rates are mostly untouched.
    const float loopFloor = ratio > 1.0 ? static_cast<float> (1.0 - 0.75 / (1.32 * ratio)) : 0.0f;
    feedbackAttackCoef = std::max (loopFloor, attackCoef);
    feedbackAttack2Coef = std::max (loopFloor, attack2Coef);
}

void FetUnit::updateRelease() noexcept
{
    const int v = settings.voicing;
    const double sr = sampleRate;
    const double r = static_cast<double> (settings.releaseMs);

    double tauR = static_cast<double> (eraRow.releaseScale) * static_cast<double> (ratioRow.releaseScale) * 0.001 * 10.9
                  * std::pow (std::max (r, 1.0), 0.644);
    if (voicing::releaseCorrectionTable (v))
    {
        const double u = std::log (1100.0 / std::clamp (r, 50.0, 1100.0)) / std::log (22.0);
        const double pos = 6.0 * std::clamp (u, 0.0, 1.0);
        const int i = std::min (static_cast<int> (std::floor (pos)), 5);
        const double f = pos - i;
        const auto lo = static_cast<double> (v4ReleaseCorr[static_cast<std::size_t> (i)]);
        const auto hi = static_cast<double> (v4ReleaseCorr[static_cast<std::size_t> (i + 1)]);
        tauR *= std::exp (std::log (hi) * f + std::log (lo) * (1.0 - f));
    }
    double h = 1.0;
    if (voicing::shortenedFastRelease (v))
    {
        const double q = (200.0 - r) / 150.0;
        if (q >= 0.0)
            h = 1.0 - 0.52 * std::pow (std::min (q, 1.0), 1.5);
    }
    releaseFastCoef = coefOf (h * tauR, sr);
    releaseSlowCoef = coefOf (tauR * static_cast<double> (eraRow.slowReleaseScale), sr);
}

void FetUnit::updateFollowers() noexcept
{
    const double sr = sampleRate;
    averageCoef = coefOf (averageSeconds, sr);
    energyCoef = coefOf (energySeconds, sr);
    ratioCoef = coefOf (levelRatioSeconds, sr);
    slowAttackCoef = coefOf (slowAttackSeconds, sr);
    glideStep = static_cast<float> (1.0 - std::exp (-1.0 / (glideSeconds * sr)));
    attackDelaySamples = nearestInt (static_cast<double> (ratioRow.attackDelayMs) * 0.001 * sr);
    quietSamples = nearestInt (quietSeconds * sr);
}

void FetUnit::updateColourSmoothing() noexcept
{
    const int v = settings.voicing;
    const double sr = sampleRate;
    lowBandPole = coefOf (lowBandSeconds, sr);
    if (voicing::smoothedCubic (v))
    {
        oddSmoothPole = coefOf (oddSmoothSeconds, sr);
        cubicSmoothPole = coefOf (cubicSmoothSeconds, sr);
        dcTrackPole = voicing::dcCorrection (v) ? coefOf (dcTrackSeconds, sr) : 0.0f;
    }
    else
    {
        oddSmoothPole = cubicSmoothPole = dcTrackPole = 0.0f;
    }
    outputCubic = voicing::outputCubicAndLimiter (v) ? 0.042f : 0.0f;
    limiterK = (voicing::outputCubicAndLimiter (v) && headroomGain > 0.0f) ? 1.5f * eraRow.fetClipDrive / headroomGain : 0.0f;
}

void FetUnit::updatePunch() noexcept
{
    const double sr = sampleRate;
    const double ratio = static_cast<double> (ratioRow.ratio);
    const bool allButtons = settings.ratioMask >= 15;
    punchActive = settings.punch > 0.0f && (ratio >= 12.0 || allButtons);
    punchLong = voicing::longPunch (settings.voicing);
    punchPeakRelease = coefOf (punchLong ? 0.01 : 0.003, sr);
    punchEnvelopeCoef = coefOf (punchLong ? 0.02 : 0.015, sr);
    punchHoldSamples = nearestInt (punchHoldSeconds * sr);
    punchAttackCoef = coefOf (punchAttackSeconds, sr);
    punchReleaseCoef = coefOf (punchReleaseSeconds, sr);
}

void FetUnit::updateLaneColour() noexcept
{
    // Part tolerance and the colour constants of each lane
    const auto& s = settings;
    const int v = s.voicing;
    const double sr = sampleRate;
    const float u = (voicing::lowerRevFCorners (v) && s.era == choices::indexOf (choices::Era::revF) ? 0.55f : 1.0f)
                  * (voicing::lowerCorners (v) ? 0.6f : 1.0f);
    const float y = voicing::cubicFetTerm (v) ? 0.3f : 1.0f;
    const float lowpass = outputLowpassPoleFor (v, eraRow, sr);

    const double f0 = std::min (0.4 * sr, static_cast<double> (eraRow.presenceHz));
    const double bigA = std::pow (10.0, static_cast<double> (eraRow.presenceDb) / 40.0);
    const double omega = 2.0 * std::numbers::pi * f0 / sr;
    const double alpha = std::sin (omega) / 1.6;
    const double a0 = 1.0 + alpha / bigA;

    for (unsigned n = 0; n < 2; ++n)
    {
        const auto& d = deviations[n] = toleranceDeviations (s.tolerance, s.unitSerial, n);
        lowCutPole[n] = poleOf ((1.0f + 0.05f * d.k1) * eraRow.lowCutHz * u, sr);
        xfmrBandPole[n] = poleOf ((1.0f + 0.05f * d.k0) * eraRow.xfmrBandHz, sr);
        outputHighpassPole[n] = poleOf ((1.0f + 0.05f * d.k2) * eraRow.outputHighpassHz * u, sr);
        outputLowpassPole[n] = lowpass;

        peakB0[n] = static_cast<float> ((1.0 + alpha * bigA) / a0);
        peakB1[n] = static_cast<float> (-2.0 * std::cos (omega) / a0);
        peakB2[n] = static_cast<float> ((1.0 - alpha * bigA) / a0);
        peakA1[n] = peakB1[n];
        peakA2[n] = static_cast<float> ((1.0 - alpha / bigA) / a0);

        clipDrive[n] = std::max (eraRow.fetClipDrive * y, 0.001f);
        const float b = (1.0f + 0.1f * d.k3) * y * eraRow.fetClipBias;
        clipBias[n] = b;
        clipAtBias[n] = b >= 1.0f ? 2.0f / 3.0f : (b <= -1.0f ? -2.0f / 3.0f : b - b * b * b / 3.0f);
        clipNorm[n] = 1.0f / ((1.0f - b * b) * clipDrive[n]);

        tolDrive[n] = 1.0f + 0.08f * d.d0;
        tolTrim[n] = dbToGain (0.1 * static_cast<double> (d.d1));
    }
}

void FetUnit::updateSidechainFilter() noexcept
{
    const auto& s = settings;
    const double sr = sampleRate;
    const bool hpfOn = s.scHpfHz >= 1.0f;
    const double fc = hpfOn ? std::min (static_cast<double> (s.scHpfHz), 0.45 * sr) : 1.0;
    hpfPole = poleOf (static_cast<float> (fc), sr);
    hpfG = static_cast<float> (std::tan (std::numbers::pi * fc / sr));
    hpfMode = hpfOn ? keyFilterPoles (s.scHpfSlope) : 0;
    tiltOn = std::fabs (s.scTiltDb) > 0.01f;
    tiltPole = poleOf (tiltCornerHz, sr);
    tiltLowGain = static_cast<float> (std::pow (10.0, -static_cast<double> (s.scTiltDb) / 40.0));
    tiltHighGain = static_cast<float> (std::pow (10.0, static_cast<double> (s.scTiltDb) / 40.0));
    keyFloor = voicing::keyFloor (s.voicing) ? keyFloorGain : 0.0f;
}

//==============================================================================
void FetUnit::packLanes() noexcept
{
    auto perLane = [] (const std::array<float, 2>& x) { return Vec4::lanes (x[0], x[1]); };
    auto all = [] (float x) { return Vec4::broadcast (x); };

    vec.lowCutPole = perLane (lowCutPole);
    vec.xfmrBandPole = perLane (xfmrBandPole);
    vec.outputHighpassPole = perLane (outputHighpassPole);
    vec.tolDrive = perLane (tolDrive);
    vec.clipBias = perLane (clipBias);
    vec.clipAtBias = perLane (clipAtBias);
    vec.clipNorm = perLane (clipNorm);
    vec.tolTrim = perLane (tolTrim);

    vec.xfmrOverHeadroom = all (xfmrOverHeadroom);
    vec.headroomOverXfmr = all (headroomOverXfmr);
    vec.fetEven = all (fetEven.current);
    vec.fetOdd = all (fetOdd.current);
    vec.invHeadroom = all (invHeadroomGain);
    vec.invHeadroomSquared = all (invHeadroomGain * invHeadroomGain);
    vec.clampLevel = all (clampLevel);
    vec.lowBandPole = all (lowBandPole);
    vec.lowBandWeight = all (lowBandWeight);
    vec.clipDrive = all (clipDrive[0]);
    vec.headroomGain = all (headroomGain);
    vec.limiterK = all (limiterK);
    vec.outputCubic = all (outputCubic);
    vec.outputLowpassPole = all (outputLowpassPole[0]);
    vec.peakB0 = all (peakB0[0]);
    vec.peakB1 = all (peakB1[0]);
    vec.peakB2 = all (peakB2[0]);
    vec.peakA1 = all (peakA1[0]);
    vec.peakA2 = all (peakA2[0]);
    vec.oddSmoothPole = all (oddSmoothPole);
    vec.cubicSmoothPole = all (cubicSmoothPole);
    vec.dcTrackPole = all (dcTrackPole);

    ++version;

    std::uint32_t f = 0;
    if (voicing::cubicFetTerm (settings.voicing))
        f |= flagVoicing2;
    if (oversampled)
        f |= flagAntiAliased;
    if (limiterK > 0.0f)
        f |= flagLimiter;
    if (outputCubic != 0.0f)
        f |= flagOutputCubic;
    if (outputLowpassPole[0] != 0.0f)
        f |= flagOutputLowpass;
    if (eraRow.presenceDb != 0.0f)
        f |= flagPresence;
    if (oddSmoothPole > 0.0f)
        f |= flagSmoothedCubic;
    if (oddSmoothPole > 0.0f && dcTrackPole > 0.0f)
        f |= flagDcCorrection;
    flags = f;
}

//==============================================================================
void FetUnit::prepare (double newSampleRate) noexcept
{
    sampleRate = newSampleRate;
    updateCoefficients();

    laneGrDb = grAverage = attackPartA = attackPartB = releaseCoef = {};
    holdCounter = quietCounter = delayCounter = {};
    overshootFollower = {};
    punchPeak = punchEnvelope = punchSmoothed = {};
    punchHold = {};
    overshootGain = ownLinkGain = trackGain = { 1.0f, 1.0f };
    levelRatio = levelRatioTarget = 1.0f;
    energyIn = energyOut = 0.0f;
    glideCounter = 0;

    snapGlides();
    recomputeDerived();
    packLanes();

    std::memset (static_cast<void*> (&colour), 0, sizeof (colour));
    resetFetClipAntiAliasing();

    hpfState = tiltState = keyFloorLevel = keySignal = feedback = {};
    svfState = {};
}
} // namespace torva::dsp
