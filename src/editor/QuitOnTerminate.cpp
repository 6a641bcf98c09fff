/*
 * Carries SIGTERM over to the message loop through a pipe: the signal handler writes to
 * wakeFds[1], and the loop calls onWake when wakeFds[0] becomes readable.
 */
#include "editor/QuitOnTerminate.h"

#include <juce_events/juce_events.h>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace torva::editor
{
namespace
{
int wakeFds[2] { -1, -1 };

// Only async-signal-safe calls here: one write, errno kept for the code the
// signal interrupted.
void onTerminationSignal (int)
{
    const auto savedErrno = errno;
    const char byte = 1;
    [[maybe_unused]] const auto written = ::write (wakeFds[1], &byte, 1);
    errno = savedErrno;
}

void onWake (int fd)
{
    char buffer[64];

    // Both ends are non-blocking, so read returns -1 once the pipe is empty; several waiting
    // signals end in one quit request.
    while (::read (fd, buffer, sizeof (buffer)) > 0)
    {
    }

    if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
} // namespace

void quitOnTerminationSignal()
{
    JUCE_ASSERT_MESSAGE_THREAD

    if (! juce::JUCEApplicationBase::isStandaloneApp() || wakeFds[0] >= 0)
        return;

    if (::pipe2 (wakeFds, O_CLOEXEC | O_NONBLOCK) != 0)
    {
        wakeFds[0] = wakeFds[1] = -1;
        return;
    }

    juce::LinuxEventLoop::registerFdCallback (wakeFds[0], onWake);

    // Installed last, so the handler cannot run before the pipe exists and is watched.
    struct sigaction action {};
    action.sa_handler = onTerminationSignal;
    sigemptyset (&action.sa_mask);
    action.sa_flags = SA_RESTART;
    ::sigaction (SIGTERM, &action, nullptr);
}
} // namespace torva::editor
