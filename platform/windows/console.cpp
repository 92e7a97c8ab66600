// The console's start-up on Windows, before main.
//
// The program writes code page 866 bytes to its console. A C runtime that
// converts console text by its current locale (Wine's does, and so does the
// Universal CRT) would otherwise take them for the "C" locale's characters
// (byte b as U+00b) and draw Latin-1; with the locale's character type set to
// the OEM code page it takes them for what they are. A runtime that passes
// the bytes to the console as they are is not changed by this.
//
// Standard output is unbuffered, so that each text is out as soon as it is
// written, whatever standard output is: the answer is there during the wait
// for a key, on a console and through a pipe alike.

#include <clocale>
#include <cstdio>

namespace {

class Console {
public:
    Console()
    {
        std::setlocale(LC_CTYPE, ".OCP");
        std::setvbuf(stdout, nullptr, _IONBF, 0);
    }
};

const Console console;

}  // namespace
