// Every system call of a run on a terminal failing in turn, as strace's
// fault injection makes it fail: "дом", Enter and a key are typed, and the
// run must end, with status 0, and leave the terminal's settings as it found
// them, unless the call that fails is the one that puts them back (the
// settings, or the request to stop marking pastes): a terminal that refuses
// those is gone. An interrupted call (EINTR) of those that can be
// interrupted is made again: the run is the same as one where nothing
// failed, byte for byte. Another error (EIO, or EINVAL for the calls that
// have no EIO) may cost the program its terminal, a text or a signal's
// handling, but never its end or its status.
//
// The statically linked program, which loads no code: a failure in a
// dynamic loader's calls would be the loader's. Under an emulator, strace
// would see the emulator's calls, not the program's.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <fstream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "temporary_folder.h"
#include "terminal.h"
#include "test_names.h"
#include "test_paths.h"
#include "texts.h"

namespace {

constexpr const char* strace = "/usr/bin/strace";

struct Failure : NamedCase {
    const char* call;  // as strace names it; ?name where only some machines have it (fcntl64 on i386)
    const char* error;
    bool retried = false;  // a restore of the settings that fails so is made again
};

// Why strace cannot try the program's calls here, or nothing.
Unmet strace_needs()
{
    if (!std::string(DICTIONARY_EMULATOR).empty()) {
        return beyond_this_build("under the emulator strace sees the emulator's calls");
    }
    return access(strace, X_OK) != 0 ? Unmet{"strace is not installed", "install-strace.sh"} : Unmet{};
}

// The program under strace, which counts the calls into `log` or fails the
// one given.
Command traced(const Target& program, const std::string& call, const std::string& fault, const std::string& log)
{
    Command command = program.command;
    std::vector<std::string> argv = {strace, "-f", "-qq", "-o", log, "-e", "trace=" + call};
    if (!fault.empty()) {
        argv.insert(argv.end(), {"-e", "inject=" + call + ":" + fault});
    }
    command.argv.insert(command.argv.begin(), argv.begin(), argv.end());
    return command;
}

// A run: the word, Enter and the key typed at once as the prompt shows, or
// after a while where it does not; the screen once it has ended.
struct Outcome {
    bool ended = false;
    int status = -1;
    bool settings_as_before = false;
    std::string screen;
};

Outcome run(const Command& command)
{
    Terminal terminal(command);
    Outcome result;
    // No prompt where its write failed: then the typing comes a second on.
    terminal.set_patience(std::chrono::seconds(1));
    (void)terminal.shows(prompt_text);
    terminal.set_patience(Terminal::default_patience);
    terminal.type("дом\rq");
    result.ended = terminal.ended();
    result.status = terminal.status();
    result.settings_as_before = terminal.settings_as_before();
    result.screen = terminal.screen();
    return result;
}

// The calls strace listed, one a line.
std::vector<std::string> calls_in(const std::string& path)
{
    std::ifstream file(path);
    std::vector<std::string> calls;
    for (std::string line; std::getline(file, line);) {
        calls.push_back(line);
    }
    return calls;
}

// Whether the call, as strace shows it, puts the terminal back: its line
// mode (unless a failure so is retried), or pastes unmarked.
bool puts_the_terminal_back(const std::string& call, bool retried)
{
    return (!retried && call.find("TCSETS") != std::string::npos && call.find("ICANON") != std::string::npos) ||
           call.find("\\33[?2004l") != std::string::npos;
}

class FailingCallTest : public testing::TestWithParam<Failure> {};

TEST_P(FailingCallTest, EachInTurnLeavesTheRunEndingWithStatusZero)
{
    const Failure& failure = GetParam();
    const Target program = target(Build::native_static);
    SKIP_UNLESS(program.unmet);
    SKIP_UNLESS(strace_needs());
    const TemporaryFolder folder("failing-call");
    const std::string log = folder.path() + "/calls";
    const Outcome plain = run(traced(program, failure.call, "", log));
    ASSERT_TRUE(plain.ended && exited_with_zero(plain.status)) << "the run without a failure";
    const std::vector<std::string> calls = calls_in(log);
    ASSERT_FALSE(calls.empty()) << "the run makes no " << failure.call;
    const bool interrupted = std::string(failure.error) == "EINTR";
    for (std::size_t n = 1; n <= calls.size(); ++n) {
        const std::string fault = std::string("error=") + failure.error + ":when=" + std::to_string(n);
        const Outcome failed = run(traced(program, failure.call, fault, "/dev/null"));
        SCOPED_TRACE("call " + std::to_string(n) + " of " + std::to_string(calls.size()) + " failing with " +
                     failure.error + ": " + calls[n - 1]);
        ASSERT_TRUE(failed.ended) << "the run must end";
        EXPECT_TRUE(exited_with_zero(failed.status));
        if (!puts_the_terminal_back(calls[n - 1], failure.retried)) {
            EXPECT_TRUE(failed.settings_as_before);
        }
        if (interrupted) {
            EXPECT_EQ(hex(failed.screen), hex(plain.screen)) << "an interrupted call must be made again";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Calls, FailingCallTest,
    testing::Values(Failure{{"read_interrupted"}, "read", "EINTR"}, Failure{{"read_failing"}, "read", "EIO"},
                    Failure{{"write_interrupted"}, "write", "EINTR"}, Failure{{"write_failing"}, "write", "EIO"},
                    Failure{{"openat_interrupted"}, "openat", "EINTR"}, Failure{{"openat_failing"}, "openat", "EIO"},
                    Failure{{"ioctl_failing"}, "ioctl", "EIO", true}, Failure{{"ioctl_busy"}, "ioctl", "EAGAIN", true},
                    Failure{{"fcntl_failing"}, "fcntl,?fcntl64", "EINVAL"},
                    Failure{{"rt_sigaction_failing"}, "rt_sigaction", "EINVAL"},
                    Failure{{"rt_sigprocmask_failing"}, "rt_sigprocmask", "EINVAL"},
                    Failure{{"close_failing"}, "close", "EIO"}),
    testing::PrintToStringParamName());

// A signal whose handler cannot be installed: the line is read in the
// kernel's line mode, so that the signal, coming mid-line, leaves the
// terminal as it was, its pastes unmarked.
class UncaughtSignalTest : public testing::TestWithParam<std::tuple<const char*, int>> {};

TEST_P(UncaughtSignalTest, LeavesTheLineToTheKernel)
{
    const auto& [name, number] = GetParam();
    const Target program = target(Build::native_static);
    SKIP_UNLESS(program.unmet);
    SKIP_UNLESS(strace_needs());
    const TemporaryFolder folder("uncaught-signal");
    const std::string log = folder.path() + "/calls";
    ASSERT_TRUE(run(traced(program, "rt_sigaction", "", log)).ended);
    const std::vector<std::string> calls = calls_in(log);
    std::size_t installing = 0;
    for (std::size_t n = 0; n < calls.size() && installing == 0; ++n) {
        if (calls[n].find(std::string("rt_sigaction(") + name + ", {sa_handler=0x") != std::string::npos) {
            installing = n + 1;
        }
    }
    ASSERT_NE(installing, 0U) << "no handler of " << name << " installed";
    Terminal terminal(traced(program, "rt_sigaction", "error=EINVAL:when=" + std::to_string(installing), "/dev/null"));
    ASSERT_TRUE(terminal.shows(prompt_text));
    ASSERT_TRUE(terminal.in_line_mode());
    terminal.type("до");
    ASSERT_TRUE(terminal.shows(prompt_text + "до"));
    terminal.signal_foreground(number);  // the program, not strace
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(terminal.settings_as_before());
    EXPECT_EQ(terminal.screen().find(mark_pastes), std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Signals, UncaughtSignalTest,
                         testing::Values(std::tuple{"SIGHUP", SIGHUP}, std::tuple{"SIGINT", SIGINT},
                                         std::tuple{"SIGQUIT", SIGQUIT}, std::tuple{"SIGTERM", SIGTERM}),
                         [](const auto& info) { return std::string(std::get<0>(info.param)); });

}  // namespace
