/*
 * Checks to_oem and from_oem, which convert text between code page 1251 and code page 866, byte
 * for byte. A table of named cases runs through one parameterized body; its expected bytes are
 * either written out by hand or made from UTF-8 text by the cp1251 and cp866 helpers. Separate
 * tests then walk the byte values 1 to 255 against convert_byte, send shared characters there and
 * back, and convert a long text.
 */
#include "oem_text.h"

#include <gtest/gtest.h>

#include <string>

#include "code_page_oracle.h"
#include "test_names.h"
#include "texts.h"

namespace {

using namespace std::string_literals;

using Conversion = std::string (*)(const std::string&);

// An aggregate with a base, so the inner braces in {{"dom_to_oem"}, to_oem, ...} fill NamedCase
// and the rest fill the fields below.
struct ConversionCase : NamedCase {
    Conversion convert;
    // A std::string can hold a NUL, but a plain literal is cut at its first one. Cases with a NUL
    // therefore need the s suffix or an appended '\0'.
    std::string text;
    std::string expected;
};

class TextConversionTest : public testing::TestWithParam<ConversionCase> {};

TEST_P(TextConversionTest, GivesExpectedBytes)
{
    const ConversionCase& c = GetParam();
    EXPECT_EQ(hex(c.convert(c.text)), hex(c.expected)) << "from " << hex(c.text);
}

// The program's own texts, in the code page it holds them in and in the one
// the console gets them in.
ConversionCase to_console(const char* name, const std::string& utf8)
{
    return {{name}, to_oem, cp1251(utf8), cp866(utf8)};
}

ConversionCase from_console(const char* name, const std::string& utf8)
{
    // The mirror of to_console: the code page 866 bytes are the input here and the 1251 bytes the
    // expected result.
    return {{name}, from_oem, cp866(utf8), cp1251(utf8)};
}

// Each printed case becomes part of a test name, so cases must print as distinct names of letters,
// digits and underscores. The NUL cases fix that conversion stops at the first NUL: E4 EE 00 EC
// gives A4 AE.
INSTANTIATE_TEST_SUITE_P(
    Texts, TextConversionTest,
    testing::Values(
        ConversionCase{{"empty_to_oem"}, to_oem, "", ""}, ConversionCase{{"empty_from_oem"}, from_oem, "", ""},
        // The bytes written out, so that the iconv-made cases rest on something fixed.
        ConversionCase{{"dom_to_oem"}, to_oem, "\xE4\xEE\xEC", "\xA4\xAE\xAC"},
        ConversionCase{{"dom_from_oem"}, from_oem, "\xA4\xAE\xAC", "\xE4\xEE\xEC"},
        ConversionCase{{"nul_inside_to_oem"}, to_oem, "\xE4\xEE"s + '\0' + "\xEC", "\xA4\xAE"},
        ConversionCase{{"nul_inside_from_oem"}, from_oem, "STL"s + '\0' + "\xA4", "STL"},
        ConversionCase{{"nul_first"}, to_oem, "\0\xE4"s, ""},
        ConversionCase{{"ascii_to_oem"}, to_oem, "Standard Template Library", "Standard Template Library"},
        ConversionCase{{"ascii_from_oem"}, from_oem, "Standard Template Library", "Standard Template Library"},
        ConversionCase{{"controls_and_punctuation"}, to_oem, "\t\n\r !~\x7F", "\t\n\r !~\x7F"},
        to_console("prompt", prompt_text),
        // All thirteen characters of the label, the final blank included.
        ConversionCase{{"label"},
                       to_oem,
                       "\xCE\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED\xE8\xE5\x3A\x20",
                       "\x8E\xAF\xE0\xA5\xA4\xA5\xAB\xA5\xAD\xA8\xA5\x3A\x20"},
        to_console("not_found", not_found_text + "\n"), to_console("definition_dom", dom_definition),
        to_console("definition_klaviatura", klaviatura_definition),
        to_console("definition_programmirovanie", programmirovanie_definition),
        to_console("yo_and_numero", "Ёлка ёж № 5"), from_console("word_dom", "дом"),
        from_console("word_klaviatura", "клавиатура"), from_console("word_programmirovanie", "программирование"),
        from_console("capitals", "ДОМ Дом"), from_console("shared_signs", "Ёё№°·¤\u00A0ЎўЄєЇї")),
    testing::PrintToStringParamName());

// Every single byte, both ways, against iconv wherever both code pages have the
// character; a byte without a counterpart still gives exactly one byte.
TEST(ByteConversionTest, EveryByteBothWaysMatchesIconv)
{
    int shared_to_oem = 0;
    int shared_from_oem = 0;
    // Starts at 1 because a NUL ends the text and would give an empty result, not one byte. The
    // counter is an int, as an unsigned char would wrap from 255 to 0 and never leave the loop.
    for (int value = 1; value <= 255; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        const std::string text(1, static_cast<char>(byte));

        const std::string oem = to_oem(text);
        ASSERT_EQ(oem.size(), 1u) << "to_oem of " << hex(text);
        // Without a counterpart there is nothing to compare, so only the length check above
        // applies. With one, 0xE4 must become 0xA4.
        if (const auto expected = convert_byte(byte, "CP1251", "CP866")) {
            EXPECT_EQ(hex(oem), hex(std::string(1, static_cast<char>(*expected)))) << "to_oem of " << hex(text);
            ++shared_to_oem;
        }

        const std::string ansi = from_oem(text);
        ASSERT_EQ(ansi.size(), 1u) << "from_oem of " << hex(text);
        if (const auto expected = convert_byte(byte, "CP866", "CP1251")) {
            EXPECT_EQ(hex(ansi), hex(std::string(1, static_cast<char>(*expected)))) << "from_oem of " << hex(text);
            ++shared_from_oem;
        }
    }
    // ASCII, the 66 Russian letters and 11 signs: ° · № ¤ Ў ў Є є Ї ї and the
    // no-break space.
    EXPECT_EQ(shared_to_oem, 127 + 66 + 11);
    // The totals keep the loop from passing with comparisons silently skipped: 204 of the 255
    // values are compared in each direction, and the other 51 are checked for length only.
    EXPECT_EQ(shared_from_oem, 127 + 66 + 11);
}

TEST(ByteConversionTest, SharedCharactersSurviveTheRoundTrip)
{
    for (int value = 1; value <= 255; ++value) {
        const auto byte = static_cast<unsigned char>(value);
        // A character missing from code page 866 has no byte there to come back from, so it is
        // left out.
        if (!convert_byte(byte, "CP1251", "CP866")) {
            continue;
        }
        const std::string text(1, static_cast<char>(byte));
        EXPECT_EQ(hex(from_oem(to_oem(text))), hex(text));
    }
}

TEST(ByteConversionTest, LongTextKeepsItsLength)
{
    std::string text;
    // Builds 4096 * 255 = 1,044,480 bytes, again without NUL, which would cut the result short.
    for (int round = 0; round < 4096; ++round) {
        for (int value = 1; value <= 255; ++value) {
            text += static_cast<char>(value);
        }
    }
    EXPECT_EQ(to_oem(text).size(), text.size());
    EXPECT_EQ(from_oem(text).size(), text.size());
}

}  // namespace
