#pragma once

namespace torva::test
{
/** Alert windows and popup menus open native windows for a moment; under a
    bare X server (no window manager) the framework then sets properties
    whose atoms do not exist, and Xlib's default handler would end the
    process. The standalone application installs a handler that ignores such
    errors; this installs the same kind of handler for a test process. Safe
    to call any number of times. */
void quietenXErrors();
} // namespace torva::test
