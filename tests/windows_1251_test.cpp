// The program's texts become Windows-1251 bytes as they compile: the
// conversion against iconv's Windows-1251, character by character, and texts
// converted by the literal suffix as the program writes them.

#include "windows_1251.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "code_page_oracle.h"
#include "test_names.h"

namespace {

std::string utf32le(char32_t c)
{
    std::string bytes;
    for (int b = 0; b < 4; ++b) {
        bytes += static_cast<char>((c >> (8 * b)) & 0xFF);
    }
    return bytes;
}

// Every character up to the end of the Letterlike Symbols (№, ™) and past the
// euro sign: the one Windows-1251 byte iconv gives it, or none.
TEST(Cp1251Character, HasTheByteIconvGivesItOrNone)
{
    for (char32_t c = 0; c < 0x2200; ++c) {
        if (c >= 0xD800 && c <= 0xDFFF) {
            continue;
        }
        const std::optional<std::string> expected = convert_text(utf32le(c), "UTF-32LE", "CP1251");
        const int byte = windows_1251::byte_of(c);
        if (expected.has_value()) {
            ASSERT_EQ(byte, static_cast<unsigned char>((*expected)[0])) << "U+" << std::hex << static_cast<unsigned>(c);
        } else {
            ASSERT_EQ(byte, -1) << "U+" << std::hex << static_cast<unsigned>(c) << " is not in Windows-1251";
        }
    }
}

// UTF-8 that is no character: the suffix refuses such a text.
struct Malformed : NamedCase {
    std::string units;
};

class Cp1251Utf8Test : public testing::TestWithParam<Malformed> {};

TEST_P(Cp1251Utf8Test, IsNoCharacter)
{
    const std::string& units = GetParam().units;
    const auto* first = reinterpret_cast<const unsigned char*>(units.data());
    EXPECT_EQ(windows_1251::character_at(first, units.size()).length, 0u) << hex(units);
}

INSTANTIATE_TEST_SUITE_P(Units, Cp1251Utf8Test,
                         testing::Values(Malformed{{"continuation_alone"}, "\x80"},
                                         Malformed{{"cut_short"}, "\xD0"},
                                         Malformed{{"cut_short_by_a_letter"}, "\xD0" "a"},
                                         Malformed{{"overlong_two"}, "\xC1\xBF"},
                                         Malformed{{"overlong_three"}, "\xE0\x9F\xBF"},
                                         Malformed{{"overlong_four"}, "\xF0\x8F\xBF\xBF"},
                                         Malformed{{"surrogate"}, "\xED\xA0\x80"},
                                         Malformed{{"past_10ffff"}, "\xF4\x90\x80\x80"},
                                         Malformed{{"byte_ff"}, "\xFF"}),
                         testing::PrintToStringParamName());

// Texts as the program writes them, against iconv.
struct Text : NamedCase {
    const char* converted;
    const char* utf8;
};

class Cp1251TextTest : public testing::TestWithParam<Text> {};

TEST_P(Cp1251TextTest, IsIconvsBytes)
{
    const Text& t = GetParam();
    EXPECT_EQ(hex(t.converted), hex(cp1251(t.utf8)));
}

INSTANTIATE_TEST_SUITE_P(
    Texts, Cp1251TextTest,
    testing::Values(Text{{"empty"}, ""_cp1251, ""},
                    Text{{"ascii"}, "Standard Template Library"_cp1251, "Standard Template Library"},
                    Text{{"dom"}, "дом"_cp1251, "дом"},
                    Text{{"every_letter"},
                         "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"_cp1251,
                         "АБВГДЕЁЖЗИЙКЛМНОПРСТУФХЦЧШЩЪЫЬЭЮЯабвгдеёжзийклмнопрстуфхцчшщъыьэюя"},
                    Text{{"three_byte_characters"}, "«—» № € ™"_cp1251, "«—» № € ™"},
                    Text{{"line_break"}, "нет.\n"_cp1251, "нет.\n"}),
    testing::PrintToStringParamName());

}  // namespace
