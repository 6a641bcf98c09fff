// The message-thread timer's pace: busy while anything may be waiting for
// it, asleep (no tick at all) once nothing has been for a while, and woken by
// whatever brings work, on any thread, without losing what arrived in
// between. Ticks are driven by calling the timer directly, except where the
// framework's own timer or the wake alarm has to deliver one.

#include "ProcessorTestKit.h"
#include "StateTestKit.h"
#include "support/MessageLoop.h"
#include "support/RealtimeGuard.h"
#include "support/ThreadWakeups.h"

#include <gtest/gtest.h>

#include <functional>
#include <thread>

using namespace torva::test;
using TimerPace = FreshHome;

namespace
{
constexpr int busy = TorvaProcessor::busyTimerIntervalMs;

bool isBusy (const TorvaProcessor& p)
{
    return p.isTimerRunning() && p.getTimerInterval() == busy;
}

/** Ticks until the timer sleeps; false if it never does. */
bool tickUntilAsleep (TorvaProcessor& p)
{
    for (int tick = 0; tick < 4 * TorvaProcessor::quietTicksBeforeSleep && p.isTimerRunning(); ++tick)
        p.timerCallback();

    return ! p.isTimerRunning();
}

void processOneBlock (TorvaProcessor& p, juce::MidiBuffer& midi)
{
    auto buffer = hostBuffer (p, 512);
    p.processBlock (buffer, midi);
}

void processOneBlock (TorvaProcessor& p)
{
    juce::MidiBuffer midi;
    processOneBlock (p, midi);
}

void processControllerBlock (TorvaProcessor& p, int controller, int value)
{
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, controller, value), 0);
    processOneBlock (p, midi);
}
} // namespace

TEST_F (TimerPace, aQuietInstanceSleepsAfterItsQuietTicksAndAChangeOnTheMessageThreadWakesItAtOnce)
{
    TorvaProcessor p;
    EXPECT_TRUE (isBusy (p)) << "a new instance starts busy";

    for (int tick = 0; tick < TorvaProcessor::quietTicksBeforeSleep - 1; ++tick)
    {
        p.timerCallback();
        ASSERT_TRUE (isBusy (p)) << "tick " << tick;
    }

    p.timerCallback();
    EXPECT_FALSE (p.isTimerRunning()) << "asleep after its quiet ticks";

    hostSet (p, "input", 30.0f);
    EXPECT_TRUE (isBusy (p)) << "woken by the change itself, before any tick";
}

TEST_F (TimerPace, anInstanceWithNothingToDoGetsNoTickAndAChangeBringsTheTickBack)
{
    // The framework's timer delivers every tick here, from the start.
    TorvaProcessor p;
    prepare (p, 48000.0, 512);
    processOneBlock (p);
    ASSERT_TRUE (pumpUntil ([&] { return ! p.isTimerRunning(); })) << "never fell asleep";

    // Nothing may come: the absence of ticks is what is tested, so this wait
    // is for a fixed time; load can only make ticks later, never add one.
    // Nor does the framework's timer thread wake for a timer of its own
    // (the parameter state's); one last wake-up may still be under way.
    const auto asleep = p.timerTicks();
    const auto timerThreadSleeps = voluntarySleepsOfThread ("JUCE Timer");
    ASSERT_TRUE (timerThreadSleeps.has_value());
    juce::MessageManager::getInstance()->runDispatchLoopUntil (2100);
    EXPECT_EQ (p.timerTicks(), asleep) << "ticked while nothing was waiting";
    EXPECT_FALSE (p.isTimerRunning());
    EXPECT_LE (voluntarySleepsOfThread ("JUCE Timer").value_or (0) - *timerThreadSleeps, 1u)
        << "the framework's timer thread kept waking";

    // Blocks that bring nothing leave it asleep.
    for (int block = 0; block < 8; ++block)
        processOneBlock (p);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    EXPECT_FALSE (p.isTimerRunning()) << "woken by blocks with nothing in them";

    // A change restarts the timer at its busy interval at once, so the next
    // tick comes within one interval; the framework delivers it.
    hostSet (p, "attack", 3.0f);
    EXPECT_TRUE (isBusy (p));
    EXPECT_TRUE (pumpUntil ([&] { return p.timerTicks() > asleep; })) << "no tick followed the change";
}

