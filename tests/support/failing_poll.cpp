// Loaded into the program with LD_PRELOAD: poll fails as a system short of
// resources may make it fail, when DICTIONARY_POLL is "short": every call
// first fails with EAGAIN, and goes through when it is made again.

#include <dlfcn.h>
#include <errno.h>
#include <poll.h>
#include <stdlib.h>
#include <string.h>

extern "C" int poll(struct pollfd* fds, nfds_t count, int timeout)
{
    using Real = int (*)(struct pollfd*, nfds_t, int);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "poll"));
    static bool failed_last = false;
    const char* how = getenv("DICTIONARY_POLL");
    if (how != nullptr && strcmp(how, "short") == 0) {
        failed_last = !failed_last;
        if (failed_last) {
            errno = EAGAIN;
            return -1;
        }
    }
    return real(fds, count, timeout);
}
