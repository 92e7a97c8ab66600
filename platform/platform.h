#ifndef PLATFORM_H
#define PLATFORM_H

// The few Windows functions the program calls. On Windows they are the
// platform's own (windows/ sets up their console); elsewhere the files in
// posix/ provide them for the Cyrillic system that oem_text.h describes.

#ifdef _WIN32

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <conio.h>
#include <windows.h>

#else

extern "C" {

// Converts the NUL-terminated source from the ANSI to the OEM code page into
// the destination, which holds at least as many bytes as the source with its
// NUL. Returns nonzero.
int CharToOemA(const char* source, char* destination);

// The same, from the OEM to the ANSI code page.
int OemToCharA(const char* source, char* destination);

// Flushes standard output, then waits for one key press without echoing it
// and returns its first byte, or EOF when there is no key to be had.
int _getch(void);
}

#endif

#endif
