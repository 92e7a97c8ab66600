// The Windows program under Wine, in a console on a real pseudo-terminal, as
// its users see it: at any code page, with its files redirected, with keys
// that only a console helper can type, and with its output in a pipe.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <tuple>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "shown_in_hex.h"
#include "temporary_folder.h"
#include "terminal.h"
#include "test_names.h"
#include "test_paths.h"
#include "texts.h"

namespace {

// The Windows program under Wine, in a console on a terminal, as its users
// see it, started by cmd after chcp has set the console's code page: the
// Russian text drawn as Russian letters and the typed word found, whatever
// the code page. Wine draws blanks as cursor moves, so the letters on the
// screen are compared, without blanks.
struct CodePage : NamedCase {
    std::string number;
};

const CodePage code_pages[] = {{{"cp866"}, "866"}, {{"cp1251"}, "1251"}, {{"cp65001"}, "65001"}};

struct WindowsWord : NamedCase {
    std::string typed;
    std::string answer;  // what the screen shows after it
};

const WindowsWord windows_words[] = {
    {{"dom"}, "дом", dom_answer_text},
    {{"programmirovanie"}, "программирование", label_text + programmirovanie_definition},
    {{"dom_capital_first"}, "Дом", not_found_text},
    {{"stl"}, "STL", label_text + stl_definition},
    // Ĺ is not in code page 866: it reaches the program as '?', not as the
    // look-alike L that would make the word STL.
    {{"stl_with_a_letter_cp866_lacks"}, "STĹ", not_found_text},
};

std::string without_blanks(std::string text)
{
    text.erase(std::remove(text.begin(), text.end(), ' '), text.end());
    return text;
}

// A file of this machine as Windows programs under Wine name it.
std::string windows_path(const std::string& path)
{
    std::string name = "Z:" + path;
    std::replace(name.begin(), name.end(), '/', '\\');
    return name;
}

// The Windows program as cmd runs it in its console after "chcp <code page>",
// with what follows its name on cmd's line (redirections).
Command in_console_at(const Target& windows, const std::string& code_page, const std::string& after = "")
{
    Command command = windows.command;
    const std::string program = windows_path(command.argv.back());
    command.argv = {command.argv.front(), "cmd", "/c", "chcp " + code_page + " & " + program + after};
    return command;
}

class WindowsTerminalTest : public testing::TestWithParam<std::tuple<Build, CodePage, WindowsWord>> {
protected:
    void SetUp() override
    {
        windows_ = windows_target(std::get<0>(GetParam()));
        SKIP_UNLESS(windows_.unmet);
    }

    Target windows_;
};

TEST_P(WindowsTerminalTest, ShowsRussianTextFindsTheWordAndEndsOnOneKey)
{
    const CodePage& code_page = std::get<1>(GetParam());
    const WindowsWord& word = std::get<2>(GetParam());
    // Wine reads the console's keys itself, Enter as a carriage return, once
    // it has taken the terminal out of line mode, and then starts cmd and the
    // program. Once its console is up it is as quick as a native program,
    // and is given as long as one.
    Terminal terminal(in_console_at(windows_, code_page.number), {}, std::chrono::seconds(windows_.timeout_seconds));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.set_patience(Terminal::default_patience);
    ASSERT_TRUE(terminal.shows_letters(without_blanks(prompt_text)));
    terminal.type(word.typed + "\r");
    ASSERT_TRUE(terminal.shows_letters(without_blanks(prompt_text + word.typed + "\n" + word.answer)));
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(200)));
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key";
    terminal.set_patience(windows_.exit_limit);
    terminal.type("q");
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
}

INSTANTIATE_TEST_SUITE_P(Words, WindowsTerminalTest,
                         testing::Combine(testing::Values(Build::windows, Build::windows_clang),
                                          testing::ValuesIn(code_pages), testing::ValuesIn(windows_words)),
                         TupleName());

// In a console at code page 1251, standard input and output redirected to
// files: the files carry code page 866 bytes, as a pipe does, and the key
// still comes from the console.
class WindowsRedirectedTest : public testing::TestWithParam<WindowsWord> {};

