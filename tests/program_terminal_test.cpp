// The built program on a real pseudo-terminal, as a user at a UTF-8 terminal
// sees it: the prompt, the echoed word, the answer on screen during the wait,
// one key that is neither echoed nor left behind, and the terminal's settings
// the same afterwards as before, whichever way the program ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <iterator>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "steps.h"
#include "temporary_folder.h"
#include "terminal.h"
#include "test_names.h"
#include "texts.h"

namespace {

// The command with the options added to those the sanitizers are given,
// for a build under them (elsewhere they mean nothing).
Command with_sanitizer_options(Command command, const std::string& options)
{
    for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* value = std::getenv(variable);
        command = with_variable(command, std::string(variable) + "=" + (value ? value : "") + options);
    }
    return command;
}

TEST(TerminalTest, PromptShowsBeforeAnyInput)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(prompt_text));
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(100)));
    EXPECT_EQ(hex(terminal.screen()), hex(prompt_text)) << "nothing but the prompt, no line break";
    EXPECT_TRUE(terminal.running());
}

// Keys of one byte and of several: each is one press. Over a slow link the
// bytes of one key can arrive apart, up to the rest-of-key delay; they still
// make one press.
struct KeyCase : NamedCase {
    std::vector<std::string> pieces;
    std::chrono::milliseconds apart = rest_of_key / 20;
};

class KeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, OnePressEndsTheWaitAndLeavesNothingBehind)
{
    Terminal terminal(native_target().command);
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(100)));
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal, GetParam().pieces, GetParam().apart));
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTest,
                         testing::Values(KeyCase{{"enter"}, {"\r"}},
                                         KeyCase{{"arrow_up"}, {"\x1b[A"}},
                                         KeyCase{{"arrow_up_in_two_pieces"}, {"\x1b", "[A"}},
                                         KeyCase{{"arrow_up_in_pieces_near_the_delay"}, {"\x1b", "[", "A"}, rest_of_key * 3 / 4},
                                         KeyCase{{"cyrillic_in_pieces_near_the_delay"}, {"\xD0", "\xB4"}, rest_of_key * 3 / 4},
                                         KeyCase{{"f1"}, {"\x1bOP"}}, KeyCase{{"f5"}, {"\x1b[15~"}},
                                         KeyCase{{"cyrillic_in_utf8"}, {"д"}},
                                         KeyCase{{"cyrillic_in_cp866"}, {"\xA4"}}),
                         testing::PrintToStringParamName());

// The word and the key typed in one go, before the program has answered:
// the key typed ahead ends the wait, as on Windows.
TEST(TerminalTest, KeyTypedAheadWithTheWordEndsTheWait)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(prompt_text));
    terminal.type("дом\rq");
    ASSERT_TRUE(terminal.ended()) << "the q typed ahead is the key";
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    // Typed while the terminal was still in line mode, the q was echoed then.
    EXPECT_EQ(hex(terminal.screen()), hex(prompt_text + "дом\r\nq" + dom_answer_text));
    EXPECT_TRUE(terminal.settings_as_before());
    EXPECT_EQ(hex(terminal.take_unread_input()), "") << "the key was left behind";
}

// The input ends (Ctrl+D twice) after the first byte of a character: what is
// left of it is no letter, and "STL" cut so is not the word STL.
TEST(TerminalTest, CharacterCutOffByTheEndOfInputIsNoLetter)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(prompt_text));
    terminal.type("STL\xD0\x04\x04");
    ASSERT_TRUE(terminal.shows(not_found_text + "\r\n"));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// Input from a pipe in a terminal: the answer shows on the terminal, and the
// key comes from the keyboard, not from what is left in the pipe.
TEST(TerminalTest, PipedInputAnswersThenWaitsForAKeyOnTheTerminal)
{
    Terminal terminal(native_target().command, Streams{cp866("дом\nxyz"), false});
    ASSERT_TRUE(terminal.shows(prompt_text + dom_answer_text));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(200)));
    EXPECT_TRUE(terminal.running()) << "the rest of the pipe must not stand for the key";
    EXPECT_EQ(hex(terminal.screen()), hex(prompt_text + dom_answer_text));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// Output into a pipe from a terminal: the word is typed in UTF-8, the pipe
