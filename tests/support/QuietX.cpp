/*
 * Looks Xlib up at run time and, once per process, gives it an error handler that returns 0;
 * without the library or symbol nothing changes.
 */
#include "support/QuietX.h"

#include <dlfcn.h>

namespace torva::test
{
void quietenXErrors()
{
    using Handler = int (*) (void*, void*);
    using SetHandler = Handler (*) (Handler);

    static const bool installed = [] {
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
                set ([] (void*, void*) { return 0; });
        return true;
    }();
    (void) installed;
}
} // namespace torva::test
