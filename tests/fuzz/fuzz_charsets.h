#ifndef FUZZ_CHARSETS_H
#define FUZZ_CHARSETS_H

// The terminal charsets the fuzz targets choose from by the first byte of
// their input: none (bytes unchanged), UTF-8, an 8-bit charset with and one
// without C1 controls, and the multibyte ones iconv decodes.

#include <cstddef>
#include <cstdint>
#include <memory>

#include "terminal_charset.h"

inline const char* const fuzz_charset_names[] = {"", "UTF-8", "KOI8-R", "ISO-8859-5", "GB18030", "EUC-JP"};

constexpr std::size_t fuzz_charset_count = sizeof fuzz_charset_names / sizeof fuzz_charset_names[0];

inline const char* fuzz_charset_name(std::uint8_t choice)
{
    return fuzz_charset_names[choice % fuzz_charset_count];
}

// The charset the byte names, made once; nullptr for bytes unchanged.
inline const terminal_charset::Charset* fuzz_charset(std::uint8_t choice)
{
    constexpr std::size_t count = fuzz_charset_count;
    static const auto charsets = [] {
        auto made = std::make_unique<std::unique_ptr<terminal_charset::Charset>[]>(count);
        for (std::size_t i = 0; i < count; ++i) {
            made[i] = terminal_charset::charset_for(fuzz_charset_names[i]);
        }
        return made;
    }();
    return charsets[choice % count].get();
}

#endif
