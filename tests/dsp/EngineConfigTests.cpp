// Configuration of the engine: the latency the host is told must be what the
// audio really gets, in real time and offline alike; smoothers and fades must
// have their lengths; switches must fade rather than click; and nothing on the
// audio thread may allocate.

#include "EngineTestSupport.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using torva::dsp::Engine;
using torva::test::oversamplerLatency;
using torva::test::preparedEngine;

// The expected figures are worked out from the settings alone. The latency must not depend on
// `offline`: with os 1 and osRender 3 the live 2x path is padded up to the 8x latency, while
// offline the 8x path runs with no pad.
TEST (EngineConfig, latencyIsTheCatchReserveAndTheLargerOversamplerLatencyInRealTimeAndOffline)
{
    for (double rate : { 44100.0, 48000.0 })
        for (int os : { 0, 1, 2 })
            for (int osRender : { 0, 1, 2, 3 })
                for (float catchMs : { 0.0f, 0.5f, 5.0f })
                    for (bool tracking : { false, true })
                        for (bool offline : { false, true })
                        {
                            Engine::Settings s;
                            s.os = os;
                            s.osRender = osRender;
                            s.catchMs = catchMs;
                            s.tracking = tracking;
                            auto e = preparedEngine (s, rate, 512, offline);

                            const int live = os;
                            // A render factor of 0 means the render uses the live factor, so both
                            // latencies below are then the same.
                            const int render = osRender > 0 ? osRender : live;
                            // The reserve is 2 ms in whole samples: 96 at 48 kHz, and 88.2 cut to
                            // 88 at 44.1 kHz. It is the same for 0.5 ms and 5 ms of CATCH, so only
                            // switching CATCH on or off moves the latency. Tracking removes it.
                            const int reserve = catchMs > 0.0f && ! tracking ? (rate == 48000.0 ? 96 : 88) : 0;
                            const int maxLat = tracking ? 0 : std::max (oversamplerLatency[live], oversamplerLatency[render]);
                            // The render factor is used only offline; in real time it merely
                            // raises the reported latency through maxLat.
                            const int factor = tracking ? 0 : (offline && osRender > 0 ? osRender : live);

                            SCOPED_TRACE (testing::Message() << rate << " Hz, os " << os << ", render " << osRender
                                                             << ", catch " << catchMs << ", tracking " << tracking
                                                             << ", offline " << offline);
                            EXPECT_EQ (e->latencySamples, reserve + maxLat);
                            EXPECT_EQ (e->factorLog2, factor);
                            EXPECT_EQ (e->reserveSamples, reserve);
                            // The pad fills the gap between the running path and the slower of the
                            // two, so it is 0 when the running path is itself the slower one.
                            EXPECT_EQ (e->appliedPad, maxLat - oversamplerLatency[factor]);
                            EXPECT_EQ (e->appliedLatency, reserve + maxLat);
                        }
}

// At 48 samples per millisecond, 0.5 ms gives 24 samples. 50 ms would be 2400 and is held to the
// 96 of the reserve, since the lookahead cannot reach further than the delay that was reserved for
// it.
TEST (EngineConfig, theLookaheadDistanceFollowsTheCatchTimeWithinTheFixedReserve)
{
    struct Case { float catchMs; int lookahead; };
    const std::vector<Case> cases {
        { 0.001f, 1 },   // rounds to 0 samples: at least one
        { 0.5f, 24 },
        { 1.0f, 48 },
        { 2.0f, 96 },
        { 50.0f, 96 },   // never beyond the reserve
        { 1.0e30f, 96 }, // huge values do not overflow
    };
    for (const auto& c : cases)
    {
        Engine::Settings s;
        s.catchMs = c.catchMs;
        auto e = preparedEngine (s);
        // The reserve stays at 96 for every catch time in the table, so moving the control while
        // CATCH is on does not change the latency.
        EXPECT_EQ (e->reserveSamples, 96) << c.catchMs;
        EXPECT_EQ (e->lookaheadSamples, c.lookahead) << c.catchMs;
    }
}

