#include "old_key_press.h"

#include <initializer_list>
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

constexpr std::string_view paste_end = "\x1b[201~";

bool digits(const std::string& text)
{
    return !text.empty() && text.find_first_not_of("0123456789") == std::string::npos;
}

// ---------------------------------------------------------------------------
// The second layer: what a shape is, once the first has it.

// A CSI whose parameters start with a private marker is a terminal's reply
// (DA1, DA2, DECRQM, the colour scheme), taken whole up to a reply's bound.
bool reply_so_far(const std::string& parameters)
{
    return !parameters.empty() && (parameters[0] == '?' || parameters[0] == '>' || parameters[0] == '=');
}

// Whether a key sends a CSI that ends so. Keys end theirs with '~'; 'A'..'H'
// (arrows, keypad 5 as 'E' or the Linux console's 'G', End, Home); 'P'..'S'
// (F1..F4 with modifiers); 'Z' (Shift+Tab); 'u' (keys with modifiers, as
// kitty and xterm's modifyOtherKeys send them); 'z' (xterm's Sun function
// keys); rxvt's '$', '^' and '@' (editing keys with Shift, Ctrl, or both) and
// 'a'..'d' with no parameters (arrows with Shift); st's 'h', 'l', 'J', 'K',
// 'L', 'M' and 'P' (Insert, Delete, Home and End with Shift or Ctrl, sent as
// editing commands: ESC [ 4 h, ESC [ 2 K, ESC [ M). So window reports ('t'),
// DECREPTPARM ('x'), status reports ('n'), DECRQM's answers ('$ y'), mouse
// reports in SGR's form (ESC [ < ... M or m) and urxvt's (ESC [ ... M), and
// focus reports (ESC [ I, ESC [ O) are none. A cursor position report (ESC [ row ; column R) in the first row
// cannot be told from Shift+F3 with modifiers (ESC [ 1 ; 2 R), and is taken
// as the key; in any other row it is a report. A byte that is no final byte
// at all cut the sequence short, and the sequence is a key.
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

// What a finished CSI is: a key, a report or reply of the terminal's, the
// start of an X10 mouse report (ESC [ M, then three values of button and
// place), or the start of a paste (ESC [ 200 ~).
enum class Csi { key, terminals_own, x10_mouse, paste };

Csi classify_csi(unsigned char final_byte, const std::string& parameters, const std::string& intermediates)
{
    const bool plain = parameters.empty() && intermediates.empty();
    if (final_byte == 'M' && plain) {
        return Csi::x10_mouse;
    }
    if (final_byte == '~' && parameters == "200" && intermediates.empty()) {
        return Csi::paste;
    }
    if (reply_so_far(parameters) || !sent_by_a_key(final_byte, parameters, plain)) {
        return Csi::terminals_own;
    }
    return Csi::key;
}

// Whether the first byte after a control string's introducer, come at once,
// starts the string as a terminal's reply does: an OSC with a number, a DCS
// with a digit, '$', '>', '+', '!' or '=', any other with a printable byte.
// Otherwise the introducer was Alt with its character (Alt+], Alt+Shift+P),
// and the byte came with it: a person who presses those types on at a
// person's pace.
bool starts_a_reply(OldKeyPress::StringKind kind, unsigned char byte)
{
    switch (kind) {
    case OldKeyPress::StringKind::osc:
        return byte >= '0' && byte <= '9';
    case OldKeyPress::StringKind::dcs:
        return (byte >= '0' && byte <= '9') || byte == '$' || byte == '>' || byte == '+' || byte == '!' || byte == '=';
    case OldKeyPress::StringKind::other:
        return byte >= 0x20 && byte <= 0x7E;
    }
    return false;
}

}  // namespace

// ---------------------------------------------------------------------------
// The first layer: the shapes terminals send, as a transition table. For the
// shape the bytes so far have, the first row whose shapes hold it and whose
// byte range holds the next byte says what the byte does. After a bounded
// row, a key that has reached its bound (a reply's, where the bytes so far
// are one) ends there; nothing bounds a paste or a control string.

struct OldKeyPress::Row {
    unsigned shapes;  // a set of shapes (shapes() below)
    unsigned char first;
    unsigned char last;
    bool bounded;
    Step step;
};

