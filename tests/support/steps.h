#ifndef STEPS_H
#define STEPS_H

// Steps of a run on a terminal that many tests share. Each asserts what it
// expects; call them under ASSERT_NO_FATAL_FAILURE, so that a test stops at the
// first step that fails.

#include <string>
#include <vector>

#include "terminal.h"
#include "texts.h"

// At the prompt of the native program in a UTF-8 terminal, types "дом" and
// Enter; checks the screen during the wait for a key: the prompt, the echoed
// word and Enter, then the answer with the cursor right after it.
void answer_dom(Terminal& terminal);

// Types the key during the wait, its pieces 5 ms apart: the program ends
// with status 0, the key is not echoed and none of its bytes is left for the
// shell, and the terminal's settings are as before.
void press_key(Terminal& terminal, const std::vector<std::string>& pieces = {"q"});

#endif
