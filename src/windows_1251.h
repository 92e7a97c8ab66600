#ifndef WINDOWS_1251_H
#define WINDOWS_1251_H

// The program's texts as Windows-1251 bytes, made by the compiler: the sources
// are UTF-8, and "дом"_cp1251 is the NUL-terminated bytes E4 EE EC, a constant
// of the program like any string literal. A text with a character that
// Windows-1251 lacks does not compile, and the message says so.

#include <cstddef>

#include "code_pages.h"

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

// One character of UTF-8 text: its code point and how many code units it
// takes, or a length of 0 where the units are no character (a stray or
// missing continuation unit, an overlong form, a surrogate, past U+10FFFF).
struct Character {
    char32_t code_point;
    std::size_t length;
};

constexpr Character character_at(const unsigned char* units, std::size_t left)
{
    const unsigned char lead = units[0];
    std::size_t length = 0;
    char32_t code_point = 0;
    if (lead < 0x80) {
        return {lead, 1};
    }
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code_point = lead & 0x1Fu;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code_point = lead & 0x0Fu;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code_point = lead & 0x07u;
    } else {
        return {0, 0};
    }
    if (length > left) {
        return {0, 0};
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((units[i] & 0xC0u) != 0x80u) {
            return {0, 0};
        }
        code_point = (code_point << 6) | (units[i] & 0x3Fu);
    }
    const char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (code_point < shortest[length] || (code_point >= 0xD800 && code_point <= 0xDFFF) ||
        code_point > 0x10FFFF) {
        return {0, 0};
    }
    return {code_point, length};
}

// The Windows-1251 byte of a character, or -1 for one it lacks.
constexpr int byte_of(char32_t code_point)
{
    return code_pages::byte_of(code_pages::windows_1251_high, code_point);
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
    for (std::size_t i = 0; i + 1 < size;) {
        const Character c = character_at(text.units + i, size - 1 - i);
        if (c.length == 0) {
            found.utf8 = false;
            return found;
        }
        if (byte_of(c.code_point) < 0) {
            found.encodable = false;
        }
        ++found.characters;
        i += c.length;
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
    Bytes<survey(text).characters> encoded;
    std::size_t out = 0;
    for (std::size_t i = 0; i + 1 < sizeof text.units;) {
        const Character c = character_at(text.units + i, sizeof text.units - 1 - i);
        if (c.length == 0) {
            break;  // no UTF-8: the literal operator says so
        }
        encoded.bytes[out++] = static_cast<char>(byte_of(c.code_point));
        i += c.length;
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
