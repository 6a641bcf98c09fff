#pragma once

#include "dsp/Calibration.h"
#include "dsp/Choices.h"
#include "dsp/SettingsFields.h"
#include "dsp/Simd4.h"
#include "dsp/Voicing.h"

#include <array>
#include <cstdint>
#include <type_traits>

namespace torva::dsp
{
/** One FET compressor unit working on two lanes at once (lane 0 = left or
    mid, lane 1 = right or side).

    A plain value object: no virtual functions, no heap memory, no pointers
    but the two table-row notes and the split-pair partner. The engine copies
    units whole and compares them byte for byte, so the constructor zeroes
    the whole object (padding included) before it sets the defaults, and
    every member is public plain data that the engine may read.

    Everything here runs on the audio thread and never allocates or locks. */
class FetUnit
{
public:
    /** Per-unit settings, filled by the engine once per block. */
    struct Settings
    {
        float attackUs = 250.0f;      // 20 (fastest) to 800 (slowest)
        float releaseMs = 300.0f;     // 50 (fastest) to 1100 (slowest)
        int ratioMask = 1;            // key 1 in bit 0 ... key 4 in bit 3
        int era = choices::indexOf (choices::Era::revDln);
        float fetDrive = 0.3f;        // 0.3 is the nominal amount
        float xfmrDrive = 0.3f;       // 0.3 is the nominal amount
        float headroomDbfs = -18.0f;
        bool headroomAuto = false;
        bool colorOnly = false;       // ATTACK at OFF: colour without reduction
        float scHpfHz = 0.0f;         // below 1 Hz the filter is off
        int scHpfSlope = 1;           // a choices::ScHpfSlope: 0: 6, 1: 12, 2 or more: 24 dB/oct
        float scTiltDb = 0.0f;
        bool dualMono = false;
        float link = 1.0f;
        int tolerance = choices::indexOf (choices::Tolerance::off); // below off counts as off, above light as vintage
        int unitSerial = 412;
        float punch = 0.0f;
        int voicing = voicing::latest;

        /** Field by field; floats compare with ==, so a NaN field never
            compares equal. */
        bool operator== (const Settings&) const = default;

        /** The one list of the fields: copying, the non-finite guard and the
            engine's structural comparison all walk it. A structural field
            changes the unit in steps, so the engine crossfades it. */
        template <typename F>
        static constexpr void forEachField (F&& f)
        {
            using C = settings_fields::Change;
            f (&Settings::attackUs, C::inPlace);
            f (&Settings::releaseMs, C::inPlace);
            f (&Settings::ratioMask, C::structural);
            f (&Settings::era, C::structural);
            f (&Settings::fetDrive, C::inPlace);
            f (&Settings::xfmrDrive, C::inPlace);
            f (&Settings::headroomDbfs, C::inPlace);
            f (&Settings::headroomAuto, C::structural);
            f (&Settings::colorOnly, C::structural);
            f (&Settings::scHpfHz, C::inPlace);
            f (&Settings::scHpfSlope, C::structural);
            f (&Settings::scTiltDb, C::inPlace);
            f (&Settings::dualMono, C::inPlace);
            f (&Settings::link, C::inPlace);
            f (&Settings::tolerance, C::structural);
            f (&Settings::unitSerial, C::structural);
            f (&Settings::punch, C::inPlace);
            f (&Settings::voicing, C::structural);
        }
    };

    /** The six part-tolerance deviations of one lane, each within +-spread. */
    struct ToleranceDeviations
    {
        float d0 = 0.0f; // FET distortion
        float d1 = 0.0f; // output trim
        float k0 = 0.0f; // transformer band corner
        float k1 = 0.0f; // low-cut corner
        float k2 = 0.0f; // output high-pass corner
        float k3 = 0.0f; // FET clip bias
    };

    /** One value that moves towards its target instead of jumping. */
    struct Glide
    {
        float current;
        float target;
    };

