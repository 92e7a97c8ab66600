#ifndef BUILDS_H
#define BUILDS_H

// The builds of the program that the tests run, and what tells their output
// apart.

#include <chrono>
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "child_process.h"
#include "needs.h"

// One of the builds of the program.
struct Target {
    std::string name;
    Command command;
    Unmet unmet;                           // what this machine lacks to run it: nothing, mostly
    std::string line_break;                // what a written "\n" becomes on the way out
    int timeout_seconds;                   // how long a run may take before it counts as hung
    std::chrono::milliseconds exit_limit;  // how long it may go on after its last output, or a key
};

// The program linked dynamically, linked statically, and the Windows program
// built with g++ and with clang.
enum class Build { native, native_static, windows, windows_clang };

// The native builds run under the locale C.UTF-8, as in a usual terminal;
// the Windows builds run under Wine.
Target target(Build build);
Target native_target();
Target windows_target(Build build = Build::windows);

// The program started as a user's shell starts it, `before` run first in
// that shell ("trap '' INT", "stty -icanon"), or else directly.
Command started_after(const Target& program, const std::string& before);

// The command with a library of ours loaded into the program (LD_PRELOAD),
// and only into it: under an emulator, into the emulated program alone.
Command with_module(const Command& command, const std::string& module);

// Why a signal cannot be tried on the program here, or nothing: under
// qemu's user-mode emulation, the last two real-time signals have no signal
// of the machine left to carry them to the program.
std::string signal_skip_reason(int signal);

// A Windows program run under Wine in the tests' Wine prefix.
Command wine_command(const std::string& program);

// For test names: "native", "static", "windows", "windows_clang".
void PrintTo(Build build, std::ostream* out);

#endif
