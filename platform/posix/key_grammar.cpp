#include "key_grammar.h"

#include <span>
#include <string>
#include <string_view>

namespace {

constexpr unsigned char escape = 0x1B;
constexpr unsigned char bell = 0x07;
constexpr unsigned char c1_dcs = 0x90;
constexpr unsigned char c1_ss3 = 0x8F;
constexpr unsigned char c1_sos = 0x98;
constexpr unsigned char c1_csi = 0x9B;
constexpr unsigned char c1_st = 0x9C;
constexpr unsigned char c1_osc = 0x9D;
constexpr unsigned char c1_pm = 0x9E;
constexpr unsigned char c1_apc = 0x9F;

bool digits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// ---------------------------------------------------------------------------
// The second layer's rules: what a finished sequence is.

// A CSI whose parameters start with a private marker is a terminal's reply
// (DA1, DA2, DECRQM, the colour scheme), taken whole up to a reply's bound.
bool reply_so_far(const std::string& parameters)
{
    return !parameters.empty() && (parameters[0] == '?' || parameters[0] == '>' || parameters[0] == '=');
}

// Whether a key sends a CSI that ends so: '~'; 'A'..'H' (arrows, keypad 5,
// End, Home); 'P'..'S' (F1..F4 with modifiers); 'Z' (Shift+Tab); 'u'
// (kitty's, modifyOtherKeys'); 'z' (Sun function keys); rxvt's '$', '^',
// '@', and 'a'..'d' with no parameters; st's 'h', 'l', 'J'..'M', 'P'. Not
// window, status and mode reports ('t', 'x', 'n', '$ y'), mouse reports
// (SGR's, urxvt's), focus reports ('I', 'O'). A cursor position report in
// the first row is Shift+F3 with modifiers (ESC [ 1 ; 2 R) to the eye, and
// taken as the key. A byte that is no final byte cut the key short.
bool sent_by_a_key(unsigned char final_byte, const std::string& parameters, bool plain)
{
    if (final_byte < 0x40 || final_byte > 0x7E) {
        return true;
    }
    if (final_byte == 'R') {
        const std::string row = parameters.substr(0, parameters.find(';'));
        return row.empty() || row == "1";
    }
    if (final_byte >= 'a' && final_byte <= 'd') {
        return plain;
    }
    constexpr std::string_view key_finals = "~ABCDEFGHJKLPQSZhluz@^";
    return key_finals.find(static_cast<char>(final_byte)) != std::string_view::npos;
}

// What a finished CSI is: a key, a report or reply of the terminal's, or the
// start of an X10 mouse report (ESC [ M, then three values of button and
// place).
enum class Csi { key, terminals_own, x10_mouse };

Csi classify_csi(unsigned char final_byte, const std::string& parameters, const std::string& intermediates)
{
    const bool plain = parameters.empty() && intermediates.empty();
    if (final_byte == 'M' && plain) {
        return Csi::x10_mouse;
    }
    if (reply_so_far(parameters) || !sent_by_a_key(final_byte, parameters, plain)) {
        return Csi::terminals_own;
    }
    return Csi::key;
}

// Whether the byte after an introducer, come at once, starts a reply: an
// OSC's number, a DCS's digit, '$', '>', '+', '!' or '=', any other's
// printable byte. Otherwise it was Alt with the introducer's character.
bool starts_a_reply(bool osc, bool dcs, unsigned char byte)
{
    if (osc) {
        return byte >= '0' && byte <= '9';
    }
    if (dcs) {
        return (byte >= '0' && byte <= '9') || byte == '$' || byte == '>' || byte == '+' || byte == '!' || byte == '=';
    }
    return byte >= 0x20 && byte <= 0x7E;
}

}  // namespace

// ---------------------------------------------------------------------------
// The first layer: the shapes terminals send, as a state table. The first
// row of a state whose range holds the byte (and applies in this charset)
// gives the action and the next state; after a bounded row the key ends at
// its bound. Nothing bounds a control string.

enum class KeyGrammar::State : unsigned char {
    ground,         // nothing yet
    character,      // inside a character of several bytes
    escape,         // after ESC, or several: Alt with what follows
    csi_entry,      // after ESC [ (or the eight-bit CSI)
    csi,            // in a CSI's parameters and intermediates
    linux_key,      // after ESC [ [: the Linux console's F1..F5
    ss3,            // after ESC O (or the eight-bit SS3)
    mouse,          // an X10 mouse report's values
    string_entry,   // a control string's introducer: a key unless more comes at once
    string,         // inside a control string
    string_escape,  // an ESC in a control string: ST, or the string cut short
    done
};

