// The built program on a real pseudo-terminal, as a user at a UTF-8 terminal
// sees it: the prompt before any input, a line of several words, the end of
// input, a terminal that another program left out of line mode or that
// refuses key mode, and input or output piped while the key comes from the
// terminal.

#include <gtest/gtest.h>

#include <chrono>
#include <optional>
#include <string>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "steps.h"
#include "terminal.h"
#include "test_names.h"
#include "test_paths.h"
#include "texts.h"

namespace {

TEST(TerminalTest, PromptShowsBeforeAnyInput)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(prompt_text));
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(100)));
    EXPECT_EQ(hex(terminal.screen()), hex(mark_pastes + prompt_text))
        << "the request to mark pastes, the prompt, and no line break";
    EXPECT_TRUE(terminal.running());
}

// The input ends (Ctrl+D) after the first byte of a character: what is
// left of it is no letter, and "STL" cut so is not the word STL.
TEST(TerminalTest, CharacterCutOffByTheEndOfInputIsNoLetter)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(prompt_text));
    terminal.type("STL\xD0\x04");
    ASSERT_TRUE(terminal.shows(not_found_text + "\r\n"));
    ASSERT_TRUE(terminal.in_key_mode()) << "a key typed before key mode is echoed, as in any program";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// Input from a pipe in a terminal: the answer shows on the terminal, and the
// key comes from the keyboard, not from what is left in the pipe.
TEST(TerminalTest, PipedInputAnswersThenWaitsForAKeyOnTheTerminal)
{
    Terminal terminal(native_target().command, Streams{cp866("дом\nxyz"), false});
    ASSERT_TRUE(terminal.shows(prompt_text + dom_answer_text + mark_pastes));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(200)));
    EXPECT_TRUE(terminal.running()) << "the rest of the pipe must not stand for the key";
    EXPECT_EQ(hex(terminal.screen()), hex(prompt_text + dom_answer_text + mark_pastes));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// Output into a pipe from a terminal: the word is typed in UTF-8, the pipe
// gets code page 866, the answer is in it during the wait (a pager or a log
// reader shows it at once), and the key is read from the terminal.
TEST(TerminalTest, PipedOutputGetsCp866FromATypedWord)
{
    Terminal terminal(native_target().command, Streams{std::nullopt, true});
    ASSERT_TRUE(terminal.shows(mark_pastes)) << "the terminal, not the pipe, is asked to mark pastes";
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.type("дом\r");
    const std::string answered = cp866(prompt_text + dom_answer_text);
    ASSERT_TRUE(
        terminal.wait_for([&] { return terminal.piped_output() == answered; }, "the answer in the pipe before the key"))
        << "the pipe holds " << hex(terminal.piped_output());
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
    EXPECT_EQ(hex(terminal.piped_output()), hex(answered));
    EXPECT_EQ(hex(terminal.screen()), hex(mark_pastes + "дом\r\n" + stop_marking_pastes))
        << "only the echo of the typed word, and the paste mode";
}

// A line of two words: the first is the word, and the rest of the line goes
// with it; the blank after the word is not taken for the key.
TEST(TerminalTest, RestOfTheLineIsNoKey)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(prompt_text));
    terminal.type("дом лишнее\r");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(100)));
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// A terminal that another program left out of line mode hands over all that
// was typed at once: the word's read takes its line only, and the key typed
// ahead with it ends the wait; also where CR is not made a line end (no
// ICRNL), and Enter comes as CR, and where a read gives nothing at once, or
// after a tenth of a second or two, when nothing is typed yet (VMIN 0): the
// word is waited for. In both link modes.
struct LeftSettings : NamedCase {
    const char* stty;
};

class NonCanonicalTerminalTest : public testing::TestWithParam<std::tuple<Build, LeftSettings>> {};

