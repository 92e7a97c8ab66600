// The program in terminals that speak different charsets, as their locales
// announce them: UTF-8 and KOI8-R are converted both ways, code page 866 and
// the C locale get the program's own bytes, and so does a locale the system
// does not have. Both link modes.

#include <gtest/gtest.h>

#include <string>
#include <tuple>

#include "child_process.h"
#include "code_page_oracle.h"
#include "steps.h"
#include "terminal.h"

namespace {

struct Charset {
    const char* name;
    const char* locale;
    const char* iconv_name;  // how the terminal shows the program's texts
    bool generated;          // one of the locales the install script generates
};

void PrintTo(const Charset& charset, std::ostream* out)
{
    *out << charset.name;
}

const Charset utf8{"utf8", "C.UTF-8", "UTF-8", false};
const Charset koi8r{"koi8r", "ru_RU.KOI8-R", "KOI8-R", true};
const Charset ibm866{"ibm866", "ru_RU.IBM866", "CP866", true};
const Charset c_locale{"c", "C", "CP866", false};
const Charset unknown{"unknown_locale", "xx_YY.UTF-8", "CP866", false};

// A word as the user types it, and whether the program finds it.
struct Typed {
    const char* name;
    std::string utf8;            // the word, in the terminal's charset once typed
    const char* definition;      // nullptr: not found
    std::string raw_suffix = {}; // bytes typed after it as they are
};

void PrintTo(const Typed& typed, std::ostream* out)
{
    *out << typed.name;
}

class EncodingTest : public testing::TestWithParam<std::tuple<Build, Charset, Typed>> {
protected:
    void SetUp() override
    {
        const auto& [build, charset, typed] = GetParam();
        program_ = target(build);
        if (!program_.skip_reason.empty()) {
            GTEST_SKIP() << program_.skip_reason;
        }
        if (charset.generated && *LOCALE_SKIP_REASON != '\0') {
            GTEST_SKIP() << LOCALE_SKIP_REASON;
        }
        program_.command = with_variable(program_.command, std::string("LC_ALL=") + charset.locale);
    }

    std::string shown(const std::string& utf8) const
    {
        return convert(utf8, "UTF-8", std::get<1>(GetParam()).iconv_name);
    }

    Target program_;
};

TEST_P(EncodingTest, TypedWordIsAnsweredInTheTerminalsCharset)
{
    const auto& [build, charset, typed] = GetParam();
    Terminal terminal(program_.command);
    ASSERT_TRUE(terminal.shows(shown(prompt_text)));
    EXPECT_EQ(hex(terminal.screen()), hex(shown(prompt_text))) << "the prompt, before any input";

    const std::string word = shown(typed.utf8) + typed.raw_suffix;
    terminal.type(word + "\r");
    const std::string answer = typed.definition != nullptr
                                   ? shown("Определение: ") + shown(typed.definition)
                                   : shown(not_found_text) + "\r\n";
    ASSERT_TRUE(terminal.shows(answer));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_EQ(hex(terminal.screen()), hex(shown(prompt_text) + word + "\r\n" + answer));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

const Typed dom{"dom", "дом", "Место проживания."};
const Typed programmirovanie{"programmirovanie", "программирование", "Процесс создания программы."};
const Typed dom_capital{"dom_capital_first", "Дом", nullptr};

std::string name(const testing::TestParamInfo<EncodingTest::ParamType>& info)
{
    return testing::PrintToString(std::get<0>(info.param)) + "_" +
           testing::PrintToString(std::get<1>(info.param)) + "_" +
           testing::PrintToString(std::get<2>(info.param));
}

INSTANTIATE_TEST_SUITE_P(
    Utf8, EncodingTest,
    testing::Combine(testing::Values(Build::native, Build::native_static), testing::Values(utf8),
                     testing::Values(dom, programmirovanie, dom_capital,
                                     // € is no letter of code page 866 and becomes '?'
                                     Typed{"letter_code_page_866_lacks", "дом€", nullptr},
                                     Typed{"invalid_byte", "дом", nullptr, "\xFF"})),
    name);

INSTANTIATE_TEST_SUITE_P(
    Koi8r, EncodingTest,
    testing::Combine(testing::Values(Build::native, Build::native_static), testing::Values(koi8r),
                     testing::Values(dom, dom_capital,
                                     Typed{"letter_code_page_866_lacks", "дом≤", nullptr})),
    name);

// The program's own bytes, both ways.
INSTANTIATE_TEST_SUITE_P(Unchanged, EncodingTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::Values(ibm866, c_locale, unknown),
                                          testing::Values(dom, dom_capital)),
                         name);

}  // namespace
