// The message-thread timer: unit-2 seeding, LEARN results, the slot loudness
// match and latency reports, each driven by calling the tick directly.

#include "StateTestKit.h"

#include <gtest/gtest.h>

using namespace torva::test;
using Timer = FreshHome;

namespace
{
// Parameters steps land on: input and output move in 0.01 dB steps.
constexpr float stepTolerance = 0.005f;

// Plain values for unit 1. The main and side values differ, so a seed taken from the wrong lane is
// noticed.
struct UnitOneValues
{
    float input = 34.0f, output = 6.0f, attack = 300.0f, release = 650.0f, scHpf = 150.0f;
    float sideInput = 20.0f, sideOutput = -4.0f, sideAttack = 80.0f, sideRelease = 900.0f;
};

void setUnitOne (TorvaProcessor& p, const UnitOneValues& v)
{
    hostSet (p, "input", v.input);
    hostSet (p, "output", v.output);
    hostSet (p, "attack", v.attack);
    hostSet (p, "release", v.release);
    hostSet (p, "scHpf", v.scHpf);
    // The ratio switches are fixed here and not part of UnitOneValues. Main has 2 and 4 on, side
    // has 1 and 2, so the lanes can be told apart.
    hostSet (p, "ratio1", 0.0f);
    hostSet (p, "ratio2", 1.0f);
    hostSet (p, "ratio3", 0.0f);
    hostSet (p, "ratio4", 1.0f);
    hostSet (p, "sideInput", v.sideInput);
    hostSet (p, "sideOutput", v.sideOutput);
    hostSet (p, "sideAttack", v.sideAttack);
    hostSet (p, "sideRelease", v.sideRelease);
    hostSet (p, "sideRatio1", 1.0f);
    hostSet (p, "sideRatio2", 1.0f);
    hostSet (p, "sideRatio3", 0.0f);
    hostSet (p, "sideRatio4", 0.0f);
}

// s is the share of unit 1's output that is taken off unit 2's input. With the default values and
// s = 1, input2 is 34 - 6 = 28 and side2Input is 20 + 4 = 24; with s = 0 they stay 34 and 20.
void expectUnitTwoSeeded (TorvaProcessor& p, const UnitOneValues& v, float s, const std::string& context)
{
    EXPECT_NEAR (plainOf (p, "input2"), v.input - s * v.output, stepTolerance) << context;
    EXPECT_NEAR (plainOf (p, "output2"), v.output, stepTolerance) << context;
    EXPECT_NEAR (plainOf (p, "side2Input"), v.sideInput - s * v.sideOutput, stepTolerance) << context;
    EXPECT_NEAR (plainOf (p, "side2Output"), v.sideOutput, stepTolerance) << context;

    // The rest is copied unchanged, so unit 2 is compared with what unit 1 holds now, not with v.
    for (const auto& [from, to] : std::initializer_list<std::pair<const char*, const char*>> {
             { "attack", "attack2" }, { "release", "release2" }, { "scHpf", "scHpf2" },
             { "ratio1", "unit2Ratio1" }, { "ratio2", "unit2Ratio2" }, { "ratio3", "unit2Ratio3" }, { "ratio4", "unit2Ratio4" },
             { "sideAttack", "side2Attack" }, { "sideRelease", "side2Release" },
             { "sideRatio1", "side2Ratio1" }, { "sideRatio2", "side2Ratio2" },
             { "sideRatio3", "side2Ratio3" }, { "sideRatio4", "side2Ratio4" } })
        EXPECT_FLOAT_EQ (plainOf (p, to), plainOf (p, from)) << to << ", " << context;
}
} // namespace

TEST_F (Timer, switchingTheDualUnitOnUnlinksAndSeedsUnitTwoForSerialAndParallel)
{
    struct Case
    {
        float dualUnit;
        float seriesShare; // how much of unit 1's output unit 2's input gives up
    };

    // The first case is serial, the second parallel. Only in series does unit 2's input give up
    // unit 1's output.
    for (const auto& c : { Case { 1.0f, 1.0f }, Case { 2.0f, 0.0f } })
    {
        TorvaProcessor p;
        const UnitOneValues v;
        setUnitOne (p, v);
        // Ticks once with the dual unit still off, so that the switch falls between two ticks.
        p.timerCallback();

        hostSet (p, "dualUnit", c.dualUnit);
        p.timerCallback();

        const auto context = "dual unit " + std::to_string (c.dualUnit);
        EXPECT_EQ (plainOf (p, "unitLink"), 0.0f) << context;
        EXPECT_TRUE (p.unit2Seeded.load()) << context;
        expectUnitTwoSeeded (p, v, c.seriesShare, context);
    }
}

