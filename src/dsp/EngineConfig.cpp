/*
 * Turns a settings record into the state the audio path runs on: smoother targets, six configured
 * units, an oversampling factor and the delays around it. `prepare` sizes and clears the buffers,
 * then sends its own record through `setSettings`, the route later records take too. There the
 * gain targets and units come first and the factor and latency second, because a factor switch
 * snaps gains to those targets. A change of factor or delay is only noted as pending with a
 * fade-out, and `landPendingSwitch` applies it once that fade has reached zero. A structural
 * change instead copies the live units and arms a crossfade.
 */
#include "dsp/Choices.h"
#include "dsp/Engine.h"
#include "dsp/EngineMath.h"

#include <algorithm>
#include <cmath>

namespace torva::dsp
{
using namespace engine_math;
using choices::indexOf;
using choices::Oversampling;
using choices::RenderOversampling;
using choices::StereoMode;

//==============================================================================
void Engine::prepare (const Settings& s, double newSampleRate, int blockSize)
{
    unitsMayHaveMoved = true;
    settings = sanitised (s);
    sampleRate = newSampleRate > 0.0 && std::isfinite (newSampleRate) ? newSampleRate : 48000.0;
    maxBlock = std::max (1, blockSize);

    const auto makeOversampler = [this] (int stages)
    {
        auto os = std::make_unique<HalfBandOversampler>();
        os->prepare (2, stages, maxBlock, ! shortcuts().ownOversamplers);
        return os;
    };
    for (int k = 1; k <= 3; ++k)
    {
        // Factor k fills slot k - 1 for the audio and slot k + 2 for the external key, so 4x (k =
        // 2) uses slots 1 and 4.
        oversamplers[static_cast<std::size_t> (k - 1)] = makeOversampler (k);
        oversamplers[static_cast<std::size_t> (k + 2)] = makeOversampler (k);
    }

    // These ramps count samples at the host rate. The gains used inside the unit graph get theirs
    // in `selectFactor`, at the oversampled rate.
    const int ramp20Single = rampLength20msSingle (sampleRate);
    inputGain.setRampLength (ramp20Single);
    mixAmount.setRampLength (ramp20Single);
    dryAmount.setRampLength (ramp20Single);
    inputGain.snap();
    mixAmount.snap();
    dryAmount.snap();

    inputCopy.setSize (2, maxBlock);
    sidechainCopy.setSize (2, maxBlock);
    graphBuffer.setSize (2, maxBlock);
    wetPadDelay.setSize (2, delaySize);
    dryLatencyDelay.setSize (2, delaySize);
    lookaheadRing.setSize (2, ringSize);
    catchPerSample.assign (static_cast<std::size_t> (maxBlock), 0.0f);
    inputCopy.clear();
    sidechainCopy.clear();
    graphBuffer.clear();
    wetPadDelay.clear();
    dryLatencyDelay.clear();
    lookaheadRing.clear();

    ringWritePos = 0;
    wetPadWritePos = 0;
    dryLatencyWritePos = 0;
    catchHoldRemaining = 0;
    catchDb = 0.0f;
    // One-pole decay with a 60 ms time constant: at 48 kHz that is 2880 samples, a factor of about
    // 0.99965 per sample.
    catchReleaseCoef = static_cast<float> (std::exp (-1.0 / (0.06 * sampleRate)));

    outputMeterCoef = static_cast<float> (std::exp (-1.0 / (0.4 * sampleRate)));
    outputMeanSquare = 0.0f;

    inputLearnWindow = static_cast<std::int64_t> (3.0 * sampleRate);
    outputLearnSettle = static_cast<std::int64_t> (0.5 * sampleRate);
    outputLearnMeasure = static_cast<std::int64_t> (2.5 * sampleRate);

    trimGain.setRampLength (static_cast<int> (std::floor (sampleRate * 0.1)));
    unitBlendAmount.setRampLength (ramp20Single);
    unit2InputGain.setRampLength (ramp20Single);
    deltaAmount.setRampLength (static_cast<int> (std::floor (sampleRate * 0.02)));
    sideMixAmount.setRampLength (ramp20Single);
    trimGain.snap();
    unitBlendAmount.snap();
    unit2InputGain.snap();
    deltaAmount.snapTo (settings.delta ? 1.0f : 0.0f);
    sideMixAmount.snapTo (std::clamp (settings.sideMix, 0.0f, 1.0f));

    crossfadeRemaining = 0;
    pendingReserve = -1;

    autoGainInEnergy = 1.0e-6f;
    autoGainOutEnergy = 1.0e-6f;
    autoGainFactor = 1.0f;
    autoGainEnergyCoef = static_cast<float> (std::exp (-1.0 / (0.4 * sampleRate)));
    autoGainGlideCoef = static_cast<float> (std::exp (-1.0 / (0.25 * sampleRate)));

    // The address is mixed in so that two engines prepared at the same clock tick still get
    // different seeds.
    noiseRandom.setSeed (static_cast<juce::int64> (juce::Time::getHighResolutionTicks())
                         ^ static_cast<juce::int64> (reinterpret_cast<std::uintptr_t> (this)));
    noiseState = { 0.0f, 0.0f };

    // With -1 the call below cannot return early as a repeated record, and the factor and delays
    // are applied at once instead of waiting for a fade-out.
    factorLog2 = -1;
    setSettings (settings, offline);

    // `setSettings` has just moved the targets, so these are snapped again. Otherwise playback
    // would open with a ramp from the old values.
    inputGain.snap();
    mixAmount.snap();
    dryAmount.snap();
    unitBlendAmount.snap();
    unit2InputGain.snap();
    trimGain.snap();
}

void Engine::setNoiseSeed (std::int64_t seed) noexcept
{
    noiseRandom.setSeed (static_cast<juce::int64> (seed));
    // The leftover filter state would colour the first samples, so a repeatable run needs it
    // cleared along with the seed.
    noiseState = { 0.0f, 0.0f };
}

//==============================================================================
void Engine::setSettings (const Settings& incoming, bool isOffline) noexcept
{
    // Cleaned before the comparison below: NaN never equals itself, so a record holding one would
    // count as new on every block. The copy also matters when `prepare` passes in `settings`
    // itself.
    Settings next = sanitised (incoming);

    // The same record again changes nothing: every step below would find its
    // targets, units and factor as they are. This is what a resting engine
    // receives block after block.
    if (settingsStored && factorLog2 != -1 && isOffline == offline && next == settings && shortcuts().skipRepeatedSettings)
        return;
    unitsMayHaveMoved = true;
    structureHeldBack = false;

    if (settingsStored && differsStructurally (next, settings))
    {
        // Nonzero covers both an armed (-1) and a running crossfade.
        if (crossfadeRemaining != 0)
        {
            // One crossfade at a time: the held change arrives with the first
            // record after this crossfade ends, since every block brings one.
            next = withStructureOf (next, settings);
            // `settings` now keeps the old structure, so the same record sent again still differs
            // from it and gets past the early return.
            structureHeldBack = true;
        }
        else
        {
            // The copies take the units' running state and must be made before `configureUnits`
            // alters them. The old route is likewise read before `settings` is overwritten.
            prevUnit = unit;
            prevUnit2 = unit2;
            prevNukeUnit = nukeUnit;
            prevSideUnit = sideUnit;
            prevSideNukeUnit = sideNukeUnit;
            prevSide2Unit = side2Unit;
            prevRoute = routeFor (settings);
            crossfadeRemaining = -1;
        }
    }

    settingsStored = true;
    settings = next;
    offline = isOffline;

    retargetSmoothers();
    chooseFactorAndLatency();

    // A floor of -100 dB or below counts as no noise. A floor of -80 dB gives 3.76 * 0.0001 =
    // 0.000376.
    const auto& era = cal::eraRowFor (settings.unit.era);
    noiseLevel = settings.noise && era.noiseFloorDb > -100.0f
                   ? static_cast<float> (3.76 * std::pow (10.0, static_cast<double> (era.noiseFloorDb) / 20.0))
                   : 0.0f;
}

void Engine::retargetSmoothers() noexcept
{
    const auto& s = settings;
    const float offMain = cal::eraRowFor (s.unit.era).inputOffsetDb;
    const float off2 = cal::eraRowFor (s.era2).inputOffsetDb;

    inputGain.setTarget (dbToGain (cal::inputGainDb (s.inputDb, s.unit.era)));
    outputGain.setTarget (dbToGain (s.outputDb));
    mixAmount.setTarget (std::clamp (s.mix, 0.0f, 1.0f));
    // The bottom of the range is true silence, not -48 dB, and the top is held at +6 dB.
    dryAmount.setTarget (s.dryGainDb <= -48.0f ? 0.0f : dbToGain (std::min (s.dryGainDb, 6.0f)));
    deltaAmount.setTarget (s.delta ? 1.0f : 0.0f);
    nukeAmount.setTarget (std::clamp (s.nukeBlend, 0.0f, 1.0f));

    configureUnits();

    // Relative to the main input: with 24 dB main and 30 dB side the target is +6 dB, and equal
    // settings give unity.
    sideInputGain.setTarget (dbToGain (s.sideInputDb - s.inputDb));
    sideOutputGain.setTarget (dbToGain (s.sideOutputDb));
    sideMixAmount.setTarget (std::clamp (s.sideMix, 0.0f, 1.0f));

    // Relative to the side lane's unit 1 input, plus the difference between the two eras' input
    // offsets. While linked only that offset difference remains.
    side2InputGain.setTarget (dbToGain ((s.unitLinked ? 0.0f : s.side2InputDb - s.sideInputDb) + off2 - offMain));
    side2OutputGain.setTarget (dbToGain (s.side2OutputDb));
    unitBlendAmount.setTarget (std::clamp (s.unitBlend, 0.0f, 1.0f));
    unit2InputGain.setTarget (dbToGain ((s.unitLinked ? 0.0f : s.input2Db - s.inputDb) + off2 - offMain));
    unit2OutputGain.setTarget (dbToGain (s.unitLinked ? s.outputDb : s.output2Db));
    trimGain.setTarget (dbToGain (std::clamp (s.trimDb, -12.0f, 12.0f)));
}

// Derives the six records by copying, so a field not overridden follows its source. The order
// matters: u2 and s1 start from u1, and s2 starts from the finished u2, which gives it unit 2's
// era and sidechain filter.
void Engine::configureUnits() noexcept
{
    const auto& s = settings;

    FetUnit::Settings u1 = s.unit;
    u1.dualMono = s.stereoMode == indexOf (StereoMode::dualMono);

    FetUnit::Settings nuke = u1;
    // 15 sets four key bits (1 + 2 + 4 + 8). Clearing `colorOnly` keeps this layer compressing
    // even when unit 1 only adds colour.
    nuke.ratioMask = 15;
    nuke.colorOnly = false;

    FetUnit::Settings u2 = u1;
    u2.era = s.era2;
    if (! s.unitLinked)
    {
        u2.attackUs = s.unit2.attackUs;
        u2.releaseMs = s.unit2.releaseMs;
        u2.ratioMask = s.unit2.ratioMask;
        u2.scHpfHz = s.unit2.scHpfHz;
    }

    FetUnit::Settings s1 = u1;
    s1.attackUs = s.side.attackUs;
    s1.releaseMs = s.side.releaseMs;
    s1.ratioMask = s.side.ratioMask;

    FetUnit::Settings sideNuke = s1;
    sideNuke.ratioMask = 15;
    sideNuke.colorOnly = false;

    FetUnit::Settings s2 = u2;
    // While linked, unit 2's side lane follows unit 1's side lane, just as its main lane follows
    // unit 1.
    const auto& side2Source = s.unitLinked ? s.side : s.side2;
    s2.attackUs = side2Source.attackUs;
    s2.releaseMs = side2Source.releaseMs;
    s2.ratioMask = side2Source.ratioMask;

    unit.setSettings (u1);
    nukeUnit.setSettings (nuke);
    unit2.setSettings (u2);
    sideUnit.setSettings (s1);
    sideNukeUnit.setSettings (sideNuke);
    side2Unit.setSettings (s2);
}

//==============================================================================
int Engine::oversamplerLatency (int k) const noexcept
{
    if (k <= 0)
        return 0;

    const auto& os = oversamplers[static_cast<std::size_t> (std::min (k, 3) - 1)];
    // Rounded because the pads and delays are whole samples. A slot not yet built counts as no
    // latency.
    return os != nullptr ? nearestInt (static_cast<double> (os->getLatencyInSamples())) : 0;
}

// Works out the wanted factor, lookahead reserve and pad, then either applies them at once or
// leaves them pending behind a fade-out. While tracking, the factor and the delays stay at zero.
void Engine::chooseFactorAndLatency() noexcept
{
    const auto& s = settings;

    int reserve = 0, lookahead = 0, maxLat = 0, k = 0;
    // A factor's index among its choices is the factor's log2.
    const int liveIndex = std::clamp (s.os, indexOf (Oversampling::x1), indexOf (Oversampling::x4));
    const bool ownRenderFactor = s.osRender > indexOf (RenderOversampling::sameAsLive);
    const int renderIndex = ownRenderFactor ? std::min (s.osRender, indexOf (RenderOversampling::x8)) : liveIndex;

    if (! s.tracking)
    {
        if (s.catchMs > 0.0f)
        {
            // The reserve is a fixed 2 ms (96 samples at 48 kHz) whenever CATCH is on, so moving
            // its time changes only the lookahead inside it, not the latency. A time of 0.5 ms
            // looks 24 samples ahead, and one that rounds to zero still looks 1 ahead.
            reserve = nearestInt (0.002 * sampleRate);
            // Limited before the conversion, so that a huge CATCH time cannot
            // overflow the integer.
            const double c = std::nearbyint (static_cast<double> (s.catchMs) * 0.001 * sampleRate);
            lookahead = c > 0.0 ? static_cast<int> (std::min (static_cast<double> (reserve), c)) : 1;
        }

        // The larger of the live and render latencies is reported in both modes, so going offline
        // does not shift the track. The pad below makes up the difference: with latencies of 30
        // and 50 samples, the 30-sample factor gets a pad of 20.
        maxLat = std::max (oversamplerLatency (liveIndex), oversamplerLatency (renderIndex));

        if (offline && ownRenderFactor)
            k = renderIndex;
        else if (s.os > indexOf (Oversampling::x1))
            k = liveIndex;
    }

    const int pad = std::clamp (maxLat - oversamplerLatency (k), 0, delaySize - 1);
    pendingPad = pad;
    latencySamples = reserve + maxLat;

    const bool switchPending = pendingFactor != -1 || pendingReserve != -1;
    // The processed and the dry path move by a change of the pad (the render
    // factor changed while playing in real time): that jump would click, so
    // it waits for a fade-out like a factor switch.
    const bool delaysHold = pad == appliedPad && std::min (latencySamples, delaySize - 1) == appliedLatency;

    // Applied directly when no factor has been chosen yet or when nothing that could click has
    // changed. A new lookahead within the same reserve also lands here.
    if (factorLog2 == -1 || (k == factorLog2 && reserve == reserveSamples && delaysHold))
    {
        if (switchPending)
        {
            // Turned back before the switch landed: fade in from where the
            // fade-out had got to, with no silent gap.
            fadeInLength = fadeOutLength;
            // With 700 of 960 samples left in the fade-out, 260 remain of the fade-in, so both
            // stand at 700/960 and the level does not jump.
            fadeInRemaining = fadeOutLength - fadeOutRemaining;
        }
        pendingFactor = -1;
        fadeOutRemaining = 0;
        pendingReserve = -1;
        reserveSamples = reserve;
        lookaheadSamples = lookahead;
        appliedPad = pad;
        appliedLatency = std::min (latencySamples, delaySize - 1);
        selectFactor (k);
        return;
    }

    pendingFactor = k;
    pendingReserve = reserve;
    pendingLookahead = lookahead;
    // A fade-out already under way keeps its position and only its destination changes. Restarting
    // it would jump the level back up.
    if (! switchPending)
        fadeOutLength = fadeOutRemaining = std::max (1, nearestInt (0.02 * sampleRate));
}

void Engine::landPendingSwitch() noexcept
{
    // Nothing lands until the output has faded out, since moving the delays or preparing the units
    // is audible.
    if ((pendingFactor == -1 && pendingReserve == -1) || fadeOutRemaining > 0)
        return;

    if (pendingReserve != -1)
    {
        reserveSamples = pendingReserve;
        lookaheadSamples = pendingLookahead;
    }
    appliedPad = pendingPad;
    appliedLatency = std::min (latencySamples, delaySize - 1);

    const int before = factorLog2;
    if (pendingFactor != -1)
        selectFactor (pendingFactor);

    // A real factor change has already started a 30 ms fade-in in `selectFactor`. A switch of
    // delays alone needs its own, 20 ms long.
    if (factorLog2 == before)
        fadeInLength = fadeInRemaining = std::max (1, nearestInt (0.02 * sampleRate));

    pendingFactor = -1;
    pendingReserve = -1;
}

//==============================================================================
void Engine::selectFactor (int k) noexcept
{
    k = std::clamp (k, 0, 3);
    if (k == factorLog2)
        return;

    unitsMayHaveMoved = true;

    // The first selection follows `prepare`, with no earlier sound to fade in from.
    if (factorLog2 != -1)
        fadeInLength = fadeInRemaining = std::max (1, nearestInt (0.03 * sampleRate));

    // A crossfade cannot go on: the fading copies are not prepared for the new rate, only the six
    // live units are.
    crossfadeRemaining = 0;
    factorLog2 = k;
    const double rate = sampleRate * static_cast<double> (1 << k);

    for (FetUnit* u : { &unit, &nukeUnit, &unit2, &sideUnit, &sideNukeUnit, &side2Unit })
    {
        u->prepare (rate);
        const bool wanted = k != 0;
        if (u->oversampled != wanted)
        {
            u->oversampled = wanted;
            u->packLanes();
        }
    }

    // These gains step once per oversampled frame, so 20 ms at 4x takes four times as many steps
    // as at 1x.
    const int ramp = rampLength20msSingle (rate);
    for (EngineSmoother* sm : { &sideInputGain, &sideOutputGain, &side2InputGain, &side2OutputGain, &outputGain,
                                &unit2OutputGain, &nukeAmount })
        sm->setRampLength (ramp);

    const auto& s = settings;
    sideInputGain.snapTo (dbToGain (s.sideInputDb - s.inputDb));
    sideOutputGain.snapTo (dbToGain (s.sideOutputDb));
    // Snaps to the target `retargetSmoothers` has set, which already holds the era offsets and the
    // link state.
    side2InputGain.snap();
    side2OutputGain.snapTo (dbToGain (s.side2OutputDb));
    outputGain.snapTo (dbToGain (s.outputDb));
    unit2OutputGain.snapTo (dbToGain (s.unitLinked ? s.outputDb : s.output2Db));
    nukeAmount.snapTo (std::clamp (s.nukeBlend, 0.0f, 1.0f));

    // This pair may still hold signal from when it last ran, which would sound at the start of the
    // new factor. 1x uses no oversampler.
    if (k > 0)
        for (const int slot : { k - 1, k + 2 })
            if (auto& os = oversamplers[static_cast<std::size_t> (slot)])
                os->reset();
}
} // namespace torva::dsp
