#include "dsp/Engine.h"
#include "dsp/EngineMath.h"

#include <algorithm>

namespace torva::dsp
{
using namespace engine_math;

// The graph runs once per oversampled frame (or pair of frames): its steps
// are forced inline into the frame loop so that the frames' samples and
// gains stay in registers.
#define TORVA_GRAPH_HOT [[gnu::always_inline]] inline

/** One or two successive frames on their way through the unit graph: their
    samples (mid and side on an M-S route), the CATCH reduction and the
    external key of each. */
template <int frames>
struct Engine::GraphFrames
{
    static_assert (frames == 1 || frames == 2);

    float x0[frames];
    float x1[frames];
    float cv[frames];
    float key[frames][2];
    bool keyed;

    // On the way through: the dry frames and the NUKE layer's frames.
    float dry0[frames], dry1[frames];
    float q0[frames], q1[frames];

    /** Frame i's key for a whole unit (two floats), or null for the internal key. */
    const float* keyOf (int i) const noexcept { return keyed ? key[i] : nullptr; }
    /** Frame i's key for one lane of a split pair (one float), or null. */
    const float* laneKeyOf (int i, int lane) const noexcept { return keyed ? key[i] + lane : nullptr; }
};

/** What each unit of the graph held after the first of two frames (see
    stateAfter); kept apart from the frames, whose samples the units take by
    reference, so that what one frame never reads costs nothing. */
struct Engine::GraphStates
{
    FetUnit::PairFirstFrame unit1 {}, unit2 {}, layer {};
};

/** Where the graph reads and writes a block: the (oversampled) channels, the
    external key's channels or null, the CATCH reduction of each base-rate
    sample or null, and the factor that maps a frame to that sample. */
struct Engine::GraphBlock
{
    float* ch0;
    float* ch1;
    const float* key0;
    const float* key1;
    const float* catchDb;
    int factorLog2;
    bool twoChannels;

    template <int frames>
    TORVA_GRAPH_HOT GraphFrames<frames> read (int j) const noexcept
    {
        GraphFrames<frames> f;
        f.keyed = key0 != nullptr;
        for (int i = 0; i < frames; ++i)
        {
            f.x0[i] = ch0[j + i];
            f.x1[i] = twoChannels ? ch1[j + i] : f.x0[i];
            f.cv[i] = catchDb != nullptr ? catchDb[(j + i) >> factorLog2] : 0.0f;
            f.key[i][0] = f.keyed ? key0[j + i] : 0.0f;
            f.key[i][1] = f.keyed ? key1[j + i] : 0.0f;
        }
        return f;
    }