TEST_F (Timer, unitTwoIsSeededOnceAfterUnlinkingAndAgainOnlyAfterRelinking)
{
    TorvaProcessor p;
    UnitOneValues v;
    setUnitOne (p, v);
    hostSet (p, "dualUnit", 2.0f);
    p.timerCallback();

    // Switching the dual unit on while already unlinked does not reseed.
    hostSet (p, "input2", 12.0f);
    // The dual unit goes off and on again with a tick after each. A reseed in series would set
    // input2 to 34 - 6 = 28 and lose the 12 set by hand.
    hostSet (p, "dualUnit", 0.0f);
    p.timerCallback();
    hostSet (p, "dualUnit", 1.0f);
    p.timerCallback();
    EXPECT_NEAR (plainOf (p, "input2"), 12.0f, stepTolerance);

    // Relinking and unlinking reseeds from unit 1's current values.
    v.input = 40.0f;
    hostSet (p, "input", v.input);
    hostSet (p, "unitLink", 1.0f);
    // This tick has to see the link on, because it is what clears unit2Seeded and allows the next
    // seeding.
    p.timerCallback();
    EXPECT_FALSE (p.unit2Seeded.load());
    hostSet (p, "unitLink", 0.0f);
    p.timerCallback();
    // The dual unit is still at 1, so the full share applies: input2 becomes 40 - 6 = 34.
    expectUnitTwoSeeded (p, v, 1.0f, "after relinking");
}

TEST_F (Timer, aLoadedSnapshotWithItsOwnUnitTwoIsNeitherUnlinkedNorReseeded)
{
    TorvaProcessor p;
    p.timerCallback();

    auto snapshot = p.snapshotParameters ({});
    snapshot.setProperty ("unitLink", 0.0, nullptr);
    snapshot.setProperty ("dualUnit", 2.0, nullptr);
    snapshot.setProperty ("input2", 9.0, nullptr);
    p.applySnapshot (snapshot);
    // Taken after the snapshot is applied, so the comparison covers only what the tick does, not
    // the loading.
    const auto before = allValues (p);

    p.timerCallback();

    EXPECT_EQ (allValues (p), before);
}

TEST_F (Timer, anInputLearnResultSetsTheInputForTheEraAndItsHeadroom)
{
    struct Case
    {
        float era, headroomAuto, headroom, measuredDbfs, delta;
        float expectedInput;
        bool outputPhase;
    };

    // The rows follow 24 + headroom - measured - era offset, limited to 0 to 48. The second gives
    // 24 - 18 + 40 = 46, the first 24 - 13 + 13 - 5 = 19. The fourth would reach 85 and stops at
    // 48; the fifth would reach -14 and stops at 0.
    const Case cases[] {
        { 0.0f, 1.0f, -18.0f, -13.0f, 0.0f, 19.0f, true },  // auto headroom -13, era offset 5
        { 1.0f, 0.0f, -18.0f, -40.0f, 0.0f, 46.0f, true },
        { 3.0f, 1.0f, -10.0f, -30.0f, 0.0f, 36.0f, true },  // auto headroom -18 ignores the knob
        { 1.0f, 0.0f, -18.0f, -79.0f, 0.0f, 48.0f, true },  // limited to the top
        { 1.0f, 0.0f, -18.0f, 20.0f, 0.0f, 0.0f, true },    // limited to the bottom
        { 1.0f, 0.0f, -18.0f, -40.0f, 1.0f, 46.0f, false }, // DELTA ends LEARN after the input
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        hostSet (p, "era", c.era);
        hostSet (p, "headroomAuto", c.headroomAuto);
        hostSet (p, "headroom", c.headroom);
        hostSet (p, "delta", c.delta);

        // Plays the engine's part: a measurement and a raised done flag are enough for the tick,
        // without any audio.
        p.engine.inputLearnDbfs.store (c.measuredDbfs);
        p.engine.inputLearnDone.store (true);
        p.timerCallback();

        const auto context = "era " + std::to_string (c.era) + ", measured " + std::to_string (c.measuredDbfs);
        EXPECT_NEAR (plainOf (p, "input"), c.expectedInput, stepTolerance) << context;
        EXPECT_EQ (p.engine.outputLearnRequest.load(), c.outputPhase) << context;
        // The tick takes the flag down, so one result is applied once.
        EXPECT_FALSE (p.engine.inputLearnDone.load()) << context;
    }
}

TEST_F (Timer, aTooQuietOrBrokenInputLearnMeasurementChangesNothing)
{
    // -80.01 is refused while the test above accepts -79. NaN needs its own case because each
    // ordered comparison with it is false, so a simple "below the limit" check would let it pass.
    for (const auto measured : { -90.0f, -80.01f, std::numeric_limits<float>::quiet_NaN(),
                                 -std::numeric_limits<float>::infinity() })
    {
        TorvaProcessor p;
        const auto before = allValues (p);

        p.engine.inputLearnDbfs.store (measured);
        p.engine.inputLearnDone.store (true);
        p.timerCallback();

        EXPECT_EQ (allValues (p), before) << measured;
        EXPECT_FALSE (p.engine.outputLearnRequest.load()) << measured;
    }
}

