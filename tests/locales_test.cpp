// The program in terminals that speak different charsets, as their locales
// announce them, in both link modes: UTF-8 is converted both ways, also where
// the locale is not installed and only its name tells the charset; other
// charsets (KOI8-R, ISO-8859-1) are converted by the dynamically linked
// program alone; the C and POSIX locales, where nothing says what the
// terminal speaks, are a terminal of today's, UTF-8; code page 866 and a name
// with no charset in it get the program's own bytes. The statically linked program loads no code
// at run time, whatever the locale says.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <string>
#include <tuple>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "steps.h"
#include "temporary_folder.h"
#include "terminal.h"
#include "test_names.h"
#include "test_paths.h"
#include "texts.h"

namespace {

// A locale the system does not have, ready in a folder of its own (LOCPATH):
// en_US with ISO-8859-1, a charset without Cyrillic. Made once a process.
class Latin1Locale {
public:
    Latin1Locale()
    {
        const std::string command =
            "localedef -c -i en_US -f ISO-8859-1 " + folder_.path() + "/en_US.ISO-8859-1 > /dev/null 2>&1";
        // localedef exits 1 over mere warnings: whether it made the locale
        // is read off the locale's files.
        [[maybe_unused]] const int status = std::system(command.c_str());
        made_ = std::filesystem::exists(folder_.path() + "/en_US.ISO-8859-1/LC_CTYPE");
    }

    bool made() const { return made_; }
    const std::string& folder() const { return folder_.path(); }

private:
    TemporaryFolder folder_{"latin1-locale"};
    bool made_ = false;
};

const Latin1Locale& latin1_locale()
{
    static const Latin1Locale locale;
    return locale;
}

struct Charset : NamedCase {
    std::vector<std::string> environment;  // LC_ALL, LC_CTYPE, LANG as the case sets them
    const char* shown_by_dynamic;          // how the terminal shows the program's texts
    const char* shown_by_static;
    bool generated = false;  // needs a locale, or its definition, the install script adds
    bool latin1 = false;     // needs the ISO-8859-1 locale in LOCPATH
};

// A word as the user types it, and whether the program finds it.
struct Typed : NamedCase {
    std::string utf8;               // the word, in the terminal's charset once typed
    const std::string* definition;  // nullptr: not found
    std::string raw_suffix = {};    // bytes typed after it as they are
};

// The text in the charset, a character that it lacks as '?'.
std::string in_charset(const std::string& utf8, const char* charset)
{
    std::string result;
    for (size_t i = 0; i < utf8.size();) {
        size_t length = 1;
        while (i + length < utf8.size() && (static_cast<unsigned char>(utf8[i + length]) & 0xC0) == 0x80) {
            ++length;
        }
        const auto converted = convert_text(utf8.substr(i, length), "UTF-8", charset);
        result += converted ? *converted : "?";
        i += length;
    }
    return result;
}

class EncodingTest : public testing::TestWithParam<std::tuple<Build, Charset, Typed>> {
protected:
    void SetUp() override
    {
        const auto& [build, charset, typed] = GetParam();
        program_ = target(build);
        SKIP_UNLESS(program_.unmet);
        SKIP_UNLESS(charset.generated ? test_locales() : Unmet{});
        for (const std::string& variable : charset.environment) {
            program_.command = with_variable(program_.command, variable);
        }
        if (charset.latin1) {
            ASSERT_TRUE(latin1_locale().made()) << "localedef could not make en_US.ISO-8859-1";
            program_.command = with_variable(program_.command, "LOCPATH=" + latin1_locale().folder());
        }
        shows_ = build == Build::native_static ? charset.shown_by_static : charset.shown_by_dynamic;
    }

    std::string shown(const std::string& utf8) const { return in_charset(utf8, shows_); }

