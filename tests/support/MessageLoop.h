#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>
#include <thread>

namespace torva::test
{
/** Runs the message loop until the condition holds or the time runs out,
    and returns the condition's final value. Tests wait for what they need
    this way, never for a fixed time; the limit only keeps a broken test
    from hanging the suite. */
template <typename Condition>
bool pumpUntil (Condition&& condition, double timeoutMs = 10000.0)
{
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition() && juce::Time::getMillisecondCounterHiRes() < giveUp)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return condition();
}

/** Runs the message loop until every call posted before this one has run:
    a marker posted now has come through. */
inline bool runPostedCalls (double timeoutMs = 10000.0)
{
    auto reached = std::make_shared<std::atomic<bool>> (false);
    juce::MessageManager::callAsync ([reached] { reached->store (true); });
    return pumpUntil ([reached] { return reached->load(); }, timeoutMs);
}

/** pumpUntil for a thread that must not run the message loop (a host or an
    audio thread, or code inside a message): it only yields between looks. */
template <typename Condition>
bool waitUntil (Condition&& condition, double timeoutMs = 10000.0)
{
    const auto giveUp = juce::Time::getMillisecondCounterHiRes() + timeoutMs;

    while (! condition() && juce::Time::getMillisecondCounterHiRes() < giveUp)
        std::this_thread::yield();

    return condition();
}
} // namespace torva::test
