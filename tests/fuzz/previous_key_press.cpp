// The key grammar as it was before it was written in two layers, kept
// beside the fuzz target that feeds both the same bytes until they have run
// without a difference; then both go.

#include "previous_key_press.h"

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

constexpr const char* paste_end = "\x1b[201~";
constexpr std::size_t paste_end_length = 6;

bool parameter(unsigned char byte)
{
    return byte >= 0x30 && byte <= 0x3F;
}

bool intermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x2F;
}

bool digits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// A CSI with these parameters is a terminal's reply, not a key.
bool private_marker(const std::string& parameters)
{
    return !parameters.empty() && (parameters[0] == '?' || parameters[0] == '>' || parameters[0] == '=');
}

// Whether a key sends a CSI sequence that ends so (key_press.h). A byte that
// is no final byte at all cut the sequence short, and the sequence is a key.
bool sent_by_a_key(unsigned char final_byte, const std::string& parameters, bool plain)
{
    if (final_byte < 0x40 || final_byte > 0x7E) {
        return true;
    }
    if (final_byte == 'R') {
        const std::string row = parameters.substr(0, parameters.find(';'));
        return row.empty() || row == "1";  // Shift+F3 with modifiers, never a cursor report below row 1
    }
    if (final_byte >= 'a' && final_byte <= 'd') {
        return plain;  // rxvt's shifted arrows
    }
    constexpr std::string_view key_finals = "~ABCDEFGHJKLPQSZhluz@^";
    return key_finals.find(static_cast<char>(final_byte)) != std::string_view::npos;
}

}  // namespace

PreviousKeyPress::PreviousKeyPress(const terminal_charset::Charset* charset)
    : characters_(charset != nullptr ? charset->decoder() : nullptr),
      c1_controls_(charset != nullptr && charset->has_c1_controls())
{
}

void PreviousKeyPress::reset()
{
    drop_character();
    state_ = State::start;
    length_ = 0;
    parameters_.clear();
    intermediates_.clear();
    mouse_left_ = 0;
    paste_matched_ = 0;
    string_kind_ = StringKind::other;
    report_ = false;
}

int PreviousKeyPress::patience_ms() const
{
    switch (state_) {
    case State::paste:
        return -1;
    case State::string_start:
        return previous_reply_burst_ms;
    case State::x10_mouse:
        // A mouse report's values come with it; st's Ctrl+Delete is
        // ESC [ M alone.
        return mouse_left_ == 3 ? previous_reply_burst_ms : previous_rest_of_key_ms;
    default:
        return previous_rest_of_key_ms;
    }
}

std::size_t PreviousKeyPress::safe_to_read() const
{
    switch (state_) {
    case State::paste:
        // The end marker may start with the next byte: its eight-bit form
        // (9B 2 0 1 ~) is one byte shorter.
        return c1_controls_ && paste_matched_ == 0 ? paste_end_length - 1 : paste_end_length - paste_matched_;
    case State::string:
        // ST (ESC \) is two bytes; BEL, and 9C where it is a control, one.
        return string_kind_ == StringKind::osc || c1_controls_ ? 1 : 2;
    default:
        return 1;
    }
}

void PreviousKeyPress::no_more()
{
    // A string given up is no key press either; an introducer alone is Alt
    // with its character, a key.
    if (state_ == State::string || state_ == State::string_escape) {
        report_ = true;
    }
    if (state_ == State::x10_mouse && mouse_left_ == 3) {
        report_ = false;  // ESC [ M with no values: a key
    }
    state_ = State::done;
}

// The bound of the key so far: a reply may be longer than a key.
std::size_t PreviousKeyPress::bound() const
{
    return report_ ? previous_longest_reply : previous_longest_key;
}

// Forgets the part of a character the decoder holds, if any.
void PreviousKeyPress::drop_character()
{
    if (characters_ != nullptr) {
        std::string ignored;
        characters_->finish(ignored);
    }
}

