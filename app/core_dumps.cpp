/*
 * Turns off core dumps for the calling process with two Linux calls.
 */
#include "core_dumps.h"

#include <QtGlobal>

#ifdef Q_OS_LINUX
#include <sys/prctl.h>
#include <sys/resource.h>
#endif

namespace orvika::app {

void keepSecretsOutOfCoreDumps()
{
#ifdef Q_OS_LINUX
    // Soft and hard limit both, as an unprivileged process cannot raise a hard limit again.
    const rlimit none{0, 0};
    ::setrlimit(RLIMIT_CORE, &none);
    ::prctl(PR_SET_DUMPABLE, 0, 0, 0, 0);
#endif
}

} // namespace orvika::app
