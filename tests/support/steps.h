#ifndef STEPS_H
#define STEPS_H

// Steps of a run on a terminal that many tests share. Each asserts what it
// expects; call them under ASSERT_NO_FATAL_FAILURE, so that a test stops at the
// first step that fails.

#include <chrono>
#include <string>
#include <vector>

#include "builds.h"
#include "shared_numbers.h"
#include "terminal.h"
#include "texts.h"

// At the prompt of the native program in a UTF-8 terminal, types "дом" and
// Enter; checks the screen during the wait for a key: the prompt, the echoed
// word and Enter, then the answer with the cursor right after it, and the
// terminal asked to mark pastes.
void answer_dom(Terminal& terminal);

// The program, then the shell's read of the line that follows, which it
// shows in brackets with the program's exit status.
Command then_the_shell_reads(const Target& program);

// How long the program waits for each further byte of a key (shared_numbers.h).
// Keys in pieces are typed at fractions and multiples of it.
inline constexpr std::chrono::milliseconds rest_of_key{rest_of_key_ms};

// Types the key during the wait, its pieces `apart` from each other: the
// program ends with status 0, the key is not echoed and none of its bytes is
// left for the shell, the terminal is asked to stop marking pastes if it
// marks them, and its settings are as before.
void press_key(Terminal& terminal, const std::vector<std::string>& pieces = {"q"},
               std::chrono::milliseconds apart = rest_of_key / 20);

// Ctrl+Z during the wait where nothing can stop the program (it leads its
// own session with no shell, or is a PID namespace's first process): the
// stop that did not come took the paste mode off and the wait puts it on
// again, and the wait goes on as it was, in key mode.
void ctrl_z_that_cannot_stop(Terminal& terminal);

#endif