// What a row does with its byte; where it says so, the key ends with it.
enum class KeyGrammar::Action : unsigned char {
    none,
    restart,  // ESC: what came before is forgotten, a sequence starts; at the key's bound it ends
    decode,   // a byte of a character: the key ends once the character is whole
    csi,      // a CSI starts: no parameters yet
    osc,      // a control string starts: which one
    dcs,
    other_string,
    parameter,     // a CSI's parameter byte (after an intermediate, one more intermediate)
    intermediate,  // a CSI's intermediate byte; a number and '$' is rxvt's Shift+editing key, whole
    final_byte,    // a CSI's final byte: the key ends, unless a mouse report's values follow
    mouse_value,   // the key ends with the report's last value
    string_start,  // the first byte after the introducer: a string, or Alt with the introducer's character
    string_byte,   // the key ends with BEL (an OSC's) or the eight-bit ST
    string_end,    // ESC \: the string is whole
    cut_short,     // ESC and anything else in a string: the ESC starts a key of its own
};

enum class KeyGrammar::StringKind : unsigned char { osc, dcs, other };

// What the bytes so far are; plain: a character, Alt with a key, SS3, the
// Linux console's keys.
enum class KeyGrammar::Collected : unsigned char { plain, csi, x10_mouse, introducer, string };

struct KeyGrammar::Row {
    unsigned char first;
    unsigned char last;
    Action action;
    State next;
    bool bounded;
    bool c1_only = false;  // only where bytes 80..9F are controls
};

namespace {

constexpr bool bounded = true;
constexpr bool unbounded = false;
constexpr bool c1_only = true;

}  // namespace

struct KeyGrammar::Table {
    // An ESC starts a sequence anywhere but in a control string: what came
    // before was cut short and belongs to this key.
    static constexpr Row restart_row = {escape, escape, Action::restart, State::escape, unbounded};

    // A character, or an eight-bit introducer where 80..9F are controls.
    static constexpr Row ground[] = {
        restart_row,
        {c1_csi, c1_csi, Action::csi, State::csi_entry, bounded, c1_only},
        {c1_ss3, c1_ss3, Action::none, State::ss3, bounded, c1_only},
        {c1_osc, c1_osc, Action::osc, State::string_entry, bounded, c1_only},
        {c1_dcs, c1_dcs, Action::dcs, State::string_entry, bounded, c1_only},
        {c1_sos, c1_sos, Action::other_string, State::string_entry, bounded, c1_only},
        {c1_pm, c1_apc, Action::other_string, State::string_entry, bounded, c1_only},
        {0x00, 0xFF, Action::decode, State::character, bounded},
    };

    static constexpr Row character[] = {
        restart_row,
        {0x00, 0xFF, Action::decode, State::character, bounded},
    };

    // After ESC: CSI, SS3, OSC, DCS, SOS, PM, APC, or Alt with a character.
    static constexpr Row escape_rows[] = {
        restart_row,
        {'[', '[', Action::csi, State::csi_entry, bounded},
        {'O', 'O', Action::none, State::ss3, bounded},
        {']', ']', Action::osc, State::string_entry, bounded},
        {'P', 'P', Action::dcs, State::string_entry, bounded},
        {'X', 'X', Action::other_string, State::string_entry, bounded},
        {'^', '_', Action::other_string, State::string_entry, bounded},
        {c1_csi, c1_csi, Action::csi, State::csi_entry, bounded, c1_only},
        {c1_ss3, c1_ss3, Action::none, State::ss3, bounded, c1_only},
        {c1_osc, c1_osc, Action::osc, State::string_entry, bounded, c1_only},
        {c1_dcs, c1_dcs, Action::dcs, State::string_entry, bounded, c1_only},
        {c1_sos, c1_sos, Action::other_string, State::string_entry, bounded, c1_only},
        {c1_pm, c1_apc, Action::other_string, State::string_entry, bounded, c1_only},
        {0x00, 0xFF, Action::decode, State::character, bounded},
    };

    // CSI: parameters 30..3F, intermediates 20..2F, then a final byte (any
    // other byte ends it too). ESC [ [ x is the Linux console's F1..F5;
    // ESC [ M is an X10 mouse report, three values after it.
    static constexpr Row csi_entry[] = {
        restart_row,
        {'[', '[', Action::none, State::linux_key, bounded},
        {0x30, 0x3F, Action::parameter, State::csi, bounded},
        {0x20, 0x2F, Action::intermediate, State::csi, bounded},
        {'M', 'M', Action::final_byte, State::mouse, bounded},
        {0x00, 0xFF, Action::final_byte, State::done, bounded},
    };

