// The built program on a real pseudo-terminal, as a user at a terminal sees it:
// the prompt, the echoed word, the answer on screen during the wait, one key
// that is neither echoed nor left behind, and the terminal's settings the same
// afterwards as before, whichever way the program ends.

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "child_process.h"
#include "code_page_oracle.h"
#include "terminal.h"

namespace {

const std::string prompt = cp866("Введите слово: ");
const std::string answer = cp866("Определение: Место проживания.");

// Answers "дом" at the prompt and checks the screen during the wait for a
// key: the prompt, the echoed word and Enter, then the answer with the cursor
// right after it.
void answer_dom(Terminal& terminal)
{
    ASSERT_TRUE(terminal.shows(prompt));
    terminal.type(cp866("дом") + "\r");
    ASSERT_TRUE(terminal.shows(answer));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_EQ(hex(terminal.screen()), hex(prompt + cp866("дом") + "\r\n" + answer));
}

// Types the key during the wait, its pieces 5 ms apart: the program ends
// with status 0, the key is not echoed and none of its bytes is left for the
// shell, and the terminal's settings are as before.
void press_key(Terminal& terminal, const std::vector<std::string>& pieces)
{
    const std::string drawn = terminal.screen();
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        terminal.type(pieces[i]);
    }
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(terminal.screen()), hex(drawn)) << "the key must not be echoed";
    EXPECT_TRUE(terminal.settings_as_before());
    EXPECT_EQ(hex(terminal.take_unread_input()), "") << "bytes of the key were left behind";
}

TEST(TerminalTest, PromptShowsBeforeAnyInput)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(prompt));
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(100)));
    EXPECT_EQ(hex(terminal.screen()), hex(prompt)) << "nothing but the prompt, no line break";
    EXPECT_TRUE(terminal.running());
}

TEST(TerminalTest, NotFoundMessageEndsTheLineBeforeTheWait)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(prompt));
    terminal.type("stl\r");
    const std::string expected = prompt + "stl\r\n" + cp866("Такого слова в словаре нет.") + "\r\n";
    ASSERT_TRUE(terminal.shows(expected));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_EQ(hex(terminal.screen()), hex(expected));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal, {" "}));
}

// Input from a pipe: the program answers on the terminal and ends without
// waiting for a key there, and leaves its settings alone.
TEST(TerminalTest, PipedInputNeverWaitsOnTheTerminal)
{
    Terminal terminal(native_target().command, cp866("дом\n"));
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(terminal.screen()), hex(prompt + answer));
    EXPECT_TRUE(terminal.settings_as_before());
}

// Keys of one byte and of several: each is one press. Over a slow link the
// bytes of one key can arrive apart; they still make one press.
struct KeyCase {
    const char* name;
    std::vector<std::string> pieces;
};

void PrintTo(const KeyCase& key, std::ostream* out)
{
    *out << key.name;
}

class KeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, OnePressEndsTheWaitAndLeavesNothingBehind)
{
    Terminal terminal(native_target().command);
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(100)));
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal, GetParam().pieces));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTest,
                         testing::Values(KeyCase{"letter", {"x"}}, KeyCase{"enter", {"\r"}},
                                         KeyCase{"arrow_up", {"\x1b[A"}},
                                         KeyCase{"arrow_up_in_two_pieces", {"\x1b", "[A"}},
                                         KeyCase{"f1", {"\x1bOP"}}, KeyCase{"f5", {"\x1b[15~"}},
                                         KeyCase{"cyrillic_in_utf8", {"д"}},
                                         KeyCase{"cyrillic_in_cp866", {"\xA4"}}),
                         testing::PrintToStringParamName());