namespace {

using Shape = OldKeyPress::Shape;

constexpr unsigned bit(Shape shape) noexcept
{
    return 1u << static_cast<unsigned>(shape);
}

constexpr unsigned shapes(std::initializer_list<Shape> list) noexcept
{
    unsigned set = 0;
    for (const Shape shape : list) {
        set |= bit(shape);
    }
    return set;
}

// Whether the key's bound applies after the row's step.
constexpr bool bounded = true;
constexpr bool unbounded = false;

}  // namespace

const OldKeyPress::Row OldKeyPress::rows[] = {
    // ESC starts a sequence anywhere but inside a paste or a control string,
    // where it is text or the start of the terminator: what came before it
    // was cut short, and belongs to this key. So a key never ends on an ESC,
    // but at its bound.
    {shapes({Shape::ground, Shape::character, Shape::escape, Shape::csi_entry, Shape::csi, Shape::linux_key, Shape::ss3,
             Shape::mouse, Shape::string_escape}),
     escape, escape, unbounded, &OldKeyPress::start_escape},
    // After ESC: CSI, SS3, the control strings (OSC, DCS, SOS, PM, APC), or
    // Alt with a character.
    {shapes({Shape::escape}), '[', '[', bounded, &OldKeyPress::begin_csi},
    {shapes({Shape::escape}), 'O', 'O', bounded, &OldKeyPress::begin_ss3},
    {shapes({Shape::escape}), ']', ']', bounded, &OldKeyPress::begin_osc},
    {shapes({Shape::escape}), 'P', 'P', bounded, &OldKeyPress::begin_dcs},
    {shapes({Shape::escape}), 'X', 'X', bounded, &OldKeyPress::begin_other_string},
    {shapes({Shape::escape}), '^', '_', bounded, &OldKeyPress::begin_other_string},
    // A character of the charset, or an eight-bit introducer where bytes
    // 80..9F are controls; once begun, the rest of its bytes.
    {shapes({Shape::ground, Shape::escape}), 0x00, 0xFF, bounded, &OldKeyPress::start_character},
    {shapes({Shape::character}), 0x00, 0xFF, bounded, &OldKeyPress::continue_character},
    // CSI: parameter bytes 30..3F, intermediate bytes 20..2F, then the final
    // byte, 40..7E as terminals send it, though any other byte ends it too.
    // ESC [ [ and a byte is the Linux console's F1..F5.
    {shapes({Shape::csi_entry}), '[', '[', bounded, &OldKeyPress::begin_linux_key},
    {shapes({Shape::csi_entry, Shape::csi}), 0x30, 0x3F, bounded, &OldKeyPress::add_parameter},
    {shapes({Shape::csi_entry, Shape::csi}), 0x20, 0x2F, bounded, &OldKeyPress::add_intermediate},
    {shapes({Shape::csi_entry, Shape::csi}), 0x00, 0xFF, bounded, &OldKeyPress::end_csi},
    {shapes({Shape::linux_key}), 0x00, 0xFF, bounded, &OldKeyPress::end},
    // SS3: one byte, with parameters before it where a terminal sends them
    // (ESC O 2 P, ESC O 1 ; 5 P).
    {shapes({Shape::ss3}), '0', '9', bounded, &OldKeyPress::stay},
    {shapes({Shape::ss3}), ';', ';', bounded, &OldKeyPress::stay},
    {shapes({Shape::ss3}), 0x00, 0xFF, bounded, &OldKeyPress::end},
    {shapes({Shape::mouse}), 0x00, 0xFF, bounded, &OldKeyPress::add_mouse_value},
    {shapes({Shape::paste}), 0x00, 0xFF, unbounded, &OldKeyPress::add_to_paste},
    // A control string, up to its terminator: ST (ESC \, or 9C where it is a
    // control), or BEL for an OSC.
    {shapes({Shape::string_entry}), escape, escape, bounded, &OldKeyPress::begin_string_escape},
    {shapes({Shape::string_entry}), 0x00, 0xFF, bounded, &OldKeyPress::start_string},
    {shapes({Shape::string}), escape, escape, unbounded, &OldKeyPress::begin_string_escape},
    {shapes({Shape::string}), 0x00, 0xFF, unbounded, &OldKeyPress::add_to_string},
    {shapes({Shape::string_escape}), '\\', '\\', unbounded, &OldKeyPress::end_string},
    {shapes({Shape::string_escape}), 0x00, 0xFF, unbounded, &OldKeyPress::cut_string_short},
    {shapes({Shape::done}), 0x00, 0xFF, bounded, &OldKeyPress::stay},
};

