#pragma once

#include "dsp/EngineSmoother.h"
#include "dsp/FetUnit.h"
#include "dsp/HalfBandOversampler.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace torva::dsp
{
/** The whole compressor: six live FET units (unit 1, its all-keys NUKE layer
    and unit 2, for the main lane and for the R or Side lane), six copies that
    fade out after a structural change, the gains and mixes around them,
    oversampling, the CATCH lookahead, LEARN, AUTO GAIN, noise and the output
    guard.

    Threads: `prepare` runs while the audio is stopped and is the only call
    that allocates. `setSettings`, `selectFactor`, `process` and the rest probe
    run on the audio thread and never allocate, lock or log. Other threads only
    touch the LEARN flags and results and read `outputLevelDbfs` and
    `grUnit2Db` (all atomics). */
class Engine
{
public:
    /** Everything the processor tells the engine for one block, as plain
        values (dB, us, ms, fractions, item indexes). Any value of the right
        type is accepted: the engine clamps where it uses a field, and replaces
        a non-finite number by the field's default. */
    struct Settings
    {
        FetUnit::Settings unit;         // unit 1, main lane (L or Mid)
        float inputDb = 24.0f;
        float outputDb = 0.0f;
        int os = choices::indexOf (choices::Oversampling::x2);                   // live
        int osRender = choices::indexOf (choices::RenderOversampling::sameAsLive); // offline
        bool tracking = false;          // zero latency: 1x, no lookahead
        bool noise = false;
        int stereoMode = 0;             // a choices::StereoMode: 0 Link, 1 Dual Mono, 2 M-S
        bool scExt = false;
        bool scListen = false;
        float nukeBlend = 0.0f;
        float mix = 1.0f;
        bool autoGain = false;
        int dualUnit = 0;               // a choices::DualUnit: 0 Off, 1 Serial, 2 Parallel
        int era2 = choices::indexOf (choices::Era::revF);
        float unitBlend = 0.5f;
        float catchMs = 0.0f;
        float trimDb = 0.0f;
        float dryGainDb = -48.0f;
        bool delta = false;
        bool unitLinked = true;
        bool unit2On = true;
        float input2Db = 24.0f;
        float output2Db = 0.0f;
        FetUnit::Settings unit2;        // only attack, release, keys, sidechain HPF are read
        bool stereoSplit = false;
        FetUnit::Settings side;         // only attack, release, keys are read
        float sideInputDb = 24.0f;
        float sideOutputDb = 0.0f;
        float sideMix = 1.0f;
        FetUnit::Settings side2;        // only attack, release, keys are read
        float side2InputDb = 24.0f;
        float side2OutputDb = 0.0f;

        /** Field by field; floats compare with ==. */
        bool operator== (const Settings&) const = default;

        /** The one list of the fields: the non-finite guard and the structural
            comparison walk it. A structural field changes the unit graph, so
            a change is crossfaded; of unit 1 its own structural fields count,
            of the other units only the keys (unit 2's and the side units'
            masks count even while unit 2 is linked and ignores its own: a
            later unlink must not switch the graph without a fade). */
        template <typename F>
        static constexpr void forEachField (F&& f)
        {
            using C = settings_fields::Change;
            f (&Settings::unit, C::structural);
            f (&Settings::inputDb, C::inPlace);
            f (&Settings::outputDb, C::inPlace);
            f (&Settings::os, C::inPlace);
            f (&Settings::osRender, C::inPlace);
            f (&Settings::tracking, C::inPlace);
            f (&Settings::noise, C::inPlace);
            f (&Settings::stereoMode, C::structural);
            f (&Settings::scExt, C::inPlace);
            f (&Settings::scListen, C::structural);
            f (&Settings::nukeBlend, C::inPlace);
            f (&Settings::mix, C::inPlace);
            f (&Settings::autoGain, C::inPlace);
            f (&Settings::dualUnit, C::structural);
            f (&Settings::era2, C::structural);
            f (&Settings::unitBlend, C::inPlace);
            f (&Settings::catchMs, C::inPlace);
            f (&Settings::trimDb, C::inPlace);
            f (&Settings::dryGainDb, C::inPlace);
            f (&Settings::delta, C::inPlace);
            f (&Settings::unitLinked, C::structural);
            f (&Settings::unit2On, C::structural);
            f (&Settings::input2Db, C::inPlace);
            f (&Settings::output2Db, C::inPlace);
            f (&Settings::unit2, C::keysOnly);
            f (&Settings::stereoSplit, C::structural);
            f (&Settings::side, C::keysOnly);
            f (&Settings::sideInputDb, C::inPlace);
            f (&Settings::sideOutputDb, C::inPlace);
            f (&Settings::sideMix, C::inPlace);
            f (&Settings::side2, C::keysOnly);
            f (&Settings::side2InputDb, C::inPlace);
            f (&Settings::side2OutputDb, C::inPlace);
        }
    };

    /** The routing of the unit graph. */
    struct Route
    {
        bool midSide = false;
        bool serial = false;
        bool parallel = false;
        bool unitLinked = true;
        bool scListen = false;
        bool split = false;

        bool operator== (const Route&) const = default;
    };

    /** Snapshot of everything that moves while the input is silent. */
    struct RestProbe
    {
        std::array<FetUnit, 6> units;   // unit, nukeUnit, unit2, sideUnit, sideNukeUnit, side2Unit
        float catchDb = 0.0f;
        float autoGainInEnergy = 0.0f;
        float autoGainOutEnergy = 0.0f;
        float autoGainFactor = 0.0f;
        int catchHoldRemaining = 0;
        int reserveSamples = 0;
        int lookaheadSamples = 0;
        int factorLog2 = 0;
        int appliedPad = 0;
        int appliedLatency = 0;
        int latencySamples = 0;
    };

    //==========================================================================
    // Settings and routing (pure)

    /** The routing a settings record asks for. */
    static Route routeFor (const Settings& s) noexcept;

    /** True when the two records differ in a field that changes the structure
        of the unit graph (such a change is crossfaded, not applied in place). */
    static bool differsStructurally (const Settings& a, const Settings& b) noexcept;

    /** `next` with every structural field taken from `current`. */
    static Settings withStructureOf (const Settings& next, const Settings& current) noexcept;

    /** The record with every non-finite number replaced by its default, so that
        NaN or infinity never reaches a recursive state. */
    static Settings sanitised (const Settings& s) noexcept;

    //==========================================================================
    // Configuration

    /** Prepares for a sample rate and largest block size (0 or less counts as
        1): builds the oversamplers and work buffers, clears every delay line,
        resets smoothers, auto gain and noise, and prepares the live units.
        Allocates; call only while the audio is stopped. Leaves the LEARN
        state, the output level and the rest probe alone. */
    void prepare (const Settings& s, double newSampleRate, int blockSize);

    /** Takes one block's settings; `isOffline` is true while the host renders
        offline. Audio thread; no allocation, no lock. */
    void setSettings (const Settings& next, bool isOffline) noexcept;

    /** True while a structural change of the last record waits for the
        running crossfade to end: the same record must be given again (every
        block) for that change to land. */
    bool holdsBackSettings() const noexcept { return structureHeldBack; }

    /** Switches the oversampling factor (a power of two, 0 to 3) and prepares
        the live units at the new rate. Audio thread; no allocation. */
    void selectFactor (int k) noexcept;

    //==========================================================================
    // Processing

    /** Compresses a block in place and returns unit 1's largest gain reduction
        of the block in dB. `numChannels` is limited to the buffer's channels
        and to 2; `sidechain` may be null and is used only while `scExt` is on
        and it holds at least as many samples as `buffer`. Blocks longer than
        the prepared size run in sub-blocks. Audio thread; no allocation. */
    float process (juce::AudioBuffer<float>& buffer, int numChannels, const juce::AudioBuffer<float>* sidechain) noexcept;

    //==========================================================================
    // Rest probe (audio thread)

    /** Copies the live units and the moving scalars into `restProbe`. */
    void storeRestProbe() noexcept;

    /** True while nothing is switching, ramping or measuring, nothing keeps the
        output alive, and the engine's state equals the stored probe. */
    bool restProbeHolds() const noexcept;

    /** Advances what counts time as processing n silent samples would: the
        units' glide phase and quiet counters, the delay-line positions and the
        output meter. */
    void skipRestingBlock (int n) noexcept;

    /** Reseeds the noise generator, so that a test can repeat a run. */
    void setNoiseSeed (std::int64_t seed) noexcept;

    //==========================================================================
    // State (public plain data: the processor and the editor read the atomics
    // and flush the units' tiny states; tests inspect the rest)

    double sampleRate = 48000.0;
    int maxBlock = 512;
    Settings settings;
    bool offline = false;
    int factorLog2 = -1;
    int latencySamples = 0;
    int appliedPad = 0;

    FetUnit unit, nukeUnit, unit2;
    FetUnit prevUnit, prevUnit2, prevNukeUnit;
    FetUnit sideUnit, sideNukeUnit;
    FetUnit prevSideUnit, prevSideNukeUnit;
    FetUnit side2Unit;
    FetUnit prevSide2Unit;

    EngineSmoother side2InputGain { EngineSmoother::Kind::multiplicative, 1.0f };
    EngineSmoother side2OutputGain { EngineSmoother::Kind::multiplicative, 1.0f };
    EngineSmoother sideInputGain { EngineSmoother::Kind::multiplicative, 1.0f };
    EngineSmoother sideOutputGain { EngineSmoother::Kind::multiplicative, 1.0f };
    EngineSmoother sideMixAmount { EngineSmoother::Kind::linear, 1.0f };

    Route prevRoute;
    int crossfadeRemaining = 0;     // -1 armed, above 0 running, 0 idle
    int crossfadeLength = 1;
    bool settingsStored = false;
    EngineSmoother deltaAmount { EngineSmoother::Kind::linear, 0.0f };

    int pendingReserve = -1;
    int pendingLookahead = 0;
    int pendingPad = 0;
    int appliedLatency = 0;
    int fadeInRemaining = 0;
    int fadeInLength = 1;
    int pendingFactor = -1;
    int fadeOutRemaining = 0;
    int fadeOutLength = 1;

    // Slots 0-2: 2x, 4x, 8x for the audio; 3-5: the same for the external key.
    std::array<std::unique_ptr<HalfBandOversampler>, 6> oversamplers;

    EngineSmoother inputGain { EngineSmoother::Kind::multiplicative, 1.0f };
    EngineSmoother outputGain { EngineSmoother::Kind::multiplicative, 1.0f };
    EngineSmoother unit2OutputGain { EngineSmoother::Kind::multiplicative, 1.0f };
    EngineSmoother dryAmount { EngineSmoother::Kind::linear, 0.0f };
    EngineSmoother mixAmount { EngineSmoother::Kind::linear, 1.0f };
    EngineSmoother nukeAmount { EngineSmoother::Kind::linear, 0.0f };
    EngineSmoother unitBlendAmount { EngineSmoother::Kind::linear, 0.5f };
    EngineSmoother trimGain { EngineSmoother::Kind::multiplicative, 1.0f };
    EngineSmoother unit2InputGain { EngineSmoother::Kind::multiplicative, 1.0f };

    juce::AudioBuffer<float> lookaheadRing;
    int ringWritePos = 0;
    int reserveSamples = 0;
    int lookaheadSamples = 0;
    int catchHoldRemaining = 0;
    float catchDb = 0.0f;
    float catchReleaseCoef = 0.0f;
    std::vector<float> catchPerSample;

    std::atomic<bool> inputLearnRequest { false }, inputLearnRunning { false }, inputLearnDone { false },
        learnReset { false }, outputLearnRequest { false }, outputLearnRunning { false }, outputLearnDone { false };
    std::atomic<float> outputLearnDb { 0.0f };

    /** A LEARN phase (input or output) is asked for or under way; a reset
        already asked for is not looked at. Callers on the audio thread pass
        a relaxed order. */
    bool learnBusy (std::memory_order order = std::memory_order_seq_cst) const noexcept
    {
        return inputLearnRequest.load (order) || inputLearnRunning.load (order) || outputLearnRequest.load (order)
               || outputLearnRunning.load (order);
    }

    double outputLearnInEnergy = 0.0, outputLearnOutEnergy = 0.0;
    std::int64_t outputLearnCount = 0;
    std::int64_t outputLearnSettle = 0, outputLearnMeasure = 0;
    std::atomic<float> inputLearnDbfs { -100.0f };
    std::atomic<float> outputLevelDbfs { -100.0f };
    double inputLearnEnergy = 0.0;
    std::int64_t inputLearnCount = 0;
    std::int64_t inputLearnWindow = 0;
    float outputMeanSquare = 0.0f;
    float outputMeterCoef = 0.0f;

    juce::AudioBuffer<float> inputCopy, sidechainCopy;
    juce::AudioBuffer<float> wetPadDelay, dryLatencyDelay;
    int wetPadWritePos = 0, dryLatencyWritePos = 0;

    float autoGainInEnergy = 1.0e-6f, autoGainOutEnergy = 1.0e-6f;
    float autoGainFactor = 1.0f;
    float autoGainEnergyCoef = 0.0f, autoGainGlideCoef = 0.0f;

    juce::Random noiseRandom;
    float noiseLevel = 0.0f;
    std::array<float, 2> noiseState {};

    float grMain = 0.0f;
    float grUnit2Block = 0.0f;
    std::atomic<float> grUnit2Db { 0.0f };

    RestProbe restProbe;

    // Set by everything that runs, prepares or configures the live units
    // (process, a changed settings record, a factor switch, prepare); cleared
    // when the rest probe copies them. Code that writes a live unit directly
    // between storeRestProbe and restProbeHolds must set it too.
    bool unitsMayHaveMoved = true;

    /** Work the engine and the processor around it leave out because doing
        it would change nothing. The output is the same to the bit with or
        without each of them; only the time differs. */
    struct Shortcuts
    {
        bool ownOversamplers;       // the engine's own half-band kernels, not the framework's
        bool twoFramesAtOnce;       // while no gain ramps and nothing fades, the units take two frames per call
        bool skipRepeatedSettings;  // a settings record equal to the last one is neither read nor applied (without
                                    // it every block may move the units, so the rest probe copies and compares them)
        bool blockwiseSilence;      // the processor tests silence block by block and keeps its dry ring only while it is read
    };

    /** The shortcuts this engine takes: all of them, or none in the
        benchmark's baseline. */
    Shortcuts shortcuts() const noexcept
    {
        const bool on = ! benchmarkBaseline;
        return { on, on, on, on };
    }

    // For the benchmark's before/after ratios only, set before `prepare`:
    // the engine and its processor take none of their shortcuts.
    bool benchmarkBaseline = false;

    // Set by setSettings while it keeps the current structure of a record
    // whose structural change waits for the running crossfade.
    bool structureHeldBack = false;

    // Two-channel scratch of `maxBlock` samples in which the unit graph runs,
    // so that the two-channel oversamplers always see the layout they were
    // prepared for, even for a one-channel buffer.
    juce::AudioBuffer<float> graphBuffer;

    static constexpr int ringSize = 4096;
    static constexpr int delaySize = 2048;

private:
    /** The gains of one frame of the unit graph, linear. */
    struct GraphGains
    {
        float output;       // unit 1's output gain (unit 2's too while linked)
        float unit2Output;  // unit 2's own output gain
        float unit2Input;   // unit 2's input gain (main lane)
        float unitBlend;    // parallel units: 0 unit 1 only, 1 unit 2 only, a linear crossfade between
        float nuke;         // the NUKE layer's share, a linear crossfade from the graph's output
        float sideInput;    // split pair: the side lane's input gain into unit 1
        float sideOutput;   // split pair: the side lane's output gain of unit 1
        float side2Input;   // split pair: the side lane's input gain into unit 2
        float side2Output;  // split pair: the side lane's output gain of unit 2

        /** The gains each unit of a frame takes, given the route. */
        struct PerUnit
        {
            float unit1Output, unit1SideOutput, unit2Output, unit2SideOutput, unit2SideInput;
        };
        PerUnit perUnit (const Route& route, bool pairMode) const noexcept;
    };

    struct GraphUnits
    {
        FetUnit& u1;
        FetUnit& u2;
        FetUnit& nk;
        FetUnit& s1;
        FetUnit& s2;
        FetUnit& snk;
    };

    void configureUnits() noexcept;
    void retargetSmoothers() noexcept;
    void chooseFactorAndLatency() noexcept;
    int oversamplerLatency (int k) const noexcept;
    void landPendingSwitch() noexcept;

    void processSubBlock (juce::AudioBuffer<float>& buffer, int start, int m, int nch,
                          const juce::AudioBuffer<float>* key) noexcept;
    void runLearnInput (juce::AudioBuffer<float>& buffer, int start, int m, int nch) noexcept;
    void runCatch (juce::AudioBuffer<float>& buffer, int start, int m, int nch) noexcept;
    void runUnitGraph (juce::AudioBuffer<float>& buffer, int start, int m, int nch,
                       const juce::AudioBuffer<float>* key) noexcept;
    void runOutputStage (juce::AudioBuffer<float>& buffer, int start, int m, int nch) noexcept;
    /** The gain that brings the processed signal back to the input's level
        for the delta listen, or 0 while the delta is off and still. */
    float deltaCompensation() const noexcept;
    void applyAutoGain (const float (&dry)[2], float (&out)[2], int nch) noexcept;
    void addNoise (float (&out)[2], int nch) noexcept;
    /** The fade of the next sample around a factor or lookahead switch. */
    float nextSwitchFade() noexcept;
    void finishBlock (const juce::AudioBuffer<float>& buffer, int n, int nch) noexcept;

    template <int frames>
    struct GraphFrames;
    struct GraphStates;
    struct GraphBlock;

    void processUpsampledBlock (float* ch0, float* ch1, int numSamples, const float* key0, const float* key1,
                                bool twoChannels) noexcept;
    /** One frame, or two successive frames, through unit 1, unit 2 (serial
        or parallel) and the NUKE layer, with the mid/side coding around
        them; `gather` feeds the meters. */
    template <int frames>
    void runGraph (GraphUnits units, const Route& route, const GraphGains& g, bool twoChannels, GraphFrames<frames>& f,
                   bool gather) noexcept;
    /** Unit 1 and the NUKE layer, then unit 2, on the frames. */
    template <int frames>
    static GraphStates runGraphUnits (GraphUnits units, const Route& route, const GraphGains& g, bool pairMode,
                                      GraphFrames<frames>& f) noexcept;
    /** The NUKE blend, the key listen and the meters, frame by frame. */
    template <int frames>
    void leaveGraph (GraphUnits units, const Route& route, const GraphGains& g, bool pairMode, GraphFrames<frames>& f,
                     const GraphStates& states, bool gather) noexcept;

    float unitStaticCurveDb (float x) const noexcept;
    void updateOutputLevel() noexcept;
};

static_assert (settings_fields::listsEveryField<Engine::Settings>, "a field is missing from forEachField");

/** A unit's gain reduction as the meters take it: the larger of its lanes,
    or 0 while it only tracks colour. */
float unitGainReductionDb (const FetUnit& u) noexcept;
} // namespace torva::dsp