// Ctrl+Z during the wait, from a shell with job control: the shell gets the
// terminal back, and after fg the program waits for a single key as before,
// without echo, and leaves the next command line to the shell.
TEST(TerminalTest, WaitGoesOnAfterCtrlZAndFg)
{
    Terminal terminal(Command{{"/bin/bash", "--norc", "--noprofile", "-i"}, {"PS1=shell> "}});
    const std::string shell_prompt = "shell> ";
    ASSERT_TRUE(terminal.shows(shell_prompt));
    terminal.type(std::string(DICTIONARY_PROGRAM) + "\r");
    ASSERT_TRUE(terminal.shows(prompt));
    terminal.type(cp866("дом") + "\r");
    ASSERT_TRUE(terminal.shows(answer));
    ASSERT_TRUE(terminal.in_key_mode());

    size_t mark = terminal.mark();
    terminal.type("\x1a");
    ASSERT_TRUE(terminal.shows("Stopped", mark));
    ASSERT_TRUE(terminal.shows(shell_prompt, mark));

    mark = terminal.mark();
    terminal.type("fg\r");
    ASSERT_TRUE(terminal.shows(std::string(DICTIONARY_PROGRAM) + "\r\n", mark));
    mark = terminal.mark();
    ASSERT_TRUE(terminal.in_key_mode()) << "after fg the program must read a single key";

    terminal.type("q");
    ASSERT_TRUE(terminal.shows(shell_prompt, mark));
    EXPECT_EQ(terminal.screen().find('q', mark), std::string::npos) << "the key must not be echoed";
    terminal.type("echo status=$?\r");
    EXPECT_TRUE(terminal.shows("status=0", mark));
    terminal.type("exit\r");
    EXPECT_TRUE(terminal.ended());
}

// Stopped in a way it cannot catch, its terminal set back meanwhile, then
// continued: the program takes up the wait for a single key again.
TEST(TerminalTest, WaitGoesOnAfterSigstopAndSigcont)
{
    Terminal terminal(native_target().command);
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    terminal.signal(SIGSTOP);
    ASSERT_TRUE(terminal.stopped());
    terminal.set_settings(terminal.settings_before());

    terminal.signal(SIGCONT);
    ASSERT_TRUE(terminal.in_key_mode()) << "after SIGCONT the program must read a single key";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal, {"q"}));
}

// Ways out other than a key, at the prompt or during the wait: the terminal's
// settings are as before, and the signal ends the program as it normally
// would.
enum class Stage { prompt, wait };

struct Interruption {
    const char* name;
    Stage stage;
    int signal;
    std::string keys;  // typed to raise it; empty: sent with kill
};

void PrintTo(const Interruption& way, std::ostream* out)
{
    *out << way.name;
}

class InterruptionTest : public testing::TestWithParam<Interruption> {};

TEST_P(InterruptionTest, LeavesTheTerminalAsItWasAndEndsBySignal)
{
    const Interruption& way = GetParam();
    Terminal terminal(native_target().command);
    if (way.stage == Stage::prompt) {
        ASSERT_TRUE(terminal.shows(prompt));
    } else {
        ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    }

    if (way.keys.empty()) {
        terminal.signal(way.signal);
    } else {
        terminal.type(way.keys);
    }
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(killed_by(terminal.status(), way.signal));
    EXPECT_TRUE(terminal.settings_as_before());
}

INSTANTIATE_TEST_SUITE_P(Ways, InterruptionTest,
                         testing::Values(Interruption{"ctrl_c_at_the_prompt", Stage::prompt, SIGINT, "\x03"},
                                         Interruption{"ctrl_c", Stage::wait, SIGINT, "\x03"},
                                         Interruption{"ctrl_backslash", Stage::wait, SIGQUIT, "\x1c"},
                                         Interruption{"sigterm", Stage::wait, SIGTERM, ""},
                                         Interruption{"sighup", Stage::wait, SIGHUP, ""},
                                         Interruption{"sigint", Stage::wait, SIGINT, ""}),
                         testing::PrintToStringParamName());

// The Windows program under Wine, in a terminal: the exchange, not the glyphs,
// since Wine draws its C runtime's text on a terminal in its own way.
TEST(WindowsTerminalTest, FindsATypedWordWaitsAndEndsOnOneKey)
{
    const Target windows = windows_target();
    if (!windows.skip_reason.empty()) {
        GTEST_SKIP() << windows.skip_reason;
    }
    Terminal terminal(windows.command, std::nullopt, std::chrono::seconds(60));
    ASSERT_TRUE(terminal.shows(":"));
    // Wine reads the console's keys itself, Enter as a carriage return, once it
    // has taken the terminal out of line mode.
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.type("STL\r");
    ASSERT_TRUE(terminal.shows_letters("StandardTemplateLibrary"));
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key";
    terminal.type("q");
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
}

}  // namespace
