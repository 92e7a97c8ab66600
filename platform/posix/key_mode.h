#ifndef KEY_MODE_H
#define KEY_MODE_H

// The terminal the key is read from, in key mode for the wait, and for the
// reading of the word's line by the program's own line editor: non-canonical
// input, one byte at a time, without echo. Its settings are put back exactly
// as they were found.
//
// In key mode the terminal is also asked to mark what is pasted into it
// (bracketed paste, ESC [ ? 2004 h), so that a paste is taken whole as one
// input action and none of it, a command line inside it included, is left
// for the shell; leaving key mode asks for pastes unmarked again
// (ESC [ ? 2004 l), as a shell runs its commands. That is the mode after the
// wait whatever it was before. A terminal whose TERM is unset, empty or
// "dumb" is sent no control bytes; one that does not know the mode ignores
// it. The sequences go to the terminal the key is read from, never to the
// program's output: where the program has that terminal open for reading
// only, to the same terminal opened for writing. They are written whole, as
// the program's text is: output the terminal holds (Ctrl+S) is waited out.
//
// Job control: the key settings are taken only while the process is in the
// terminal's foreground process group. In the background the terminal is the
// shell's: changing it would stop the process (SIGTTOU) and spoil the shell's
// settings. A terminal that is not the controlling one has no foreground
// process group and counts as the process's own.

#include <termios.h>

#include <cstddef>

namespace key_mode {

// Takes note of the terminal and of its settings as they are; false when it
// is no terminal after all, or one that is gone. Call it before the others.
bool prepare(int terminal);

// Async-signal-safe. Switches the terminal to key mode if the process is in
// its foreground, and asks it to mark pastes. TCSANOW, not TCSAFLUSH: what
// the user typed ahead, after the word, is the key. False when the terminal
// refuses key mode (a call that a signal interrupts is made again): then it
// is left as it was. A write the terminal refuses changes nothing else.
bool enter();

// Async-signal-safe. Asks for pastes unmarked and puts the settings back as
// they were found, if enter() changed them and the process is still in the
// foreground; a shell that has taken the terminal over meanwhile has set it
// as it wants it. TCSANOW: what the user typed after the key is kept for
// whoever reads the terminal next.
void leave();

// Closes what prepare() opened. Call it once the signal handlers are gone.
void finish();

// Whether the terminal may be sent control sequences (TERM names one).
bool controls_allowed();

// The terminal's settings as prepare() found them.
const struct termios& found();

// Writes to the terminal, where the control sequences go: the echo of what
// the line editor reads.
void show(const char* bytes, std::size_t size);

}  // namespace key_mode

#endif