    static constexpr Row csi[] = {
        restart_row,
        {0x30, 0x3F, Action::parameter, State::csi, bounded},
        {0x20, 0x2F, Action::intermediate, State::csi, bounded},
        {0x00, 0xFF, Action::final_byte, State::done, bounded},
    };

    static constexpr Row linux_key[] = {
        restart_row,
        {0x00, 0xFF, Action::none, State::done, bounded},
    };

    // SS3: one byte, perhaps after parameters (ESC O 2 P, ESC O 1 ; 5 P).
    static constexpr Row ss3[] = {
        restart_row,
        {'0', '9', Action::none, State::ss3, bounded},
        {';', ';', Action::none, State::ss3, bounded},
        {0x00, 0xFF, Action::none, State::done, bounded},
    };

    static constexpr Row mouse[] = {
        restart_row,
        {0x00, 0xFF, Action::mouse_value, State::mouse, bounded},
    };

    // A control string, up to ST (ESC \, or 9C) or an OSC's BEL.
    static constexpr Row string_entry[] = {
        {escape, escape, Action::none, State::string_escape, bounded},
        {0x00, 0xFF, Action::string_start, State::string, bounded},
    };

    static constexpr Row string[] = {
        {escape, escape, Action::none, State::string_escape, unbounded},
        {0x00, 0xFF, Action::string_byte, State::string, unbounded},
    };

    static constexpr Row string_escape[] = {
        restart_row,
        {'\\', '\\', Action::string_end, State::done, unbounded},
        {0x00, 0xFF, Action::cut_short, State::escape, unbounded},
    };

    static constexpr Row done[] = {
        {0x00, 0xFF, Action::none, State::done, bounded},
    };
};

std::span<const KeyGrammar::Row> KeyGrammar::rows_of(State state)
{
    // In the order of State.
    static constexpr std::span<const Row> rows[] = {
        Table::ground, Table::character, Table::escape_rows,  Table::csi_entry, Table::csi,           Table::linux_key,
        Table::ss3,    Table::mouse,     Table::string_entry, Table::string,    Table::string_escape, Table::done,
    };
    static_assert(std::size(rows) == static_cast<std::size_t>(State::done) + 1);
    return rows[static_cast<std::size_t>(state)];
}

void KeyGrammar::add(unsigned char byte)
{
    ++length_;
    for (const Row& row : rows_of(state_)) {
        if (byte < row.first || byte > row.last || (row.c1_only && !c1_controls_)) {
            continue;
        }
        state_ = row.next;
        if (act(row.action, byte)) {
            state_ = State::done;
        }
        if (row.bounded && length_ >= bound() && state_ != State::string) {
            state_ = State::done;
        }
        return;
    }
}

bool KeyGrammar::wants_more() const
{
    return state_ != State::done;
}

// ---------------------------------------------------------------------------
// The second layer: whether what the first collected is the terminal's own
// or a key press, and so which bound holds.

bool KeyGrammar::terminals_own() const
{
    switch (collected_) {
    case Collected::csi:
        // A reply from its private marker on; a report from its final byte.
        return reply_so_far(parameters_) ||
               (final_ != 0 && classify_csi(final_, parameters_, intermediates_) == Csi::terminals_own);
    case Collected::x10_mouse:
        // ESC [ M with no values after it is st's Ctrl+Delete.
        return !(state_ == State::done && mouse_left_ == 3);
    case Collected::string:
        return true;
    case Collected::plain:
    case Collected::introducer:  // Alt with the introducer's character
        break;
    }
    return false;
}

std::size_t KeyGrammar::bound() const
{
    return terminals_own() ? longest_reply : longest_key;
}

// ---------------------------------------------------------------------------

int KeyGrammar::patience_ms() const
{
    switch (state_) {
    case State::string_entry:
        return reply_burst_ms;  // a terminal's string comes in one burst with its introducer
    case State::mouse:
        return mouse_left_ == 3 ? reply_burst_ms : rest_of_key_ms;  // ESC [ M alone: st's Ctrl+Delete
    default:
        return rest_of_key_ms;
    }
}

void KeyGrammar::no_more()
{
    // A string cut off by time is no key; an introducer alone is Alt with
    // its character.
    if (state_ == State::string || state_ == State::string_escape) {
        collected_ = Collected::string;
    }
    state_ = State::done;
}

