// Resting skips the engine during silence. It is only correct if skipping K
// silent blocks leaves exactly the state processing them would have left, so
// that the first block of signal afterwards sounds the same; and anything that
// would move the output (noise, AUTO GAIN, LEARN, a knob) must keep the engine
// awake.

#include "EngineTestSupport.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <functional>
#include <utility>
#include <vector>

using torva::dsp::Engine;
using torva::dsp::FetUnit;
using torva::test::driveToRest;
using torva::test::preparedEngine;
using torva::test::runSilentBlock;
using torva::test::testSignal;

namespace
{
/** Whole units compared byte for byte, except the addresses of the units
    whose constants they joined (the split partner, the second pair), which
    differ between two engines by nature. */
bool sameBytes (const FetUnit& a, const FetUnit& b)
{
    const auto* pa = reinterpret_cast<const unsigned char*> (&a);
    const auto* pb = reinterpret_cast<const unsigned char*> (&b);
    const std::pair<std::size_t, std::size_t> addresses[] {
        { offsetof (FetUnit, pairPartner), sizeof (FetUnit::pairPartner) },
        { offsetof (FetUnit, twoPairsUnits), sizeof (FetUnit::twoPairsUnits) },
    };
    std::size_t from = 0;
    for (const auto& [offset, size] : addresses)
    {
        if (std::memcmp (pa + from, pb + from, offset - from) != 0)
            return false;
        from = offset + size;
    }
    return std::memcmp (pa + from, pb + from, sizeof (FetUnit) - from) == 0;
}
} // namespace

