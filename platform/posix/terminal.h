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

// Takes the terminal: false where it is no terminal, where it is out of line
// mode already and line_mode_only says so, or where key mode or the signals
// cannot be had; then it is left as it is.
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

// Whether the next byte read was typed before the terminal was taken, and
// so shown by the terminal's own echo (under ECHO or ECHONL); each call
// counts one byte.
bool shown_already();

// Whether the terminal takes control sequences (TERM names one).
bool controls_allowed();

// Writes to the terminal: the echo of the line.
void show(const char* bytes, std::size_t size);

// How many times the process was continued, and the window given a new
// size, since take().
unsigned long continues();
unsigned long resizes();

// As the first process of a PID namespace, whose signals of default action
// the kernel drops, makes each ending signal end the process all the same,
// with status 128 and its number. Elsewhere it does nothing.
void end_first_process_on_signals();

}  // namespace terminal

#endif