// One byte of a character through the charset's decoder: the character is
// done unless the decoder waits for more of it.
void PreviousKeyPress::continue_character(unsigned char byte)
{
    state_ = State::done;
    if (characters_ != nullptr) {
        std::string ignored;
        const char c = static_cast<char>(byte);
        characters_->decode(&c, 1, ignored);
        if (characters_->incomplete()) {
            state_ = State::character;
        }
    }
}

// The eight-bit introducers of control strings, where bytes 80..9F are
// controls.
bool PreviousKeyPress::c1_string_introducer(unsigned char byte, StringKind& kind) const
{
    if (!c1_controls_) {
        return false;
    }
    switch (byte) {
    case c1_osc:
        kind = StringKind::osc;
        return true;
    case c1_dcs:
        kind = StringKind::dcs;
        return true;
    case c1_sos:
    case c1_pm:
    case c1_apc:
        kind = StringKind::other;
        return true;
    default:
        return false;
    }
}

void PreviousKeyPress::start_character(unsigned char byte)
{
    StringKind kind = StringKind::other;
    if (c1_controls_ && byte == c1_csi) {
        begin_csi();
    } else if (c1_controls_ && byte == c1_ss3) {
        state_ = State::ss3;
    } else if (c1_string_introducer(byte, kind)) {
        begin_string(kind);
    } else {
        continue_character(byte);
    }
}

void PreviousKeyPress::begin_csi()
{
    parameters_.clear();
    intermediates_.clear();
    state_ = State::csi_first;
}

// After ESC (or ESC ESC): what the sequence is.
void PreviousKeyPress::start_escape_sequence(unsigned char byte)
{
    switch (byte) {
    case '[':
        begin_csi();
        break;
    case 'O':
        state_ = State::ss3;
        break;
    case ']':
        begin_string(StringKind::osc);
        break;
    case 'P':
        begin_string(StringKind::dcs);
        break;
    case 'X':
    case '^':
    case '_':
        begin_string(StringKind::other);
        break;
    default:
        start_character(byte);  // Alt with a character
        break;
    }
}

void PreviousKeyPress::add_to_csi(unsigned char byte)
{
    if (parameter(byte) && intermediates_.empty()) {
        parameters_ += static_cast<char>(byte);
        state_ = State::csi;
        if (private_marker(parameters_)) {
            report_ = true;
        }
    } else if (byte == '$' && intermediates_.empty() && digits(parameters_)) {
        state_ = State::done;  // rxvt's shifted editing keys: a number and '$'
    } else if (intermediate(byte) || (parameter(byte) && !intermediates_.empty())) {
        intermediates_ += static_cast<char>(byte);
        state_ = State::csi;
    } else {
        end_csi(byte);
    }
}

void PreviousKeyPress::end_csi(unsigned char final_byte)
{
    state_ = State::done;
    const bool plain = parameters_.empty() && intermediates_.empty();
    if (final_byte == 'M' && plain) {
        report_ = true;  // X10 mouse: three values of button and place follow
        mouse_left_ = 3;
        drop_character();
        state_ = State::x10_mouse;
    } else if (final_byte == '~' && parameters_ == "200" && intermediates_.empty()) {
        state_ = State::paste;
    } else if (!sent_by_a_key(final_byte, parameters_, plain)) {
        report_ = true;  // a private marker is one already
    }
}

// An X10 mouse report's value is one character of the terminal's charset:
// a byte, or in UTF-8 (mode 1005, for columns and rows past 95) two.
void PreviousKeyPress::add_mouse_value_byte(unsigned char byte)
{
    std::size_t values = 1;
    if (characters_ != nullptr) {
        std::string decoded;
        const char c = static_cast<char>(byte);
        characters_->decode(&c, 1, decoded);
        values = characters_->incomplete() ? 0 : decoded.size();
    }
    mouse_left_ = values >= mouse_left_ ? 0 : mouse_left_ - values;
    if (mouse_left_ == 0) {
        drop_character();
        state_ = State::done;
    }
}

void PreviousKeyPress::begin_string(StringKind kind)
{
    string_kind_ = kind;
    state_ = State::string_start;
}

