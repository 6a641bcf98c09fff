// The framework's timer thread, as mended for this build: it sleeps until
// the first timer is due, and a timer started while it sleeps still waits
// its whole interval.

#include "support/MessageLoop.h"
#include "support/ThreadWakeups.h"

#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

#include <atomic>

using torva::test::pumpUntil;
using torva::test::voluntarySleepsOfThread;

namespace
{
struct OneShot final : juce::Timer
{
    void timerCallback() override
    {
        firedAtMs = juce::Time::getMillisecondCounterHiRes();
        fired = true;
        stopTimer();
    }

    std::atomic<bool> fired { false };
    double firedAtMs = 0.0;
};

/** Makes sure the timer thread exists (it is started by the first timer)
    and that no timer runs any more. */
void startAndEndOneTimer()
{
    OneShot warmUp;
    warmUp.startTimer (1);
    ASSERT_TRUE (pumpUntil ([&] { return warmUp.fired.load(); })) << "the first timer never fired";
}
} // namespace

TEST (FrameworkTimer, withNoTimerTheTimerThreadDoesNotWakeUp)
{
    startAndEndOneTimer();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (200);

    const auto before = voluntarySleepsOfThread ("JUCE Timer");
    ASSERT_TRUE (before.has_value()) << "no framework timer thread";

    // The absence of wake-ups is tested, so this wait is for a fixed time.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1000);
    EXPECT_EQ (voluntarySleepsOfThread ("JUCE Timer").value_or (0), *before);
}

TEST (FrameworkTimer, aTimerStartedWhileTheTimerThreadSleepsWaitsItsWholeInterval)
{
    // The thread has slept for a while when the timer starts: its countdown
    // must begin then, not at the thread's last wake-up.
    startAndEndOneTimer();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);

    constexpr int intervalMs = 400;
    OneShot timer;
    const auto startedAtMs = juce::Time::getMillisecondCounterHiRes();
    timer.startTimer (intervalMs);

    ASSERT_TRUE (pumpUntil ([&] { return timer.fired.load(); })) << "the timer never fired";

    // A late tick is only load; an early one is the fault. The framework
    // counts whole milliseconds.
    EXPECT_GE (timer.firedAtMs - startedAtMs, intervalMs - 2.0);
}