TEST_F (Timer, anOutputLearnResultCorrectsTheOutputsOfTheUnitsThatAreHeard)
{
    struct Case
    {
        float dualUnit, unitLink, correction;
        float expectedOutput, expectedOutput2;
    };

    // Outputs start at 10 and -2 dB.
    const Case cases[] {
        { 0.0f, 1.0f, 3.0f, 13.0f, -2.0f },
        { 1.0f, 1.0f, 3.0f, 13.0f, -2.0f },
        { 1.0f, 0.0f, 3.0f, 10.0f, 1.0f },
        { 2.0f, 0.0f, -4.0f, 6.0f, -6.0f },
        { 0.0f, 1.0f, 20.0f, 24.0f, -2.0f },
        { 2.0f, 0.0f, -30.0f, -20.0f, -24.0f },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        hostSet (p, "dualUnit", c.dualUnit);
        hostSet (p, "unitLink", c.unitLink);
        hostSet (p, "output", 10.0f);
        hostSet (p, "output2", -2.0f);
        // Makes the tick see neither a fresh dual-unit switch nor a missing seed. Seeding copies
        // unit 1's output to output2 and would hide the correction under test.
        p.lastDualUnit = static_cast<int> (c.dualUnit);
        p.unit2Seeded.store (true);

        p.engine.outputLearnDb.store (c.correction);
        p.engine.outputLearnDone.store (true);
        p.timerCallback();

        const auto context = "dual " + std::to_string (c.dualUnit) + ", link " + std::to_string (c.unitLink)
                           + ", correction " + std::to_string (c.correction);
        // With the dual unit off or linked, only output moves; unlinked in series only output2,
        // the last in the chain; in parallel both. Limits apply per output: 10 + 20 stops at 24,
        // and -2 - 30 stops at -24 while 10 - 30 = -20 still fits.
        EXPECT_NEAR (plainOf (p, "output"), c.expectedOutput, stepTolerance) << context;
        EXPECT_NEAR (plainOf (p, "output2"), c.expectedOutput2, stepTolerance) << context;
    }
}

TEST_F (Timer, theSlotLoudnessMatchMovesTheActiveSlotsTrimWithinItsLimits)
{
    struct Case
    {
        float referenceDbfs, nowDbfs, startTrim, expectedTrim;
    };

    // The new trim is start + reference - now, limited to 12 dB either way. The fourth row gives 2
    // - 21 + 18 = -1, the last would give -45 and stops at -12. A level of -50 still counts as
    // loud enough, -61 does not.
    const Case cases[] {
        { -70.0f, -20.0f, 0.0f, 0.0f },   // the level before was too quiet
        { -20.0f, -61.0f, 1.0f, 1.0f },   // the level now is too quiet
        { -18.0f, -21.0f, 0.0f, 3.0f },
        { -21.0f, -18.0f, 2.0f, -1.0f },
        { -10.0f, -40.0f, 0.0f, 12.0f },
        { -50.0f, -10.0f, -5.0f, -12.0f },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        p.activeSlot.store (2);
        p.slotTrimDb[2].store (c.startTrim);
        p.slotSwitchRefDb = c.referenceDbfs;
        p.engine.outputLevelDbfs.store (c.nowDbfs);

        // A minute ahead, so this tick must leave the match waiting.
        p.slotMatchDueMs = juce::Time::getMillisecondCounterHiRes() + 60000.0;
        p.timerCallback();
        EXPECT_EQ (p.slotTrimDb[2].load(), c.startTrim) << "not due yet";

        p.slotMatchDueMs = juce::Time::getMillisecondCounterHiRes() - 1.0;
        p.timerCallback();

        EXPECT_NEAR (p.slotTrimDb[2].load(), c.expectedTrim, 1.0e-5f) << c.referenceDbfs << " -> " << c.nowDbfs;
        // Zero means that no match is pending, so later ticks do not add the correction again.
        EXPECT_EQ (p.slotMatchDueMs, 0.0);
        for (const auto other : { 0, 1, 3 })
            EXPECT_EQ (p.slotTrimDb[static_cast<size_t> (other)].load(), 0.0f);
    }
}

TEST_F (Timer, aLatencyChangeIsReportedAndLoggedOnce)
{
    TorvaProcessor p;

    p.pendingLatency.store (64);
    p.timerCallback();
    p.pendingLatency.store (128);
    p.timerCallback();
    EXPECT_EQ (p.getLatencySamples(), 128);
    // -1 marks that nothing waits to be reported.
    EXPECT_EQ (p.pendingLatency.load(), -1);

    // The same latency again must not add a log line. The counts below can be exact because the
    // fixture starts each test without a log.
    p.pendingLatency.store (128);
    p.timerCallback();
    p.timerCallback();

    EXPECT_EQ (countLinesContaining ("latency: 128 samples"), 1);
    EXPECT_EQ (countLinesContaining ("latency: 64 samples"), 1);
}
