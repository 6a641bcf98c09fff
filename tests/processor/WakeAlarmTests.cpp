// A host may make and delete an instance on a thread of its own. The wake
// alarm's descriptor is still added to and removed from the framework's event
// loop only on the message thread, as the loop tells its listeners of each
// change without a lock; and a sound made before the loop watched is not lost.

#include "processor/WakeAlarm.h"
#include "support/MessageLoop.h"

#include <juce_events/native/juce_linux_EventLoopInternal.h>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using torva::WakeAlarm;
using torva::test::pumpUntil;
using torva::test::runPostedCalls;

namespace
{
/** Counts the event loop's descriptor changes, and those made off the
    message thread. */
struct LoopChanges final : juce::LinuxEventLoopInternal::Listener
{
    LoopChanges() { juce::LinuxEventLoopInternal::registerLinuxEventLoopListener (*this); }
    ~LoopChanges() override { juce::LinuxEventLoopInternal::deregisterLinuxEventLoopListener (*this); }

    void fdCallbacksChanged() override
    {
        ++changes;
        if (! juce::MessageManager::getInstance()->isThisTheMessageThread())
            ++offTheMessageThread;
    }

    std::atomic<int> changes { 0 };
    std::atomic<int> offTheMessageThread { 0 };
};

void onHostThread (const std::function<void()>& fn)
{
    std::thread (fn).join();
}
} // namespace

TEST (WakeAlarm, madeSoundedAndDeletedOnAHostThreadItChangesTheEventLoopOnlyOnTheMessageThread)
{
    ASSERT_TRUE (runPostedCalls());
    LoopChanges loop;
    std::atomic<int> calls { 0 };
    std::unique_ptr<WakeAlarm> alarm;

    onHostThread ([&] {
        alarm = std::make_unique<WakeAlarm> ([&] { ++calls; });
        alarm->sound();
    });
    ASSERT_TRUE (alarm->isArmed());
    EXPECT_EQ (loop.changes.load(), 0) << "the host thread changed the event loop";

    EXPECT_TRUE (pumpUntil ([&] { return calls.load() == 1; })) << "a sound made before the loop watched was lost";

    alarm->sound();
    EXPECT_TRUE (pumpUntil ([&] { return calls.load() == 2; })) << "a later sound was not answered";

    onHostThread ([&] { alarm.reset(); });
    EXPECT_TRUE (pumpUntil ([&] { return loop.changes.load() == 2; })) << "the descriptor was never given back";
    EXPECT_EQ (loop.offTheMessageThread.load(), 0);
}

TEST (WakeAlarm, madeAndDeletedOnAHostThreadBeforeTheMessageThreadRanItNeverReachesTheEventLoop)
{
    ASSERT_TRUE (runPostedCalls());
    LoopChanges loop;
    std::atomic<int> calls { 0 };

    onHostThread ([&] {
        WakeAlarm alarm ([&] { ++calls; });
        alarm.sound();
    });

    ASSERT_TRUE (runPostedCalls());
    EXPECT_EQ (loop.changes.load(), 0);
    EXPECT_EQ (calls.load(), 0) << "a deleted alarm's callback ran";
}
