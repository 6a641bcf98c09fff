// A message-thread callback that any thread can trigger with one non-blocking
// system call.

#include "processor/WakeAlarm.h"

#include "processor/MessageThread.h"

#if JUCE_LINUX
 #include <sys/eventfd.h>
 #include <unistd.h>

 #include <atomic>
 #include <cstdint>
#endif

namespace torva
{
#if JUCE_LINUX
// Shared with the event loop's copy of the callback, which the loop may still
// hold for its current turn after the alarm is gone: the descriptor is closed
// only when both have let go of it, so that the late call never reads a
// descriptor number that something else has been given meanwhile.
struct WakeAlarm::State
{
    explicit State (int fd, std::function<void()> cb) : descriptor (fd), onSounded (std::move (cb)) {}
    ~State() { close (descriptor); }

    const int descriptor;
    const std::function<void()> onSounded;
    std::atomic<bool> live { true };
    bool watched = false; // message thread only

    JUCE_DECLARE_NON_COPYABLE (State)
};

namespace
{
// The event loop's list of descriptors tells its listeners of every change
// without a lock, so it is changed only on the message thread: at once
// there (or where no message manager is left to race with), posted from any
// other thread.
void onMessageThread (std::function<void()> fn)
{
    if (isOnMessageThread() || juce::MessageManager::getInstanceWithoutCreating() == nullptr)
        fn();
    else
        juce::MessageManager::callAsync (std::move (fn));
}
} // namespace

WakeAlarm::WakeAlarm (std::function<void()> onSounded)
{
    // Without a message manager there is no event loop to watch the
    // descriptor: the alarm stays unarmed.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || onSounded == nullptr)
        return;

    const auto fd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

    if (fd < 0)
        return;

    // A sound before the loop watches the descriptor stays in its count, and
    // the loop answers it as soon as it watches.
    state = std::make_shared<State> (fd, std::move (onSounded));
    onMessageThread ([shared = state]
    {
        if (! shared->live.load())
            return;

        shared->watched = true;
        juce::LinuxEventLoop::registerFdCallback (shared->descriptor, [shared] (int)
        {
            std::uint64_t count = 0;
            const auto taken = read (shared->descriptor, &count, sizeof (count)) == static_cast<ssize_t> (sizeof (count));

            if (taken && shared->live.load())
                shared->onSounded();
        });
    });
}

WakeAlarm::~WakeAlarm()
{
    if (state == nullptr)
        return;

    state->live.store (false);
    onMessageThread ([shared = state]
    {
        if (shared->watched)
            juce::LinuxEventLoop::unregisterFdCallback (shared->descriptor);

        shared->watched = false;
    });
}

void WakeAlarm::sound() noexcept
{
    if (state == nullptr)
        return;

    const std::uint64_t one = 1;
    [[maybe_unused]] const auto written = write (state->descriptor, &one, sizeof (one));
}
#else
struct WakeAlarm::State {};
WakeAlarm::WakeAlarm (std::function<void()>) {}
WakeAlarm::~WakeAlarm() = default;
void WakeAlarm::sound() noexcept {}
#endif
} // namespace torva
