#ifndef PIPE_CASES_H
#define PIPE_CASES_H

// The table of words and answers through pipes that every build of the
// program answers alike: the native program in both link modes and the
// Windows program under Wine.

#include <string>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "test_names.h"

struct PipeCase : NamedCase {
    std::string input;     // code page 866, as the console sends it
    std::string expected;  // code page 866, with "\n" for a line break
};

// A function, not a table made at start-up: the suites that take it are
// made at start-up too, in files of their own.
const std::vector<PipeCase>& pipe_cases();

// What the program writes for a word it does not know, in code page 866.
std::string prompt_and_not_found();

// Runs the case's input through the target in a session of its own: status
// 0, and exactly the expected bytes, with the target's line breaks.
void expect_pipe_answer(const Target& target, const PipeCase& c);

// A standard output nobody reads any more, or none at all: the writes fail
// and the run, for a found word and for one that is not, still ends with
// status 0.
void expect_status_zero_with_lost_output(const Target& target, Output output);

#endif
