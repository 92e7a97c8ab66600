#ifndef CHILD_PROCESS_H
#define CHILD_PROCESS_H

// Starting the built program the way a user or a script would, and describing
// how it ended.

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

// A command line and the variables to add to the test's environment.
struct Command {
    std::vector<std::string> argv;
    std::vector<std::string> environment;
};

// One of the two builds of the program, and what tells its output apart.
struct Target {
    std::string name;
    Command command;
    std::string skip_reason;  // empty when the target can run here
    std::string line_break;   // what a written "\n" becomes on the way out
};

enum class Build { native, windows };

Target target(Build build);  // the Windows build runs under Wine
Target native_target();
Target windows_target();

// For test names: "native", "windows".
void PrintTo(Build build, std::ostream* out);

// What standard output of the child is.
enum class Output {
    pipe,         // a pipe the test reads to the end
    broken_pipe,  // a pipe whose reading end is closed before the child starts
    closed,       // no file descriptor 1 at all
};

// For test names: "pipe", "broken_pipe", "closed".
void PrintTo(Output output, std::ostream* out);

struct Outcome {
    std::string output;
    int status = -1;  // as waitpid reports it
};

// Runs the command with the input on its standard input (then closed) and
// collects standard output; standard error stays the test's. A child still
// running after timeout_seconds is killed.
Outcome run(const Command& command, const std::string& input, Output output = Output::pipe,
            int timeout_seconds = 60);

// Prepares the child side of a fork for exec: default signal handling and an
// empty signal mask, as a shell gives a program.
void reset_signals_for_exec();

// Execs the command in a forked child; does not return.
[[noreturn]] void exec_command(const Command& command);

// "exited with status 0", "killed by signal 15", ...
std::string describe(int status);

// Success when the wait status says the process exited with status 0;
// otherwise a failure that says how it ended.
testing::AssertionResult exited_with_zero(int status);

#endif