    Target program_;
    const char* shows_ = nullptr;
};

TEST_P(EncodingTest, TypedWordIsAnsweredInTheTerminalsCharset)
{
    const auto& [build, charset, typed] = GetParam();
    Terminal terminal(program_.command);
    ASSERT_TRUE(terminal.shows(mark_pastes + shown(prompt_text)));
    EXPECT_EQ(hex(terminal.screen()), hex(mark_pastes + shown(prompt_text))) << "the prompt, before any input";

    const std::string word = shown(typed.utf8) + typed.raw_suffix;
    terminal.type(word + "\r");
    const std::string answer =
        typed.definition != nullptr ? shown(label_text + *typed.definition) : shown(not_found_text) + "\r\n";
    ASSERT_TRUE(terminal.shows(answer));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_EQ(hex(terminal.screen()), hex(mark_pastes + shown(prompt_text) + word + "\r\n" + answer));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

const Charset utf8{{"utf8"}, {"LC_ALL=C.UTF-8"}, "UTF-8", "UTF-8"};
const Charset koi8r{{"koi8r"}, {"LC_ALL=ru_RU.KOI8-R"}, "KOI8-R", "CP866", true};
const Charset ibm866{{"ibm866"}, {"LC_ALL=ru_RU.IBM866"}, "CP866", "CP866", true};
// No locale, as on a system freshly made: UTF-8, also for a language alone.
std::vector<Charset> c_locales()
{
    return {Charset{{"c"}, {"LC_ALL=C"}, "UTF-8", "UTF-8"}, Charset{{"posix"}, {"LC_ALL=POSIX"}, "UTF-8", "UTF-8"},
            Charset{{"nothing_set"}, {"LC_ALL=", "LC_CTYPE=", "LANG="}, "UTF-8", "UTF-8"},
            Charset{{"language_de"}, {"LC_ALL=", "LC_CTYPE=", "LANG=de"}, "UTF-8", "UTF-8"},
            Charset{{"language_de_DE"}, {"LC_ALL=", "LC_CTYPE=", "LANG=de_DE"}, "UTF-8", "UTF-8"}};
}
// Locales the system does not have, as users meet them: the charset alone,
// as a Mac's ssh sends it; a locale set but never generated.
const Charset charset_alone{{"charset_alone"}, {"LC_ALL=", "LC_CTYPE=UTF-8", "LANG="}, "UTF-8", "UTF-8"};
const Charset missing_utf8{{"missing_locale"}, {"LC_ALL=", "LC_CTYPE=", "LANG=de_DE.UTF-8"}, "UTF-8", "UTF-8"};
const Charset missing_with_modifier{{"missing_locale_with_modifier"}, {"LC_ALL=xx_XX.utf8@euro"}, "UTF-8", "UTF-8"};
const Charset no_charset_named{{"no_charset_named"}, {"LC_ALL=", "LC_CTYPE=", "LANG=nonsense"}, "CP866", "CP866"};
const Charset missing_koi8r{{"missing_koi8r"}, {"LC_ALL=", "LC_CTYPE=", "LANG=xx_XX.KOI8-R"}, "KOI8-R", "CP866"};
const Charset unloadable{{"charset_that_cannot_be_loaded"}, {"LC_ALL=xx_XX.NO-SUCH-CHARSET"}, "CP866", "CP866"};
// No terminal speaks a charset that is no ASCII superset, or one that writes
// a byte-order mark: the bytes pass unchanged.
std::vector<Charset> unchanged_charsets()
{
    static std::deque<std::string> names;
    std::vector<Charset> charsets;
    for (const char* name : {"UTF-16", "UTF-16LE", "UTF-32", "UCS-2", "UCS-4", "UNICODE", "EBCDIC-US", "IBM037"}) {
        names.push_back(std::string("charset_") + name);
        std::replace(names.back().begin(), names.back().end(), '-', '_');
        charsets.push_back(Charset{{names.back().c_str()}, {std::string("LC_ALL=xx_XX.") + name}, "CP866", "CP866"});
    }
    return charsets;
}

// A multibyte charset that iconv converts, from the name alone.
const Charset missing_gb18030{{"missing_gb18030"}, {"LC_ALL=", "LC_CTYPE=", "LANG=xx_XX.GB18030"}, "GB18030", "CP866"};

// A charset without Cyrillic: '?' for each letter, never the raw bytes (0x9B
// is CSI on such a terminal).
const Charset latin1{{"latin1"}, {"LC_ALL=en_US.ISO-8859-1"}, "ISO-8859-1", "CP866", true, true};

const Typed dom{{"dom"}, "дом", &dom_definition};
const Typed programmirovanie{{"programmirovanie"}, "программирование", &programmirovanie_definition};
const Typed dom_capital{{"dom_capital_first"}, "Дом", nullptr};
const Typed stl{{"stl"}, "STL", &stl_definition};
const Typed stl_lower{{"stl_lower_case"}, "stl", nullptr};

INSTANTIATE_TEST_SUITE_P(Utf8, EncodingTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static), testing::Values(utf8),
                                          testing::Values(dom, programmirovanie, dom_capital,
                                                          // € is no letter of code page 866 and becomes '?'
                                                          Typed{{"letter_code_page_866_lacks"}, "дом€", nullptr},
                                                          Typed{{"invalid_byte"}, "дом", nullptr, "\xFF"})),
                         TupleName());

INSTANTIATE_TEST_SUITE_P(Koi8r, EncodingTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static), testing::Values(koi8r),
                                          testing::Values(dom, dom_capital,
                                                          Typed{{"letter_code_page_866_lacks"}, "дом≤", nullptr})),
                         TupleName());

INSTANTIATE_TEST_SUITE_P(Named, EncodingTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::Values(charset_alone, missing_utf8, missing_with_modifier,
                                                          no_charset_named, missing_koi8r),
                                          testing::Values(dom, dom_capital)),
                         TupleName());

INSTANTIATE_TEST_SUITE_P(NoLocale, EncodingTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::ValuesIn(c_locales()), testing::Values(dom, dom_capital)),
                         TupleName());

// The program's own bytes, both ways.
INSTANTIATE_TEST_SUITE_P(Unchanged, EncodingTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::Values(ibm866, unloadable), testing::Values(dom, dom_capital)),
                         TupleName());

INSTANTIATE_TEST_SUITE_P(NoTerminalSpeaksThem, EncodingTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::ValuesIn(unchanged_charsets()), testing::Values(stl)),
                         TupleName());