TEST_F (TimerPace, everythingThatMayWaitForTheTimerWakesItFromSleep)
{
    struct Case
    {
        const char* what;
        std::function<void (TorvaProcessor&)> arrive;
        bool atOnce; // on the message thread; otherwise when the alarm is heard there
    };

    const Case cases[] {
        { "a change on the message thread", [] (TorvaProcessor& p) { hostSet (p, "stereoMode", 2.0f); }, true },
        { "a host's change on another thread",
          [] (TorvaProcessor& p) { std::thread ([&p] { hostSet (p, "dualUnit", 1.0f); }).join(); }, false },
        { "preparing to play", [] (TorvaProcessor& p) { p.prepareToPlay (44100.0, 256); }, true },
        { "a slot switch that matches loudness",
          [] (TorvaProcessor& p)
          {
              p.levelMatchAB.store (true);
              p.selectSlot (1);
          },
          true },
        { "a bound controller's value in a block",
          [] (TorvaProcessor& p)
          {
              p.ccParam[7].store (positionOf (p, "attack"));
              processControllerBlock (p, 7, 100);
          },
          false },
        { "a MIDI learn in a block",
          [] (TorvaProcessor& p)
          {
              p.learnParam.store (positionOf (p, "release"));
              processControllerBlock (p, 9, 64);
          },
          false },
        { "a latency to report, found by a block",
          [] (TorvaProcessor& p)
          {
              p.reportedLatency.store (p.engine.latencySamples + 1);
              processOneBlock (p);
          },
          false },
        { "a LEARN started, seen by a block",
          [] (TorvaProcessor& p)
          {
              p.engine.inputLearnRequest.store (true);
              processOneBlock (p);
          },
          false },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        prepare (p, 48000.0, 512);
        ASSERT_TRUE (tickUntilAsleep (p)) << c.what;

        c.arrive (p);

        if (c.atOnce)
            EXPECT_TRUE (isBusy (p)) << c.what << ": not restarted at once";
        else
            EXPECT_TRUE (pumpUntil ([&] { return isBusy (p); })) << c.what << ": the alarm did not wake it";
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

    for (int tick = 0; tick < 2 * TorvaProcessor::quietTicksBeforeSleep; ++tick)
    {
        p.timerCallback();
        ASSERT_TRUE (isBusy (p)) << "tick " << tick;
    }

    p.slotMatchDueMs = 1.0; // due now
    p.timerCallback();
    EXPECT_EQ (p.slotMatchDueMs, 0.0);
    EXPECT_TRUE (tickUntilAsleep (p));
}

TEST_F (TimerPace, aLearnUnderWayKeepsTheTimerBusyUntilItsResultIsTaken)
{
    TorvaProcessor p;
    prepare (p, 48000.0, 512);
    p.engine.inputLearnRunning.store (true);

    for (int tick = 0; tick < 2 * TorvaProcessor::quietTicksBeforeSleep; ++tick)
    {
        p.timerCallback();
        ASSERT_TRUE (isBusy (p)) << "tick " << tick;
    }

    p.engine.inputLearnRunning.store (false);
    EXPECT_TRUE (tickUntilAsleep (p));
}

TEST_F (TimerPace, wakingASleepingTimerOffTheMessageThreadTakesNoLockAndNoAllocation)
{
    // Hosts automate parameters on the audio thread, where controller values
    // also arrive; both may find the timer asleep.
    struct Case
    {
        const char* what;
        std::function<void (TorvaProcessor&, juce::AudioBuffer<float>&, juce::MidiBuffer&)> arrive;
    };

    const Case cases[] {
        { "a parameter change", [] (TorvaProcessor& p, juce::AudioBuffer<float>&, juce::MidiBuffer&)
          { p.audioProcessorParameterChanged (&p, 0, 1.0f); } },
        { "a block with a bound controller's value",
          [] (TorvaProcessor& p, juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi) { p.processBlock (buffer, midi); } },
    };

    for (const auto& c : cases)
    {
        TorvaProcessor p;
        prepare (p, 48000.0, 512);
        p.ccParam[3].store (positionOf (p, "attack"));
        processOneBlock (p); // the first block prepares what it keeps
        ASSERT_TRUE (tickUntilAsleep (p)) << c.what;

        auto buffer = hostBuffer (p, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 3, 127), 0);

        std::size_t allocations = 0, locks = 0;
        std::thread ([&]
        {
            RealtimeGuard guard;
            c.arrive (p, buffer, midi);
            allocations = guard.allocations();
            locks = guard.locks();
        }).join();

        EXPECT_EQ (allocations, 0u) << c.what;
        if (RealtimeGuard::locksAreCounted())
        {
            EXPECT_EQ (locks, 0u) << c.what;
        }

        EXPECT_TRUE (pumpUntil ([&] { return isBusy (p); })) << c.what;
    }
}

TEST_F (TimerPace, aSleepingInstanceStillAppliesAControllerValueThatArrivesWithTheNextBlock)
{
    // The alarm and then the framework's timer deliver the tick here.
    TorvaProcessor p;
    prepare (p, 48000.0, 512);
    ASSERT_TRUE (tickUntilAsleep (p));

    p.ccParam[3].store (positionOf (p, "attack"));
    const auto before = plainOf (p, "attack");
    processControllerBlock (p, 3, 127);

    EXPECT_TRUE (pumpUntil ([&] { return plainOf (p, "attack") != before; })) << "no tick applied the change";
}

TEST_F (TimerPace, aChangeMadeOnAnotherThreadReachesTheParameterStateTree)
{
    // The parameter state writes only message-thread changes into its tree
    // by itself; the processor's timer writes the others.
    TorvaProcessor p;
    ASSERT_TRUE (tickUntilAsleep (p));

    std::thread ([&p] { hostSet (p, "release", 800.0f); }).join();

    const auto treeValue = [&p]
    {
        const auto node = p.apvts.state.getChildWithProperty ("id", "release");
        return static_cast<float> (node.getProperty ("value", 0.0f));
    };

    EXPECT_TRUE (pumpUntil ([&] { return std::abs (treeValue() - plainOf (p, "release")) < 1.0e-3f; }))
        << "the tree holds " << treeValue() << ", the parameter " << plainOf (p, "release");
}
