#ifndef WAIT_SIGNALS_H
#define WAIT_SIGNALS_H

// The signals caught while the program has the terminal in key mode (from
// start-up, where line_read.cpp reads the word's line, to the end of the wait
// for a key), and the actions they had before. The caller changes some state
// of the process for that time (the terminal's mode); this file does not know
// what:
// the caller hands it two functions, one that undoes the change, one that
// makes it again. Both must be async-signal-safe; they are called with every
// caught signal held back, so never one inside the other.
//
// Caught are every signal whose default action ends the process, every one
// that stops it (Ctrl+Z's SIGTSTP, SIGTTIN, SIGTTOU; SIGSTOP cannot be) and
// SIGCONT:
// - a signal that ends the process undoes the change, then ends it as it
//   would have without the wait, by its former action; as the first process
//   of a PID namespace, whose signals of default action the kernel drops,
//   it exits with status 128 and the signal's number instead;
// - a stop signal undoes the change, stops the process as it normally would,
//   and once it is continued makes the change again;
// - SIGCONT, after a stop the program did not see coming (SIGSTOP, terminal
//   input in the background), makes the change again;
// - SIGWINCH, a new size of the window, makes the change again too: the
//   terminal may be another one now (a detached session attached again).
// A signal the caller chose to ignore stays ignored; SIGCONT is caught
// whatever its action, since ignoring it does not keep the process from
// being continued; for the same reason it is let through during the wait
// where the caller left it blocked. One wait at a time: begin and end come
// in pairs, never nested.

namespace wait_signals {

struct Change {
    void (*undo)();
    bool (*redo)();  // false where the change could not be made
};

// Catches the signals, then makes the change; a signal that comes meanwhile
// is handled once both are done. False where a signal could not be caught,
// and then the change is not made, or where the change could not be made:
// end() then puts the actions back.
bool begin(Change change);

// Undoes the change, then puts back the actions the signals had; a signal
// that comes meanwhile is delivered afterwards, with its former action.
void end();

// As the first process of a PID namespace, where the kernel drops the
// signals whose action is the default one, makes each ending signal of
// default action end the process all the same, with status 128 and its
// number: at the prompt too, not only during the wait (which takes these
// actions for the former ones, and puts them back after it). Elsewhere it
// does nothing. Call it once, at start-up.
void end_first_process_on_signals();

// How many times the process has been continued (SIGCONT) since begin():
// a caller sees by it that a stop came in the middle of what it was doing.
unsigned long continues();

// How many times the window has had a new size (SIGWINCH) since begin().
unsigned long resizes();

}  // namespace wait_signals

#endif