// A byte that is no character of the charset is '?', not dropped.
INSTANTIATE_TEST_SUITE_P(Gb18030, EncodingTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::Values(missing_gb18030),
                                          testing::Values(dom, Typed{{"invalid_byte"}, "дом", nullptr, "\xFF"})),
                         TupleName());

INSTANTIATE_TEST_SUITE_P(Latin1, EncodingTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static), testing::Values(latin1),
                                          testing::Values(stl, stl_lower)),
                         TupleName());

// The shared objects mapped into a process: the lines of /proc/PID/maps
// that name a file ending in ".so" or holding ".so.".
std::vector<std::string> shared_objects(pid_t pid)
{
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    std::vector<std::string> objects;
    std::string line;
    while (std::getline(maps, line)) {
        const size_t path = line.find('/');
        if (path == std::string::npos) {
            continue;
        }
        const std::string file = line.substr(path);
        if (file.find(".so.") != std::string::npos ||
            (file.size() > 3 && file.compare(file.size() - 3, 3, ".so") == 0)) {
            objects.push_back(file);
        }
    }
    return objects;
}

// The C library's own folder of conversion modules: gconv beside the C
// library this process runs with, whatever the architecture names its
// library folder.
std::filesystem::path system_gconv_folder()
{
    std::ifstream maps("/proc/self/maps");
    for (std::string line; std::getline(maps, line);) {
        const size_t path = line.find('/');
        if (path != std::string::npos && line.size() > 10 && line.compare(line.size() - 10, 10, "/libc.so.6") == 0) {
            return std::filesystem::path(line.substr(path)).parent_path() / "gconv";
        }
    }
    return {};
}

// A folder that the C library would take conversion modules from: a
// gconv-modules file and the KOI8-R module, copied from the system's.
class ModuleFolder {
public:
    ModuleFolder()
    {
        const std::filesystem::path module = system_gconv_folder() / "KOI8-R.so";
        if (std::filesystem::exists(module)) {
            std::filesystem::copy_file(module, folder_.path() + "/KOI8-R.so");
            std::ofstream(folder_.path() + "/gconv-modules") << "module KOI8-R// INTERNAL KOI8-R 1\n"
                                                             << "module INTERNAL KOI8-R// KOI8-R 1\n";
            made_ = true;
        }
    }

    bool made() const { return made_; }
    const std::string& folder() const { return folder_.path(); }

private:
    TemporaryFolder folder_{"gconv"};
    bool made_ = false;
};

struct Loading : NamedCase {
    const char* locale;
    bool module_folder;  // GCONV_PATH names a folder holding a module
};

class StaticLoadingTest : public testing::TestWithParam<Loading> {};

TEST_P(StaticLoadingTest, MapsNoSharedObject)
{
    const Loading& c = GetParam();
    Target program = target(Build::native_static);
    SKIP_UNLESS(program.unmet);
    SKIP_UNLESS(needs_locale(c.locale));
    program.command = with_variable(program.command, std::string("LC_ALL=") + c.locale);
    const ModuleFolder modules;
    if (c.module_folder) {
        ASSERT_TRUE(modules.made()) << "no KOI8-R module on this system to copy";
        program.command = with_variable(program.command, "GCONV_PATH=" + modules.folder());
    }
    Terminal terminal(program.command);
    ASSERT_TRUE(terminal.in_key_mode()) << "the program reads its line out of line mode";
    const size_t typed = terminal.mark();
    terminal.type("дом\r");
    // The answer drawn, found or not in the locale's charset (each ends in a
    // full stop), so that the key's check compares the whole screen.
    ASSERT_TRUE(terminal.shows(".", typed));
    ASSERT_TRUE(terminal.in_key_mode());
    const std::vector<std::string> objects = shared_objects(terminal.pid());
    EXPECT_TRUE(objects.empty()) << "mapped: " << testing::PrintToString(objects);
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// Where another program left the terminal out of line mode, the line comes
// as the terminal gives it and is decoded whole: a byte that is no
// character of an iconv charset is no letter there either.
TEST(OutOfLineModeTest, ByteThatIsNoCharacterIsNoLetter)
{
    Target program = native_target();
    for (const char* variable : {"LC_ALL=", "LC_CTYPE=", "LANG=xx_XX.GB18030"}) {
        program.command = with_variable(program.command, variable);
    }
    Terminal terminal(started_after(program, "stty -icanon"));
    ASSERT_TRUE(terminal.shows(in_charset(prompt_text, "GB18030")));
    terminal.type(in_charset("дом", "GB18030") + "\xFF\rx");
    ASSERT_TRUE(terminal.ended()) << "the x typed ahead is the key";
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_NE(terminal.screen().find(in_charset(not_found_text, "GB18030")), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Locales, StaticLoadingTest,
                         testing::Values(Loading{{"koi8r"}, "ru_RU.KOI8-R", false}, Loading{{"utf8"}, "C.UTF-8", false},
                                         Loading{{"koi8r_with_gconv_path"}, "ru_RU.KOI8-R", true}),
                         testing::PrintToStringParamName());

}  // namespace