TEST (EngineConfig, rampLengthsAreTwentyMillisecondsAndTrimIsAHundred)
{
    // The 959 is no slip: 0.02f is slightly below 0.02, so 48000 times it is just under 960 and is
    // cut to 959. The delta ramp and the fades get the full 960.
    struct Case { double rate; int ramp20; int delta20; int trim; int fade; int fade30; };
    const std::vector<Case> cases {
        { 48000.0, 959, 960, 4800, 960, 1440 },
        { 44100.0, 881, 882, 4410, 882, 1323 },
    };
    for (const auto& c : cases)
    {
        for (int os : { 0, 1, 2 })
        {
            Engine::Settings s;
            s.os = os;
            auto e = preparedEngine (s, c.rate);
            SCOPED_TRACE (testing::Message() << c.rate << " Hz, os " << os);
            for (auto* sm : { &e->inputGain, &e->mixAmount, &e->dryAmount, &e->unitBlendAmount, &e->unit2InputGain,
                              &e->sideMixAmount })
                EXPECT_EQ (sm->getRampLength(), c.ramp20);
            EXPECT_EQ (e->deltaAmount.getRampLength(), c.delta20);
            EXPECT_EQ (e->trimGain.getRampLength(), c.trim);

            // Gains inside the oversampled graph ramp over 20 ms of the
            // oversampled rate.
            const int oversampledRamp = static_cast<int> (std::floor (c.rate * (1 << os) * static_cast<double> (0.02f)));
            // The product is cut to whole samples after the factor is applied: at 48 kHz and 4x it
            // is 3839, not four times 959, which would be 3836.
            for (auto* sm : { &e->outputGain, &e->unit2OutputGain, &e->nukeAmount, &e->sideInputGain,
                              &e->sideOutputGain, &e->side2InputGain, &e->side2OutputGain })
                EXPECT_EQ (sm->getRampLength(), oversampledRamp);

            // A CATCH switch keeps the factor: 20 ms out, then 20 ms in.
            auto withCatch = s;
            withCatch.catchMs = 1.0f;
            // No block has been processed since this call, so the fade-out must still have its
            // whole length left and the new reserve must be waiting in pendingReserve.
            e->setSettings (withCatch, false);
            EXPECT_EQ (e->fadeOutLength, c.fade);
            EXPECT_EQ (e->fadeOutRemaining, c.fade);
            EXPECT_EQ (e->pendingReserve, c.rate == 48000.0 ? 96 : 88);

            // A factor switch fades in over 30 ms.
            e->selectFactor ((os + 1) % 3);
            // The modulo always picks a factor other than the current one (0 to 1, 1 to 2, 2 to
            // 0), so this is a real switch.
            EXPECT_EQ (e->fadeInLength, c.fade30);
        }
    }
}

