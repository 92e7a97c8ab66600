// Loaded into the program with LD_PRELOAD: tcsetattr fails as a terminal may
// make it fail, as DICTIONARY_TCSETATTR says:
//   interrupted  every call is first interrupted by a signal (EINTR), and
//                goes through when it is made again;
//   refused      a call for key mode (ICANON off) fails with EIO, others go
//                through.

#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>

extern "C" int tcsetattr(int fd, int when, const struct termios* settings)
{
    using Real = int (*)(int, int, const struct termios*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
    static bool interrupted_last = false;
    const char* how = getenv("DICTIONARY_TCSETATTR");
    if (how != nullptr && strcmp(how, "interrupted") == 0) {
        interrupted_last = !interrupted_last;
        if (interrupted_last) {
            errno = EINTR;
            return -1;
        }
    } else if (how != nullptr && strcmp(how, "refused") == 0 && (settings->c_lflag & ICANON) == 0) {
        errno = EIO;
        return -1;
    }
    return real(fd, when, settings);
}