TEST_P(NonCanonicalTerminalTest, KeyTypedAheadWithTheWordEndsTheWait)
{
    const auto& [build, settings] = GetParam();
    const Target program = target(build);
    SKIP_UNLESS(program.unmet);
    Terminal terminal(started_after(program, settings.stty));
    ASSERT_TRUE(terminal.shows(prompt_text));
    ASSERT_TRUE(terminal.in_key_mode()) << "the terminal out of line mode";
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(300)));
    ASSERT_TRUE(terminal.running()) << "the program must wait for the word";
    terminal.type("STL\rx");
    ASSERT_TRUE(terminal.ended()) << "the x typed ahead is the key";
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_NE(terminal.screen().find(stl_definition), std::string::npos);
    EXPECT_EQ(hex(terminal.take_unread_input()), "") << "the key was left behind";
}

INSTANTIATE_TEST_SUITE_P(
    Builds, NonCanonicalTerminalTest,
    testing::Combine(testing::Values(Build::native, Build::native_static),
                     testing::Values(LeftSettings{{"no_line_mode"}, "stty -icanon"},
                                     LeftSettings{{"no_line_mode_nor_icrnl"}, "stty -icanon -icrnl"},
                                     LeftSettings{{"no_line_mode_min_0"}, "stty -icanon min 0"},
                                     LeftSettings{{"no_line_mode_min_0_time_2"}, "stty -icanon min 0 time 2"})),
    TupleName());

// The end of input at the prompt (Ctrl+D) is no word, where typed text is
// decoded (UTF-8, also under the C locale) and where it passes unchanged:
// under code page 866, and in the statically linked program under KOI8-R,
// which it does not convert.
struct EndOfInput : NamedCase {
    Build build;
    const char* locale;
    bool unchanged;  // the terminal gets code page 866 bytes
};

class EndOfInputTest : public testing::TestWithParam<EndOfInput> {};

TEST_P(EndOfInputTest, IsNoWord)
{
    const EndOfInput& c = GetParam();
    Target program = target(c.build);
    SKIP_UNLESS(program.unmet);
    SKIP_UNLESS(needs_locale(c.locale));
    program.command = with_variable(program.command, std::string("LC_ALL=") + c.locale);
    const auto shown = [&c](const std::string& utf8) { return c.unchanged ? cp866(utf8) : utf8; };
    Terminal terminal(program.command);
    ASSERT_TRUE(terminal.shows(shown(prompt_text)));
    terminal.type("\x04");
    ASSERT_TRUE(terminal.shows(shown(not_found_text) + "\r\n"));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

INSTANTIATE_TEST_SUITE_P(Locales, EndOfInputTest,
                         testing::Values(EndOfInput{{"native_c"}, Build::native, "C", false},
                                         EndOfInput{{"native_ibm866"}, Build::native, "ru_RU.IBM866", true},
                                         EndOfInput{{"static_c"}, Build::native_static, "C", false},
                                         EndOfInput{{"static_ibm866"}, Build::native_static, "ru_RU.IBM866", true},
                                         EndOfInput{{"static_koi8r"}, Build::native_static, "ru_RU.KOI8-R", true}),
                         testing::PrintToStringParamName());

// A terminal whose tcsetattr is interrupted by a signal (each call once) is
// set all the same, and set back; one that refuses key mode is left as it
// was, and the run ends as with no terminal: no key to wait for.
TEST(TerminalTest, InterruptedSettingsAreMadeAgain)
{
    Command command = native_target().command;
    command = with_module(command, FAILING_TCSETATTR);
    command = with_variable(command, "DICTIONARY_TCSETATTR=interrupted");
    Terminal terminal(with_sanitizer_options(command, ":verify_asan_link_order=0"));
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

TEST(TerminalTest, RefusedKeyModeEndsTheRunAsWithNoTerminal)
{
    Command command = native_target().command;
    command = with_module(command, FAILING_TCSETATTR);
    command = with_variable(command, "DICTIONARY_TCSETATTR=refused");
    Terminal terminal(with_sanitizer_options(command, ":verify_asan_link_order=0"));
    ASSERT_TRUE(terminal.shows(prompt_text));
    terminal.type("дом\r");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    ASSERT_TRUE(terminal.ended()) << "no key mode: no key to wait for";
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_TRUE(terminal.settings_as_before());
}

}  // namespace