    /** Every constant the colour stage needs, as 4-wide vectors. */
    struct LaneVectors
    {
        // per lane
        Vec4 lowCutPole, xfmrBandPole, outputHighpassPole, tolDrive, clipBias, clipAtBias, clipNorm, tolTrim;
        // broadcast
        Vec4 xfmrOverHeadroom, headroomOverXfmr, fetEven, fetOdd, invHeadroom, invHeadroomSquared, clampLevel;
        Vec4 lowBandPole, lowBandWeight, clipDrive, headroomGain, limiterK, outputCubic, outputLowpassPole;
        Vec4 peakB0, peakB1, peakB2, peakA1, peakA2;
        Vec4 oddSmoothPole, cubicSmoothPole, dcTrackPole;
    };

    /** The colour stage's running state, lanes 0 and 1 in elements 0 and 1. */
    struct ColourState
    {
        Vec4 lowCut, band, previousFetInput;
        Vec4 smooth100, smooth20, smooth60, smooth1k;
        Vec4 fetOutput;
        Vec4 xfmrClipPrevious, xfmrClipPreviousF, fetClipPrevious, fetClipPreviousF;
        Vec4 outputHighpass, outputLowpass, peak1, peak2;
    };

    /** Feature bits of `flags`, tested once per frame. */
    enum Flag : std::uint32_t
    {
        flagVoicing2 = 1u,         // cubic FET term, clamp, 60 Hz term, clip correction
        flagAntiAliased = 2u,      // anti-aliased soft clips
        flagLimiter = 4u,          // output limiter
        flagOutputCubic = 8u,      // output cubic distortion
        flagOutputLowpass = 16u,   // output low-pass
        flagPresence = 32u,        // output peaking filter
        flagSmoothedCubic = 64u,   // 100 Hz-smoothed cubic term, 1 kHz-smoothed output cubic
        flagDcCorrection = 128u    // DC correction of the squared term
    };

    // Single-key tables of voicings 4 and 5, one entry per nominal single-key
    // ratio 4:1, 8:1, 12:1, 20:1.
    static constexpr std::array<float, 4> v4SingleRatio { -1.0f, 5.26f, 6.6f, 8.71f };
    static constexpr std::array<float, 4> v4SingleThr { -99.0f, 0.69f, 1.37f, 2.77f };
    // Release factors at seven points evenly spaced on a log axis from
    // 1100 ms down to 50 ms; the last entry is never reached.
    static constexpr std::array<float, 8> v4ReleaseCorr { 0.8f, 0.853f, 0.922f, 1.038f, 1.258f, 1.524f, 1.338f, 0.0f };

    /** Zeroes the whole object, then sets the defaults: default settings,
        Rev D/LN's era row, the classic single-key row, 96 kHz, not
        configured, first settings taken without a glide. */
    FetUnit() noexcept;

    //==========================================================================
    // Configuration

    /** Takes a settings record. Returns at once when it equals the stored one;
        otherwise re-derives every constant, leaving the running state alone
        (except the FET clip's anti-aliasing state on an era change and the
        colour-tracking start values). Non-finite fields take their defaults. */
    void setSettings (const Settings& s) noexcept;

    /** Sets the (oversampled) sample rate and resets the running state. */
    void prepare (double newSampleRate) noexcept;

    /** Derives every rate-dependent constant from the stored settings. */
    void updateCoefficients() noexcept;

    /** Rebuilds the vector constants and `flags`, and increments `version`. */
    void packLanes() noexcept;

    /** The tolerance deviations of one lane (all 0 when tolerance <= 0). */
    static ToleranceDeviations toleranceDeviations (int tolerance, int serial, unsigned lane) noexcept;

    //==========================================================================
    // Processing

    /** One frame of both lanes, in place. `key` is two floats (lane 0, lane 1)
        of an external key, or null for the internal key; `lookaheadDb` is a
        reduction applied at least. */
    void processFrame (float& left, float& right, float outputGain, const float* key, float lookaheadDb) noexcept;

