// Holding the message thread from another thread: what a plug-in host's
// thread does while it deletes a processor whose timers tick on the message
// thread.

#include "processor/MessageThreadHold.h"
#include "support/MessageLoop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

namespace
{
using torva::test::pumpUntil;
} // namespace

TEST (MessageThreadHold, keepsQueuedMessagesWaitingUntilItIsReleased)
{
    std::atomic<bool> acquired { false }, ranWhileHeld { false }, released { false };
    std::atomic<bool> ran { false };

    std::thread host ([&] {
        {
            torva::MessageThreadHold hold;
            acquired.store (hold.acquire());

            juce::MessageManager::callAsync ([&] {
                ranWhileHeld.store (! released.load());
                ran.store (true);
            });

            // Bounded: with the message thread held, the message never runs.
            for (int i = 0; i < 300 && ! ran.load(); ++i)
                std::this_thread::sleep_for (std::chrono::milliseconds (1));

            released.store (true);
        }
    });

    ASSERT_TRUE (pumpUntil ([&] { return ran.load(); })) << "the posted message never ran";
    host.join();

    EXPECT_TRUE (acquired.load());
    EXPECT_FALSE (ranWhileHeld.load()) << "a message ran while the hold was held";
}

TEST (MessageThreadHold, givesUpAndHoldsNothingWhenNoThreadDispatchesMessages)
{
    // The message thread (this test's) does not dispatch while it waits.
    bool acquired = true;
    std::thread host ([&] {
        torva::MessageThreadHold hold;
        acquired = hold.acquire();
        EXPECT_FALSE (hold.isHeld());
    });
    host.join();

    EXPECT_FALSE (acquired);

    // The abandoned request leaves nothing behind that blocks the loop later.
    std::atomic<bool> ran { false };
    juce::MessageManager::callAsync ([&] { ran.store (true); });
    EXPECT_TRUE (pumpUntil ([&] { return ran.load(); })) << "the posted message never ran";
}
