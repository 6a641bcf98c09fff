#pragma once

#include <juce_events/juce_events.h>

namespace torva
{
/** True on the message thread; false on any other thread and before a
    message manager exists (a host may call in before it made one). */
inline bool isOnMessageThread()
{
    auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && messageManager->isThisTheMessageThread();
}
} // namespace torva
