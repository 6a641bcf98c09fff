// How often the message-thread timer runs. Every tick wakes the framework's
// timer thread and the message thread, which is most of what an instance
// costs while no audio runs; so the timer ticks every 33 ms only while
// anything may be waiting for it and once a second when nothing is.

#include "processor/PluginProcessor.h"

void TorvaProcessor::wakeTimer()
{
    quietTimerTicks = 0;

    // Restarting a running timer postpones its next tick, so a busy timer is
    // left alone: a stream of changes must not hold the tick off.
    if (getTimerInterval() != busyTimerIntervalMs)
        startTimer (busyTimerIntervalMs);
}

void TorvaProcessor::timerWorkArrives() noexcept
{
    noteTimerWork();

    if (juce::Thread::getCurrentThreadId() == timerThread.load (std::memory_order_relaxed))
        wakeTimer();
}

void TorvaProcessor::paceTimer()
{
    timerThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    // What the audio thread may leave for the timer (controller values, a
    // MIDI learn, LEARN results, a latency) arrives only while blocks run,
    // and each block notes it; a parameter change on any thread notes itself
    // through the parameter listener, and an open editor may start any of
    // these. A slot loudness match is waiting for its time.
    const auto noted = timerWorkArrived.exchange (false, std::memory_order_relaxed);
    const auto open = pendingLatency.load() >= 0 || slotMatchDueMs > 0.0;

    if (noted || open || getActiveEditor() != nullptr)
    {
        wakeTimer();
        return;
    }

    if (quietTimerTicks < idleAfterQuietTicks)
        ++quietTimerTicks;

    if (quietTimerTicks >= idleAfterQuietTicks && getTimerInterval() != idleTimerIntervalMs)
        startTimer (idleTimerIntervalMs);
}
