#pragma once

namespace torva::editor
{
/** In the standalone application, turns SIGTERM (what a desktop session or a
    service manager sends when it logs out or shuts down) into the
    application's own quit request, so the state and the window position are
    saved and the process ends normally with exit code 0 instead of being
    killed mid-write. The handler only writes one byte into a pipe that the
    message loop watches; everything else runs on the message thread.

    Message thread; installs itself once per process, later calls do nothing.
    Does nothing outside a standalone application. */
void quitOnTerminationSignal();
} // namespace torva::editor