// gets code page 866, the answer is in it during the wait (a pager or a log
// reader shows it at once), and the key is read from the terminal.
TEST(TerminalTest, PipedOutputGetsCp866FromATypedWord)
{
    Terminal terminal(native_target().command, Streams{std::nullopt, true});
    ASSERT_TRUE(terminal.in_line_mode());
    terminal.type("дом\r");
    ASSERT_TRUE(terminal.in_key_mode());
    const std::string answered = cp866(prompt_text + dom_answer_text);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.piped_output() == answered; },
                                  "the answer in the pipe before the key"))
        << "the pipe holds " << hex(terminal.piped_output());
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
    EXPECT_EQ(hex(terminal.piped_output()), hex(answered));
    EXPECT_EQ(hex(terminal.screen()), hex("дом\r\n")) << "only the echo of the typed word";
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
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// A SIGCONT that comes once the terminal is back in line mode, while the
// program is still on its way out, leaves the terminal so. The preloaded
// library stops the program at that very moment.
TEST(TerminalTest, SigcontAfterTheTerminalIsPutBackLeavesItSo)
{
    Command command = native_target().command;
    command = with_variable(command, std::string("LD_PRELOAD=") + STOP_AFTER_RESTORE);
    Terminal terminal(with_sanitizer_options(command, ":verify_asan_link_order=0"));
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    terminal.type("q");
    ASSERT_TRUE(terminal.stopped());
    ASSERT_TRUE(terminal.settings_as_before()) << "the program stops once the terminal is back";

    terminal.signal(SIGCONT);
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_TRUE(terminal.settings_as_before());
}

// Ways out other than a key, at the prompt or during the wait: the terminal's
// settings are as before, and the signal ends the program as it normally
// would. In both link modes.
enum class Stage { prompt, wait };

void reach(Terminal& terminal, Stage stage)
{
    if (stage == Stage::prompt) {
        ASSERT_TRUE(terminal.shows(prompt_text));
    } else {
        ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    }
}

// The program started as a user's shell starts it, `before` run first in
// that shell ("trap '' INT", say), or else directly.
Command started_after(const Target& program, const std::string& before)
{
    Command command = program.command;
    if (!before.empty()) {
        command.argv.insert(command.argv.begin(), {"/bin/sh", "-c", before + " && exec \"$0\""});
    }
    return command;
}

// The sanitizers take the fault signals for their own reports; a run that
// is to end by one leaves them be.
Command without_sanitizer_signal_handlers(const Command& command)
{
    return with_sanitizer_options(command,
                                  ":handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:handle_abort=0");
}

struct Interruption : NamedCase {
    Stage stage;
    int signal;
    std::string keys;  // typed to raise it; empty: sent with kill
};

class InterruptionTest : public testing::TestWithParam<std::tuple<Build, Interruption>> {};

TEST_P(InterruptionTest, LeavesTheTerminalAsItWasAndEndsBySignal)
{
    const auto& [build, way] = GetParam();
    const Target program = target(build);
    SKIP_FOR(program.skip_reason);
    Terminal terminal(without_sanitizer_signal_handlers(program.command));
    ASSERT_NO_FATAL_FAILURE(reach(terminal, way.stage));
    if (way.keys.empty()) {
        terminal.signal(way.signal);
    } else {
        terminal.type(way.keys);
    }
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(killed_by(terminal.status(), way.signal));
    EXPECT_TRUE(terminal.settings_as_before());
}

// Every signal whose default action ends a process, as Linux has them, sent
// during the wait; all but SIGPIPE, which the program ignores, and SIGKILL,
// which no program can catch.
std::vector<Interruption> every_ending_signal()
{
    static std::deque<std::string> names;
    std::vector<Interruption> ways;
    const auto add = [&](const std::string& name, int number) {
        names.push_back(name);
        ways.push_back(Interruption{{names.back().c_str()}, Stage::wait, number, ""});
    };
    const std::pair<const char*, int> named[] = {
        {"sighup", SIGHUP},   {"sigint", SIGINT},       {"sigquit", SIGQUIT},   {"sigill", SIGILL},
        {"sigtrap", SIGTRAP}, {"sigabrt", SIGABRT},     {"sigbus", SIGBUS},     {"sigfpe", SIGFPE},
        {"sigusr1", SIGUSR1}, {"sigsegv", SIGSEGV},     {"sigusr2", SIGUSR2},   {"sigalrm", SIGALRM},
        {"sigterm", SIGTERM}, {"sigstkflt", SIGSTKFLT}, {"sigxcpu", SIGXCPU},   {"sigxfsz", SIGXFSZ},
        {"sigvtalrm", SIGVTALRM}, {"sigprof", SIGPROF}, {"sigpoll", SIGPOLL},   {"sigpwr", SIGPWR},
        {"sigsys", SIGSYS}};
    for (const auto& [name, number] : named) {
        add(name, number);
    }
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        add("sigrtmin_plus_" + std::to_string(number - SIGRTMIN), number);
    }
    return ways;
}