    /** What a caller of processFramePair may need of the first frame. */
    struct FirstFrame
    {
        std::array<float, 2> laneGrDb;
        std::array<float, 2> keySignal;
    };
    /** Two successive frames, exactly as two processFrame calls with the same
        output gain; gives the first frame's reductions and keys. */
    FirstFrame processFramePair (float& left, float& right, float& nextLeft, float& nextRight, float outputGain,
                                 const float* key, const float* nextKey, float lookaheadDb, float nextLookaheadDb) noexcept;

    /** A second split pair on the same frame as a first (see processPair):
        its units, its frame in place, its output gains and keys. */
    struct SecondPair
    {
        FetUnit& main;
        FetUnit& side;
        float& left;
        float& right;
        float mainOutputGain;
        float sideOutputGain;
        const float* mainKey;
        const float* sideKey;
    };

    /** One frame through a split pair: this unit serves lane 0, `side` lane 1.
        Each key is one float or null for the internal key. With `second`, a
        second pair takes its own frame at the same time, exactly as a second
        call would give: four different units with one feature set then share
        one colour pass. */
    void processPair (FetUnit& side, float& left, float& right, float mainOutputGain, float sideOutputGain,
                      const float* mainKey, const float* sideKey, float lookaheadDb,
                      const SecondPair* second = nullptr) noexcept
    {
        if (second == nullptr)
            processOnePair (side, left, right, mainOutputGain, sideOutputGain, mainKey, sideKey, lookaheadDb);
        else
            processTwoPairs (side, left, right, mainOutputGain, sideOutputGain, mainKey, sideKey, second->main,
                             second->side, second->left, second->right, second->mainOutputGain, second->sideOutputGain,
                             second->mainKey, second->sideKey, lookaheadDb);
    }

    /** What a caller of processPairFrames may need of the first frame: this
        unit's and the side unit's reductions and keys. */
    struct PairFirstFrame
    {
        FirstFrame main;
        FirstFrame side;
    };
    /** Two successive frames through a split pair, exactly as two
        processPair calls with the same output gains. */
    PairFirstFrame processPairFrames (FetUnit& side, float& left, float& right, float& nextLeft, float& nextRight,
                                      float mainOutputGain, float sideOutputGain, const float* mainKey, const float* sideKey,
                                      const float* nextMainKey, const float* nextSideKey, float lookaheadDb,
                                      float nextLookaheadDb) noexcept;

    //==========================================================================
    // Housekeeping

    /** True when both units hold the same state apart from the glide counter
        and the two quiet counters, which keep running while a unit rests. */
    bool restsLike (const FetUnit& other) const noexcept;

    /** Sets tiny recursive states to exactly 0 so that silence never runs in
        denormal arithmetic. Call after a silent block. */
    void flushTinyState (float unused) noexcept;

    //==========================================================================
    // Configuration state

    Settings settings;
    double sampleRate;
    cal::RatioRow ratioRow;   // with the voicing corrections applied
    cal::EraRow eraRow;

    bool configured;
    bool settingsNonFinite;   // the last record held a NaN or infinity: never equal
    bool snapNext;
    bool compressing;
    bool colourTracking;
    bool oversampled;         // set by the engine for 2x and more
    bool gliding;
    bool punchActive;
    bool punchLong;
    bool tiltOn;

    /** How the two lanes' detectors share their reductions, fixed by the
        settings: taken once per change instead of once per frame. */
    enum class LinkMode : std::uint8_t
    {
        clear,          // neither compressing nor tracking colour: no reduction
        mean,           // own detectors, reductions shared by their mean
        louderLane,     // one detector on the louder lane
        levelsLinked    // levels linked before two gain computers
    };
    LinkMode linkMode;
    float linkAmount;         // 0 (dual mono) to 1 (fully linked)

