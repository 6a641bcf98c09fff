// A message-thread callback that any thread can trigger with one non-blocking
// system call.

#include "processor/WakeAlarm.h"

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

    JUCE_DECLARE_NON_COPYABLE (State)
};

WakeAlarm::WakeAlarm (std::function<void()> onSounded)
{
    // Without a message manager there is no event loop to watch the
    // descriptor: the alarm stays unarmed.
    if (juce::MessageManager::getInstanceWithoutCreating() == nullptr || onSounded == nullptr)
        return;

    const auto fd = eventfd (0, EFD_NONBLOCK | EFD_CLOEXEC);

    if (fd < 0)
        return;

    state = std::make_shared<State> (fd, std::move (onSounded));
    juce::LinuxEventLoop::registerFdCallback (fd, [shared = state] (int)
    {
        std::uint64_t count = 0;
        const auto taken = read (shared->descriptor, &count, sizeof (count)) == static_cast<ssize_t> (sizeof (count));

        if (taken && shared->live.load())
            shared->onSounded();
    });
}

WakeAlarm::~WakeAlarm()
{
    if (state == nullptr)
        return;

    state->live.store (false);
    juce::LinuxEventLoop::unregisterFdCallback (state->descriptor);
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
