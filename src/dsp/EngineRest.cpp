#include "dsp/Choices.h"
#include "dsp/Engine.h"

#include <algorithm>

namespace torva::dsp
{
using choices::DualUnit;
using choices::indexOf;
using choices::StereoMode;

void Engine::storeRestProbe() noexcept
{
    // Units that nothing has run or configured since the last copy still
    // equal it (apart from the counters that resting advances and the
    // comparison leaves out), so the copy is taken only after a change.
    if (unitsMayHaveMoved)
    {
        restProbe.units[0] = unit;
        restProbe.units[1] = nukeUnit;
        restProbe.units[2] = unit2;
        restProbe.units[3] = sideUnit;
        restProbe.units[4] = sideNukeUnit;
        restProbe.units[5] = side2Unit;
        unitsMayHaveMoved = false;
    }
    restProbe.catchDb = catchDb;
    restProbe.autoGainInEnergy = autoGainInEnergy;
    restProbe.autoGainOutEnergy = autoGainOutEnergy;
    restProbe.autoGainFactor = autoGainFactor;
    restProbe.catchHoldRemaining = catchHoldRemaining;
    restProbe.reserveSamples = reserveSamples;
    restProbe.lookaheadSamples = lookaheadSamples;
    restProbe.factorLog2 = factorLog2;
    restProbe.appliedPad = appliedPad;
    restProbe.appliedLatency = appliedLatency;
    restProbe.latencySamples = latencySamples;
}

bool Engine::restProbeHolds() const noexcept
{
    if (crossfadeRemaining != 0 || fadeInRemaining != 0 || fadeOutRemaining != 0 || pendingFactor != -1
        || pendingReserve != -1 || factorLog2 == -1)
        return false;

    if (noiseLevel > 0.0f || settings.autoGain || autoGainFactor != 1.0f)
        return false;

    if (! learnReset.load() && learnBusy())
        return false;

    for (const EngineSmoother* s : { &inputGain, &outputGain, &unit2OutputGain, &trimGain, &unit2InputGain, &dryAmount,
                                     &mixAmount, &nukeAmount, &unitBlendAmount, &deltaAmount })
        if (s->isRamping())
            return false;

    if (routeFor (settings).split)
        for (const EngineSmoother* s : { &sideInputGain, &sideOutputGain, &side2InputGain, &side2OutputGain, &sideMixAmount })
            if (s->isRamping())
                return false;

    const auto& p = restProbe;
    if (catchDb != p.catchDb || autoGainInEnergy != p.autoGainInEnergy || autoGainOutEnergy != p.autoGainOutEnergy
        || autoGainFactor != p.autoGainFactor || catchHoldRemaining != p.catchHoldRemaining
        || reserveSamples != p.reserveSamples || lookaheadSamples != p.lookaheadSamples || factorLog2 != p.factorLog2
        || appliedPad != p.appliedPad || appliedLatency != p.appliedLatency || latencySamples != p.latencySamples)
        return false;

    if (! unitsMayHaveMoved)
        return true;

    return unit.restsLike (p.units[0]) && nukeUnit.restsLike (p.units[1]) && unit2.restsLike (p.units[2])
        && sideUnit.restsLike (p.units[3]) && sideNukeUnit.restsLike (p.units[4]) && side2Unit.restsLike (p.units[5]);
}

void Engine::skipRestingBlock (int n) noexcept
{
    n = std::max (0, n);
    const int k = std::max (0, factorLog2);
    const std::int64_t frames = static_cast<std::int64_t> (n) << k;
    const auto& s = settings;

    const bool unit2Runs =
        (s.dualUnit == indexOf (DualUnit::serial) || s.dualUnit == indexOf (DualUnit::parallel)) && s.unit2On;
    const bool nukeRuns = nukeAmount.getTarget() > 0.0f;
    const bool splitRuns = s.stereoMode != indexOf (StereoMode::link) && s.stereoSplit;

    const auto advance = [frames] (FetUnit& u)
    {
        const std::int64_t d = std::max<std::int64_t> (1, u.glideCounter) - frames;
        // The counter runs 16 down to 1; the wrap keeps the phase in that range
        // however many samples were skipped.
        u.glideCounter = d > 0 ? static_cast<int> (d) : static_cast<int> ((((d - 1) % 16) + 16) % 16) + 1;

        if (u.compressing || u.colourTracking)
        {
            // Saturating just above the quiet threshold, as processing does:
            // only "longer than quietSamples" matters, and an unbounded count
            // would overflow after hours.
            const std::int64_t cap = static_cast<std::int64_t> (u.quietSamples) + 1;
            for (auto& q : u.quietCounter)
                q = static_cast<int> (std::min<std::int64_t> (static_cast<std::int64_t> (q) + frames, cap));
        }
    };

    advance (unit);
    if (unit2Runs)
        advance (unit2);
    if (nukeRuns)
        advance (nukeUnit);
    if (splitRuns)
    {
        advance (sideUnit);
        if (unit2Runs)
            advance (side2Unit);
        if (nukeRuns)
            advance (sideNukeUnit);
    }

    ringWritePos = (ringWritePos + n) & (ringSize - 1);
    wetPadWritePos = (wetPadWritePos + n) & (delaySize - 1);
    dryLatencyWritePos = (dryLatencyWritePos + n) & (delaySize - 1);

    // The meter decays exactly as it would while processing n silent samples,
    // so skipped and processed silence leave the same level behind.
    for (int i = 0; i < n && outputMeanSquare != 0.0f; ++i)
        outputMeanSquare = 0.0f + (outputMeanSquare - 0.0f) * outputMeterCoef;
    updateOutputLevel();

    grMain = 0.0f;
    grUnit2Block = 0.0f;
    grUnit2Db.store (0.0f, std::memory_order_relaxed);
}
} // namespace torva::dsp
