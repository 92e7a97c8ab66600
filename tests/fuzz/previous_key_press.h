#ifndef PREVIOUS_KEY_PRESS_H
#define PREVIOUS_KEY_PRESS_H

// Which bytes make one key press, as terminals send them; given one byte at a
// time, it says whether more belong to the key, and how long to wait for
// them. A key is:
// - one character of the terminal's charset: one byte in an 8-bit charset,
//   all the bytes of the character in a multibyte one (UTF-8, GB18030, ...);
// - an escape sequence: CSI (ESC [, parameter bytes 30..3F, intermediate
//   bytes 20..2F, then the final byte, 40..7E as terminals send it, though
//   any other byte ends the sequence too: arrows, Home, F5..F12, with
//   modifiers), SS3 (ESC O and one byte, with parameters before it where a
//   terminal sends them: F1..F4, the keypad), the Linux console's F1..F5
//   (ESC [ [ and one byte), rxvt's shifted editing keys (a number and '$',
//   with no final byte: ESC [ 3 $), Alt with a character (ESC and the
//   character), Alt with Esc (ESC ESC), and Alt with any of these keys (an
//   ESC in front of it: ESC ESC [ A);
// - in a charset whose bytes 80..9F are controls (ISO-8859-*), the eight-bit
//   CSI (9B) and SS3 (8F), as the two bytes ESC [ and ESC O;
// - a bracketed paste, ESC [ 200 ~ up to ESC [ 201 ~, whatever its length
//   and however long it pauses: one input action;
// - Esc alone, when nothing follows it soon enough.
// An ESC that cuts a character or a sequence short starts an escape sequence,
// which is taken whole with it.
//
// What a terminal sends of its own is taken whole too, but is no key press,
// and the wait goes on:
// - mouse reports (X10's ESC [ M and three values, each one character of the
//   terminal's charset, as mode 1005 sends them in UTF-8, and in the same
//   burst: ESC [ M with nothing at once after it is st's Ctrl+Delete; SGR's
//   ESC [ < ... M or m; urxvt's ESC [ ... M) and focus reports (ESC [ I,
//   ESC [ O);
// - replies to a program's queries: a CSI whose parameters start with a
//   private marker ('?', '>', '=': DA1, DA2, DECRQM, the colour scheme), up
//   to a length that real replies fit, and every CSI whose final byte no key
//   sends. Keys end theirs with '~'; 'A'..'H' (arrows, keypad 5 as 'E' or the
//   Linux console's 'G', End, Home); 'P'..'S' (F1..F4 with modifiers); 'Z'
//   (Shift+Tab); 'u' (keys with modifiers, as kitty and xterm's
//   modifyOtherKeys send them); 'z' (xterm's Sun function keys); rxvt's '$',
//   '^' and '@' (editing keys with Shift, Ctrl, or both) and 'a'..'d' with
//   no parameters (arrows with Shift); st's 'h', 'l', 'J', 'K', 'L', 'M' and
//   'P' (Insert, Delete, Home and End with Shift or Ctrl, as editing
//   commands: ESC [ 4 h, ESC [ 2 K, ESC [ M). So window reports ('t'),
//   DECREPTPARM ('x'), status reports ('n') and DECRQM's answers ('$ y') are
//   none;
// - control strings: OSC (ESC ]), DCS (ESC P), SOS (ESC X), PM (ESC ^) and
//   APC (ESC _), and their eight-bit forms where bytes 80..9F are controls,
//   up to their terminator, ST (ESC \, or 9C where it is a control), or BEL
//   for an OSC, whatever their length. A terminal sends a reply in one burst,
//   starting as replies do (an OSC with a number, a DCS with a digit, '$',
//   '>', '+', '!' or '='); a person who presses Alt+] or Alt+Shift+P types
//   on at a person's pace. So the introducer is a key (Alt with the
//   character) unless the string's first byte comes at once; and a string
//   whose next byte does not come within the rest-of-key delay is given up.
// A cursor position report (ESC [ row ; column R) in the first row cannot be
// told from Shift+F3 with modifiers (ESC [ 1 ; 2 R), and is taken as the key;
// in any other row it is a report.
//
// The caller waits patience_ms() for each further byte, and tells the key
// with no_more() when none came in that time, or the input ended.

#include <cstddef>
#include <memory>
#include <string>

#include "terminal_charset.h"

// The bytes of one key arrive together, or over a slow link within this many
// milliseconds of each other; Esc alone is a key once nothing has followed it
// for this long. A short delay, as terminal programs choose it.
inline constexpr int previous_rest_of_key_ms = 100;

// The first byte of a control string comes within this many milliseconds of
// its introducer when a terminal sends the string, in the same burst; a
// person typing on after Alt+] is far slower.
inline constexpr int previous_reply_burst_ms = 10;

// No key is longer; a run of bytes that goes on past this is not one key.
inline constexpr std::size_t previous_longest_key = 32;

// No reply of a terminal to a query is longer (xterm's DA1 is 35 bytes). A
// paste and a control string have no bound.
inline constexpr std::size_t previous_longest_reply = 256;

class PreviousKeyPress {
public:
    // The charset tells where a character ends, and whether bytes 80..9F
    // are controls; without one (bytes that pass unchanged) each byte is a
    // character.
    explicit PreviousKeyPress(const terminal_charset::Charset* charset);

    // Adds the next byte of the key.
    void add(unsigned char byte);

    // Whether the key may have more bytes.
    bool wants_more() const { return state_ != State::done; }

    // How long to wait for the next byte, in milliseconds; -1: as long as it
    // takes (inside a paste, which only its end marker or the end of input
    // ends).
    int patience_ms() const;

    // How many further bytes may be read at once: the key cannot end before
    // the last of them. More than one inside a paste and some strings.
    std::size_t safe_to_read() const;

    // Nothing more came in time, or the input ended: the key is what the
    // bytes so far make of it.
    void no_more();

    // Whether the bytes so far are a key press: false for a report, a reply
    // or a control string, which the caller skips.
    bool is_key() const { return !report_; }

    // Ready for the next key.
    void reset();

private:
    enum class State {
        start,
        character,
        escape,
        escape_after_escape,
        csi,
        csi_first,
        linux_function_key,
        ss3,
        x10_mouse,
        paste,
        string_start,   // the introducer of a control string: a key unless more comes at once
        string,         // in a control string
        string_escape,  // an ESC in a control string: ST, or the string cut short
        done
    };

    enum class StringKind { osc, dcs, other };

    void drop_character();
    void start_character(unsigned char byte);
    void continue_character(unsigned char byte);
    void start_escape_sequence(unsigned char byte);
    void begin_csi();
    void add_to_csi(unsigned char byte);
    void end_csi(unsigned char final_byte);
    void begin_string(StringKind kind);
    void start_string(unsigned char byte);
    void add_to_string(unsigned char byte);
    void add_to_paste(unsigned char byte);
    void add_mouse_value_byte(unsigned char byte);
    bool c1_string_introducer(unsigned char byte, StringKind& kind) const;
    std::size_t bound() const;

    std::unique_ptr<terminal_charset::Decoder> characters_;
    bool c1_controls_;
    State state_ = State::start;
    std::size_t length_ = 0;
    std::string parameters_;        // of the CSI sequence being read
    std::string intermediates_;     // of the CSI sequence being read
    std::size_t mouse_left_ = 0;    // values of an X10 mouse report still to come
    std::size_t paste_matched_ = 0; // bytes of the paste's end marker seen so far
    StringKind string_kind_ = StringKind::other;
    bool report_ = false;
};

#endif
