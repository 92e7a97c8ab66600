// The conversions between code page 866 and the terminal's charset, on their
// own: which locales convert, and text typed in pieces.

#include "terminal_charset.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>
#include <vector>

#include "code_page_oracle.h"

namespace {

using terminal_charset::Decoder;

std::string koi8r(const std::string& utf8)
{
    return convert(utf8, "UTF-8", "KOI8-R");
}

// Each case runs in a test process of its own, so the locale set here goes
// with it.
void use_locale(const char* name)
{
    setenv("LC_ALL", name, 1);
}

struct LocaleCase {
    const char* name;
    const char* locale;
    bool converts;
    bool generated = false;  // one of the locales the install script generates
};

void PrintTo(const LocaleCase& c, std::ostream* out)
{
    *out << c.name;
}

class LocaleTest : public testing::TestWithParam<LocaleCase> {};

TEST_P(LocaleTest, ConvertsJustForACharsetOtherThanCp866AndAscii)
{
    const LocaleCase& c = GetParam();
    if (c.generated && *LOCALE_SKIP_REASON != '\0') {
        GTEST_SKIP() << LOCALE_SKIP_REASON;
    }
    use_locale(c.locale);
    EXPECT_EQ(terminal_charset::use_locale_of_environment(), c.converts) << "under " << c.locale;
}

INSTANTIATE_TEST_SUITE_P(Locales, LocaleTest,
                         testing::Values(LocaleCase{"utf8", "C.UTF-8", true},
                                         LocaleCase{"koi8r", "ru_RU.KOI8-R", true, true},
                                         LocaleCase{"ibm866", "ru_RU.IBM866", false, true},
                                         LocaleCase{"c", "C", false},
                                         LocaleCase{"posix", "POSIX", false},
                                         LocaleCase{"unknown", "xx_YY.UTF-8", false}),
                         testing::PrintToStringParamName());

class Utf8Test : public testing::Test {
protected:
    void SetUp() override
    {
        use_locale("C.UTF-8");
        ASSERT_TRUE(terminal_charset::use_locale_of_environment());
    }

    static std::string decode(const std::vector<std::string>& pieces, bool finish = true)
    {
        Decoder decoder;
        std::string cp866;
        for (const std::string& piece : pieces) {
            decoder.decode(piece.data(), piece.size(), cp866);
        }
        if (finish) {
            decoder.finish(cp866);
        }
        return cp866;
    }
};

TEST_F(Utf8Test, ShowsEveryByteOfCp866AsItsCharacter)
{
    std::string all;
    for (int byte = 1; byte <= 255; ++byte) {
        all += static_cast<char>(byte);
    }
    EXPECT_EQ(hex(terminal_charset::from_cp866(all.data(), all.size())),
              hex(convert(all, "CP866", "UTF-8")));
}

TEST_F(Utf8Test, TypedTextComesInCp866)
{
    const std::string text = "Ёлка, дом, STL, клавиатура ░▒▓ №";
    EXPECT_EQ(hex(decode({text})), hex(cp866(text)));
}

struct TypedCase {
    const char* name;
    std::vector<std::string> pieces;  // as successive reads bring them
    std::string cp866;
};

void PrintTo(const TypedCase& c, std::ostream* out)
{
    *out << c.name;
}

class TypedTest : public Utf8Test, public testing::WithParamInterface<TypedCase> {};

TEST_P(TypedTest, ComesInCp866)
{
    EXPECT_EQ(hex(decode(GetParam().pieces)), hex(GetParam().cp866));
}

// "д" is D0 B4 and "€" is E2 82 AC in UTF-8; A4 is "д" in code page 866.
INSTANTIATE_TEST_SUITE_P(
    Pieces, TypedTest,
    testing::Values(TypedCase{"letter_split_between_reads", {"\xD0", "\xB4"}, "\xA4"},
                    TypedCase{"three_bytes_over_three_reads", {"\xE2", "\x82", "\xAC"}, "?"},
                    TypedCase{"letter_code_page_866_lacks", {"\xD0\xB4\xE2\x82\xAC"}, "\xA4?"},
                    TypedCase{"byte_that_starts_nothing", {"\xD0\xB4\xFF"}, "\xA4?"},
                    TypedCase{"lone_continuation_byte", {"\xB4" "a"}, "?a"},
                    TypedCase{"start_without_its_end", {"\xD0" "a"}, "?a"},
                    TypedCase{"start_without_its_end_across_reads", {"\xD0", "a"}, "?a"},
                    TypedCase{"cut_off_by_the_end_of_input", {"\xD0\xB4\xD0"}, "\xA4?"},
                    TypedCase{"nul", {std::string("a\0b", 3)}, std::string("a\0b", 3)}),
    testing::PrintToStringParamName());

TEST_F(Utf8Test, CharacterCutOffIsHeldUntilItsRestOrTheEnd)
{
    EXPECT_EQ(hex(decode({"\xD0"}, false)), "") << "half a letter is no character yet";
}

TEST(Koi8rTest, ShowsAndReadsKoi8r)
{
    if (*LOCALE_SKIP_REASON != '\0') {
        GTEST_SKIP() << LOCALE_SKIP_REASON;
    }
    use_locale("ru_RU.KOI8-R");
    ASSERT_TRUE(terminal_charset::use_locale_of_environment());
    const std::string text = cp866("Место проживания. ░ № ї");
    EXPECT_EQ(hex(terminal_charset::from_cp866(text.data(), text.size())),
              hex(koi8r("Место проживания. ░ ? ?")))
        << "KOI8-R lacks № and ї";

    Decoder decoder;
    std::string typed;
    const std::string bytes = koi8r("дом≤");
    decoder.decode(bytes.data(), bytes.size(), typed);
    decoder.finish(typed);
    EXPECT_EQ(hex(typed), hex(cp866("дом") + "?")) << "code page 866 lacks ≤";
}

}  // namespace
