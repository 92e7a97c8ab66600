// The program's texts become Windows-1251 bytes as they compile: the
// conversion against iconv's Windows-1251, character by character, and texts
// converted by the literal suffix as the program writes them.

#include "windows_1251.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <optional>
#include <string>

#include "code_page_oracle.h"
#include "malformed_utf8.h"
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

// UTF-8 that is no character: the suffix refuses such a text. Well-formed
// text, to the last character before each bound, is UTF-8.
class Cp1251Utf8Test : public testing::TestWithParam<MalformedUtf8> {};

bool is_utf8(const std::string& units)
{
    return windows_1251::is_utf8(reinterpret_cast<const unsigned char*>(units.data()), units.size());
}

TEST_P(Cp1251Utf8Test, IsNoUtf8)
{
    EXPECT_FALSE(is_utf8(GetParam().units)) << hex(GetParam().units);
}

INSTANTIATE_TEST_SUITE_P(Units, Cp1251Utf8Test, testing::ValuesIn(malformed_utf8), testing::PrintToStringParamName());

TEST(Cp1251Utf8, CharactersAtTheBoundsAreUtf8)
{
    for (const std::string units : {"\xC2\x80", "\xDF\xBF", "\xE0\xA0\x80", "\xED\x9F\xBF", "\xEE\x80\x80",
                                    "\xF0\x90\x80\x80", "\xF4\x8F\xBF\xBF", "дом"}) {
        EXPECT_TRUE(is_utf8(units)) << hex(units);
    }
}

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