    template <int frames>
    TORVA_GRAPH_HOT void write (int j, const GraphFrames<frames>& f) const noexcept
    {
        for (int i = 0; i < frames; ++i)
        {
            ch0[j + i] = f.x0[i];
            ch1[j + i] = twoChannels ? f.x1[i] : f.x0[i];
        }
    }
};

namespace
{
/** A unit's reduction as the meters take it (see unitGainReductionDb),
    inlined because it is gathered several times per frame. */
[[gnu::always_inline]] inline float gainReductionOf (bool colourTracking, const std::array<float, 2>& laneGrDb) noexcept
{
    return colourTracking ? 0.0f : std::max (laneGrDb[0], laneGrDb[1]);
}

/** The reductions and keys a unit (and its side unit) hold now. */
[[gnu::always_inline]] inline FetUnit::PairFirstFrame stateOf (const FetUnit& main, const FetUnit& side) noexcept
{
    return { { main.laneGrDb, main.keySignal }, { side.laneGrDb, side.keySignal } };
}

/** What the meters and the key listen read of a unit (and its side unit)
    after frame i of `frames`: after the last frame, the units' own state;
    after the first of two, what the two-frame call gave back. */
template <int frames>
[[gnu::always_inline]] inline FetUnit::PairFirstFrame stateAfter (int i, const FetUnit::PairFirstFrame& first,
                                                                   const FetUnit& main, const FetUnit& side) noexcept
{
    return i + 1 < frames ? first : stateOf (main, side);
}

/** The frames through one unit on both lanes, or through a split pair (the
    unit on lane 0, `side` on lane 1). Gives the state after the first of
    two frames. */
template <int frames, typename Frames>
[[gnu::always_inline]] inline FetUnit::PairFirstFrame runUnit (FetUnit& u, FetUnit& side, bool pairMode,
                                                                float (&a)[frames], float (&b)[frames], float output,
                                                                float sideOutput, const Frames& f) noexcept
{
    if constexpr (frames == 1)
    {
        if (pairMode)
            u.processPair (side, a[0], b[0], output, sideOutput, f.laneKeyOf (0, 0), f.laneKeyOf (0, 1), f.cv[0]);
        else
            u.processFrame (a[0], b[0], output, f.keyOf (0), f.cv[0]);
        return {};
    }
    else
    {
        if (pairMode)
            return u.processPairFrames (side, a[0], b[0], a[1], b[1], output, sideOutput, f.laneKeyOf (0, 0),
                                        f.laneKeyOf (0, 1), f.laneKeyOf (1, 0), f.laneKeyOf (1, 1), f.cv[0], f.cv[1]);
        const auto first = u.processFramePair (a[0], b[0], a[1], b[1], output, f.keyOf (0), f.keyOf (1), f.cv[0], f.cv[1]);
        return { first, first };
    }
}
} // namespace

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

template <int frames>
TORVA_GRAPH_HOT void Engine::runGraph (GraphUnits u, const Route& route, const GraphGains& g, bool twoChannels,
                                       GraphFrames<frames>& f, bool gather) noexcept
{
    // In pair mode (a split record on two channels) each unit serves lane 0
    // and its side unit lane 1; otherwise each unit takes both.
    const bool ms = route.midSide && twoChannels;
    const bool pairMode = route.split && twoChannels;

    // The NUKE layer works on the dry frames, independent of unit 1 and unit 2.
    for (int i = 0; i < frames; ++i)
    {
        if (ms)
        {
            if (f.keyed)
                encodeMidSide (f.key[i][0], f.key[i][1]);
            encodeMidSide (f.x0[i], f.x1[i]);
        }
        if (pairMode)
            f.x1[i] *= g.sideInput;
        f.dry0[i] = f.q0[i] = f.x0[i];
        f.dry1[i] = f.q1[i] = f.x1[i];
    }

    const auto states = runGraphUnits (u, route, g, pairMode, f);
    leaveGraph (u, route, g, pairMode, f, states, gather);

    if (ms)
        for (int i = 0; i < frames; ++i)
            decodeMidSide (f.x0[i], f.x1[i]);
}

template <int frames>
TORVA_GRAPH_HOT Engine::GraphStates Engine::runGraphUnits (GraphUnits u, const Route& route, const GraphGains& g,
                                                           bool pairMode, GraphFrames<frames>& f) noexcept
{
    GraphStates states;
    // The units share no state, so each may take all the frames before the
    // next one does.
    const auto gains = g.perUnit (route, pairMode);
    if (pairMode && g.nuke > 0.0f)
    {
        // Unit 1's pair and the NUKE pair share one colour pass per frame.
        for (int i = 0; i < frames; ++i)
        {
            const FetUnit::SecondPair layerPair { u.nk, u.snk, f.q0[i], f.q1[i], g.output, g.sideOutput, nullptr, nullptr };
            u.u1.processPair (u.s1, f.x0[i], f.x1[i], gains.unit1Output, gains.unit1SideOutput, f.laneKeyOf (i, 0),
                              f.laneKeyOf (i, 1), f.cv[i], &layerPair);
            if (i + 1 < frames)
            {
                states.unit1 = stateOf (u.u1, u.s1);
                states.layer = stateOf (u.nk, u.snk);
            }
        }
    }
    else
    {
        states.unit1 = runUnit<frames> (u.u1, u.s1, pairMode, f.x0, f.x1, gains.unit1Output, gains.unit1SideOutput, f);
        if (g.nuke > 0.0f)
            states.layer = runUnit<frames> (u.nk, u.snk, false, f.q0, f.q1, g.output, g.output, f);
    }

    if (route.serial)
    {
        for (int i = 0; i < frames; ++i)
        {
            f.x0[i] *= g.unit2Input;
            f.x1[i] *= gains.unit2SideInput;
        }
        states.unit2 = runUnit<frames> (u.u2, u.s2, pairMode, f.x0, f.x1, gains.unit2Output, gains.unit2SideOutput, f);
    }
    if (route.parallel)
    {
        float p0[frames], p1[frames];
        for (int i = 0; i < frames; ++i)
        {
            p0[i] = g.unit2Input * f.dry0[i];
            p1[i] = gains.unit2SideInput * f.dry1[i];
        }
        states.unit2 = runUnit<frames> (u.u2, u.s2, pairMode, p0, p1, gains.unit2Output, gains.unit2SideOutput, f);
        for (int i = 0; i < frames; ++i)
        {
            f.x0[i] += g.unitBlend * (p0[i] - f.x0[i]);
            f.x1[i] += g.unitBlend * (p1[i] - f.x1[i]);
        }
    }
    return states;
}

template <int frames>
TORVA_GRAPH_HOT void Engine::leaveGraph (GraphUnits u, const Route& route, const GraphGains& g, bool pairMode,
                                         GraphFrames<frames>& f, const GraphStates& states, bool gather) noexcept
{
    // Frame by frame: the NUKE blend, the key listen and the meters, which
    // gather each frame's reductions in the graph's order.
    const bool unit2On = route.serial || route.parallel;
    for (int i = 0; i < frames; ++i)
    {
        const auto first = stateAfter<frames> (i, states.unit1, u.u1, u.s1);
        if (gather && unit2On)
        {
            const auto second = stateAfter<frames> (i, states.unit2, u.u2, u.s2);
            if (pairMode)
                grUnit2Block = std::max (grUnit2Block, gainReductionOf (u.s2.colourTracking, second.side.laneGrDb));
            grUnit2Block = std::max (grUnit2Block, gainReductionOf (u.u2.colourTracking, second.main.laneGrDb));
        }
        if (g.nuke > 0.0f)
        {
            f.x0[i] += g.nuke * (f.q0[i] - f.x0[i]);
            f.x1[i] += g.nuke * (f.q1[i] - f.x1[i]);
            if (gather)
            {
                const auto nuke = stateAfter<frames> (i, states.layer, u.nk, u.snk);
                if (pairMode)
                    grMain = std::max (grMain, g.nuke * gainReductionOf (u.snk.colourTracking, nuke.side.laneGrDb));
                grMain = std::max (grMain, g.nuke * gainReductionOf (u.nk.colourTracking, nuke.main.laneGrDb));
            }
        }
        if (route.scListen)
        {
            f.x0[i] = first.main.keySignal[0];
            f.x1[i] = pairMode ? first.side.keySignal[1] : first.main.keySignal[1];
        }
        if (gather)
        {
            grMain = std::max (grMain, std::max (f.cv[i], gainReductionOf (u.u1.colourTracking, first.main.laneGrDb)));
            if (pairMode)
                grMain = std::max (grMain, std::max (f.cv[i], gainReductionOf (u.s1.colourTracking, first.side.laneGrDb)));
        }
    }
}

void Engine::processUpsampledBlock (float* ch0, float* ch1, int numSamples, const float* key0, const float* key1,
                                    bool twoChannels) noexcept
{
    const int k = std::max (0, factorLog2);

    if (crossfadeRemaining == -1)
        crossfadeLength = crossfadeRemaining = std::max (1, nearestInt (static_cast<double> (1 << k) * sampleRate * 0.02));

    const Route route = routeFor (settings);
    const GraphBlock block { ch0, ch1, key0, key1, reserveSamples > 0 ? catchPerSample.data() : nullptr, k, twoChannels };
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

    if (steady && crossfadeRemaining == 0)
    {
        // Nothing ramps or fades: the units may take two frames at a time.
        int j = 0;
        if (shortcuts().twoFramesAtOnce)
        {
            for (; j + 1 < numSamples; j += 2)
            {
                auto f = block.read<2> (j);
                runGraph (live, route, steadyGains, twoChannels, f, true);
                block.write (j, f);
            }
        }
        for (; j < numSamples; ++j)
        {
            auto f = block.read<1> (j);
            runGraph (live, route, steadyGains, twoChannels, f, true);
            block.write (j, f);
        }
        return;
    }

    for (int j = 0; j < numSamples; ++j)
    {
        // The side lanes' gains move only while a split graph runs.
        const bool sideGains = route.split || (crossfadeRemaining > 0 && prevRoute.split);
        GraphGains g = steadyGains;
        if (! steady)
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
        }
        if (! sideGains)
            g.sideInput = g.sideOutput = g.side2Input = g.side2Output = 1.0f;

        const auto input = block.read<1> (j);
        auto f = input;
        runGraph (live, route, g, twoChannels, f, true);

        if (crossfadeRemaining > 0)
        {
            auto p = input;
            runGraph (fading, prevRoute, g, twoChannels, p, false);
            const float a = 1.0f - static_cast<float> (crossfadeRemaining) / static_cast<float> (crossfadeLength);
            f.x0[0] = p.x0[0] + a * (f.x0[0] - p.x0[0]);
            f.x1[0] = p.x1[0] + a * (f.x1[0] - p.x1[0]);
            --crossfadeRemaining;
        }
        block.write (j, f);
    }
}
} // namespace torva::dsp