INSTANTIATE_TEST_SUITE_P(Typed, InterruptionTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::Values(Interruption{{"ctrl_c_at_the_prompt"}, Stage::prompt, SIGINT, "\x03"},
                                                          Interruption{{"ctrl_c"}, Stage::wait, SIGINT, "\x03"},
                                                          Interruption{{"ctrl_backslash"}, Stage::wait, SIGQUIT, "\x1c"})),
                         TupleName());

INSTANTIATE_TEST_SUITE_P(Sent, InterruptionTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::ValuesIn(every_ending_signal())),
                         TupleName());

// Signals that do not end the wait: one ignored by whoever started the
// program stays ignored, and so does SIGPIPE, which the program ignores
// itself. SIGCONT is caught even where it was ignored, since ignoring it
// does not keep a stopped process from being continued: after a stop, with
// the terminal set back meanwhile, the wait takes the terminal again.
struct Ignored : NamedCase {
    std::string before;  // run in the shell that starts the program
    int signal;
    bool stop_first;     // SIGSTOP, the terminal set back, then the signal
};

class IgnoredSignalTest : public testing::TestWithParam<std::tuple<Build, Ignored>> {};

TEST_P(IgnoredSignalTest, LeavesTheWaitGoingOn)
{
    const auto& [build, c] = GetParam();
    const Target program = target(build);
    SKIP_FOR(program.skip_reason);
    Terminal terminal(started_after(program, c.before));
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    if (c.stop_first) {
        terminal.signal(SIGSTOP);
        ASSERT_TRUE(terminal.stopped());
        terminal.set_settings(terminal.settings_before());
    }
    terminal.signal(c.signal);
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(100)));
    ASSERT_TRUE(terminal.running()) << "the signal must not end the wait";
    ASSERT_TRUE(terminal.in_key_mode());
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

INSTANTIATE_TEST_SUITE_P(Signals, IgnoredSignalTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::Values(Ignored{{"sigint_ignored"}, "trap '' INT", SIGINT, false},
                                                          Ignored{{"sigterm_ignored"}, "trap '' TERM", SIGTERM, false},
                                                          Ignored{{"sigpipe"}, "", SIGPIPE, false},
                                                          Ignored{{"sigcont_ignored"}, "trap '' CONT", SIGCONT, true})),
                         TupleName());

// The terminal goes away (its window is closed) at the prompt or during the
// wait. SIGHUP ends the program as it normally does; where it is ignored
// (nohup), the run goes on without a terminal and ends with status 0.
struct HangUp : NamedCase {
    Stage stage;
    bool sighup_ignored;
};

class HangUpTest : public testing::TestWithParam<std::tuple<Build, HangUp>> {};

TEST_P(HangUpTest, EndsTheRunWithoutHanging)
{
    const auto& [build, c] = GetParam();
    const Target program = target(build);
    SKIP_FOR(program.skip_reason);
    Terminal terminal(started_after(program, c.sighup_ignored ? "trap '' HUP" : ""));
    ASSERT_NO_FATAL_FAILURE(reach(terminal, c.stage));
    terminal.hang_up();
    ASSERT_TRUE(terminal.ended());
    if (c.sighup_ignored) {
        EXPECT_TRUE(exited_with_zero(terminal.status()));
    } else {
        EXPECT_TRUE(killed_by(terminal.status(), SIGHUP));
    }
}