    // Gain computer and the gliding values
    float thresholdBaseDb;
    float thresholdDb;
    Glide headroom;           // dBFS
    Glide fetEven;
    Glide fetOdd;
    Glide xfmr;
    float headroomGain;
    float invHeadroomGain;
    float xfmrOverHeadroom;
    float headroomOverXfmr;
    float clampLevel;
    float glideStep;
    int glideCounter;

    // Ballistics
    float attackCoef;
    float attack2Coef;
    float feedbackAttackCoef;    // the two above, bounded for the internal key's loop
    float feedbackAttack2Coef;
    float releaseFastCoef;
    float releaseSlowCoef;
    float averageCoef;
    float energyCoef;
    float ratioCoef;
    float slowAttackCoef;
    float overshootAmount;
    float overshootCoef;
    int holdSamples;
    int attackDelaySamples;
    int quietSamples;

    // Colour constants per lane
    std::array<ToleranceDeviations, 2> deviations;
    std::array<float, 2> lowCutPole;
    std::array<float, 2> xfmrBandPole;
    std::array<float, 2> outputHighpassPole;
    std::array<float, 2> outputLowpassPole;
    std::array<float, 2> clipDrive;
    std::array<float, 2> clipBias;
    std::array<float, 2> clipAtBias;
    std::array<float, 2> clipNorm;
    std::array<float, 2> peakB0, peakB1, peakB2, peakA1, peakA2;
    std::array<float, 2> tolDrive;
    std::array<float, 2> tolTrim;

    // Colour constants for both lanes
    float lowBandWeight;
    float lowBandPole;
    float outputCubic;
    float oddSmoothPole;
    float cubicSmoothPole;
    float dcTrackPole;
    float limiterK;

    // Punch
    float punchPeakRelease;
    float punchEnvelopeCoef;
    float punchAttackCoef;
    float punchReleaseCoef;
    int punchHoldSamples;

    // Sidechain filter (the same for both lanes; only the states differ)
    int hpfMode;              // 0 off, else the filter order 1, 2 or 4
    float hpfPole;
    float hpfG;
    float tiltPole;
    float tiltLowGain;
    float tiltHighGain;
    float keyFloor;

    // Vector constants and feature bits
    LaneVectors vec;
    std::uint32_t flags;
    std::int64_t version;

    //==========================================================================
    // Running state, per lane unless said otherwise

    std::array<float, 2> laneGrDb;          // reduction after the ballistics, dB
    std::array<float, 2> grAverage;         // its 800 ms average
    std::array<float, 2> releaseCoef;       // blended fast/slow release
    std::array<float, 2> attackPartA;
    std::array<float, 2> attackPartB;
    std::array<int, 2> holdCounter;
    std::array<int, 2> quietCounter;
    std::array<int, 2> delayCounter;

    std::array<float, 2> hpfState;          // first-order high-pass
    std::array<std::array<float, 4>, 2> svfState; // two state-variable stages
    std::array<float, 2> tiltState;
    std::array<float, 2> keyFloorLevel;
    std::array<float, 2> keySignal;         // filtered key of the last frame
    std::array<float, 2> feedback;          // FET-stage output of the last frame

    std::array<float, 2> ownLinkGain;
    std::array<float, 2> overshootFollower;
    std::array<float, 2> overshootGain;

    std::array<float, 2> punchPeak;
    std::array<float, 2> punchEnvelope;
    std::array<int, 2> punchHold;
    std::array<float, 2> punchSmoothed;

    std::array<float, 2> trackGain;         // colour tracking, both lanes together
    float energyIn;
    float energyOut;
    float levelRatio;
    float levelRatioTarget;

    ColourState colour;

    //==========================================================================
    // Split pair (held by the main-lane unit)

