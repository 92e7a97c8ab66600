#ifndef WINDOWS_1251_H
#define WINDOWS_1251_H

// The program's texts as Windows-1251 bytes, made by the compiler: the sources
// are UTF-8, and "дом"_cp1251 is the NUL-terminated bytes E4 EE EC, a constant
// of the program like any string literal. A text with a character that
// Windows-1251 lacks does not compile, and the message says so.

#include <cstddef>

#include "code_pages.h"
#include "utf8.h"

namespace windows_1251 {

// A string literal as a template argument: its UTF-8 code units, the
// terminating NUL included.
template <std::size_t size>
struct Utf8Literal {
    consteval Utf8Literal(const char (&text)[size])  // NOLINT(google-explicit-constructor): a literal's own conversion
    {
        for (std::size_t i = 0; i < size; ++i) {
            units[i] = static_cast<unsigned char>(text[i]);
        }
    }

    unsigned char units[size] = {};
};

// The Windows-1251 byte of a character, or -1 for one it lacks.
constexpr int byte_of(char32_t code_point)
{
    return code_pages::byte_of(code_pages::windows_1251_high, code_point);
}

// Whether the units are UTF-8: every character whole and none malformed.
constexpr bool is_utf8(const unsigned char* units, std::size_t size)
{
    utf8::Reader reader;
    for (std::size_t i = 0; i < size; ++i) {
        const utf8::Step step = reader.add(units[i]);
        if (step == utf8::Step::none || step == utf8::Step::cut_short) {
            return false;
        }
    }
    return !reader.inside();
}

// What a text is made of: its number of characters, and whether it is UTF-8
// and every character of it is in Windows-1251.
struct Survey {
    std::size_t characters = 0;
    bool utf8 = true;
    bool encodable = true;
};

template <std::size_t size>
constexpr Survey survey(const Utf8Literal<size>& text)
{
    Survey found;
    found.utf8 = is_utf8(text.units, size - 1);
    utf8::Reader reader;
    for (std::size_t i = 0; found.utf8 && i + 1 < size; ++i) {
        if (reader.add(text.units[i]) == utf8::Step::character) {
            found.encodable = found.encodable && byte_of(reader.character()) >= 0;
            ++found.characters;
        }
    }
    return found;
}

// The Windows-1251 bytes of a text, NUL-terminated.
template <std::size_t characters>
struct Bytes {
    char bytes[characters + 1] = {};
};

template <Utf8Literal text>
constexpr Bytes<survey(text).characters> encode()
{
    constexpr Survey found = survey(text);
    Bytes<found.characters> encoded;
    if (!found.utf8) {
        return encoded;  // no UTF-8: the literal operator says so
    }
    std::size_t out = 0;
    utf8::Reader reader;
    for (std::size_t i = 0; i + 1 < sizeof text.units; ++i) {
        if (reader.add(text.units[i]) == utf8::Step::character) {
            encoded.bytes[out++] = static_cast<char>(byte_of(reader.character()));
        }
    }
    return encoded;
}

// One constant for each text, however often it is used.
template <Utf8Literal text>
inline constexpr auto encoded = encode<text>();

// Ordinary string literals hold the sources' UTF-8 as it is: the compiler
// must not convert them itself (MSVC needs /utf-8 for this).
static_assert(sizeof("д") == 3 && static_cast<unsigned char>("д"[0]) == 0xD0 &&
                  static_cast<unsigned char>("д"[1]) == 0xB4,
              "string literals must be compiled as UTF-8");

}  // namespace windows_1251

// "текст"_cp1251: the text's Windows-1251 bytes, NUL-terminated.
template <windows_1251::Utf8Literal text>
consteval const char* operator""_cp1251()
{
    static_assert(windows_1251::survey(text).utf8, "the text is not UTF-8");
    static_assert(windows_1251::survey(text).encodable, "the text has a character that Windows-1251 lacks");
    return windows_1251::encoded<text>.bytes;
}

#endif
