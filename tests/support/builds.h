#ifndef BUILDS_H
#define BUILDS_H

// The builds of the program that the tests run, and what tells their output
// apart.

#include <ostream>
#include <string>

#include "child_process.h"

// One of the builds of the program.
struct Target {
    std::string name;
    Command command;
    std::string skip_reason;  // empty when the target can run here
    std::string line_break;   // what a written "\n" becomes on the way out
    int timeout_seconds;      // how long a run may take before it counts as hung
};

// The program linked dynamically, linked statically, and the Windows program
// built with g++ and with clang.
enum class Build { native, native_static, windows, windows_clang };

// The native builds run under the locale C.UTF-8, as in a usual terminal;
// the Windows builds run under Wine.
Target target(Build build);
Target native_target();
Target windows_target(Build build = Build::windows);

// A Windows program run under Wine in the tests' Wine prefix.
Command wine_command(const std::string& program);

// For test names: "native", "static", "windows", "windows_clang".
void PrintTo(Build build, std::ostream* out);

#endif