    LaneVectors pairVec;
    std::uint32_t pairFlags;
    const FetUnit* pairPartner;
    std::int64_t pairVersionSelf;
    std::int64_t pairVersionPartner;
    // Two split pairs sharing one colour pass (held by the first pair's main
    // unit): both pairs' constants joined, and the units and pair-constant
    // versions they were joined from.
    LaneVectors twoPairsVec;
    std::array<const FetUnit*, 3> twoPairsUnits;
    std::array<std::int64_t, 4> twoPairsVersions;

private:
    void processOnePair (FetUnit& side, float& left, float& right, float mainOutputGain, float sideOutputGain,
                         const float* mainKey, const float* sideKey, float lookaheadDb) noexcept;
    void processTwoPairs (FetUnit& side, float& left, float& right, float mainOutputGain, float sideOutputGain,
                          const float* mainKey, const float* sideKey, FetUnit& second, FetUnit& secondSide,
                          float& secondLeft, float& secondRight, float secondMainOutputGain, float secondSideOutputGain,
                          const float* secondMainKey, const float* secondSideKey, float lookaheadDb) noexcept;
    /** Detector and gain computer of one lane of a split pair; returns the
        lane's linear gain and writes the colour-tracking level ratio. */
    float detectLane (unsigned lane, float input, const float* key, float lookaheadDb, float& levelRatioOut) noexcept;

    void recomputeDerived() noexcept;
    void snapGlides() noexcept;
    void resetFetClipAntiAliasing() noexcept;

    // Steps of updateCoefficients, in its order.
    void updateOvershootAndHold() noexcept;
    void updateAttack() noexcept;
    void updateRelease() noexcept;
    void updateFollowers() noexcept;
    void updateColourSmoothing() noexcept;
    void updatePunch() noexcept;
    void updateLaneColour() noexcept;
    void updateSidechainFilter() noexcept;

    // Steps of the detector path shared by whole frames and split pairs.
    bool glideTick() noexcept;
    /** Detector, gain computer and ballistics of one whole frame: the lane
        gains in elements 0 and 1, the own-versus-linked gains in 2 and 3. */
    Vec4 frameGains (const float (&x)[2], const float* key, float v, bool& ticked) noexcept;
    /** The punch detector, the glide tick and the key filter of a whole
        frame: both lanes' key levels in dB, in elements 0 and 1. */
    Vec4 frameKeyLevels (const float (&x)[2], const float* key, bool& ticked) noexcept;
    Vec4 pairGains (FetUnit& side, float x0, float x1, const float* mainKey, const float* sideKey, float lookaheadDb,
                    float& ratio0, float& ratio1) noexcept;
    void refreshPairConstants (const FetUnit& side) noexcept;
    float laneKeyStage (unsigned lane, float input, const float* key, bool& ticked) noexcept;
    float laneReductionStage (unsigned lane, float input, float levelDb, bool externalKey, float lookaheadDb, bool ticked,
                              float& levelRatioOut, bool& gainFollows) noexcept;
    void stepGlides() noexcept;
    void detectPunch (unsigned lane, float magnitude) noexcept;
    /** Colour tracking's level ratio: the energy averages of the input and
        of the input at the compressed gain take in this frame's energies,
        the ratio's target is their root at each tick, and the ratio glides
        towards it. Returns the ratio. */
    float followLevelRatio (float energy, float energyAfterGain, bool ticked) noexcept;
    float filterKey (unsigned lane, float x) noexcept;
    float gainTarget (float levelDb, float reductionDb, bool externalKey) const noexcept;
    void moveReduction (unsigned lane, float targetDb, bool externalKey) noexcept;
    float punchReduction (unsigned lane, float reductionDb) noexcept;
    float overshoot (unsigned lane, float linkedDb) noexcept;
    void clearReduction() noexcept;
};

static_assert (std::is_trivially_copyable_v<FetUnit>, "units are copied whole by the engine");
static_assert (std::is_trivially_copyable_v<FetUnit::Settings>);
static_assert (settings_fields::listsEveryField<FetUnit::Settings>, "a field is missing from forEachField");
static_assert (std::is_standard_layout_v<FetUnit>);
} // namespace torva::dsp