INSTANTIATE_TEST_SUITE_P(Stages, HangUpTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::Values(HangUp{{"at_the_prompt"}, Stage::prompt, false},
                                                          HangUp{{"during_the_wait"}, Stage::wait, false},
                                                          HangUp{{"at_the_prompt_under_nohup"}, Stage::prompt, true},
                                                          HangUp{{"during_the_wait_under_nohup"}, Stage::wait, true})),
                         TupleName());

// The program leading its own session on the terminal, with no shell to stop
// it for (xterm -e, tmux new, exec): Ctrl+Z cannot stop it, and the wait goes
// on as it was, the key unechoed and the terminal as before.
class SessionLeaderTest : public testing::TestWithParam<Build> {};

TEST_P(SessionLeaderTest, CtrlZWithoutAShellLeavesTheWaitAsItWas)
{
    const Target program = target(GetParam());
    SKIP_FOR(program.skip_reason);
    Terminal terminal(program.command);
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    terminal.type("\x1a");
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(200)));
    ASSERT_TRUE(terminal.running()) << "the program must still wait for its key";
    ASSERT_TRUE(terminal.in_key_mode());
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

INSTANTIATE_TEST_SUITE_P(Builds, SessionLeaderTest, testing::Values(Build::native, Build::native_static),
                         testing::PrintToStringParamName());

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
        SKIP_FOR(windows_.skip_reason);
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
    SKIP_FOR(windows.skip_reason);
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
    Terminal terminal(in_console_at(windows, "1251", " < " + windows_path(input) + " > " + windows_path(output)),
                      {}, std::chrono::seconds(windows.timeout_seconds));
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
// stops Wine itself there), put into the console by a helper that then runs
// the program in it, at code page 1251: Ctrl+Z, then Enter, ends the input,
// and the word typed before it still counts.
struct ConsoleKeys : NamedCase {
    std::string keys;  // UTF-16, four hex digits a character
    std::string answer;
};

class WindowsConsoleKeysTest : public testing::TestWithParam<ConsoleKeys> {};

TEST_P(WindowsConsoleKeysTest, CtrlZEndsTheInput)
{
    const Target windows = windows_target();
    SKIP_FOR(windows.skip_reason);
    const ConsoleKeys& c = GetParam();
    Command command = windows.command;
    command.argv = {command.argv.front(), "cmd", "/c",
                    "chcp 1251 & " + windows_path(WINDOWS_CONSOLE_KEYS) + " " + c.keys + " " +
                        windows_path(command.argv.back())};
    Terminal terminal(command, {}, std::chrono::seconds(windows.timeout_seconds));
    ASSERT_TRUE(terminal.shows_letters(without_blanks(c.answer)));
    terminal.set_patience(windows.exit_limit);
    ASSERT_TRUE(terminal.ended()) << "the keys end with q, which ends the wait";
    EXPECT_TRUE(exited_with_zero(terminal.status()));
}

INSTANTIATE_TEST_SUITE_P(Keys, WindowsConsoleKeysTest,
                         testing::Values(ConsoleKeys{{"ctrl_z_then_enter"}, "001A000D0071",
                                                     prompt_text + "^Z\n" + not_found_text},
                                         ConsoleKeys{{"word_then_ctrl_z_then_enter"}, "0434043E043C001A000D0071",
                                                     prompt_text + "дом^Z\n" + dom_answer_text}),
                         testing::PrintToStringParamName());

// The keyboard on a terminal and standard output a pipe, read as it comes:
// the answer is in the pipe during the wait for a key, not only after it.
TEST(WindowsPipedOutputTest, AnswerIsInThePipeBeforeTheKey)
{
    const Target windows = windows_target();
    SKIP_FOR(windows.skip_reason);
    Terminal terminal(windows.command, Streams{std::nullopt, true}, std::chrono::seconds(windows.timeout_seconds));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.set_patience(Terminal::default_patience);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.piped_output() == cp866(prompt_text); },
                                  "the prompt in the pipe"))
        << "the pipe holds " << hex(terminal.piped_output());
    terminal.type("дом\r");
    const std::string answered = cp866(prompt_text + dom_answer_text);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.piped_output() == answered; },
                                  "the answer in the pipe before the key"))
        << "the pipe holds " << hex(terminal.piped_output());
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key";
    terminal.set_patience(windows.exit_limit);
    terminal.type("q");
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(terminal.piped_output()), hex(answered));
}

}  // namespace
