// Loaded into the program with LD_PRELOAD: right after the call to tcsetattr
// that puts the terminal back into line mode, a signal comes, so that a test
// can act at that very moment. DICTIONARY_SIGNAL_AFTER_RESTORE says which:
//   STOP  (or unset) the program stops (SIGSTOP), to be continued by the test;
//   CONT  it sends itself SIGCONT, as a shell's fg may come while the
//         program is on its way to a stop.

#include <dlfcn.h>
#include <signal.h>
#include <stdlib.h>
#include <string.h>
#include <termios.h>
#include <unistd.h>

extern "C" int tcsetattr(int fd, int when, const struct termios* settings)
{
    using Real = int (*)(int, int, const struct termios*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
    const int result = real(fd, when, settings);
    if ((settings->c_lflag & ICANON) != 0) {
        const char* which = getenv("DICTIONARY_SIGNAL_AFTER_RESTORE");
        if (which != nullptr && strcmp(which, "CONT") == 0) {
            kill(getpid(), SIGCONT);
        } else {
            raise(SIGSTOP);
        }
    }
    return result;
}