TEST (EngineRest, skippedSilentBlocksLeaveTheStateThatProcessingThemWouldAndTheNextSignalIsIdentical)
{
    struct Case { const char* what; int block; std::function<void (Engine::Settings&)> edit; };
    const std::vector<Case> cases {
        { "single unit at 2x", 500, [] (auto&) {} },
        { "1x, dual mono", 512, [] (auto& s) { s.os = 0; s.stereoMode = 1; } },
        { "4x, M-S split, serial, NUKE, CATCH", 300,
          [] (auto& s) { s.os = 2; s.stereoMode = 2; s.stereoSplit = true; s.dualUnit = 1; s.nukeBlend = 0.5f; s.catchMs = 1.0f; s.side.ratioMask = 4; } },
        { "parallel, all buttons at voicing 4, 8x render pad", 512,
          [] (auto& s) { s.dualUnit = 2; s.unit.ratioMask = 15; s.unit.voicing = 4; s.osRender = 3; } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Engine::Settings s;
        s.inputDb = 36.0f;
        c.edit (s);

        auto a = preparedEngine (s);   // will rest
        auto b = preparedEngine (s);   // keeps processing
        auto signal = testSignal (2, 9600, 48000.0, 0.5f);
        auto sa = signal, sb = signal;
        torva::test::runInBlocks (*a, sa, c.block, s);
        torva::test::runInBlocks (*b, sb, c.block, s);

        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> ba (2, c.block), bb (2, c.block);
        bool restingA = false, restingB = false;
        int blocks = 0;
        while (! restingA && blocks < 2000)
        {
            runSilentBlock (*a, s, ba, restingA, true);
            runSilentBlock (*b, s, bb, restingB, false);
            ++blocks;
        }
        ASSERT_TRUE (restingA) << "never came to rest";

        int skipped = 0;
        for (int k = 0; k < 97; ++k)
        {
            skipped += runSilentBlock (*a, s, ba, restingA, true) ? 1 : 0;
            runSilentBlock (*b, s, bb, restingB, false);
        }
        EXPECT_EQ (skipped, 97);

        const Engine& ea = *a;
        const Engine& eb = *b;
        EXPECT_TRUE (sameBytes (ea.unit, eb.unit));
        EXPECT_TRUE (sameBytes (ea.nukeUnit, eb.nukeUnit));
        EXPECT_TRUE (sameBytes (ea.unit2, eb.unit2));
        EXPECT_TRUE (sameBytes (ea.sideUnit, eb.sideUnit));
        EXPECT_TRUE (sameBytes (ea.sideNukeUnit, eb.sideNukeUnit));
        EXPECT_TRUE (sameBytes (ea.side2Unit, eb.side2Unit));
        EXPECT_EQ (ea.unit.glideCounter, eb.unit.glideCounter);
        EXPECT_EQ (ea.unit.quietCounter, eb.unit.quietCounter);
        EXPECT_EQ (ea.restProbe.catchDb, eb.restProbe.catchDb);
        EXPECT_EQ (ea.restProbe.autoGainInEnergy, eb.restProbe.autoGainInEnergy);
        EXPECT_EQ (ea.restProbe.autoGainOutEnergy, eb.restProbe.autoGainOutEnergy);
        EXPECT_EQ (ea.restProbe.catchHoldRemaining, eb.restProbe.catchHoldRemaining);
        EXPECT_EQ (ea.restProbe.latencySamples, eb.restProbe.latencySamples);
        EXPECT_EQ (ea.catchDb, eb.catchDb);
        EXPECT_EQ (ea.catchHoldRemaining, eb.catchHoldRemaining);
        EXPECT_EQ (ea.ringWritePos, eb.ringWritePos);
        EXPECT_EQ (ea.wetPadWritePos, eb.wetPadWritePos);
        EXPECT_EQ (ea.dryLatencyWritePos, eb.dryLatencyWritePos);
        EXPECT_EQ (ea.outputMeanSquare, eb.outputMeanSquare);
        EXPECT_GT (ea.outputMeanSquare, 0.0f);   // the meter really decayed through the rest
        EXPECT_EQ (ea.outputLevelDbfs.load(), eb.outputLevelDbfs.load());
        EXPECT_EQ (ea.grUnit2Db.load(), 0.0f);

        // The next signal block wakes the engine and sounds the same.
        auto next = testSignal (2, c.block, 48000.0, 0.5f, 4);
        auto na = next, nb = next;
        a->setSettings (s, false);
        b->setSettings (s, false);
        const float gra = a->process (na, 2, nullptr);
        const float grb = b->process (nb, 2, nullptr);
        EXPECT_EQ (gra, grb);
        EXPECT_EQ (std::memcmp (na.getReadPointer (0), nb.getReadPointer (0), sizeof (float) * static_cast<std::size_t> (c.block)), 0);
        EXPECT_EQ (std::memcmp (na.getReadPointer (1), nb.getReadPointer (1), sizeof (float) * static_cast<std::size_t> (c.block)), 0);
    }
}

TEST (EngineRest, anythingThatWouldMoveTheOutputKeepsOrWakesTheEngine)
{
    struct Case
    {
        const char* what;
        std::function<void (Engine::Settings&)> beforeRest;   // applied from the start
        std::function<void (Engine&, Engine::Settings&)> whileResting;
        bool holds;
    };
    const std::vector<Case> cases {
        { "nothing changes", [] (auto&) {}, [] (auto&, auto&) {}, true },
        { "a done LEARN result waiting for the timer", [] (auto&) {},
          [] (Engine& e, auto&) { e.inputLearnDone = true; }, true },
        { "an input LEARN request", [] (auto&) {}, [] (Engine& e, auto&) { e.inputLearnRequest = true; }, false },
        { "an output LEARN request", [] (auto&) {}, [] (Engine& e, auto&) { e.outputLearnRequest = true; }, false },
        { "a LEARN request with a pending reset", [] (auto&) {},
          [] (Engine& e, auto&) { e.inputLearnRequest = true; e.learnReset = true; }, true },
        { "a knob: INPUT", [] (auto&) {}, [] (auto&, Engine::Settings& s) { s.inputDb += 1.0f; }, false },
        { "a knob: ATTACK", [] (auto&) {}, [] (auto&, Engine::Settings& s) { s.unit.attackUs = 100.0f; }, false },
        { "a structural change", [] (auto&) {}, [] (auto&, Engine::Settings& s) { s.unit.ratioMask = 8; }, false },
        { "turning noise on", [] (auto&) {}, [] (auto&, Engine::Settings& s) { s.noise = true; }, false },
        { "turning AUTO GAIN on", [] (auto&) {}, [] (auto&, Engine::Settings& s) { s.autoGain = true; }, false },
        { "switching CATCH on", [] (auto&) {}, [] (auto&, Engine::Settings& s) { s.catchMs = 1.0f; }, false },
        { "a side gain on an unsplit route is ignored", [] (auto&) {},
          [] (auto&, Engine::Settings& s) { s.sideOutputDb = -6.0f; }, true },
        { "a side gain on a split route", [] (auto& s) { s.stereoMode = 1; s.stereoSplit = true; },
          [] (auto&, Engine::Settings& s) { s.sideOutputDb = -6.0f; }, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Engine::Settings s;
        c.beforeRest (s);
        auto e = preparedEngine (s);
        auto signal = testSignal (2, 4800, 48000.0, 0.5f);
        torva::test::runInBlocks (*e, signal, 512, s);

        juce::ScopedNoDenormals noDenormals;
        juce::AudioBuffer<float> b (2, 512);
        ASSERT_TRUE (driveToRest (*e, s, b));

        c.whileResting (*e, s);
        e->storeRestProbe();
        e->setSettings (s, false);
        EXPECT_EQ (e->restProbeHolds(), c.holds);
    }
}

TEST (EngineRest, noiseOrAutoGainNeverLetTheEngineRest)
{
    for (bool noise : { false, true })
        for (bool autoGain : { false, true })
        {
            if (! noise && ! autoGain)
                continue;
            Engine::Settings s;
            s.noise = noise;
            s.autoGain = autoGain;
            auto e = preparedEngine (s);
            juce::ScopedNoDenormals noDenormals;
            juce::AudioBuffer<float> b (2, 512);
            bool resting = false;
            for (int blocks = 0; blocks < 400; ++blocks)
                runSilentBlock (*e, s, b, resting, true);
            EXPECT_FALSE (resting) << "noise " << noise << " auto gain " << autoGain;
        }
}

TEST (EngineRest, theGlidePhaseWrapsIntoItsRangeHoweverManySamplesAreSkipped)
{
    struct Case { int counter; int samples; int factorLog2; int expected; };
    const std::vector<Case> cases {
        { 16, 1, 0, 15 },
        { 16, 15, 0, 1 },
        { 16, 16, 0, 16 },
        { 16, 17, 0, 15 },
        { 5, 500, 1, ((5 - 1000 - 1) % 16 + 16) % 16 + 1 },
        { 0, 3, 0, 14 },         // counter 0 counts as 1 (a tick is due)
        { 3, 1 << 20, 3, 3 },    // a very long skip keeps the phase
    };
    for (const auto& c : cases)
    {
        auto e = preparedEngine (Engine::Settings {});
        e->factorLog2 = c.factorLog2;
        e->unit.glideCounter = c.counter;
        e->skipRestingBlock (c.samples);
        EXPECT_EQ (e->unit.glideCounter, c.expected) << c.counter << " - " << c.samples << " << " << c.factorLog2;
        EXPECT_GE (e->unit.glideCounter, 1);
        EXPECT_LE (e->unit.glideCounter, 16);
    }
}

TEST (EngineRest, unitsThatRanOrWereFlushedAfterTheProbeAreComparedAgain)
{
    Engine::Settings s;
    auto e = preparedEngine (s);
    auto signal = testSignal (2, 4800, 48000.0, 0.5f);
    torva::test::runInBlocks (*e, signal, 512, s);

    juce::ScopedNoDenormals noDenormals;
    juce::AudioBuffer<float> b (2, 512);
    ASSERT_TRUE (driveToRest (*e, s, b));

    // Resting: the probe is stored, the same settings change nothing.
    e->storeRestProbe();
    e->setSettings (s, false);
    EXPECT_TRUE (e->restProbeHolds());

    // A block with one non-zero sample moves the units' state.
    e->storeRestProbe();
    e->setSettings (s, false);
    b.clear();
    b.setSample (0, 0, 0.5f);
    e->process (b, 2, nullptr);
    EXPECT_FALSE (e->restProbeHolds());

    // A unit written directly (as the processor's flush does) counts once
    // the writer says so.
    ASSERT_TRUE (driveToRest (*e, s, b));
    e->storeRestProbe();
    e->unit.feedback[0] = 1.0f;
    e->unitsMayHaveMoved = true;
    EXPECT_FALSE (e->restProbeHolds());
}
