#pragma once

#include <juce_events/juce_events.h>

#include <functional>
#include <memory>

namespace torva
{
/** Lets any thread, the audio thread included, have a callback run on the
    message thread without a lock or an allocation: sound() writes to an event
    descriptor that the framework's event loop watches, and the loop calls the
    callback on the message thread. That is one system call, which never
    blocks, so callers sound it only on the rare turns that need it (a
    sleeping timer's wake-up), not on every block.

    Sounding it again before the callback ran calls the callback once. Once
    the alarm is destroyed no new call of the callback starts. */
class WakeAlarm
{
public:
    /** Any thread. The event loop starts watching the descriptor on the
        message thread (at once there, else with the next messages); a
        sound() before that is answered as soon as it does. */
    explicit WakeAlarm (std::function<void()> onSounded);
    ~WakeAlarm();

    /** False where no event descriptor could be made or watched: then
        nothing answers sound(). */
    bool isArmed() const noexcept { return state != nullptr; }

    /** Any thread; no lock, no allocation, never blocks. */
    void sound() noexcept;

private:
    struct State;
    std::shared_ptr<State> state;

    JUCE_DECLARE_NON_COPYABLE (WakeAlarm)
};
} // namespace torva