TEST (EngineConfig, outOfRangeValuesAreClampedWhereTheEngineUsesThem)
{
    struct Case
    {
        const char* what;
        // Plain function pointers are enough because the lambdas in the table capture nothing.
        void (*edit) (Engine::Settings&);
        void (*check) (const Engine&);
    };
    // The checks read the smoothers' targets, so no ramp has to run out first. Levels become gains
    // as 10^(dB/20): era2 -1 is clamped to era 0, whose +5 dB offset gives about 1.778. The lowest
    // dry level must give exactly 0, not the 0.004 that -48 dB would work out to.
    const std::vector<Case> cases {
        { "os 7 acts as 4x", [] (auto& s) { s.os = 7; }, [] (const Engine& e) { EXPECT_EQ (e.factorLog2, 2); } },
        { "os -3 acts as 1x", [] (auto& s) { s.os = -3; }, [] (const Engine& e) { EXPECT_EQ (e.factorLog2, 0); } },
        { "mix 1.5 acts as 1", [] (auto& s) { s.mix = 1.5f; },
          [] (const Engine& e) { EXPECT_EQ (e.mixAmount.getTarget(), 1.0f); } },
        { "mix -1 acts as 0", [] (auto& s) { s.mix = -1.0f; },
          [] (const Engine& e) { EXPECT_EQ (e.mixAmount.getTarget(), 0.0f); } },
        { "trim 30 dB acts as 12 dB", [] (auto& s) { s.trimDb = 30.0f; },
          [] (const Engine& e) { EXPECT_FLOAT_EQ (e.trimGain.getTarget(), std::pow (10.0f, 12.0f / 20.0f)); } },
        { "trim -30 dB acts as -12 dB", [] (auto& s) { s.trimDb = -30.0f; },
          [] (const Engine& e) { EXPECT_FLOAT_EQ (e.trimGain.getTarget(), std::pow (10.0f, -12.0f / 20.0f)); } },
        { "era2 -1 takes Rev A's input offset", [] (auto& s) { s.era2 = -1; },
          [] (const Engine& e) { EXPECT_FLOAT_EQ (e.unit2InputGain.getTarget(), std::pow (10.0f, 5.0f / 20.0f)); } },
        { "era2 9 takes AE's input offset", [] (auto& s) { s.era2 = 9; s.unit.era = 0; },
          [] (const Engine& e) { EXPECT_FLOAT_EQ (e.unit2InputGain.getTarget(), std::pow (10.0f, -5.0f / 20.0f)); } },
        { "nuke 2 acts as 1", [] (auto& s) { s.nukeBlend = 2.0f; },
          [] (const Engine& e) { EXPECT_EQ (e.nukeAmount.getTarget(), 1.0f); } },
        { "unit blend -1 acts as 0", [] (auto& s) { s.unitBlend = -1.0f; },
          [] (const Engine& e) { EXPECT_EQ (e.unitBlendAmount.getTarget(), 0.0f); } },
        { "side mix 3 acts as 1", [] (auto& s) { s.sideMix = 3.0f; },
          [] (const Engine& e) { EXPECT_EQ (e.sideMixAmount.getTarget(), 1.0f); } },
        { "dry +20 dB acts as +6 dB", [] (auto& s) { s.dryGainDb = 20.0f; },
          [] (const Engine& e) { EXPECT_FLOAT_EQ (e.dryAmount.getTarget(), std::pow (10.0f, 6.0f / 20.0f)); } },
        { "dry -48 dB is none", [] (auto& s) { s.dryGainDb = -48.0f; },
          [] (const Engine& e) { EXPECT_EQ (e.dryAmount.getTarget(), 0.0f); } },
        { "output -100 dB is silence", [] (auto& s) { s.outputDb = -100.0f; },
          [] (const Engine& e) { EXPECT_EQ (e.outputGain.getTarget(), 0.0f); } },
        { "a NaN input level takes the default", [] (auto& s) { s.inputDb = std::nanf (""); },
          [] (const Engine& e) { EXPECT_EQ (e.inputGain.getTarget(), 1.0f); } },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        Engine::Settings s;
        c.edit (s);
        auto e = preparedEngine (s);
        c.check (*e);
    }
}

TEST (EngineConfig, unitsTakeTheirSettingsFromTheRecordAsTheRoutingAsks)
{
    // The sources hold different masks and attack times, so a unit that reads the wrong one shows
    // up in the checks below.
    Engine::Settings s;
    s.stereoMode = 1;
    s.unit.ratioMask = 2;
    s.unit.attackUs = 100.0f;
    s.era2 = 0;
    s.unit2.attackUs = 555.0f;
    s.unit2.ratioMask = 8;
    s.side.attackUs = 300.0f;
    s.side.ratioMask = 4;
    s.side.voicing = 1;     // not read: the side lane takes unit 1's voicing
    s.side2.ratioMask = 3;

    for (bool linked : { true, false })
    {
        s.unitLinked = linked;
        auto e = preparedEngine (s);
        SCOPED_TRACE (linked ? "linked" : "unlinked");

        EXPECT_TRUE (e->unit.settings.dualMono);
        // The NUKE units have all four keys in, whatever mask the unit they belong to has.
        EXPECT_EQ (e->nukeUnit.settings.ratioMask, 15);
        EXPECT_FALSE (e->nukeUnit.settings.colorOnly);
        // Unit 2's era comes from era2 whether or not the units are linked; the link decides only
        // where its other settings come from, here the mask and the attack.
        EXPECT_EQ (e->unit2.settings.era, 0);
        EXPECT_EQ (e->unit2.settings.ratioMask, linked ? 2 : 8);
        EXPECT_EQ (e->unit2.settings.attackUs, linked ? 100.0f : 555.0f);
        EXPECT_EQ (e->sideUnit.settings.ratioMask, 4);
        EXPECT_EQ (e->sideUnit.settings.attackUs, 300.0f);
        // Unit 1's voicing is left at its default of 5, so a 1 here would mean the side record had
        // been read.
        EXPECT_EQ (e->sideUnit.settings.voicing, 5);
        EXPECT_EQ (e->sideNukeUnit.settings.ratioMask, 15);
        EXPECT_EQ (e->sideNukeUnit.settings.attackUs, 300.0f);
        // When linked, the side lane's second unit follows the side lane's first (mask 4), not
        // unit 2 or unit 1.
        EXPECT_EQ (e->side2Unit.settings.ratioMask, linked ? 4 : 3);
        EXPECT_EQ (e->side2Unit.settings.era, 0);
    }
}

