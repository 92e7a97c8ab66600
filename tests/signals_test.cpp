// Signals at the prompt and during the wait for a key, on a real
// pseudo-terminal: every signal that ends a process ends the program as it
// normally would, with the terminal's settings as they were before; signals
// ignored by the caller stay ignored; SIGSTOP and SIGCONT; the terminal going
// away. In both link modes.

#include <gtest/gtest.h>

#include <csignal>
#include <deque>
#include <fstream>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "steps.h"
#include "terminal.h"
#include "test_names.h"
#include "test_paths.h"
#include "texts.h"

namespace {

// Stopped in a way it cannot catch, its terminal set back meanwhile, then
// continued: the program takes up the wait for a single key again.
// Also where the caller started the program with SIGCONT held back, which
// does not keep it from being continued.
class StoppedAndContinuedTest : public testing::TestWithParam<bool> {};

TEST_P(StoppedAndContinuedTest, WaitGoesOnAfterSigstopAndSigcont)
{
    Streams streams;
    if (GetParam()) {
        streams.blocked_signals = {SIGCONT};
    }
    Terminal terminal(native_target().command, streams);
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    const size_t mark = terminal.mark();
    terminal.signal(SIGSTOP);
    ASSERT_TRUE(terminal.stopped());
    terminal.set_settings(terminal.settings_before());

    terminal.signal(SIGCONT);
    ASSERT_TRUE(terminal.in_key_mode()) << "after SIGCONT the program must read a single key";
    ASSERT_TRUE(terminal.shows(mark_pastes, mark)) << "and ask for marked pastes again";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

INSTANTIATE_TEST_SUITE_P(CallerMasks, StoppedAndContinuedTest, testing::Values(false, true),
                         [](const testing::TestParamInfo<bool>& info) {
                             return info.param ? "sigcont_blocked" : "nothing_blocked";
                         });

// A SIGCONT that comes once the terminal is back in line mode, while the
// program is still on its way out, leaves the terminal so. The preloaded
// library stops the program at that very moment.
TEST(StopAndContinueTest, SigcontAfterTheTerminalIsPutBackLeavesItSo)
{
    Command command = native_target().command;
    command = with_module(command, SIGNAL_AFTER_RESTORE);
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
// in_a_paste: during the wait, a paste has begun and its end has not come,
// so the key goes on for as long as it takes. mid_word: part of a word is
// typed at the prompt; mark_held: then the start of a paste's mark, which
// the program holds to see whether the rest follows.
enum class Stage { prompt, mid_word, mark_held, wait, in_a_paste };

void reach(Terminal& terminal, Stage stage)
{
    if (stage == Stage::wait || stage == Stage::in_a_paste) {
        ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    } else {
        ASSERT_TRUE(terminal.shows(prompt_text));
    }
    if (stage == Stage::mid_word || stage == Stage::mark_held) {
        ASSERT_TRUE(terminal.in_key_mode());
        terminal.type("до");
        ASSERT_TRUE(terminal.shows(prompt_text + "до"));
    }
    if (stage == Stage::mark_held) {
        terminal.type("\x1b[20");
    }
    if (stage == Stage::in_a_paste) {
        terminal.type("\x1b[200~echo");
        ASSERT_TRUE(terminal.in_key_mode());
    }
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
    SKIP_UNLESS(program.unmet);
    SKIP_FOR(signal_skip_reason(way.signal));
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
    const std::pair<const char*, int> named[] = {{"sighup", SIGHUP},   {"sigint", SIGINT},       {"sigquit", SIGQUIT},
                                                 {"sigill", SIGILL},   {"sigtrap", SIGTRAP},     {"sigabrt", SIGABRT},
                                                 {"sigbus", SIGBUS},   {"sigfpe", SIGFPE},       {"sigusr1", SIGUSR1},
                                                 {"sigsegv", SIGSEGV}, {"sigusr2", SIGUSR2},     {"sigalrm", SIGALRM},
                                                 {"sigterm", SIGTERM}, {"sigstkflt", SIGSTKFLT}, {"sigxcpu", SIGXCPU},
                                                 {"sigxfsz", SIGXFSZ}, {"sigvtalrm", SIGVTALRM}, {"sigprof", SIGPROF},
                                                 {"sigpoll", SIGPOLL}, {"sigpwr", SIGPWR},       {"sigsys", SIGSYS}};
    for (const auto& [name, number] : named) {
        add(name, number);
    }
    for (int number = SIGRTMIN; number <= SIGRTMAX; ++number) {
        add("sigrtmin_plus_" + std::to_string(number - SIGRTMIN), number);
    }
    return ways;
}

INSTANTIATE_TEST_SUITE_P(
    Typed, InterruptionTest,
    testing::Combine(testing::Values(Build::native, Build::native_static),
                     testing::Values(Interruption{{"ctrl_c_at_the_prompt"}, Stage::prompt, SIGINT, "\x03"},
                                     Interruption{{"ctrl_c"}, Stage::wait, SIGINT, "\x03"},
                                     Interruption{{"ctrl_backslash"}, Stage::wait, SIGQUIT, "\x1c"})),
    TupleName());

INSTANTIATE_TEST_SUITE_P(Sent, InterruptionTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::ValuesIn(every_ending_signal())),
                         TupleName());

// The program as the first process of a PID namespace, as a container or
// unshare --pid --fork starts it: the kernel drops its signals whose action
// is the default one. An ending signal at the prompt or during the wait
// still ends the run, with the terminal as before and the status a shell
// shows for the signal;
// Ctrl+Z, which cannot stop it, leaves the wait as it was.
std::string first_process_skip_reason()
{
    try {
        const Outcome outcome = run(Command{{"/usr/bin/unshare", "--pid", "--fork", "/bin/true"}, {}}, Input(""));
        if (WIFEXITED(outcome.status) && WEXITSTATUS(outcome.status) == 0) {
            return "";
        }
    } catch (const std::exception&) {
    }
    return "unshare --pid --fork cannot make a PID namespace here (it takes root, or user namespaces)";
}

// The process unshare started, in the namespace it made.
pid_t first_process(pid_t unshare)
{
    const std::string task = "/proc/" + std::to_string(unshare) + "/task/" + std::to_string(unshare) + "/children";
    pid_t child = -1;
    std::ifstream(task) >> child;
    return child;
}

Command as_first_process(const Target& program)
{
    Command command = without_sanitizer_signal_handlers(program.command);
    command.argv.insert(command.argv.begin(), {"/usr/bin/unshare", "--pid", "--fork"});
    return command;
}

class FirstProcessTest : public testing::TestWithParam<std::tuple<Build, Interruption>> {};

TEST_P(FirstProcessTest, EndsOnAnEndingSignalWithItsStatus)
{
    const auto& [build, way] = GetParam();
    const Target program = target(build);
    SKIP_UNLESS(program.unmet);
    SKIP_FOR(first_process_skip_reason());
    Terminal terminal(as_first_process(program));
    ASSERT_NO_FATAL_FAILURE(reach(terminal, way.stage));
    if (way.keys.empty()) {
        const pid_t program_pid = first_process(terminal.pid());
        ASSERT_GT(program_pid, 0);
        kill(program_pid, way.signal);
    } else {
        terminal.type(way.keys);  // unshare ignores SIGINT and waits
    }
    ASSERT_TRUE(terminal.ended());
    // unshare exits with the status the program exited with.
    ASSERT_TRUE(WIFEXITED(terminal.status())) << describe(terminal.status());
    EXPECT_EQ(WEXITSTATUS(terminal.status()), 128 + way.signal);
    EXPECT_TRUE(terminal.settings_as_before());
}

INSTANTIATE_TEST_SUITE_P(
    Signals, FirstProcessTest,
    testing::Combine(testing::Values(Build::native, Build::native_static),
                     testing::Values(Interruption{{"ctrl_c"}, Stage::wait, SIGINT, "\x03"},
                                     Interruption{{"sigquit"}, Stage::wait, SIGQUIT, ""},
                                     Interruption{{"sigterm"}, Stage::wait, SIGTERM, ""},
                                     Interruption{{"sighup"}, Stage::wait, SIGHUP, ""},
                                     Interruption{{"ctrl_c_at_the_prompt"}, Stage::prompt, SIGINT, "\x03"},
                                     // Ctrl+\ would end unshare as well: sent.
                                     Interruption{{"sigquit_at_the_prompt"}, Stage::prompt, SIGQUIT, ""},
                                     Interruption{{"sigterm_at_the_prompt"}, Stage::prompt, SIGTERM, ""},
                                     Interruption{{"sighup_at_the_prompt"}, Stage::prompt, SIGHUP, ""})),
    TupleName());

class FirstProcessStopTest : public testing::TestWithParam<Build> {};

TEST_P(FirstProcessStopTest, CtrlZLeavesTheWaitAsItWas)
{
    const Target program = target(GetParam());
    SKIP_UNLESS(program.unmet);
    SKIP_FOR(first_process_skip_reason());
    Terminal terminal(as_first_process(program));
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    ASSERT_NO_FATAL_FAILURE(ctrl_z_that_cannot_stop(terminal));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

INSTANTIATE_TEST_SUITE_P(Builds, FirstProcessStopTest, testing::Values(Build::native, Build::native_static),
                         testing::PrintToStringParamName());

// Signals that do not end the wait: one ignored by whoever started the
// program stays ignored, and so does SIGPIPE, which the program ignores
// itself. SIGCONT is caught even where it was ignored, since ignoring it
// does not keep a stopped process from being continued: after a stop, with
// the terminal set back meanwhile, the wait takes the terminal again.
struct Ignored : NamedCase {
    std::string before;  // run in the shell that starts the program
    int signal;
    bool stop_first;  // SIGSTOP, the terminal set back, then the signal
};

class IgnoredSignalTest : public testing::TestWithParam<std::tuple<Build, Ignored>> {};

TEST_P(IgnoredSignalTest, LeavesTheWaitGoingOn)
{
    const auto& [build, c] = GetParam();
    const Target program = target(build);
    SKIP_UNLESS(program.unmet);
    Terminal terminal(started_after(program, c.before));
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    const size_t mark = terminal.mark();
    if (c.stop_first) {
        terminal.signal(SIGSTOP);
        ASSERT_TRUE(terminal.stopped());
        terminal.set_settings(terminal.settings_before());
    }
    terminal.signal(c.signal);
    if (c.stop_first) {
        ASSERT_TRUE(terminal.shows(mark_pastes, mark)) << "continued, the wait asks for marked pastes again";
    }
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
    std::string stty = {};  // the terminal's settings before the run, as stty's arguments
};

class HangUpTest : public testing::TestWithParam<std::tuple<Build, HangUp>> {};

TEST_P(HangUpTest, EndsTheRunWithoutHanging)
{
    const auto& [build, c] = GetParam();
    const Target program = target(build);
    SKIP_UNLESS(program.unmet);
    std::string before = c.sighup_ignored ? "trap '' HUP" : "";
    if (!c.stty.empty()) {
        before += (before.empty() ? "stty " : " && stty ") + c.stty;
    }
    Terminal terminal(started_after(program, before));
    ASSERT_NO_FATAL_FAILURE(reach(terminal, c.stage));
    terminal.hang_up();
    ASSERT_TRUE(terminal.ended());
    if (c.sighup_ignored) {
        EXPECT_TRUE(exited_with_zero(terminal.status()));
    } else {
        EXPECT_TRUE(killed_by(terminal.status(), SIGHUP));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Stages, HangUpTest,
    testing::Combine(testing::Values(Build::native, Build::native_static),
                     testing::Values(HangUp{{"at_the_prompt"}, Stage::prompt, false},
                                     HangUp{{"during_the_wait"}, Stage::wait, false},
                                     HangUp{{"at_the_prompt_under_nohup"}, Stage::prompt, true},
                                     HangUp{{"during_the_wait_under_nohup"}, Stage::wait, true},
                                     HangUp{{"in_a_paste"}, Stage::in_a_paste, false},
                                     HangUp{{"in_a_paste_under_nohup"}, Stage::in_a_paste, true},
                                     HangUp{{"in_a_word"}, Stage::mid_word, false},
                                     HangUp{{"in_a_word_under_nohup"}, Stage::mid_word, true},
                                     HangUp{{"with_a_mark_held"}, Stage::mark_held, false},
                                     HangUp{{"with_a_mark_held_under_nohup"}, Stage::mark_held, true},
                                     // The line read as the kernel gives it, a byte at a time.
                                     HangUp{{"out_of_line_mode"}, Stage::prompt, false, "-icanon"},
                                     HangUp{{"out_of_line_mode_under_nohup"}, Stage::prompt, true, "-icanon"})),
    TupleName());

}  // namespace
