// The message-thread timer's pace: busy while anything may be waiting for
// it, idle once nothing has been for a while, and back to busy without losing
// what arrived in between. Ticks are driven by calling the timer directly,
// except where the framework's own timer has to deliver one.

#include "ProcessorTestKit.h"
#include "StateTestKit.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace torva::test;
using TimerPace = FreshHome;

namespace
{
constexpr int busy = TorvaProcessor::busyTimerIntervalMs;
constexpr int idle = TorvaProcessor::idleTimerIntervalMs;

/** Ticks until the timer idles; false if it never does. */
bool tickUntilIdle (TorvaProcessor& p)
{
    for (int tick = 0; tick < 4 * TorvaProcessor::idleAfterQuietTicks && p.getTimerInterval() != idle; ++tick)
        p.timerCallback();

    return p.getTimerInterval() == idle;
}

void processOneBlock (TorvaProcessor& p, juce::MidiBuffer& midi)
{
    auto buffer = hostBuffer (p, 512);
    p.processBlock (buffer, midi);
}

using torva::test::pumpUntil;
} // namespace

TEST_F (TimerPace, aQuietInstanceIdlesAfterItsQuietTicksAndAChangeOnTheMessageThreadWakesItAtOnce)
{
    TorvaProcessor p;
    EXPECT_EQ (p.getTimerInterval(), busy) << "a new instance starts busy";
    ASSERT_TRUE (tickUntilIdle (p));

    hostSet (p, "input", 30.0f);
    EXPECT_EQ (p.getTimerInterval(), busy) << "woken by the change itself, before any tick";

    // The tick that takes the change, then the quiet ones.
    for (int tick = 0; tick <= TorvaProcessor::idleAfterQuietTicks; ++tick)
    {
        ASSERT_EQ (p.getTimerInterval(), busy) << "tick " << tick;
        p.timerCallback();
    }

    EXPECT_EQ (p.getTimerInterval(), idle);
}

TEST_F (TimerPace, everythingThatMayWaitForTheTimerBringsAnIdleTimerBackToItsBusyPace)
{
    struct Case
    {
        const char* what;
        std::function<void (TorvaProcessor&)> arrive;
        bool atOnce; // on the message thread; otherwise at the next tick
    };

    const Case cases[] {
        { "an audio block", [] (TorvaProcessor& p) { juce::MidiBuffer midi; processOneBlock (p, midi); }, false },
        { "a bypassed audio block",
          [] (TorvaProcessor& p)
          {
              auto buffer = hostBuffer (p, 512);
              juce::MidiBuffer midi;
              p.processBlockBypassed (buffer, midi);
          },
          false },
        { "a host's change on another thread",
          [] (TorvaProcessor& p) { std::thread ([&p] { hostSet (p, "dualUnit", 1.0f); }).join(); }, false },
        { "a change on the message thread", [] (TorvaProcessor& p) { hostSet (p, "stereoMode", 2.0f); }, true },
        { "preparing to play", [] (TorvaProcessor& p) { p.prepareToPlay (44100.0, 256); }, true },
        { "a slot switch that matches loudness",
          [] (TorvaProcessor& p)
          {
              p.levelMatchAB.store (true);
              p.selectSlot (1);
          },
          true },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        prepare (p, 48000.0, 512);
        ASSERT_TRUE (tickUntilIdle (p)) << c.what;

        c.arrive (p);
        EXPECT_EQ (p.getTimerInterval(), c.atOnce ? busy : idle) << c.what << ", before the next tick";

        p.timerCallback();
        EXPECT_EQ (p.getTimerInterval(), busy) << c.what << ", after the next tick";
    }
}

TEST_F (TimerPace, aPendingSlotLoudnessMatchKeepsTheTimerBusyUntilItIsDone)
{
    TorvaProcessor p;
    prepare (p, 48000.0, 512);
    p.levelMatchAB.store (true);
    p.selectSlot (1);
    ASSERT_GT (p.slotMatchDueMs, 0.0);

    // The match waits for its settling time; held an hour away here so that
    // no number of ticks can reach it.
    p.slotMatchDueMs = juce::Time::getMillisecondCounterHiRes() + 3.6e6;

    for (int tick = 0; tick < 2 * TorvaProcessor::idleAfterQuietTicks; ++tick)
    {
        p.timerCallback();
        ASSERT_EQ (p.getTimerInterval(), busy) << "tick " << tick;
    }

    p.slotMatchDueMs = 1.0; // due now
    p.timerCallback();
    EXPECT_EQ (p.slotMatchDueMs, 0.0);
    EXPECT_TRUE (tickUntilIdle (p));
}

TEST_F (TimerPace, aChangeOffTheMessageThreadIsNotedWithoutALockOrAnAllocation)
{
    // Hosts automate parameters on the audio thread, and the parameter
    // listener hears every such change.
    TorvaProcessor p;
    ASSERT_TRUE (tickUntilIdle (p));

    const auto dualUnit = positionOf (p, "dualUnit");
    std::size_t allocations = 0, locks = 0;
    std::thread ([&]
    {
        RealtimeGuard guard;
        p.audioProcessorParameterChanged (&p, dualUnit, 1.0f);
        allocations = guard.allocations();
        locks = guard.locks();
    }).join();

    EXPECT_EQ (allocations, 0u);
    if (RealtimeGuard::locksAreCounted())
    {
        EXPECT_EQ (locks, 0u);
    }

    EXPECT_EQ (p.getTimerInterval(), idle);
    p.timerCallback();
    EXPECT_EQ (p.getTimerInterval(), busy);
}

TEST_F (TimerPace, anIdleInstanceStillAppliesAControllerValueThatArrivesWithTheNextBlock)
{
    // The framework's timer has to deliver the idle tick here.
    TorvaProcessor p;
    prepare (p, 48000.0, 512);
    ASSERT_TRUE (tickUntilIdle (p));

    p.ccParam[3].store (positionOf (p, "attack"));
    const auto before = plainOf (p, "attack");
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 3, 127), 0);
    processOneBlock (p, midi);

    EXPECT_TRUE (pumpUntil ([&] { return plainOf (p, "attack") != before; }));
    EXPECT_EQ (p.getTimerInterval(), busy);
}