void OldKeyPress::add(unsigned char byte)
{
    ++length_;
    const unsigned shape = bit(shape_);
    for (const Row& row : rows) {
        if ((row.shapes & shape) != 0 && byte >= row.first && byte <= row.last) {
            (this->*row.step)(byte);
            const std::size_t bound = terminals_own_ ? old_longest_reply : old_longest_key;
            if (row.bounded && length_ >= bound && shape_ != Shape::paste && shape_ != Shape::string) {
                shape_ = Shape::done;
            }
            return;
        }
    }
}

// ---------------------------------------------------------------------------
// The timing rules: how long the next byte of each shape may take.

int OldKeyPress::patience_ms() const
{
    switch (shape_) {
    case Shape::paste:
        return -1;
    case Shape::string_entry:
        return old_reply_burst_ms;  // a terminal's string comes in one burst with its introducer
    case Shape::mouse:
        // A mouse report's values come with it; st's Ctrl+Delete is
        // ESC [ M alone.
        return mouse_left_ == 3 ? old_reply_burst_ms : old_rest_of_key_ms;
    default:
        return old_rest_of_key_ms;
    }
}

std::size_t OldKeyPress::safe_to_read() const
{
    switch (shape_) {
    case Shape::paste:
        // The end marker may start with the next byte: its eight-bit form
        // (9B 2 0 1 ~) is one byte shorter.
        return c1_controls_ && paste_matched_ == 0 ? paste_end.size() - 1 : paste_end.size() - paste_matched_;
    case Shape::string:
        // ST (ESC \) is two bytes; BEL, and 9C where it is a control, one.
        return string_kind_ == StringKind::osc || c1_controls_ ? 1 : 2;
    default:
        return 1;
    }
}

void OldKeyPress::no_more()
{
    // A string whose next byte did not come in time is given up, and is no
    // key press either; an introducer alone is Alt with its character, a
    // key; so is ESC [ M with no values.
    if (shape_ == Shape::string || shape_ == Shape::string_escape) {
        terminals_own_ = true;
    }
    if (shape_ == Shape::mouse && mouse_left_ == 3) {
        terminals_own_ = false;
    }
    shape_ = Shape::done;
}

OldKeyPress::OldKeyPress(const terminal_charset::Charset* charset)
    : characters_(charset != nullptr ? charset->decoder() : nullptr),
      c1_controls_(charset != nullptr && charset->has_c1_controls())
{
}

void OldKeyPress::reset()
{
    drop_character();
    shape_ = Shape::ground;
    length_ = 0;
    parameters_.clear();
    intermediates_.clear();
    mouse_left_ = 0;
    paste_matched_ = 0;
    string_kind_ = StringKind::other;
    terminals_own_ = false;
}

// ---------------------------------------------------------------------------
// The steps of the table.

// An ESC: a sequence starts, and whatever came before it is forgotten.
void OldKeyPress::start_escape(unsigned char)
{
    drop_character();
    terminals_own_ = false;
    parameters_.clear();
    intermediates_.clear();
    shape_ = length_ >= old_longest_key ? Shape::done : Shape::escape;
}

// The first byte of a character, or an eight-bit introducer where bytes
// 80..9F are controls: CSI (9B) and SS3 (8F) as ESC [ and ESC O, and the
// control strings' own.
void OldKeyPress::start_character(unsigned char byte)
{
    if (c1_controls_) {
        switch (byte) {
        case c1_csi:
            begin_csi(byte);
            return;
        case c1_ss3:
            begin_ss3(byte);
            return;
        case c1_osc:
            begin_string(StringKind::osc);
            return;
        case c1_dcs:
            begin_string(StringKind::dcs);
            return;
        case c1_sos:
        case c1_pm:
        case c1_apc:
            begin_string(StringKind::other);
            return;
        default:
            break;
        }
    }
    continue_character(byte);
}

// One byte of a character through the charset's decoder: the character is
// done unless the decoder waits for more of it. In a multibyte charset
// (UTF-8, GB18030, ...) a character is all its bytes.
void OldKeyPress::continue_character(unsigned char byte)
{
    shape_ = Shape::done;
    if (characters_ != nullptr) {
        std::string ignored;
        const char c = static_cast<char>(byte);
        characters_->decode(&c, 1, ignored);
        if (characters_->incomplete()) {
            shape_ = Shape::character;
        }
    }
}

void OldKeyPress::begin_csi(unsigned char)
{
    parameters_.clear();
    intermediates_.clear();
    shape_ = Shape::csi_entry;
}

