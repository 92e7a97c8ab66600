#ifndef KEY_GRAMMAR_H
#define KEY_GRAMMAR_H

// Which bytes make one key press, as terminals send them: given a byte at a
// time, whether more belong to the key and how long to wait for them; then
// whether they are a key press, or a report, a reply or a control string of
// the terminal's own. Pastes never come here (input.h).

#include <cstddef>
#include <memory>
#include <span>
#include <string>

#include "shared_numbers.h"
#include "terminal_charset.h"

// A terminal sends a control string's first byte within this of its
// introducer; a person typing on after Alt+] is far slower.
constexpr int reply_burst_ms = 10;

// No key is longer; a run of bytes that goes on past this is not one key.
constexpr std::size_t longest_key = 32;

// No reply of a terminal is longer (xterm's DA1 is 35 bytes).
constexpr std::size_t longest_reply = 256;

class KeyGrammar {
public:
    // The charset tells where a character ends, and whether bytes 80..9F
    // are controls; without one each byte is a character.
    explicit KeyGrammar(const terminal_charset::Charset* charset);

    void add(unsigned char byte);
    bool wants_more() const;

    // How long to wait for the next byte, in milliseconds.
    int patience_ms() const;

    void no_more();

    // Whether the bytes so far are a key press.
    bool is_key() const { return !terminals_own(); }

    // Ready for the next key.
    void reset();

private:
    enum class State : unsigned char;
    enum class Action : unsigned char;
    enum class StringKind : unsigned char;
    enum class Collected : unsigned char;
    struct Row;
    struct Table;
    static std::span<const Row> rows_of(State state);

    bool act(Action action, unsigned char byte);
    bool terminals_own() const;
    std::size_t bound() const;
    bool decode(unsigned char byte);
    bool final_byte(unsigned char byte);
    bool mouse_value(unsigned char byte);
    bool string_start(unsigned char byte);
    bool string_byte(unsigned char byte) const;
    bool cut_string_short(unsigned char byte);
    void restart();
    void drop_character();

    std::unique_ptr<terminal_charset::Decoder> characters_;
    bool c1_controls_;
    State state_;
    Collected collected_;
    StringKind string_kind_;
    std::size_t length_ = 0;
    std::string parameters_;      // of the CSI being read
    std::string intermediates_;   // of the CSI being read
    unsigned char final_ = 0;     // the CSI's final byte, once it has come
    std::size_t mouse_left_ = 0;  // values of an X10 mouse report still to come
};

#endif
