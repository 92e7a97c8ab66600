// CharToOemA and OemToCharA for the Cyrillic system that oem_text.h
// describes: each character the code pages share maps exactly; one the
// other lacks becomes what Windows makes of it (a look-alike, else '?').

#include "platform.h"

#include <array>
#include <cstddef>

#include "code_pages.h"

namespace {

// A character one code page lacks, and Windows' best fit in the other.
struct LookAlike {
    char16_t character;
    unsigned char byte;
};

// Windows-1251's characters that code page 866 lacks, as Windows writes them
// in code page 866; the rest of them become '?'.
constexpr LookAlike in_code_page_866[] = {
    {0x201A, 0x27}, {0x201E, 0x22}, {0x2026, 0x3A}, {0x2020, 0xC5},  // ‚ „ … † as ' " : ┼
    {0x2021, 0xD8}, {0x2030, 0x25}, {0x2039, 0x3C}, {0x2018, 0x27},  // ‡ ‰ ‹ ‘ as ╪ % < '
    {0x2019, 0x27}, {0x201C, 0x22}, {0x201D, 0x22}, {0x2022, 0x07},  // ’ “ ” • as ' " " 07
    {0x2013, 0x2D}, {0x2014, 0x2D}, {0x2122, 0x54}, {0x203A, 0x3E},  // – — ™ › as - - T >
    {0x00A6, 0xB3}, {0x00A7, 0x15}, {0x00A9, 0x63}, {0x00AB, 0x3C},  // ¦ § © « as │ 15 c <
    {0x00AC, 0xBF}, {0x00AD, 0x2D}, {0x00AE, 0x52}, {0x00B1, 0x2B},  // ¬ U+00AD ® ± as ┐ - R +
    {0x00B5, 0xE7}, {0x00B6, 0x14}, {0x00BB, 0x3E},                  // µ ¶ » as ч 14 >
};

// Code page 866's characters that Windows-1251 lacks, as Windows writes them
// in Windows-1251; the rest of them become '?'.
constexpr LookAlike in_windows_1251[] = {
    {0x2591, 0x2D}, {0x2592, 0x2D}, {0x2593, 0x2D}, {0x2502, 0xA6},  // ░ ▒ ▓ │ as - - - ¦
    {0x2524, 0x2B}, {0x2561, 0xA6}, {0x2562, 0xA6}, {0x2556, 0xAC},  // ┤ ╡ ╢ ╖ as + ¦ ¦ ¬
    {0x2555, 0xAC}, {0x2563, 0xA6}, {0x2551, 0xA6}, {0x2557, 0xAC},  // ╕ ╣ ║ ╗ as ¬ ¦ ¦ ¬
    {0x255D, 0x2D}, {0x255C, 0x2D}, {0x255B, 0x2D}, {0x2510, 0xAC},  // ╝ ╜ ╛ ┐ as - - - ¬
    {0x2514, 0x4C}, {0x2534, 0x2B}, {0x252C, 0x54}, {0x251C, 0x2B},  // └ ┴ ┬ ├ as L + T +
    {0x2500, 0x2D}, {0x253C, 0x2B}, {0x255E, 0xA6}, {0x255F, 0xA6},  // ─ ┼ ╞ ╟ as - + ¦ ¦
    {0x255A, 0x4C}, {0x2554, 0xE3}, {0x2569, 0xA6}, {0x2566, 0x54},  // ╚ ╔ ╩ ╦ as L г ¦ T
    {0x2560, 0xA6}, {0x2550, 0x3D}, {0x256C, 0x2B}, {0x2567, 0xA6},  // ╠ ═ ╬ ╧ as ¦ = + ¦
    {0x2568, 0xA6}, {0x2564, 0x54}, {0x2565, 0x54}, {0x2559, 0x4C},  // ╨ ╤ ╥ ╙ as ¦ T T L
    {0x2558, 0x4C}, {0x2552, 0x2D}, {0x2553, 0xE3}, {0x256B, 0x2B},  // ╘ ╒ ╓ ╫ as L - г +
    {0x256A, 0x2B}, {0x2518, 0x2D}, {0x250C, 0x2D}, {0x2588, 0x2D},  // ╪ ┘ ┌ █ as + - - -
    {0x2584, 0x2D}, {0x258C, 0xA6}, {0x2590, 0xA6}, {0x2580, 0x2D},  // ▄ ▌ ▐ ▀ as - ¦ ¦ -
    {0x2219, 0x95}, {0x221A, 0x76}, {0x25A0, 0xA6},                  // ∙ √ ■ as • v ¦
};

// Bytes 80..FF of one code page to the other: the same character where the
// other has it, else Windows' look-alike, else '?'.
template <std::size_t look_alikes>
constexpr std::array<unsigned char, 128> high_half(const char16_t (&from)[128], const char16_t (&to)[128],
                                                   const LookAlike (&made)[look_alikes])
{
    std::array<unsigned char, 128> table{};
    for (std::size_t i = 0; i < table.size(); ++i) {
        const int same = from[i] != 0 ? code_pages::byte_of(to, static_cast<char32_t>(from[i])) : -1;
        table[i] = same < 0 ? '?' : static_cast<unsigned char>(same);
        for (const LookAlike& look_alike : made) {
            if (look_alike.character == from[i]) {
                table[i] = look_alike.byte;
            }
        }
    }
    return table;
}

constexpr auto ansi_to_oem = high_half(code_pages::windows_1251_high, code_pages::cp866_high, in_code_page_866);
constexpr auto oem_to_ansi = high_half(code_pages::cp866_high, code_pages::windows_1251_high, in_windows_1251);

void translate(const char* source, char* destination, const std::array<unsigned char, 128>& high)
{
    for (;; ++source, ++destination) {
        const auto byte = static_cast<unsigned char>(*source);
        *destination = static_cast<char>(byte < 0x80 ? byte : high[byte - 0x80]);
        if (byte == 0) {
            return;
        }
    }
}

}  // namespace

extern "C" int CharToOemA(const char* source, char* destination)
{
    translate(source, destination, ansi_to_oem);
    return 1;
}

extern "C" int OemToCharA(const char* source, char* destination)
{
    translate(source, destination, oem_to_ansi);
    return 1;
}