void OldKeyPress::begin_ss3(unsigned char)
{
    shape_ = Shape::ss3;
}

void OldKeyPress::begin_osc(unsigned char)
{
    begin_string(StringKind::osc);
}

void OldKeyPress::begin_dcs(unsigned char)
{
    begin_string(StringKind::dcs);
}

void OldKeyPress::begin_other_string(unsigned char)
{
    begin_string(StringKind::other);
}

void OldKeyPress::begin_linux_key(unsigned char)
{
    shape_ = Shape::linux_key;
}

// A parameter byte; after an intermediate, one more intermediate.
void OldKeyPress::add_parameter(unsigned char byte)
{
    shape_ = Shape::csi;
    if (!intermediates_.empty()) {
        intermediates_ += static_cast<char>(byte);
        return;
    }
    parameters_ += static_cast<char>(byte);
    if (reply_so_far(parameters_)) {
        terminals_own_ = true;
    }
}

// An intermediate byte; a number and '$' is rxvt's editing key with Shift,
// whole without a final byte (ESC [ 3 $).
void OldKeyPress::add_intermediate(unsigned char byte)
{
    if (byte == '$' && intermediates_.empty() && digits(parameters_)) {
        shape_ = Shape::done;
        return;
    }
    intermediates_ += static_cast<char>(byte);
    shape_ = Shape::csi;
}

void OldKeyPress::end_csi(unsigned char final_byte)
{
    shape_ = Shape::done;
    switch (classify_csi(final_byte, parameters_, intermediates_)) {
    case Csi::x10_mouse:
        terminals_own_ = true;
        mouse_left_ = 3;
        drop_character();
        shape_ = Shape::mouse;
        break;
    case Csi::paste:
        shape_ = Shape::paste;
        break;
    case Csi::terminals_own:
        terminals_own_ = true;
        break;
    case Csi::key:
        break;
    }
}

void OldKeyPress::stay(unsigned char) {}

void OldKeyPress::end(unsigned char)
{
    shape_ = Shape::done;
}

// An X10 mouse report's value is one character of the terminal's charset:
// a byte, or in UTF-8 (mode 1005, for columns and rows past 95) two.
void OldKeyPress::add_mouse_value(unsigned char byte)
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
        shape_ = Shape::done;
    }
}

// A paste ends with ESC [ 201 ~, or the eight-bit CSI and 201 ~ where it is
// a control; every other byte is text.
void OldKeyPress::add_to_paste(unsigned char byte)
{
    if (byte == static_cast<unsigned char>(paste_end[paste_matched_])) {
        if (++paste_matched_ == paste_end.size()) {
            shape_ = Shape::done;
        }
    } else if (c1_controls_ && byte == c1_csi) {
        paste_matched_ = 2;  // the eight-bit CSI, as ESC [
    } else {
        paste_matched_ = byte == escape ? 1 : 0;
    }
}

void OldKeyPress::begin_string(StringKind kind)
{
    string_kind_ = kind;
    shape_ = Shape::string_entry;
}

// An ESC right after the introducer (an empty string's ST, or the
// introducer cut short), or in the string.
void OldKeyPress::begin_string_escape(unsigned char)
{
    shape_ = Shape::string_escape;
}

// The first byte after the introducer, come at once: a control string if it
// starts as a reply does, otherwise the introducer was Alt with its
// character, and this byte came with it.
void OldKeyPress::start_string(unsigned char byte)
{
    if (!starts_a_reply(string_kind_, byte)) {
        shape_ = Shape::done;
        return;
    }
    terminals_own_ = true;
    shape_ = Shape::string;
    add_to_string(byte);
}

void OldKeyPress::add_to_string(unsigned char byte)
{
    if ((c1_controls_ && byte == c1_st) || (byte == bell && string_kind_ == StringKind::osc)) {
        shape_ = Shape::done;
    }
}

// ST: the string, also an empty one right after its introducer, is whole.
void OldKeyPress::end_string(unsigned char)
{
    terminals_own_ = true;
    shape_ = Shape::done;
}

// Anything but '\' after the ESC cut the string short: the ESC starts a
// sequence of its own, which is the key.
void OldKeyPress::cut_string_short(unsigned char byte)
{
    terminals_own_ = false;
    length_ = 1;
    shape_ = Shape::escape;
    add(byte);
}

// Forgets the part of a character the decoder holds, if any.
void OldKeyPress::drop_character()
{
    if (characters_ != nullptr) {
        std::string ignored;
        characters_->finish(ignored);
    }
}
