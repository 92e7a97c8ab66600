/*
 * Converts whole texts or single bytes between charsets with iconv, and prints bytes as hex. The
 * conversions all go through convert_text(), which returns nothing for text it cannot convert and
 * throws when iconv does not offer the pair of charsets; convert() turns the first case into an
 * exception too.
 */
#include "code_page_oracle.h"

#include <iconv.h>

#include <cstdio>
#include <stdexcept>

std::optional<std::string> convert_text(std::string_view text, const char* from, const char* to)
{
    iconv_t converter = iconv_open(to, from);
    if (converter == reinterpret_cast<iconv_t>(-1)) {
        throw std::runtime_error(std::string("iconv cannot convert ") + from + " to " + to);
    }
    std::string input(text);
    // Four bytes for each input byte are enough for a one-byte code page's text in UTF-8; the
    // unused rest is cut off below.
    std::string output(text.size() * 4 + 4, '\0');
    char* in = input.data();
    size_t in_left = input.size();
    char* out = output.data();
    size_t out_left = output.size();
    const size_t result = iconv(converter, &in, &in_left, &out, &out_left);
    iconv_close(converter);
    if (result == static_cast<size_t>(-1)) {
        return std::nullopt;
    }
    output.resize(output.size() - out_left);
    return output;
}

std::string convert(std::string_view text, const char* from, const char* to)
{
    auto result = convert_text(text, from, to);
    if (!result) {
        throw std::runtime_error("text not representable in " + std::string(to));
    }
    return *result;
}

std::string cp866(std::string_view utf8)
{
    return convert(utf8, "UTF-8", "CP866");
}

std::string cp1251(std::string_view utf8)
{
    return convert(utf8, "UTF-8", "CP1251");
}

std::optional<unsigned char> convert_byte(unsigned char byte, const char* from, const char* to)
{
    const char source = static_cast<char>(byte);
    const auto result = convert_text(std::string_view(&source, 1), from, to);
    // A counterpart of several bytes, as UTF-8 may give, counts as none.
    if (!result || result->size() != 1) {
        return std::nullopt;
    }
    return static_cast<unsigned char>((*result)[0]);
}

std::string hex(std::string_view bytes)
{
    std::string text;
    for (const char c : bytes) {
        char pair[4];
        // The cast stops a negative char from widening: 0xE0 prints as "E0", not "FFFFFFE0".
        std::snprintf(pair, sizeof pair, "%02X ", static_cast<unsigned char>(c));
        text += pair;
    }
    if (!text.empty()) {
        text.pop_back();
    }
    return text;
}
