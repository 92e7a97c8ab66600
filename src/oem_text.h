#ifndef OEM_TEXT_H
#define OEM_TEXT_H

// The program keeps its texts in the ANSI code page (Windows-1251); the console
// reads and writes the OEM code page (866). These two functions convert a whole
// string between the two. Both code pages use one byte a character, so the
// result has the length of the text, up to its first NUL byte.

#include <string>

// Text from the ANSI code page, as the console shows it (OEM code page).
std::string to_oem(const std::string& text);

// Text typed on the console (OEM code page), in the ANSI code page.
std::string from_oem(const std::string& text);

#endif
