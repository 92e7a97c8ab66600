#ifndef LINE_H
#define LINE_H

// The lines typed on standard input, in code page 866. On a terminal the
// program holds (terminal.h), the line is edited by the program's own line
// discipline (line_discipline.h), and a paste's first line end ends it: the
// rest of the paste is the terminal's next input action. Otherwise the line
// comes as the terminal's line mode gives it, up to its end also where
// another program left the terminal out of line mode, or as a pipe or file
// gives its bytes.

#include <string>

#include "terminal_charset.h"

namespace line {

// Reads the next line into text, at most longest_line bytes of it; false at
// the end of input, or when the terminal is gone. decoder turns what is not
// read by the program's own line discipline into code page 866 (nullptr: the
// bytes are code page 866 already). column is where the line starts on the
// screen, and prompt what the screen shows on its row before it, drawn
// again with the line where the screen lost them.
bool read(std::string& text, terminal_charset::Decoder* decoder, int column, const std::string& prompt);

}  // namespace line

#endif
