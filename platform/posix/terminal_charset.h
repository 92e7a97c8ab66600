#ifndef TERMINAL_CHARSET_H
#define TERMINAL_CHARSET_H

// Code page 866, which the console speaks to the program, and the charset of
// the user's terminal, which the locale names (LC_ALL, LC_CTYPE, LANG) as for
// every program on the system. The conversions go through the C library's
// multibyte functions, so they work for any charset it knows.

#include <cwchar>
#include <string>

namespace terminal_charset {

// Takes the character type of the locale from the environment and tells
// whether text on the terminal needs converting. It does not for a locale
// whose charset is code page 866 itself, for the C and POSIX locales (ASCII
// says nothing about the terminal), for a locale the system does not have,
// and for a charset the C library cannot load (a static program on a machine
// without its C library's conversion modules): their bytes pass unchanged.
bool use_locale_of_environment();

// Code page 866 text in the terminal's charset; a character the charset
// lacks becomes '?'.
std::string from_cp866(const char* text, size_t size);

// Text typed on the terminal in code page 866, from the pieces in which it
// is read. A character code page 866 lacks, and a byte sequence that is no
// character, become '?'; a character whose bytes are split between two
// pieces is converted whole.
class Decoder {
public:
    // Appends the piece's characters to cp866.
    void decode(const char* bytes, size_t size, std::string& cp866);

    // The end of input: a character left incomplete becomes '?'.
    void finish(std::string& cp866);

private:
    std::mbstate_t state_ = {};
    bool incomplete_ = false;
};

}  // namespace terminal_charset

#endif
