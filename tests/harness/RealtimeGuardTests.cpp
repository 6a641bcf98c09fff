// The real-time proofs elsewhere are only as good as the counters behind
// them: these cases show the counters see what they must.

#include "support/RealtimeGuard.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>
#include <mutex>
#include <thread>
#include <vector>

using torva::test::RealtimeGuard;

TEST (RealtimeGuard, seesAllocationsFromNewContainersAndJuceStrings)
{
    RealtimeGuard guard;
    auto p = std::make_unique<int> (3);
    std::vector<float> v (100);
    juce::String s = juce::String ("grows past the small-string buffer ") + juce::String (42);
    EXPECT_GE (guard.allocations(), 3u);
}

TEST (RealtimeGuard, countsNothingWhenNothingIsAllocated)
{
    std::vector<float> v (100);
    RealtimeGuard guard;
    for (auto& x : v)
        x = x * 2.0f + 1.0f;
    EXPECT_EQ (guard.allocations(), 0u);
    EXPECT_EQ (guard.locks(), 0u);
}

TEST (RealtimeGuard, seesStdMutexAndJuceCriticalSection)
{
    if (! RealtimeGuard::locksAreCounted())
        GTEST_SKIP() << "lock counting is not available in this build";

    std::mutex m;
    juce::CriticalSection cs;
    RealtimeGuard guard;
    {
        std::lock_guard<std::mutex> l (m);
    }
    {
        const juce::ScopedLock l (cs);
    }
    EXPECT_GE (guard.locks(), 2u);
}

TEST (RealtimeGuard, countsOnlyTheArmedThread)
{
    RealtimeGuard guard;
    std::thread other ([] {
        for (int i = 0; i < 1000; ++i)
            std::make_unique<int> (i).reset();
    });
    other.join();
    // Starting the thread may allocate here, but not a thousand times.
    EXPECT_LT (guard.allocations(), 100u);
}
