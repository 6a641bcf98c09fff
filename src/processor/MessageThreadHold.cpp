#include "processor/MessageThreadHold.h"

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace torva
{
// The lock's own destructor lets the message thread go.
MessageThreadHold::~MessageThreadHold() = default;

bool MessageThreadHold::acquire()
{
    if (held || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        return held;

    lock = std::make_unique<juce::MessageManager::Lock>();

    // The framework's wait has no time-out of its own; a watchdog aborts it.
    std::mutex m;
    std::condition_variable finished;
    bool done = false;

    std::thread watchdog ([&] {
        std::unique_lock<std::mutex> guard (m);

        if (! finished.wait_for (guard, std::chrono::milliseconds (maxWaitMs), [&] { return done; }))
            lock->abort();
    });

    held = lock->tryEnter();

    {
        const std::lock_guard<std::mutex> guard (m);
        done = true;
    }

    finished.notify_one();
    watchdog.join();
    return held;
}
} // namespace torva
