#ifndef TERMINAL_CHARSET_H
#define TERMINAL_CHARSET_H

// Between code page 866 and the terminal's charset, which the locale names:
// UTF-8 here (also for the C and POSIX locales, and no locale), any other by
// the link mode's part (iconv, or none in the static program).

#include <algorithm>
#include <cstddef>
#include <memory>
#include <string>

namespace terminal_charset {

// The charset the environment names: the locale's own where the system has
// it ("UTF-8" for C and POSIX); otherwise from the first non-empty of LC_ALL,
// LC_CTYPE and LANG, the part after '.' up to '@', "UTF-8" for a language
// alone, or the whole value. The process's locale is left as it was.
std::string charset_of_environment();

// Typed text to code page 866, piece by piece: a character split between
// pieces is converted whole; one code page 866 lacks, or bytes that are
// none, become '?'.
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

// The conversion for the charset of that name (in any case, with or without
// '-' and '_'), or nullptr where the bytes pass unchanged: code page 866,
// ASCII, no charset, one this link mode does not convert, or one with a
// state between characters (ISO-2022-JP, UTF-7).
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

// Characters from first to last, and whether one is in any of the ranges.
struct Range {
    char32_t first;
    char32_t last;
};
template <std::size_t count>
constexpr bool in_ranges(const Range (&ranges)[count], char32_t character)
{
    return std::any_of(ranges, ranges + count,
                       [character](const Range& range) { return character >= range.first && character <= range.last; });
}

// The columns a terminal gives the character: 2 for East Asia's wide ones
// and pictographs, 0 for controls and joining marks, else 1.
int columns(char32_t character);

}  // namespace terminal_charset

#endif
