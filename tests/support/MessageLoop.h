#pragma once

#include <juce_events/juce_events.h>

#include <atomic>
#include <memory>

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
} // namespace torva::test