KeyGrammar::KeyGrammar(const terminal_charset::Charset* charset)
    : characters_(charset != nullptr ? charset->decoder() : nullptr),
      c1_controls_(charset != nullptr && charset->has_c1_controls()), state_(State::ground),
      collected_(Collected::plain), string_kind_(StringKind::other)
{
}

void KeyGrammar::reset()
{
    drop_character();
    state_ = State::ground;
    collected_ = Collected::plain;
    length_ = 0;
    parameters_.clear();
    intermediates_.clear();
    final_ = 0;
    mouse_left_ = 0;
    string_kind_ = StringKind::other;
}

// ---------------------------------------------------------------------------
// The actions: each returns whether the key ends with the byte.

bool KeyGrammar::act(Action action, unsigned char byte)
{
    switch (action) {
    case Action::none:
        return false;
    case Action::restart:
        restart();
        return length_ >= longest_key;
    case Action::decode:
        return decode(byte);
    case Action::csi:
        restart();
        collected_ = Collected::csi;
        return false;
    case Action::osc:
    case Action::dcs:
    case Action::other_string:
        string_kind_ = action == Action::osc   ? StringKind::osc
                       : action == Action::dcs ? StringKind::dcs
                                               : StringKind::other;
        collected_ = Collected::introducer;
        return false;
    case Action::parameter:
        (intermediates_.empty() ? parameters_ : intermediates_) += static_cast<char>(byte);
        return false;
    case Action::intermediate:
        if (byte == '$' && intermediates_.empty() && digits(parameters_)) {
            return true;
        }
        intermediates_ += static_cast<char>(byte);
        return false;
    case Action::final_byte:
        return final_byte(byte);
    case Action::mouse_value:
        return mouse_value(byte);
    case Action::string_start:
        return string_start(byte);
    case Action::string_byte:
        return string_byte(byte);
    case Action::string_end:
        collected_ = Collected::string;  // also an empty one, right after its introducer
        return true;
    case Action::cut_short:
        return cut_string_short(byte);
    }
    return false;
}

void KeyGrammar::restart()
{
    drop_character();
    collected_ = Collected::plain;
    parameters_.clear();
    intermediates_.clear();
    final_ = 0;
}

// A character is all its bytes, in a multibyte charset too.
bool KeyGrammar::decode(unsigned char byte)
{
    if (characters_ == nullptr) {
        return true;
    }
    std::string ignored;
    const char c = static_cast<char>(byte);
    characters_->decode(&c, 1, ignored);
    return !characters_->incomplete();
}

// The CSI is whole, but ESC [ M, whose row goes on to three values.
bool KeyGrammar::final_byte(unsigned char byte)
{
    final_ = byte;
    switch (classify_csi(byte, parameters_, intermediates_)) {
    case Csi::x10_mouse:
        collected_ = Collected::x10_mouse;
        mouse_left_ = 3;
        drop_character();
        return false;
    case Csi::terminals_own:
    case Csi::key:
        break;
    }
    return true;
}

// An X10 mouse report's value is one character of the terminal's charset:
// a byte, or in UTF-8 (mode 1005, for columns and rows past 95) two.
bool KeyGrammar::mouse_value(unsigned char byte)
{
    std::size_t values = 1;
    if (characters_ != nullptr) {
        std::string decoded;
        const char c = static_cast<char>(byte);
        characters_->decode(&c, 1, decoded);
        values = characters_->incomplete() ? 0 : decoded.size();
    }
    mouse_left_ = values >= mouse_left_ ? 0 : mouse_left_ - values;
    if (mouse_left_ > 0) {
        return false;
    }
    drop_character();
    return true;
}

bool KeyGrammar::string_start(unsigned char byte)
{
    if (!starts_a_reply(string_kind_ == StringKind::osc, string_kind_ == StringKind::dcs, byte)) {
        return true;
    }
    collected_ = Collected::string;
    return string_byte(byte);
}

bool KeyGrammar::string_byte(unsigned char byte) const
{
    return (c1_controls_ && byte == c1_st) || (byte == bell && string_kind_ == StringKind::osc);
}

// Anything but '\' after the ESC: the ESC starts the key, this byte its next.
bool KeyGrammar::cut_string_short(unsigned char byte)
{
    collected_ = Collected::plain;
    length_ = 1;
    add(byte);  // in the state the row gives: after ESC
    return false;
}

void KeyGrammar::drop_character()
{
    if (characters_ != nullptr) {
        std::string ignored;
        characters_->finish(ignored);
    }
}
