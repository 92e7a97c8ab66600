#ifndef TERMINAL_H
#define TERMINAL_H

// A pseudo-terminal with a program running on it as the session's controlling
// terminal, the way a terminal emulator starts a shell; the test is the user
// at the keyboard and reads the screen. Like an emulator it names itself in
// TERM (xterm, unless the command sets TERM itself), and it keeps the one
// mode of its own that the program may change: whether pastes are marked.

#include <gtest/gtest.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_process.h"

// The program's standard input and output are the terminal unless they are
// pipes: an input pipe holds the bytes given and then ends, an output pipe is
// read by the test (Terminal::piped_output()). The terminal is the program's
// controlling terminal unless `controlling` is false: then the program is in
// a session of its own without one, the terminal only its standard streams.
// `nonblocking` starts it on a terminal that another program left
// non-blocking (O_NONBLOCK on the terminal's open file).
// What the program sends to ask the terminal to mark pastes, and to stop.
inline const std::string mark_pastes = "\x1b[?2004h";
inline const std::string stop_marking_pastes = "\x1b[?2004l";

struct Streams {
    std::optional<std::string> piped_input;
    bool piped_output = false;
    bool controlling = true;
    bool nonblocking = false;
    std::vector<int> blocked_signals = {};  // held back from the start, as a caller may leave them
};

class Terminal {
public:
    // How long each wait for the program may take before it counts as failed.
    // A native program answers in milliseconds; this leaves room for a
    // loaded machine and the sanitizers, and lets a broken program fail soon.
    static constexpr std::chrono::seconds default_patience{5};
    static constexpr std::chrono::milliseconds idle_limit{500};

    explicit Terminal(const Command& command, Streams streams = {},
                      std::chrono::milliseconds patience = default_patience);
    ~Terminal();

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Everything the program has drawn so far; its size marks a place.
    const std::string& screen() const { return screen_; }
    // The same, with what the program has written by now read first.
    const std::string& screen_now()
    {
        read_available(std::chrono::milliseconds(0));
        return screen_;
    }
    size_t mark() const { return screen_.size(); }

    // Each wait reads the screen until its condition holds, and fails,
    // saying what the screen shows, once the patience runs out, once the
    // program has ended without it, or once the terminal's foreground
    // processes have slept in a read of it, with nothing typed for them and
    // without waking, for idle_limit: they wait for the test, and will draw
    // nothing more.

    // The screen holds the text, at or after the given place.
    testing::AssertionResult shows(const std::string& text, size_t from = 0);
    // The screen's text without control sequences and blanks holds the
    // letters; for a program that draws with cursor moves.
    testing::AssertionResult shows_letters(const std::string& letters);
    // The program has switched the terminal to reading single keys.
    testing::AssertionResult in_key_mode();
    // The terminal is back in line mode (canonical input).
    testing::AssertionResult in_line_mode();
    // The program has ended; status() tells how.
    testing::AssertionResult ended();
    // The program is stopped (by SIGSTOP, say).
    testing::AssertionResult stopped();

    // Any other condition, checked as the screen is read.
    testing::AssertionResult wait_for(const std::function<bool()>& done, const std::string& what)
    {
        return wait_until(done, what);
    }

    // How long each wait may take from now on.
    void set_patience(std::chrono::milliseconds patience) { patience_ = patience; }

    // Nothing is drawn for a while: what the screen shows stays as it is.
    testing::AssertionResult stays_quiet(std::chrono::milliseconds how_long);

    // Whether the terminal's open file, shared with the program, is
    // non-blocking.
    bool nonblocking() const;

    // What the program wrote to its output pipe so far.
    const std::string& piped_output() const { return output_; }

    void type(const std::string& bytes);
    // Pastes the text as a terminal does: marked (ESC [ 200 ~ ... ESC [ 201 ~)
    // where the program has asked for marked pastes, otherwise as it is.
    void paste(const std::string& text);
    // The terminal goes away, as when its window is closed.
    void hang_up();
    // The window gets another size: the foreground gets SIGWINCH, as when a
    // window is resized or a detached session is attached to another.
    void resize(unsigned short rows, unsigned short columns);
    void signal(int number);
    // Sends the signal to the terminal's foreground process group (a job a
    // shell runs there, say).
    void signal_foreground(int number);
    bool running();
    int status() const { return status_; }
    pid_t pid() const { return child_; }

    // Whether the screen has last asked for pastes to be marked.
    bool marks_pastes() const;

    // The terminal's settings as they were before the program started, and
    // a check that they are so again, pastes unmarked as they were too.
    const termios& settings_before() const { return before_; }
    // What the program has written so far is read first.
    testing::AssertionResult settings_as_before();
    // Sets the terminal as a shell would while the program is stopped.
    void set_settings(const termios& settings);

    // Takes the bytes typed that nobody has read, as a shell started next
    // would get them. The terminal is in raw mode while they are taken (in
    // line mode a half line cannot be read) and its settings are put back
    // afterwards.
    std::string take_unread_input();

private:
    testing::AssertionResult wait_until(const std::function<bool()>& done, const std::string& what);
    // The context switches of the terminal's foreground processes, where each
    // sleeps in a read of the terminal (or in a poll for its input with no
    // time limit) or waits for a child, at least one reads, and nothing typed
    // is there to read; otherwise nothing.
    std::optional<long long> idle_switches() const;
    void read_available(std::chrono::milliseconds wait);

    std::chrono::milliseconds patience_;
    int master_ = -1;
    int output_pipe_ = -1;
    std::string output_;
    int slave_ = -1;
    std::string slave_name_;
    pid_t child_ = -1;
    bool ended_ = false;
    int status_ = -1;
    termios before_ = {};
    std::string screen_;
};

// The text without the control sequences (ESC [ ...) that a program writes to
// move the cursor or switch modes, and without carriage returns.
std::string without_control_sequences(const std::string& text);

#endif
