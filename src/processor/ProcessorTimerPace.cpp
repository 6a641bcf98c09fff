// How often the message-thread timer runs. Every tick wakes the framework's
// timer thread and the message thread, which is most of what an instance
// costs when no work is waiting; so the timer ticks every 33 ms only while
// anything may be waiting for it, and sleeps (no tick at all) once nothing
// has for a second, until something arrives.
//
// What wakes it: a parameter change on any thread (host automation on the
// audio thread included), a controller value, a MIDI learn, a LEARN phase or
// a latency change left by the audio thread, an editor opening, preparing to
// play, a slot switch that matches loudness. On the message thread the timer
// is restarted at once; elsewhere the thread notes the work and, only if the
// timer sleeps, sounds the ticker's alarm, which restarts it on the message
// thread.

#include "processor/PluginProcessor.h"

void TorvaProcessor::wakeTimer()
{
    quietTimerTicks = 0;

    // Restarting a running timer postpones its next tick, so a busy timer is
    // left alone: a stream of changes must not hold the tick off.
    if (getTimerInterval() != busyTimerIntervalMs)
        startTimer (busyTimerIntervalMs);
}

void TorvaProcessor::noteTimerWork() noexcept
{
    // Noted before the timer is looked at; the timer says it sleeps before it
    // looks for work a last time (see Ticker::sleep). So either it sees this
    // note or this sees it asleep.
    timerWorkArrived.store (true);
    wakeSleepingTimer();
}

void TorvaProcessor::timerWorkArrives() noexcept
{
    noteTimerWork();

    if (juce::Thread::getCurrentThreadId() == timerThread.load (std::memory_order_relaxed))
        wakeTimer();
}

void TorvaProcessor::flushParameterTree()
{
    // The parameter state writes changes made on the message thread into its
    // tree itself, shortly after them; those made on other threads (a host's
    // automation) are written here, first in the tick, as the state's own
    // timer used to, so that the tree and the undo history follow them.
    const auto changes = parameterChanges.load (std::memory_order_acquire);

    if (changes != flushedParameterChanges)
    {
        flushedParameterChanges = changes;
        apvts.flushParameterValuesToValueTree();
    }
}

void TorvaProcessor::paceTimer()
{
    timerThread.store (juce::Thread::getCurrentThreadId(), std::memory_order_relaxed);

    // Work noted since the last tick, and work that is still open: a latency
    // to report, a slot loudness match waiting for its time, a LEARN phase
    // under way, or an editor, which may start any of these.
    const auto noted = timerWorkArrived.exchange (false);
    const auto learning = engine.learnBusy() || engine.inputLearnDone.load() || engine.outputLearnDone.load();
    const auto open = pendingLatency.load() >= 0 || slotMatchDueMs > 0.0 || learning;

    if (noted || open || getActiveEditor() != nullptr)
    {
        wakeTimer();
        return;
    }

    if (quietTimerTicks < quietTicksBeforeSleep)
        ++quietTimerTicks;

    if (quietTimerTicks >= quietTicksBeforeSleep && ! sleepTimer())
        wakeTimer();
}
