#ifndef TERMINAL_H
#define TERMINAL_H

// The terminal the program reads its word's line and its key from, held
// from take() to give_back(): in key mode (non-canonical, a byte at a time,
// no echo) while the process is in the foreground, and asked to mark pastes
// (ESC [ ? 2004 h) unless TERM is unset, empty or "dumb". Settings and paste
// mode are put back on every way out that can be caught: give_back(), a
// signal that ends the process, a stop (key mode is taken again on SIGCONT);
// SIGWINCH asks again too (the terminal may be another one now).

#include <termios.h>

#include <cstddef>

#include "input.h"
#include "terminal_charset.h"

namespace terminal {

// Takes the terminal; false, and it left as it is, where it is none, out of
// line mode under line_mode_only, or key mode or the signals cannot be had.
bool take(int fd, bool line_mode_only);

// Whether take() holds the terminal.
bool held();

// Puts the terminal back as it was found, the signals' actions too.
void give_back();

// The terminal's settings as take() found them, and its charset.
const struct termios& found();
const terminal_charset::Charset* charset();

// The terminal's input, pastes told from typing.
Input& input();

// Whether the next byte read was typed before take() and shown by the
// terminal's own echo (ECHO or ECHONL); each call counts one byte.
bool shown_already();

// Whether the terminal takes control sequences (TERM names one).
bool controls_allowed();

// Writes to the terminal: the echo of the line.
void show(const char* bytes, std::size_t size);

// How many times the process was continued, and the window resized.
unsigned long continues();
unsigned long resizes();

// As the first process of a PID namespace, whose default actions the kernel
// drops, makes each ending signal end the process with status 128 + number.
void end_first_process_on_signals();

}  // namespace terminal

#endif
