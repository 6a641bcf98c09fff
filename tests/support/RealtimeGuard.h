#pragma once

#include <cstddef>

namespace torva::test
{
/** Counts heap allocations and mutex locks made by the current thread while
    it lives. The test binary replaces the global operator new and hooks
    pthread_mutex_lock, so allocations and locks from JUCE and the standard
    library are seen as well as our own.

    Lock counting is unavailable under ThreadSanitizer (it owns the mutex
    functions); locksAreCounted() says whether the figure means anything. */
class RealtimeGuard
{
public:
    RealtimeGuard() noexcept;
    ~RealtimeGuard() noexcept;

    RealtimeGuard (const RealtimeGuard&) = delete;
    RealtimeGuard& operator= (const RealtimeGuard&) = delete;

    std::size_t allocations() const noexcept;
    std::size_t locks() const noexcept;

    static bool locksAreCounted() noexcept;

private:
    std::size_t allocationsAtStart = 0;
    std::size_t locksAtStart = 0;
    bool wasArmed = false;
};
} // namespace torva::test
