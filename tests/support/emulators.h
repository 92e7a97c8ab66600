#ifndef EMULATORS_H
#define EMULATORS_H

// The terminal emulators that Debian ships and that run on a virtual X
// screen without a GPU, and terminal multiplexers run inside one of them:
// how each starts a command, how a person pastes into it, and which keys it
// keeps for itself. Where an emulator's argument or name holds "{script}"
// or "{folder}", the case's script and folder stand there.

#include <string>
#include <vector>

#include "needs.h"

// A paste as a person makes it: the terminal's own action on a selection.
struct PasteAction {
    std::string name;
    std::string selection;             // "primary" or "clipboard"; empty: the multiplexer's own buffer
    std::vector<std::string> xdotool;  // the click or the key that pastes
    // Commands run instead, or before the X action, such as a multiplexer's
    // own paste; "{text}" stands for the text.
    std::vector<std::vector<std::string>> commands = {};
    std::string confirm = {};  // the key that answers the terminal's question before it pastes
    // Why the paste comes unmarked whatever the program asks, where it does:
    // then its first character is the key, and the rest reaches the shell.
    std::string unmarked = {};
    // From this version of the Debian package on, the key that pastes the
    // text as it is instead of confirm.
    std::string package = {};
    std::string from_version = {};
    std::string later_confirm = {};
};

// The key that answers the installed terminal's question before it pastes
// the text as it is; empty where it asks none.
std::string confirm_here(const PasteAction& paste);

// A key the terminal keeps for itself: nothing of it reaches the program.
// Where only some versions keep it, the Debian package and its first version
// that does.
struct KeptKey {
    std::string key;         // as the cases name it
    std::string does;        // what the terminal does with it instead
    std::string then = "q";  // the key that ends the wait after it
    std::string package = {};
    std::string from_version = {};
};

// Whether the installed terminal keeps the key: from_version on, by the
// installed package's version, or always where the key names no version.
bool kept_here(const KeptKey& kept);

struct Emulator {
    std::string name;
    std::vector<std::string> programs;     // what it needs on PATH
    std::vector<std::string> argv;         // runs `sh {script}`
    std::vector<std::string> environment;  // besides DISPLAY
    std::vector<PasteAction> pastes;
    std::vector<KeptKey> kept = {};
    // Whether it drops, at times on a loaded machine, all that is typed
    // after the program has ended, or a key press or a click during the
    // wait (none of it reaches the terminal).
    bool drops_typing_at_times = false;
    // A host of the program's terminal, not a terminal of its own (neovim's
    // terminal): only its pastes are tried, each a text of this many lines,
    // long enough for the host to cut it into pieces.
    int pasted_lines = 0;
};

const std::vector<Emulator>& emulators();

// What the emulator's cases need of this machine.
Unmet emulator_needs(const Emulator& emulator);

// The argument with "{script}" and "{folder}" replaced.
std::string placed(std::string argument, const std::string& script, const std::string& folder);

#endif