TEST_P(WindowsRedirectedTest, FilesHoldCodePage866InAConsoleAt1251)
{
    const Target windows = windows_target();
    SKIP_UNLESS(windows.unmet);
    const WindowsWord& word = GetParam();
    const TemporaryFolder folder("windows-redirected");
    const std::string input = folder.path() + "/input";
    const std::string output = folder.path() + "/output";
    std::ofstream(input, std::ios::binary) << cp866(word.typed + "\n");
    const std::string answered = cp866(prompt_text + word.answer);
    const auto written = [&] {
        std::ifstream file(output, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    Terminal terminal(in_console_at(windows, "1251", " < " + windows_path(input) + " > " + windows_path(output)), {},
                      std::chrono::seconds(windows.timeout_seconds));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.set_patience(Terminal::default_patience);
    ASSERT_TRUE(terminal.wait_for([&] { return written() == answered; }, "the answer in the file before the key"))
        << "the file holds " << hex(written());
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key";
    terminal.set_patience(windows.exit_limit);
    terminal.type("q");
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(written()), hex(answered));
}

INSTANTIATE_TEST_SUITE_P(Words, WindowsRedirectedTest,
                         testing::Values(WindowsWord{{"dom"}, "дом", dom_answer_text},
                                         WindowsWord{{"not_found"}, "нет", not_found_text + "\r\n"}),
                         testing::PrintToStringParamName());

// Keys that a pseudo-terminal cannot bring to Wine's console as such (Ctrl+Z
// stops Wine itself there, a lone surrogate is no UTF-8, a line of 4096
// characters is long to type), put into the console by a helper that then
// runs a program in it, at code page 1251.
struct ConsoleKeys : NamedCase {
    std::string keys;    // UTF-16, four hex digits a character ("0020x4094." for 4094 blanks)
    std::string answer;  // what the screen shows at the end
};

// The helper, in the console at code page 1251, typing the keys for the
// program.
Command typing_for(const Target& windows, const std::string& keys, const std::string& program)
{
    Command command = windows.command;
    command.argv = {command.argv.front(), "cmd", "/c",
                    "chcp 1251 & " + windows_path(WINDOWS_CONSOLE_KEYS) + " " + keys + " " + windows_path(program)};
    return command;
}

// The dictionary: Ctrl+Z, then Enter, ends the input, and the word typed
// before it still counts, also where Ctrl+Z begins a read of its own; a word
// split by the 4096 characters of one read is read whole; a character beyond
// U+FFFF is one character, which code page 866 lacks. The keys end with q,
// which ends the wait.
class WindowsConsoleKeysTest : public testing::TestWithParam<ConsoleKeys> {};

TEST_P(WindowsConsoleKeysTest, AnswersAndEndsOnOneKey)
{
    const Target windows = windows_target();
    SKIP_UNLESS(windows.unmet);
    const ConsoleKeys& c = GetParam();
    Terminal terminal(typing_for(windows, c.keys, windows.command.argv.back()), {},
                      std::chrono::seconds(windows.timeout_seconds));
    ASSERT_TRUE(terminal.shows_letters(without_blanks(c.answer)));
    terminal.set_patience(windows.exit_limit);
    ASSERT_TRUE(terminal.ended()) << "the keys end with q, which ends the wait";
    EXPECT_TRUE(exited_with_zero(terminal.status()));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, WindowsConsoleKeysTest,
    testing::Values(
        ConsoleKeys{{"ctrl_z_then_enter"}, "001A000D0071", prompt_text + "^Z\n" + not_found_text},
        ConsoleKeys{
            {"word_then_ctrl_z_then_enter"}, "0434043E043C001A000D0071", prompt_text + "дом^Z\n" + dom_answer_text},
        ConsoleKeys{{"emoji_in_a_word"}, "0434D83DDE00043E043C000D0071", not_found_text},
        ConsoleKeys{{"word_split_by_a_read"}, "0020x4094.00530054004C000D0071", label_text + stl_definition},
        ConsoleKeys{{"ctrl_z_first_in_a_read"}, "0020x4093.00530054004C001A000D0071", label_text + stl_definition},
        // After a pair split by a read the next read has one unit less room:
        // a line that fills that read too.
        ConsoleKeys{{"read_after_a_split_pair_filled"}, "0020x4095.D83DDE000020x4100.000D0071", not_found_text}),
    testing::PrintToStringParamName());

// What typed characters become, as the program's console layer hands them
// to std::cin (a helper that shows each byte in hex): a surrogate alone is
// '?', and the character after it is one of its own; a pair is one
// character. Ctrl+Z, then Enter, ends the input.
class WindowsConsoleTextTest : public testing::TestWithParam<ConsoleKeys> {};

TEST_P(WindowsConsoleTextTest, ReachesTheProgramInCodePage866)
{
    const Target windows = windows_target();
    SKIP_UNLESS(windows.unmet);
    const ConsoleKeys& c = GetParam();
    Terminal terminal(typing_for(windows, c.keys + "001A000D", WINDOWS_CONSOLE_TEXT), {},
                      std::chrono::seconds(windows.timeout_seconds));
    // The console echoes the Ctrl+Z as it reads the line of it; the helper
    // shows what it read once the input has ended.
    ASSERT_TRUE(terminal.shows_letters(without_blanks("^Z\n" + shown_in_hex(c.answer) + "END")));
    terminal.set_patience(windows.exit_limit);
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
}

INSTANTIATE_TEST_SUITE_P(
    Characters, WindowsConsoleTextTest,
    testing::Values(ConsoleKeys{{"lone_high_surrogate_then_a_letter"}, "0053D83D0054000D", "S?T\n"},
                    ConsoleKeys{{"lone_low_surrogate_then_a_letter"}, "0053DE000054000D", "S?T\n"},
                    ConsoleKeys{{"emoji_between_letters"}, "0053D83DDE000054000D", "S?T\n"},
                    ConsoleKeys{{"cyrillic_letters"}, "0434043E043C000D", cp866("дом\n")},
                    // The pair split by a read of 4096: taken whole with the next read.
                    ConsoleKeys{
                        {"emoji_split_by_a_read"}, "0020x4095.D83DDE000054000D", std::string(4095, ' ') + "?T\n"},
                    // A line that fills a read with its CR: the LF comes in the next.
                    ConsoleKeys{{"cr_filling_a_read"}, "0020x4095.000D", std::string(4095, ' ') + "\n"}),

    testing::PrintToStringParamName());

// The keyboard on a terminal and standard output a pipe, read as it comes:
// the answer is in the pipe during the wait for a key, not only after it.
TEST(WindowsPipedOutputTest, AnswerIsInThePipeBeforeTheKey)
{
    const Target windows = windows_target();
    SKIP_UNLESS(windows.unmet);
    Terminal terminal(windows.command, Streams{std::nullopt, true}, std::chrono::seconds(windows.timeout_seconds));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.set_patience(Terminal::default_patience);
    ASSERT_TRUE(
        terminal.wait_for([&] { return terminal.piped_output() == cp866(prompt_text); }, "the prompt in the pipe"))
        << "the pipe holds " << hex(terminal.piped_output());
    terminal.type("дом\r");
    const std::string answered = cp866(prompt_text + dom_answer_text);
    ASSERT_TRUE(
        terminal.wait_for([&] { return terminal.piped_output() == answered; }, "the answer in the pipe before the key"))
        << "the pipe holds " << hex(terminal.piped_output());
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key";
    terminal.set_patience(windows.exit_limit);
    terminal.type("q");
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(terminal.piped_output()), hex(answered));
}

