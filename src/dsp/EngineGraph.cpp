#include "dsp/Engine.h"
#include "dsp/EngineMath.h"

#include <algorithm>

namespace torva::dsp
{
using namespace engine_math;

// The graph runs once per oversampled frame: its steps are forced inline into
// the frame loop so that the frame's samples and gains stay in registers.
#define TORVA_GRAPH_HOT [[gnu::always_inline]] inline

namespace
{
/** A unit's reduction as the meters take it (see unitGainReductionDb),
    inlined because it is gathered several times per frame. */
[[gnu::always_inline]] inline float gainReductionOf (bool colourTracking, const std::array<float, 2>& laneGrDb) noexcept
{
    return colourTracking ? 0.0f : std::max (laneGrDb[0], laneGrDb[1]);
}

[[gnu::always_inline]] inline float gainReductionOf (const FetUnit& u) noexcept
{
    return gainReductionOf (u.colourTracking, u.laneGrDb);
}

/** Turns a left/right frame into mid and side in place, each half the sum
    and half the difference, so that decoding restores the frame exactly. */
[[gnu::always_inline]] inline void encodeMidSide (float& a, float& b) noexcept
{
    const float mid = (a + b) * 0.5f;
    const float side = (a - b) * 0.5f;
    a = mid;
    b = side;
}

/** Turns a mid/side frame back into left/right in place. */
[[gnu::always_inline]] inline void decodeMidSide (float& a, float& b) noexcept
{
    const float mid = a, side = b;
    a = mid + side;
    b = mid - side;
}
} // namespace

TORVA_GRAPH_HOT void Engine::processSampleGraph (GraphUnits units, const Route& route, const GraphGains& g, const float* keyPair,
                                 float cv, bool twoChannels, float& x0, float& x1, bool gather) noexcept
{
    const bool ms = route.midSide && twoChannels;

    float key[2] {};
    const float* keyIn = nullptr;
    if (keyPair != nullptr)
    {
        key[0] = keyPair[0];
        key[1] = keyPair[1];
        if (ms)
            encodeMidSide (key[0], key[1]);
        keyIn = key;
    }

    if (ms)
        encodeMidSide (x0, x1);

    runGraphFrame (units, route, g, keyIn, cv, route.split && twoChannels, x0, x1, gather);

    if (ms)
        decodeMidSide (x0, x1);
}

[[gnu::always_inline]] inline Engine::GraphGains::PerUnit Engine::GraphGains::perUnit (const Route& route,
                                                                                     bool pairMode) const noexcept
{
    // Unit 2 applies the main output gain after a linked serial unit 1, so
    // unit 1's side lane keeps only its ratio to it (none when that gain is 0).
    const bool serialLinked = route.serial && route.unitLinked;
    return { serialLinked ? 1.0f : output,
             serialLinked ? (output > 0.0f ? sideOutput / output : 0.0f) : sideOutput,
             route.unitLinked ? output : unit2Output,
             route.unitLinked ? (route.serial ? output : sideOutput) : side2Output,
             pairMode ? side2Input : unit2Input };
}

TORVA_GRAPH_HOT void Engine::runGraphFrame (GraphUnits u, const Route& route, const GraphGains& g, const float* key,
                                            float cv, bool pairMode, float& x0, float& x1, bool gather) noexcept
{
    if (pairMode)
        x1 *= g.sideInput;

    const float dry0 = x0, dry1 = x1;
    const float* key0 = key != nullptr ? key : nullptr;
    const float* key1 = key != nullptr ? key + 1 : nullptr;
    const auto unitGains = g.perUnit (route, pairMode);

    // The NUKE layer works on the dry frame, independent of unit 1 and unit 2.
    const bool nukeOn = g.nuke > 0.0f;
    float q0 = dry0, q1 = dry1;
    bool nukeDone = false;

    if (pairMode)
    {
        if (nukeOn)
        {
            // Unit 1's pair and the NUKE pair share one colour pass.
            u.u1.processTwoPairs (u.s1, x0, x1, unitGains.unit1Output, unitGains.unit1SideOutput, key0, key1, u.nk, u.snk, q0, q1, g.output,
                                  g.sideOutput, nullptr, nullptr, cv);
            nukeDone = true;
        }
        else
        {
            u.u1.processPair (u.s1, x0, x1, unitGains.unit1Output, unitGains.unit1SideOutput, key0, key1, cv);
        }
    }
    else
    {
        u.u1.processFrame (x0, x1, unitGains.unit1Output, key, cv);
    }

    const float g2 = unitGains.unit2Output;
    const float gS2 = unitGains.unit2SideOutput;
    const float j1 = unitGains.unit2SideInput;

    const auto runUnit2 = [&] (float& a, float& b)
    {
        if (pairMode)
            u.u2.processPair (u.s2, a, b, g2, gS2, key0, key1, cv);
        else
            u.u2.processFrame (a, b, g2, key, cv);

        if (gather)
        {
            if (pairMode)
                grUnit2Block = std::max (grUnit2Block, gainReductionOf (u.s2));
            grUnit2Block = std::max (grUnit2Block, gainReductionOf (u.u2));
        }
    };

    if (route.serial)
    {
        x0 *= g.unit2Input;
        x1 *= j1;
        runUnit2 (x0, x1);
    }

    if (route.parallel)
    {
        float p0 = g.unit2Input * dry0, p1 = j1 * dry1;
        runUnit2 (p0, p1);
        x0 += g.unitBlend * (p0 - x0);
        x1 += g.unitBlend * (p1 - x1);
    }

    if (nukeOn)
    {
        if (! nukeDone)
            u.nk.processFrame (q0, q1, g.output, key, cv);
        x0 += g.nuke * (q0 - x0);
        x1 += g.nuke * (q1 - x1);
        if (gather)
        {
            if (pairMode)
                grMain = std::max (grMain, g.nuke * gainReductionOf (u.snk));
            grMain = std::max (grMain, g.nuke * gainReductionOf (u.nk));
        }
    }

    if (route.scListen)
    {
        x0 = u.u1.keySignal[0];
        x1 = pairMode ? u.s1.keySignal[1] : u.u1.keySignal[1];
    }

    if (gather)
    {
        grMain = std::max (grMain, std::max (cv, gainReductionOf (u.u1)));
        if (pairMode)
            grMain = std::max (grMain, std::max (cv, gainReductionOf (u.s1)));
    }
}
void Engine::processUpsampledBlock (float* ch0, float* ch1, int numSamples, const float* key0, const float* key1,
                                    bool twoChannels) noexcept
{
    const int k = std::max (0, factorLog2);

    if (crossfadeRemaining == -1)
        crossfadeLength = crossfadeRemaining = std::max (1, nearestInt (static_cast<double> (1 << k) * sampleRate * 0.02));

    const Route route = routeFor (settings);
    const bool catchOn = reserveSamples > 0;
    const GraphUnits live { unit, unit2, nukeUnit, sideUnit, side2Unit, sideNukeUnit };
    const GraphUnits fading { prevUnit, prevUnit2, prevNukeUnit, prevSideUnit, prevSide2Unit, prevSideNukeUnit };

    // While no gain of the graph ramps, every next() of the block would
    // return its target and change nothing: the frames then read one set.
    const bool steady = ! outputGain.isRamping() && ! unit2OutputGain.isRamping() && ! unit2InputGain.isRamping()
                     && ! unitBlendAmount.isRamping() && ! nukeAmount.isRamping() && ! sideInputGain.isRamping()
                     && ! sideOutputGain.isRamping() && ! side2InputGain.isRamping() && ! side2OutputGain.isRamping();
    const GraphGains steadyGains { outputGain.getTarget(), unit2OutputGain.getTarget(), unit2InputGain.getTarget(),
                                   unitBlendAmount.getTarget(), nukeAmount.getTarget(), sideInputGain.getTarget(),
                                   sideOutputGain.getTarget(), side2InputGain.getTarget(), side2OutputGain.getTarget() };

    // With nothing ramping or fading, the units run two frames at a time,
    // with the same steps per frame as the full graph.
    if (steady && crossfadeRemaining == 0 && ! benchmarkBaseline)
    {
        processSteadyBlock (ch0, ch1, numSamples, key0, key1, twoChannels, route, steadyGains);
        return;
    }

    for (int j = 0; j < numSamples; ++j)
    {
        const float cv = catchOn ? catchPerSample[static_cast<std::size_t> (j >> k)] : 0.0f;
        const float x0 = ch0[j];
        const float x1 = twoChannels ? ch1[j] : x0;

        float keyPair[2] {};
        const float* key = nullptr;
        if (key0 != nullptr)
        {
            keyPair[0] = key0[j];
            keyPair[1] = key1[j];
            key = keyPair;
        }

        const bool sideGains = route.split || (crossfadeRemaining > 0 && prevRoute.split);
        GraphGains g {};
        if (steady)
        {
            g = steadyGains;
            if (! sideGains)
                g.sideInput = g.sideOutput = g.side2Input = g.side2Output = 1.0f;
        }
        else
        {
            g.output = outputGain.next();
            g.unit2Output = unit2OutputGain.next();
            g.unit2Input = unit2InputGain.next();
            g.unitBlend = unitBlendAmount.next();
            g.nuke = nukeAmount.next();
            if (sideGains)
            {
                g.sideInput = sideInputGain.next();
                g.sideOutput = sideOutputGain.next();
                g.side2Input = side2InputGain.next();
                g.side2Output = side2OutputGain.next();
            }
            else
            {
                g.sideInput = g.sideOutput = g.side2Input = g.side2Output = 1.0f;
            }
        }

        float l0 = x0, l1 = x1;
        processSampleGraph (live, route, g, key, cv, twoChannels, l0, l1, true);

        if (crossfadeRemaining > 0)
        {
            float p0 = x0, p1 = x1;
            processSampleGraph (fading, prevRoute, g, key, cv, twoChannels, p0, p1, false);
            const float a = 1.0f - static_cast<float> (crossfadeRemaining) / static_cast<float> (crossfadeLength);
            l0 = p0 + a * (l0 - p0);
            l1 = p1 + a * (l1 - p1);
            --crossfadeRemaining;
        }

        ch0[j] = l0;
        if (twoChannels)
            ch1[j] = l1;
        else
            ch1[j] = l0;
    }
}

void Engine::processSteadyBlock (float* ch0, float* ch1, int numSamples, const float* key0, const float* key1,
                                 bool twoChannels, const Route& route, const GraphGains& g) noexcept
{
    const int k = std::max (0, factorLog2);
    const bool catchOn = reserveSamples > 0;
    const bool ms = route.midSide && twoChannels;
    const bool pairMode = route.split && twoChannels;
    const bool unit2On = route.serial || route.parallel;
    const bool nukeOn = g.nuke > 0.0f;
    const auto [unit1Output, unit1SideOutput, unit2Output, unit2SideOutput, unit2SideInput] = g.perUnit (route, pairMode);

    // One frame on its way through the graph: its samples (mid and side on
    // an M-S route), the dry copy, unit 2's parallel lanes, the NUKE lanes.
    struct Frame
    {
        float x0, x1, cv;
        float keyPair[2];
        const float* key;
        float dry0, dry1, p0, p1, q0, q1;
    };
    const auto readFrame = [&] (int j, Frame& f) noexcept
    {
        f.x0 = ch0[j];
        f.x1 = twoChannels ? ch1[j] : f.x0;
        f.cv = catchOn ? catchPerSample[static_cast<std::size_t> (j >> k)] : 0.0f;
        f.key = nullptr;
        if (key0 != nullptr)
        {
            f.keyPair[0] = key0[j];
            f.keyPair[1] = key1[j];
            if (ms)
                encodeMidSide (f.keyPair[0], f.keyPair[1]);
            f.key = f.keyPair;
        }
        if (ms)
            encodeMidSide (f.x0, f.x1);
        if (pairMode)
            f.x1 *= g.sideInput;
        f.dry0 = f.q0 = f.x0;
        f.dry1 = f.q1 = f.x1;
    };
    const auto laneKey = [] (const Frame& f, int lane) noexcept { return f.key != nullptr ? f.key + lane : nullptr; };
    const auto stateOf = [] (const FetUnit& main, const FetUnit& side) noexcept
    {
        return FetUnit::PairFirstFrame { { main.laneGrDb, main.keySignal }, { side.laneGrDb, side.keySignal } };
    };
    const auto reductionOf = [] (const FetUnit& u, const FetUnit::FirstFrame& state) noexcept
    {
        return gainReductionOf (u.colourTracking, state.laneGrDb);
    };
    // The meters gather each frame's reductions in the full graph's order.
    const auto writeFrame = [&] (int j, Frame& f, const FetUnit::PairFirstFrame& one, const FetUnit::PairFirstFrame& two,
                                 const FetUnit::PairFirstFrame& layer) noexcept
    {
        if (unit2On)
        {
            if (pairMode)
                grUnit2Block = std::max (grUnit2Block, reductionOf (side2Unit, two.side));
            grUnit2Block = std::max (grUnit2Block, reductionOf (unit2, two.main));
        }
        if (nukeOn)
        {
            f.x0 += g.nuke * (f.q0 - f.x0);
            f.x1 += g.nuke * (f.q1 - f.x1);
            if (pairMode)
                grMain = std::max (grMain, g.nuke * reductionOf (sideNukeUnit, layer.side));
            grMain = std::max (grMain, g.nuke * reductionOf (nukeUnit, layer.main));
        }
        if (route.scListen)
        {
            f.x0 = one.main.keySignal[0];
            f.x1 = pairMode ? one.side.keySignal[1] : one.main.keySignal[1];
        }
        grMain = std::max (grMain, std::max (f.cv, reductionOf (unit, one.main)));
        if (pairMode)
            grMain = std::max (grMain, std::max (f.cv, reductionOf (sideUnit, one.side)));

        if (ms)
            decodeMidSide (f.x0, f.x1);
        ch0[j] = f.x0;
        ch1[j] = twoChannels ? f.x1 : f.x0;
    };
    // Two frames through one unit, or one split pair.
    const auto runUnit = [&] (FetUnit& u, FetUnit& side, float& a0, float& a1, float& b0, float& b1, float output,
                              float sideOutput, const Frame& a, const Frame& b) noexcept
    {
        if (pairMode)
            return u.processPairFrames (side, a0, a1, b0, b1, output, sideOutput, laneKey (a, 0), laneKey (a, 1),
                                        laneKey (b, 0), laneKey (b, 1), a.cv, b.cv);
        const auto first = u.processFramePair (a0, a1, b0, b1, output, a.key, b.key, a.cv, b.cv);
        return FetUnit::PairFirstFrame { first, first };
    };

    // Two frames at a time: each unit runs the parts of them that do not
    // wait for its detector in one pass. The units share no state, so each
    // may take both frames before the next unit does.
    int j = 0;
    for (; j + 1 < numSamples; j += 2)
    {
        Frame a, b;
        readFrame (j, a);
        readFrame (j + 1, b);
        FetUnit::PairFirstFrame one {}, two {}, layer {};
        if (pairMode && nukeOn)
        {
            // Unit 1's pair and the NUKE pair already share one colour pass
            // per frame.
            for (auto* f : { &a, &b })
            {
                unit.processTwoPairs (sideUnit, f->x0, f->x1, unit1Output, unit1SideOutput, laneKey (*f, 0), laneKey (*f, 1),
                                      nukeUnit, sideNukeUnit, f->q0, f->q1, g.output, g.sideOutput, nullptr, nullptr, f->cv);
                if (f == &a)
                {
                    one = stateOf (unit, sideUnit);
                    layer = stateOf (nukeUnit, sideNukeUnit);
                }
            }
        }
        else
        {
            one = runUnit (unit, sideUnit, a.x0, a.x1, b.x0, b.x1, unit1Output, unit1SideOutput, a, b);
            if (nukeOn)
                layer = runUnit (nukeUnit, sideNukeUnit, a.q0, a.q1, b.q0, b.q1, g.output, g.output, a, b);
        }

        if (route.serial)
        {
            for (auto* f : { &a, &b })
            {
                f->x0 *= g.unit2Input;
                f->x1 *= unit2SideInput;
            }
            two = runUnit (unit2, side2Unit, a.x0, a.x1, b.x0, b.x1, unit2Output, unit2SideOutput, a, b);
        }
        if (route.parallel)
        {
            for (auto* f : { &a, &b })
            {
                f->p0 = g.unit2Input * f->dry0;
                f->p1 = unit2SideInput * f->dry1;
            }
            two = runUnit (unit2, side2Unit, a.p0, a.p1, b.p0, b.p1, unit2Output, unit2SideOutput, a, b);
            for (auto* f : { &a, &b })
            {
                f->x0 += g.unitBlend * (f->p0 - f->x0);
                f->x1 += g.unitBlend * (f->p1 - f->x1);
            }
        }

        writeFrame (j, a, one, two, layer);
        writeFrame (j + 1, b, stateOf (unit, sideUnit), stateOf (unit2, side2Unit), stateOf (nukeUnit, sideNukeUnit));
    }

    if (j < numSamples)
    {
        const GraphUnits live { unit, unit2, nukeUnit, sideUnit, side2Unit, sideNukeUnit };
        float keyPair[2] { key0 != nullptr ? key0[j] : 0.0f, key0 != nullptr ? key1[j] : 0.0f };
        float x0 = ch0[j];
        float x1 = twoChannels ? ch1[j] : x0;
        processSampleGraph (live, route, g, key0 != nullptr ? keyPair : nullptr,
                            catchOn ? catchPerSample[static_cast<std::size_t> (j >> k)] : 0.0f, twoChannels, x0, x1, true);
        ch0[j] = x0;
        ch1[j] = twoChannels ? x1 : x0;
    }
}
} // namespace torva::dsp
