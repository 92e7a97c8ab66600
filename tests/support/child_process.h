#ifndef CHILD_PROCESS_H
#define CHILD_PROCESS_H

// Starting the built program the way a user or a script would, and describing
// how it ended.

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// A command line and the variables to set in the test's environment for it
// (a variable named here replaces the test's own; one named without "=" is
// taken out of it).
struct Command {
    std::vector<std::string> argv;
    std::vector<std::string> environment;
};

// A command's argument and environment vectors, ready for exec; made before a
// fork, so that the child only has to call exec.
class PreparedCommand {
public:
    explicit PreparedCommand(const Command& command);

    char* const* argv() const { return argv_.data(); }
    char* const* envp() const { return envp_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> argv_;
    std::vector<char*> envp_;
};

// Starts the command in a session of its own, with default signal handling
// and an empty signal mask, its standard streams as the file actions make
// them; argv[0] is looked for on PATH where it holds no '/'. Throws where it
// cannot start.
pid_t start_in_session(const Command& command, const posix_spawn_file_actions_t& actions);

// The command with the variable ("NAME=value") set, in place of any former
// value; "NAME" alone: unset.
Command with_variable(Command command, const std::string& variable);

// The command with the options added to those the sanitizers are given,
// for a build under them (elsewhere they mean nothing).
Command with_sanitizer_options(Command command, const std::string& options);

// What standard output of the child is.
enum class Output {
    pipe,         // a pipe the test reads to the end
    broken_pipe,  // a pipe whose reading end is closed before the child starts
    closed,       // no file descriptor 1 at all
};

// For test names: "pipe", "broken_pipe", "closed".
void PrintTo(Output output, std::ostream* out);

// What the child gets on standard input: the bytes, written `times` times
// over, then the end of input.
struct Input {
    Input(std::string bytes_, std::uint64_t times_ = 1) : bytes(std::move(bytes_)), times(times_) {}

    std::string bytes;
    std::uint64_t times;
};

struct Outcome {
    std::string output;
    int status = -1;           // as waitpid reports it
    long peak_memory_kib = 0;  // the child's peak resident memory
};

// Runs the command with the input on its standard input and collects standard
// output; standard error stays the test's. The child starts in a session of
// its own, so it has no controlling terminal, with default signal handling
// and an empty signal mask, as a script started from cron would. A child
// still running after timeout_seconds, or exit_limit after the last of
// its output, is killed, and run() throws. A native run takes milliseconds;
// the defaults leave room for a loaded machine and the sanitizers, and let a
// program that hangs fail its test soon.
Outcome run(const Command& command, const Input& input, Output output = Output::pipe, int timeout_seconds = 5,
            std::chrono::milliseconds exit_limit = std::chrono::milliseconds(500));

// The fields of /proc/PID/stat after the command's name, numbered from 0:
// 0 the state ('R', 'S', 'T' stopped, 'Z' ended but not collected), 1 the
// parent, 2 the process group, ... 11 and 12 the user and system time in
// clock ticks. Empty once the process is gone.
std::vector<std::string> process_stat(pid_t pid);

// Every process there is, as /proc lists them.
std::vector<pid_t> all_processes();

// Makes this process the one that the processes it starts fall to when their
// parents end (a child subreaper), however far down they were started and
// whatever session they made: a daemon a terminal emulator leaves behind
// comes back to the test, which can then end it.
void adopt_orphans();

// Kills every process descended from this one, and those that fall to it as
// their parents end, and collects them, until none is left; a failure names
// those still there when the patience runs out.
testing::AssertionResult end_every_descendant(std::chrono::milliseconds patience = std::chrono::seconds(10));

// For a case that starts a daemon (dtach -n): from its making, the case is
// the parent its orphans fall to (where it can be: qemu-user has no such
// parent, and there only the case's own descendants are ended), and as it
// goes, whichever way the case ends, every process it started is ended.
class EndsEveryDescendant {
public:
    EndsEveryDescendant();
    ~EndsEveryDescendant() { (void)end_every_descendant(); }
    EndsEveryDescendant(const EndsEveryDescendant&) = delete;
    EndsEveryDescendant& operator=(const EndsEveryDescendant&) = delete;
};

// "exited with status 0", "killed by signal 15 (Terminated)", ...
std::string describe(int status);

// Success when the wait status says the process exited with status 0;
// otherwise a failure that says how it ended.
testing::AssertionResult exited_with_zero(int status);

// Success when the wait status says the process was ended by that signal.
testing::AssertionResult killed_by(int status, int signal);

#endif