// cmd's pipes with the console at one end, at code page 1251: a word from a
// pipe is answered on the console, and the key still comes from the
// console; a word typed on the console is answered into a pipe, in code page
// 866 (shown at its other end by the helper that shows bytes).
TEST(WindowsPipeAndConsoleTest, WordFromAPipeIsAnsweredOnTheConsole)
{
    const Target windows = windows_target();
    SKIP_UNLESS(windows.unmet);
    const TemporaryFolder folder("windows-piped-input");
    const std::string input = folder.path() + "/input";
    std::ofstream(input, std::ios::binary) << cp866("дом\r\n");
    Command command = windows.command;
    command.argv = {command.argv.front(), "cmd", "/c",
                    "chcp 1251 & type " + windows_path(input) + " | " + windows_path(windows.command.argv.back())};
    Terminal terminal(command, {}, std::chrono::seconds(windows.timeout_seconds));
    ASSERT_TRUE(terminal.shows_letters(without_blanks(prompt_text + dom_answer_text)));
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(200)));
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key on the console";
    terminal.set_patience(windows.exit_limit);
    terminal.type("q");
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
}

TEST(WindowsPipeAndConsoleTest, WordTypedOnTheConsoleIsAnsweredIntoAPipe)
{
    const Target windows = windows_target();
    SKIP_UNLESS(windows.unmet);
    Command command = windows.command;
    command.argv = {command.argv.front(), "cmd", "/c",
                    "chcp 1251 & " + windows_path(windows.command.argv.back()) + " | " +
                        windows_path(WINDOWS_CONSOLE_TEXT)};
    Terminal terminal(command, {}, std::chrono::seconds(windows.timeout_seconds));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.set_patience(Terminal::default_patience);
    terminal.type("STL\r");
    ASSERT_TRUE(terminal.shows_letters("STL\n")) << "the word echoed by the console";
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(200)));
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key on the console";
    terminal.type("q");
    // The helper at the pipe's other end shows the bytes it got in hex.
    const std::string shown = shown_in_hex(cp866(prompt_text + label_text + stl_definition));
    ASSERT_TRUE(terminal.shows_letters(without_blanks(shown + "END")))
        << "the answer through the pipe, in code page 866";
    terminal.set_patience(windows.exit_limit);
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
}

}  // namespace
