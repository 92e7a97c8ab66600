// The conversions between code page 866 and the terminal's charset, on their
// own: which charset the environment names, which charsets convert, and text
// typed in pieces.

#include "terminal_charset.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "builds.h"
#include "code_page_oracle.h"
#include "malformed_utf8.h"
#include "test_names.h"
#include "test_paths.h"

namespace {

using terminal_charset::charset_for;

// Each case runs in a test process of its own, so the variables set here go
// with it.
struct EnvironmentCase : NamedCase {
    const char* lc_all;  // nullptr: unset
    const char* lc_ctype;
    const char* lang;
    const char* charset;
    bool generated = false;  // needs one of the locales the install script generates
};

class EnvironmentTest : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(EnvironmentTest, NamesTheTerminalsCharset)
{
    const EnvironmentCase& c = GetParam();
    SKIP_UNLESS(c.generated ? test_locales() : Unmet{});
    const std::pair<const char*, const char*> variables[] = {
        {"LC_ALL", c.lc_all}, {"LC_CTYPE", c.lc_ctype}, {"LANG", c.lang}};
    for (const auto& [name, value] : variables) {
        if (value == nullptr) {
            unsetenv(name);
        } else {
            setenv(name, value, 1);
        }
    }
    EXPECT_EQ(terminal_charset::charset_of_environment(), c.charset);
}

INSTANTIATE_TEST_SUITE_P(
    Variables, EnvironmentTest,
    testing::Values(
        // Locales the system has: their own charset.
        EnvironmentCase{{"installed_utf8"}, "C.UTF-8", nullptr, nullptr, "UTF-8"},
        EnvironmentCase{{"installed_koi8r"}, nullptr, "ru_RU.KOI8-R", nullptr, "KOI8-R", true},
        // The C and POSIX locales, set or left to themselves: a terminal of
        // today, which speaks UTF-8.
        EnvironmentCase{{"c"}, "C", nullptr, nullptr, "UTF-8"},
        EnvironmentCase{{"posix"}, nullptr, "POSIX", nullptr, "UTF-8"},
        EnvironmentCase{{"c_in_lang"}, nullptr, nullptr, "C", "UTF-8"},
        EnvironmentCase{{"nothing_set"}, nullptr, nullptr, nullptr, "UTF-8"},
        EnvironmentCase{{"all_empty"}, "", "", "", "UTF-8"},
        EnvironmentCase{{"c_before_a_locale"}, "C", "ru_RU.KOI8-R", nullptr, "UTF-8"},
        // Locales it does not have: the name tells.
        EnvironmentCase{{"charset_alone"}, nullptr, "UTF-8", nullptr, "UTF-8"},
        EnvironmentCase{{"missing_locale"}, nullptr, nullptr, "de_DE.UTF-8", "UTF-8"},
        EnvironmentCase{{"missing_locale_with_modifier"}, "xx_XX.utf8@euro", nullptr, nullptr, "utf8"},
        EnvironmentCase{{"missing_koi8r"}, nullptr, nullptr, "xx_XX.KOI8-R", "KOI8-R"},
        EnvironmentCase{{"no_charset_in_the_name"}, nullptr, nullptr, "nonsense", "nonsense"},
        EnvironmentCase{{"language_alone"}, nullptr, nullptr, "de", "UTF-8"},
        EnvironmentCase{{"language_and_territory"}, nullptr, nullptr, "xx_XX", "UTF-8"},
        // Languages of three letters, numeric territories, modifiers.
        EnvironmentCase{{"three_letter_language_alone"}, nullptr, nullptr, "fil", "UTF-8"},
        EnvironmentCase{{"three_letter_language_and_territory"}, nullptr, nullptr, "ast_ES", "UTF-8"},
        EnvironmentCase{{"numeric_territory"}, nullptr, nullptr, "es_419", "UTF-8"},
        EnvironmentCase{{"territory_and_modifier"}, nullptr, nullptr, "sr_RS@latin", "UTF-8"},
        EnvironmentCase{{"first_non_empty_counts"}, "", "xx_XX.KOI8-R", "de_DE.UTF-8", "KOI8-R"},
        EnvironmentCase{{"lc_all_before_lc_ctype"}, "xx_XX.KOI8-R", "yy_YY.UTF-8", nullptr, "KOI8-R"}),
    testing::PrintToStringParamName());

struct CharsetCase : NamedCase {
    const char* charset;
    bool converts;
};

class CharsetTest : public testing::TestWithParam<CharsetCase> {};

TEST_P(CharsetTest, ConvertsJustForACharsetOtherThanCp866AndAscii)
{
    const CharsetCase& c = GetParam();
    EXPECT_EQ(charset_for(c.charset) != nullptr, c.converts) << "for " << c.charset;
}

INSTANTIATE_TEST_SUITE_P(
    Names, CharsetTest,
    testing::Values(CharsetCase{{"utf8"}, "UTF-8", true}, CharsetCase{{"utf8_as_locales_spell_it"}, "utf8", true},
                    CharsetCase{{"koi8r"}, "KOI8-R", true}, CharsetCase{{"iso_8859_5"}, "ISO-8859-5", true},
                    CharsetCase{{"ibm866"}, "IBM866", false}, CharsetCase{{"cp866"}, "cp866", false},
                    CharsetCase{{"ascii"}, "ANSI_X3.4-1968", false}, CharsetCase{{"none_named"}, "", false},
                    CharsetCase{{"no_such_charset"}, "nonsense", false},
                    // Conversions that keep a state between characters.
                    CharsetCase{{"iso_2022_jp"}, "ISO-2022-JP", false},
                    CharsetCase{{"iso_2022_kr"}, "ISO-2022-KR", false}, CharsetCase{{"utf7"}, "UTF-7", false}),
    testing::PrintToStringParamName());

std::string all_bytes()
{
    std::string all;
    for (int byte = 1; byte <= 255; ++byte) {
        all += static_cast<char>(byte);
    }
    return all;
}

// Every byte of code page 866 as its character, against iconv; where the
// charset lacks it, '?'.
struct ShownCase : NamedCase {
    const char* charset;
};

class ShownTest : public testing::TestWithParam<ShownCase> {};

TEST_P(ShownTest, ShowsEveryByteOfCp866AsItsCharacter)
{
    const auto charset = charset_for(GetParam().charset);
    ASSERT_NE(charset, nullptr);
    const std::string all = all_bytes();
    std::string expected;
    for (const char byte : all) {
        const auto shown = convert_text(std::string(1, byte), "CP866", GetParam().charset);
        expected += shown ? *shown : "?";
    }
    EXPECT_EQ(hex(charset->from_cp866(all.data(), all.size())), hex(expected));
}

// And typed back, each character the charset has comes as its byte again.
TEST_P(ShownTest, ReadsEveryCharacterItShowsBackAsItsByte)
{
    const auto charset = charset_for(GetParam().charset);
    ASSERT_NE(charset, nullptr);
    for (int value = 0x80; value <= 0xFF; ++value) {
        const char byte = static_cast<char>(value);
        if (!convert_text(std::string(1, byte), "CP866", GetParam().charset)) {
            continue;  // shown as '?'
        }
        const std::string shown = charset->from_cp866(&byte, 1);
        std::string typed;
        const auto decoder = charset->decoder();
        decoder->decode(shown.data(), shown.size(), typed);
        decoder->finish(typed);
        EXPECT_EQ(hex(typed), hex(std::string(1, byte))) << "typed as " << hex(shown);
    }
}

INSTANTIATE_TEST_SUITE_P(Charsets, ShownTest,
                         testing::Values(ShownCase{{"utf8"}, "UTF-8"}, ShownCase{{"koi8r"}, "KOI8-R"},
                                         ShownCase{{"iso_8859_5"}, "ISO-8859-5"},
                                         // ░, ▒, Є, U+00A0 (FF) and others are four bytes each.
                                         ShownCase{{"gb18030"}, "GB18030"},
                                         // No Cyrillic at all: each letter becomes '?'.
                                         ShownCase{{"latin1"}, "ISO-8859-1"}),
                         testing::PrintToStringParamName());

struct TypedCase : NamedCase {
    const char* charset;
    std::vector<std::string> pieces;  // as successive reads bring them
    std::string cp866;
    bool finish = true;  // the end of input follows
};

class TypedTest : public testing::TestWithParam<TypedCase> {};

TEST_P(TypedTest, ComesInCp866)
{
    const TypedCase& c = GetParam();
    const auto charset = charset_for(c.charset);
    ASSERT_NE(charset, nullptr);
    const auto decoder = charset->decoder();
    std::string cp866;
    for (const std::string& piece : c.pieces) {
        decoder->decode(piece.data(), piece.size(), cp866);
    }
    if (c.finish) {
        decoder->finish(cp866);
    }
    EXPECT_EQ(hex(cp866), hex(c.cp866));
}

const std::string koi8r_text = convert("Ёлка, дом ≤", "UTF-8", "KOI8-R");

// "д" is D0 B4 and "€" is E2 82 AC in UTF-8; A4 is "д" in code page 866.
// A table of bytes, a case a line, as written.
// clang-format off
INSTANTIATE_TEST_SUITE_P(
    Pieces, TypedTest,
    testing::Values(
        TypedCase{{"text"}, "UTF-8", {"Ёлка, дом, STL, клавиатура ░▒▓ №"}, cp866("Ёлка, дом, STL, клавиатура ░▒▓ №")},
        TypedCase{{"letter_split_between_reads"}, "UTF-8", {"\xD0", "\xB4"}, "\xA4"},
        TypedCase{{"three_bytes_over_three_reads"}, "UTF-8", {"\xE2", "\x82", "\xAC"}, "?"},
        TypedCase{{"letter_code_page_866_lacks"}, "UTF-8", {"\xD0\xB4\xE2\x82\xAC"}, "\xA4?"},
        TypedCase{{"start_without_its_end_across_reads"}, "UTF-8", {"\xD0", "a"}, "?a"},
        // Characters at the bounds of what is UTF-8 (malformed_utf8.h has
        // what lies past them).
        TypedCase{{"last_before_the_surrogates_then_a_letter"}, "UTF-8", {"\xED\x9F\xBF\xD0\xB4"}, "?\xA4"},
        TypedCase{{"u10ffff_is_a_character"}, "UTF-8", {"\xF4\x8F\xBF\xBF" "a"}, "?a"},
        TypedCase{{"first_after_the_overlong_ones"}, "UTF-8", {"\xE0\xA0\x80\xF0\x90\x80\x80" "a"}, "??a"},
        TypedCase{{"cut_off_is_held_until_its_rest_or_the_end"}, "UTF-8", {"\xD0"}, "", false},
        TypedCase{{"nul"}, "UTF-8", {std::string("a\0b", 3)}, std::string("a\0b", 3)},
        // KOI8-R lacks nothing code page 866 needs for these; code page 866 lacks ≤.
        TypedCase{{"koi8r"}, "KOI8-R", {koi8r_text}, cp866("Ёлка, дом ") + "?"},
        // More letters in one read than one conversion's buffer holds.
        TypedCase{{"koi8r_100_letters_in_one_read"}, "KOI8-R", {std::string(100, '\xC4')}, std::string(100, '\xA4')},
        // GB18030 has four-byte characters; Д is A7 A5 in it.
        TypedCase{{"gb18030_split_between_reads"}, "GB18030", {"\xA7", "\xA5"}, "\x84"},
        TypedCase{{"gb18030_cut_off"}, "GB18030", {"\x81\x30"}, "?"}),
    testing::PrintToStringParamName());
// clang-format on

// UTF-8 that is no character, typed in one piece.
class MalformedTypedTest : public testing::TestWithParam<MalformedUtf8> {};

TEST_P(MalformedTypedTest, ComesAsQuestionMarks)
{
    const auto decoder = charset_for("UTF-8")->decoder();
    std::string cp866;
    decoder->decode(GetParam().units.data(), GetParam().units.size(), cp866);
    decoder->finish(cp866);
    EXPECT_EQ(hex(cp866), hex(GetParam().typed));
}

INSTANTIATE_TEST_SUITE_P(Units, MalformedTypedTest, testing::ValuesIn(malformed_utf8),
                         testing::PrintToStringParamName());

}  // namespace
