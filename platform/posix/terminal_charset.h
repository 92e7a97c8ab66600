#ifndef TERMINAL_CHARSET_H
#define TERMINAL_CHARSET_H

// Code page 866, which the console speaks to the program, and the charset of
// the user's terminal, which the locale names (LC_ALL, LC_CTYPE, LANG) as for
// every program on the system.
//
// UTF-8 is converted here, in both link modes and with no locale installed;
// it is also what a terminal is taken to speak under the C and POSIX locales
// and where no locale is set, which say nothing about the terminal. Code page
// 866 itself passes unchanged. Any other charset is converted by the part of
// the link mode: the dynamically linked program uses the C library's iconv;
// the statically linked one loads no code at run time, so there they pass
// unchanged.

#include <cstddef>
#include <memory>
#include <string>

namespace terminal_charset {

// The charset the environment names for the terminal. Where the system has
// the locale, the locale's own, and "UTF-8" for the C and POSIX locales;
// otherwise the name the first non-empty of LC_ALL, LC_CTYPE and LANG gives:
// the part after '.' up to '@' ("de_DE.UTF-8", "xx_XX.utf8@euro"), "UTF-8"
// for a language alone ("de", "de_DE"), which is the C locale, or the whole
// value, which may be the name of a charset alone ("UTF-8"). The process's
// locale is left as it was.
std::string charset_of_environment();

// Text typed on the terminal, in code page 866, from the pieces in which it
// is read. A character code page 866 lacks, and bytes that are no character,
// become '?'; a character whose bytes are split between two pieces is
// converted whole.
class Decoder {
public:
    virtual ~Decoder() = default;

    // Appends the piece's characters to cp866.
    virtual void decode(const char* bytes, std::size_t size, std::string& cp866) = 0;

    // Whether the bytes so far end inside a character.
    virtual bool incomplete() const = 0;

    // The end of input: a character left incomplete becomes '?'.
    virtual void finish(std::string& cp866) = 0;

    // The last character decoded whole; U+FFFD after bytes that were none.
    char32_t last_character() const { return last_; }

protected:
    char32_t last_ = 0;
};

// A terminal charset other than code page 866.
class Charset {
public:
    virtual ~Charset() = default;

    // Code page 866 text in the terminal's charset; a character the charset
    // lacks becomes '?'.
    virtual std::string from_cp866(const char* text, std::size_t size) const = 0;

    // A decoder for what is typed in this charset.
    virtual std::unique_ptr<Decoder> decoder() const = 0;

    // Whether bytes 80..9F are controls (the ISO-8859 charsets), not
    // characters, so that a terminal may send 9B for ESC [.
    virtual bool has_c1_controls() const { return false; }
};

// The conversion for the charset of that name (as the C library names it, in
// any case, with or without '-' and '_'), or nullptr where the bytes pass
// unchanged: code page 866, ASCII, a name that is no charset, a charset this
// link mode does not convert, and one whose conversion keeps a state between
// characters (ISO-2022-JP, UTF-7), which no terminal speaks.
std::unique_ptr<Charset> charset_for(const std::string& name);

// charset_for(charset_of_environment()), worked out once, on first use.
const Charset* of_environment();

// The part of the link mode: the conversion for a charset other than UTF-8,
// code page 866 and ASCII, or nullptr (charsets_iconv.cpp, charsets_none.cpp).
std::unique_ptr<Charset> other_charset(const std::string& name);

// The character of a code page 866 byte 80..FF, and the code page 866 byte
// of a character ('?' for one it lacks); bytes below 0x80 are ASCII.
char32_t cp866_character(unsigned char byte);
char to_cp866(char32_t character);

// How many columns a terminal gives the character: 2 for the wide ones of
// East Asia and the pictographs, 0 for controls and marks that join the
// character before them, 1 for the rest.
int columns(char32_t character);

}  // namespace terminal_charset

#endif
