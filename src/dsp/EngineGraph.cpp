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

    /** One frame: its two lanes, its CATCH reduction and key, and on the way
        through its dry copy, its NUKE layer's lanes and unit 2's parallel
        lanes. Each frame's values sit together, as the units write them
        one by one: a read across two frames would wait for both writes. */
    struct Frame
    {
        float x0, x1;
        float cv;
        float key[2];
        float dry0, dry1;
        float q0, q1;
        float p0, p1;
    };

    Frame frame[frames];
    bool keyed;

    /** Frame i's key for a whole unit (two floats), or null for the internal key. */
    const float* keyOf (int i) const noexcept { return keyed ? frame[i].key : nullptr; }
    /** Frame i's key for one lane of a split pair (one float), or null. */
    const float* laneKeyOf (int i, int lane) const noexcept { return keyed ? frame[i].key + lane : nullptr; }
};

/** What each unit of the graph held after the first of two frames (see
    stateAfter); kept apart from the frames, whose samples the units take by
    reference, so that what one frame never reads costs nothing. Left
    unset, as clearing it would cost a fill on every pair of frames: a
    member is written by the unit it belongs to after the first of two
    frames (the side halves only in pair mode), and read only when that
    unit ran. */
struct Engine::GraphStates
{
    FetUnit::PairFirstFrame unit1, unit2, layer;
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
            auto& x = f.frame[i];
            x.x0 = ch0[j + i];
            x.x1 = twoChannels ? ch1[j + i] : x.x0;
            x.cv = catchDb != nullptr ? catchDb[(j + i) >> factorLog2] : 0.0f;
            x.key[0] = f.keyed ? key0[j + i] : 0.0f;
            x.key[1] = f.keyed ? key1[j + i] : 0.0f;
        }
        return f;
    }

    template <int frames>
    TORVA_GRAPH_HOT void write (int j, const GraphFrames<frames>& f) const noexcept
    {
        for (int i = 0; i < frames; ++i)
        {
            ch0[j + i] = f.frame[i].x0;
            ch1[j + i] = twoChannels ? f.frame[i].x1 : f.frame[i].x0;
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

/** A unit's reductions and keys after a frame, where they lie: in the unit,
    or in what a two-frame call gave back. */
struct StateRef
{
    const std::array<float, 2>& laneGrDb;
    const std::array<float, 2>& keySignal;
};

/** The same of a unit and its side unit. */
struct PairStateRef
{
    StateRef main, side;
};

/** What the meters and the key listen read of a unit (and its side unit)
    after frame i of `frames`: after the last frame, the units' own state;
    after the first of two, what the two-frame call gave back. Referred to,
    not copied: a copy of the whole record would load it in wider pieces
    than the call stored it in, and such a load waits until those stores
    have landed; each read loads just the float it needs. */
template <int frames>
[[gnu::always_inline]] inline PairStateRef stateAfter (int i, const FetUnit::PairFirstFrame& first, const FetUnit& main,
                                                      const FetUnit& side) noexcept
{
    if (i + 1 < frames)
        return { { first.main.laneGrDb, first.main.keySignal }, { first.side.laneGrDb, first.side.keySignal } };
    return { { main.laneGrDb, main.keySignal }, { side.laneGrDb, side.keySignal } };
}

/** The frames through one unit on both lanes, or through a split pair (the
    unit on lane 0, `side` on lane 1): lanes a and b of each frame, in
    place. Of two frames, the state after the first goes straight into
    `first` (only its `main` half outside pair mode), for the same reason
    stateAfter copies nothing. */
template <int frames, typename Frames>
[[gnu::always_inline]] inline void runUnit (FetUnit& u, FetUnit& side, bool pairMode, Frames& f,
                                            float Frames::Frame::*a, float Frames::Frame::*b, float output,
                                            float sideOutput, [[maybe_unused]] FetUnit::PairFirstFrame& first) noexcept
{
    auto& x = f.frame[0];
    if constexpr (frames == 1)
    {
        if (pairMode)
            u.processPair (side, x.*a, x.*b, output, sideOutput, f.laneKeyOf (0, 0), f.laneKeyOf (0, 1), x.cv);
        else
            u.processFrame (x.*a, x.*b, output, f.keyOf (0), x.cv);
    }
    else
    {
        auto& y = f.frame[1];
        if (pairMode)
            first = u.processPairFrames (side, x.*a, x.*b, y.*a, y.*b, output, sideOutput, f.laneKeyOf (0, 0),
                                         f.laneKeyOf (0, 1), f.laneKeyOf (1, 0), f.laneKeyOf (1, 1), x.cv, y.cv);
        else
            first.main = u.processFramePair (x.*a, x.*b, y.*a, y.*b, output, f.keyOf (0), f.keyOf (1), x.cv, y.cv);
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
    for (auto& x : f.frame)
    {
        if (ms)
        {
            if (f.keyed)
                encodeMidSide (x.key[0], x.key[1]);
            encodeMidSide (x.x0, x.x1);
        }
        if (pairMode)
            x.x1 *= g.sideInput;
        x.dry0 = x.q0 = x.x0;
        x.dry1 = x.q1 = x.x1;
    }

    const auto states = runGraphUnits (u, route, g, pairMode, f);
    leaveGraph (u, route, g, pairMode, f, states, gather);

    if (ms)
        for (auto& x : f.frame)
            decodeMidSide (x.x0, x.x1);
}

template <int frames>
TORVA_GRAPH_HOT Engine::GraphStates Engine::runGraphUnits (GraphUnits u, const Route& route, const GraphGains& g,
                                                           bool pairMode, GraphFrames<frames>& f) noexcept
{
    using Frame = typename GraphFrames<frames>::Frame;
    GraphStates states;
    // The units share no state, so each may take all the frames before the
    // next one does.
    const auto gains = g.perUnit (route, pairMode);
    if (pairMode && g.nuke > 0.0f)
    {
        // Unit 1's pair and the NUKE pair share one colour pass per frame;
        // the layer takes the same lane keys as unit 1, as it does unsplit.
        for (int i = 0; i < frames; ++i)
        {
            auto& x = f.frame[i];
            const FetUnit::SecondPair layerPair { u.nk, u.snk, x.q0, x.q1, g.output, g.sideOutput,
                                                  f.laneKeyOf (i, 0), f.laneKeyOf (i, 1) };
            u.u1.processPair (u.s1, x.x0, x.x1, gains.unit1Output, gains.unit1SideOutput, f.laneKeyOf (i, 0),
                              f.laneKeyOf (i, 1), x.cv, &layerPair);
            if (i + 1 < frames)
            {
                states.unit1 = stateOf (u.u1, u.s1);
                states.layer = stateOf (u.nk, u.snk);
            }
        }
    }
    else
    {
        runUnit<frames> (u.u1, u.s1, pairMode, f, &Frame::x0, &Frame::x1, gains.unit1Output, gains.unit1SideOutput,
                         states.unit1);
        if (g.nuke > 0.0f)
            runUnit<frames> (u.nk, u.snk, false, f, &Frame::q0, &Frame::q1, g.output, g.output, states.layer);
    }

    if (route.serial)
    {
        for (auto& x : f.frame)
        {
            x.x0 *= g.unit2Input;
            x.x1 *= gains.unit2SideInput;
        }
        runUnit<frames> (u.u2, u.s2, pairMode, f, &Frame::x0, &Frame::x1, gains.unit2Output, gains.unit2SideOutput,
                         states.unit2);
    }
    if (route.parallel)
    {
        for (auto& x : f.frame)
        {
            x.p0 = g.unit2Input * x.dry0;
            x.p1 = gains.unit2SideInput * x.dry1;
        }
        runUnit<frames> (u.u2, u.s2, pairMode, f, &Frame::p0, &Frame::p1, gains.unit2Output, gains.unit2SideOutput,
                         states.unit2);
        for (auto& x : f.frame)
        {
            x.x0 += g.unitBlend * (x.p0 - x.x0);
            x.x1 += g.unitBlend * (x.p1 - x.x1);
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
        auto& x = f.frame[i];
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
            x.x0 += g.nuke * (x.q0 - x.x0);
            x.x1 += g.nuke * (x.q1 - x.x1);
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
            x.x0 = first.main.keySignal[0];
            x.x1 = pairMode ? first.side.keySignal[1] : first.main.keySignal[1];
        }
        if (gather)
        {
            grMain = std::max (grMain, std::max (x.cv, gainReductionOf (u.u1.colourTracking, first.main.laneGrDb)));
            if (pairMode)
                grMain = std::max (grMain, std::max (x.cv, gainReductionOf (u.s1.colourTracking, first.side.laneGrDb)));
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
            auto& x = f.frame[0];
            x.x0 = p.frame[0].x0 + a * (x.x0 - p.frame[0].x0);
            x.x1 = p.frame[0].x1 + a * (x.x1 - p.frame[0].x1);
            --crossfadeRemaining;
        }
        block.write (j, f);
    }
}
} // namespace torva::dsp
