// Loaded into the program with LD_PRELOAD: right after the call to tcsetattr
// that puts the terminal back into line mode, the program stops (SIGSTOP), so
// that a test can act at that very moment, then continue it.

#include <dlfcn.h>
#include <signal.h>
#include <termios.h>

extern "C" int tcsetattr(int fd, int when, const struct termios* settings)
{
    using Real = int (*)(int, int, const struct termios*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "tcsetattr"));
    const int result = real(fd, when, settings);
    if ((settings->c_lflag & ICANON) != 0) {
        raise(SIGSTOP);
    }
    return result;
}