// The first byte after the introducer, come at once: a control string if it
// starts as a reply does. Otherwise the introducer was Alt with its
// character, and this byte came with it.
void PreviousKeyPress::start_string(unsigned char byte)
{
    if (byte == escape) {
        state_ = State::string_escape;  // an empty string's ST, or the introducer cut short
        return;
    }
    bool reply = false;
    switch (string_kind_) {
    case StringKind::osc:
        reply = byte >= '0' && byte <= '9';
        break;
    case StringKind::dcs:
        reply = (byte >= '0' && byte <= '9') || byte == '$' || byte == '>' || byte == '+' || byte == '!' ||
                byte == '=';
        break;
    case StringKind::other:
        reply = byte >= 0x20 && byte <= 0x7E;
        break;
    }
    if (reply) {
        report_ = true;
        state_ = State::string;
        add_to_string(byte);
    } else {
        state_ = State::done;
    }
}

void PreviousKeyPress::add_to_string(unsigned char byte)
{
    if (byte == escape) {
        state_ = State::string_escape;
    } else if ((c1_controls_ && byte == c1_st) || (byte == bell && string_kind_ == StringKind::osc)) {
        state_ = State::done;
    }
}

void PreviousKeyPress::add_to_paste(unsigned char byte)
{
    if (byte == static_cast<unsigned char>(paste_end[paste_matched_])) {
        if (++paste_matched_ == paste_end_length) {
            state_ = State::done;
        }
    } else if (c1_controls_ && byte == c1_csi) {
        paste_matched_ = 2;  // the eight-bit CSI, as ESC [
    } else {
        paste_matched_ = byte == escape ? 1 : 0;
    }
}

void PreviousKeyPress::add(unsigned char byte)
{
    ++length_;
    // An ESC that comes where a character or a sequence wants more cuts it
    // short and starts an escape sequence, which belongs to this key too. So
    // a key never ends on an ESC, but at its bound. In a paste an ESC is
    // text; in a control string it starts the terminator.
    if (byte == escape && state_ != State::start && state_ != State::escape &&
        state_ != State::escape_after_escape && state_ != State::paste && state_ != State::string &&
        state_ != State::string_start && state_ != State::done) {
        drop_character();
        report_ = false;
        parameters_.clear();
        intermediates_.clear();
        state_ = length_ >= previous_longest_key ? State::done : State::escape;
        return;
    }
    switch (state_) {
    case State::start:
        if (byte == escape) {
            state_ = State::escape;
        } else {
            start_character(byte);
        }
        break;
    case State::character:
        continue_character(byte);
        break;
    case State::escape:
        if (byte == escape) {
            state_ = State::escape_after_escape;  // Alt with Esc, or with a sequence
        } else {
            start_escape_sequence(byte);
        }
        break;
    case State::escape_after_escape:
        if (byte != escape) {  // more ESCs in front: still Alt with what follows
            start_escape_sequence(byte);
        }
        break;
    case State::csi_first:
        if (byte == '[') {
            state_ = State::linux_function_key;
            break;
        }
        add_to_csi(byte);
        break;
    case State::csi:
        add_to_csi(byte);
        break;
    case State::linux_function_key:
        state_ = State::done;
        break;
    case State::ss3:
        // ESC O P, or with parameters first where a terminal sends them so
        // (ESC O 2 P): up to a final byte.
        state_ = (byte >= '0' && byte <= '9') || byte == ';' ? State::ss3 : State::done;
        break;
    case State::x10_mouse:
        add_mouse_value_byte(byte);
        break;
    case State::paste:
        add_to_paste(byte);
        return;  // no bound
    case State::string_start:
        start_string(byte);
        break;
    case State::string:
        add_to_string(byte);
        return;  // no bound
    case State::string_escape:
        // ST ends the string; anything else cut it short, and the ESC starts
        // a sequence of its own, which is the key.
        if (byte == '\\') {
            report_ = true;  // also an empty string, ST right after its introducer
            state_ = State::done;
            return;
        }
        report_ = false;
        length_ = 1;
        state_ = State::escape;
        add(byte);
        return;
    case State::done:
        break;
    }
    if (length_ >= bound() && state_ != State::paste && state_ != State::string) {
        state_ = State::done;
    }
}
