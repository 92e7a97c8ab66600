#ifndef LINE_READ_H
#define LINE_READ_H

// The word's line read from the terminal out of its line mode, by our own
// line editor (line_editor.h), so that what the user pastes can be told from
// what they type: the terminal is asked to mark pastes (key_mode.h), and a
// paste is one input action wherever it lands. Its first line end ends the
// line; the rest of it, up to its end, is the key press the wait would take,
// and none of it is left for the shell.
//
// From start-up the terminal is in key mode, with the signals caught as
// during the wait (wait_signals.h): it is put back as it was on every way
// out that can be caught. The wait takes the terminal over as it is, so that
// nothing typed after the line is echoed by the terminal before the wait
// begins. A terminal that another program left out of line mode, or one that
// refuses key mode, is read as it gives its lines, as it always was.

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace line_read {

// Takes standard input's terminal out of line mode, where it is in it; false
// where it is left as it is.
bool begin(int terminal);

// Whether begin() took the terminal and nothing has handed it on since.
bool active();

// Reads one line into bytes, at most size of them: the count, its end
// included; 0 at the end of input or when the terminal is gone. column is
// where the line starts on the screen, and prompt what the screen shows on
// its row before it, drawn again with the line where the screen lost them.
ssize_t read_line(char* bytes, std::size_t size, int column, const std::string& prompt);

// The wait takes over: true where the terminal is in key mode already with
// the signals caught, which the wait then ends as its own.
bool hand_over();

// Where the last line ended in a paste: reads the rest of it, and gives the
// first byte of the key press that followed the line in it, or -1 where the
// paste held nothing more; -1 where there was no paste.
int take_pasted_key();

// Puts the terminal back as it was, where nothing took it over.
void end();

}  // namespace line_read

#endif