TEST (EngineConfig, aStructuralChangeArmsOneCrossfadeAndCopiesTheLiveUnits)
{
    Engine::Settings s;
    auto e = preparedEngine (s);
    EXPECT_EQ (e->crossfadeRemaining, 0);

    auto changed = s;
    changed.dualUnit = 1;
    e->setSettings (changed, false);
    // A value of -1 means armed but not yet started, as no block has run since the change. Code
    // that looks for a crossfade must therefore test for nonzero, not for greater than zero.
    EXPECT_EQ (e->crossfadeRemaining, -1);
    // The previous route is the one of the old settings, so the old path can still be played while
    // the new one fades in.
    EXPECT_EQ (e->prevRoute, Engine::routeFor (s));
    EXPECT_TRUE (e->prevUnit.settings == e->unit.settings);
    EXPECT_EQ (e->prevUnit.version, e->unit.version);

    // A non-structural change does not re-arm anything.
    changed.inputDb = 30.0f;
    // The new level must reach the settings although a crossfade is still pending.
    e->setSettings (changed, false);
    EXPECT_EQ (e->crossfadeRemaining, -1);
    EXPECT_EQ (e->settings.inputDb, 30.0f);

    // A factor switch ends a crossfade at once.
    e->selectFactor (2);
    EXPECT_EQ (e->crossfadeRemaining, 0);
}

TEST (EngineConfig, setSettingsAndSelectFactorNeverAllocateOrLockAfterPrepare)
{
    Engine::Settings s;
    auto e = preparedEngine (s);
    // The fixed seed repeats the same settings in each run, so a failure can be reproduced.
    juce::Random r (7);

    // Created after the engine is prepared, so that what preparing allocates is not counted.
    // Anything added below this line falls under the guard, including the building of each
    // Settings record.
    torva::test::RealtimeGuard guard;
    for (int i = 0; i < 400; ++i)
    {
        Engine::Settings n;
        n.unit.ratioMask = r.nextInt (16);
        n.unit.era = r.nextInt (4);
        n.unit.voicing = 1 + r.nextInt (5);
        n.unit.attackUs = 20.0f + 780.0f * r.nextFloat();
        n.unit.tolerance = r.nextInt (3);
        n.inputDb = 48.0f * r.nextFloat();
        n.outputDb = -20.0f + 40.0f * r.nextFloat();
        n.os = r.nextInt (3);
        n.osRender = r.nextInt (4);
        n.tracking = r.nextInt (4) == 0;
        n.catchMs = r.nextBool() ? 0.0f : 2.0f * r.nextFloat();
        n.stereoMode = r.nextInt (3);
        n.stereoSplit = r.nextBool();
        n.dualUnit = r.nextInt (3);
        n.unitLinked = r.nextBool();
        n.nukeBlend = r.nextFloat();
        n.noise = r.nextBool();
        n.mix = r.nextFloat();
        // About one call in five is marked offline, so the render factor is also taken up and
        // dropped again.
        e->setSettings (n, r.nextInt (5) == 0);
        // Every seventh round also switches the factor directly. The range goes up to 3, the 8x
        // that the live setting above does not reach.
        if (i % 7 == 0)
            e->selectFactor (r.nextInt (4));
    }
    EXPECT_EQ (guard.allocations(), 0u);
    // Locks cannot be counted everywhere, so the check is made only where the guard says its count
    // means something.
    if (torva::test::RealtimeGuard::locksAreCounted())
    {
        EXPECT_EQ (guard.locks(), 0u);
    }
}

TEST (EngineConfig, aBlockSizeOfZeroOrLessIsTreatedAsOne)
{
    for (int block : { 0, -5 })
    {
        // With at least one sample per block the engine's buffers are never empty, even when a
        // host announces a size of 0.
        auto e = preparedEngine (Engine::Settings {}, 48000.0, block);
        EXPECT_EQ (e->maxBlock, 1);
        EXPECT_EQ (e->inputCopy.getNumSamples(), 1);
    }
}
