#pragma once

#include <juce_events/juce_events.h>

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
} // namespace torva::test
