#pragma once

#include <juce_events/juce_events.h>

#include <memory>

namespace torva
{
/** Keeps the message thread between messages from acquire() until this
    object is destroyed, so that nothing queued there (a timer tick, an async
    update) runs meanwhile. Any thread but the message thread.

    The wait is bounded: should no thread be dispatching messages any more
    (a wrapper that stopped its message thread first), acquire gives up after
    maxWaitMs and holds nothing rather than wait for ever. */
class MessageThreadHold
{
public:
    static constexpr int maxWaitMs = 2000;

    MessageThreadHold() = default;
    ~MessageThreadHold();

    /** Waits until the message thread is between messages; true once it is
        held. False, holding nothing, without a message manager or when the
        wait was given up. */
    bool acquire();

    bool isHeld() const noexcept { return held; }

private:
    std::unique_ptr<juce::MessageManager::Lock> lock;
    bool held = false;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
} // namespace torva
