#ifndef SIGNAL_CHAIN_H
#define SIGNAL_CHAIN_H

// The signals caught while the program waits for a key, and the actions they
// had before. It knows nothing of terminals: the caller hands it two
// callbacks, one that gives the terminal back as it was, one that takes it
// for the wait again. Both must be async-signal-safe; they are called with
// every caught signal held back, so never one inside the other.
//
// Caught are every signal whose default action ends the process, Ctrl+Z
// (SIGTSTP) and SIGCONT:
// - a signal that ends the process gives the terminal back, then ends it as
//   it would have without the wait, by its former action;
// - Ctrl+Z gives the terminal back, stops the process as it normally would,
//   and once it is continued takes the terminal again;
// - SIGCONT, after a stop the program did not see coming (SIGSTOP, terminal
//   input in the background), takes the terminal again.
// A signal the caller chose to ignore stays ignored; SIGCONT is caught
// whatever its action, since ignoring it does not keep the process from
// being continued.

namespace signal_chain {

struct Callbacks {
    void (*give_terminal_back)();
    void (*take_terminal)();
};

// Catches the signals, then takes the terminal; a signal that comes
// meanwhile is handled once both are done.
void push(Callbacks callbacks);

// Gives the terminal back, then puts back the actions the signals had; a
// signal that comes meanwhile is delivered afterwards, with its former
// action.
void pop();

}  // namespace signal_chain

#endif
