#ifndef LINE_H
#define LINE_H

// The lines of standard input, in code page 866: on a terminal the program
// holds (terminal.h), edited by its line discipline (line_discipline.h), a
// paste's rest after the line's end left for the next reader; otherwise as
// the terminal's line mode, or a pipe or file, gives them.

#include <string>

#include "terminal_charset.h"

namespace line {

// Reads the next line, at most longest_line bytes; false at the end of
// input or when the terminal is gone. decoder: for a line the terminal's
// line mode gives (nullptr: code page 866 already); column and prompt: where
// the line starts, and what its row shows before it, to draw them again.
bool read(std::string& text, terminal_charset::Decoder* decoder, int column, const std::string& prompt);

}  // namespace line

#endif
