#include "key_press.h"

#include <string>

namespace {

constexpr unsigned char escape = 0x1B;
constexpr unsigned char c1_csi = 0x9B;
constexpr unsigned char c1_ss3 = 0x8F;

// No key is longer; a run of bytes that goes on past this is not one key. A
// paste has no bound.
constexpr std::size_t longest_key = 32;

constexpr const char* paste_end = "\x1b[201~";
constexpr std::size_t paste_end_length = 6;

bool parameter_or_intermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x3F;
}

}  // namespace

KeyPress::KeyPress(const terminal_charset::Charset* charset)
    : characters_(charset != nullptr ? charset->decoder() : nullptr),
      c1_controls_(charset != nullptr && charset->has_c1_controls())
{
}

void KeyPress::reset()
{
    drop_character();
    state_ = State::start;
    length_ = 0;
    parameters_.clear();
    mouse_left_ = 0;
    paste_matched_ = 0;
    report_ = false;
}

// Forgets the part of a character the decoder holds, if any.
void KeyPress::drop_character()
{
    if (characters_ != nullptr) {
        std::string ignored;
        characters_->finish(ignored);
    }
}

// One byte of a character through the charset's decoder: the character is
// done unless the decoder waits for more of it.
void KeyPress::continue_character(unsigned char byte)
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

void KeyPress::start_character(unsigned char byte)
{
    if (c1_controls_ && byte == c1_csi) {
        begin_csi();
    } else if (c1_controls_ && byte == c1_ss3) {
        state_ = State::ss3;
    } else {
        continue_character(byte);
    }
}

void KeyPress::begin_csi()
{
    parameters_.clear();
    state_ = State::csi_first;
}

// After ESC (or ESC ESC): what the sequence is.
void KeyPress::start_escape_sequence(unsigned char byte)
{
    if (byte == '[') {
        begin_csi();
    } else if (byte == 'O') {
        state_ = State::ss3;
    } else {
        start_character(byte);  // Alt with a character
    }
}

void KeyPress::end_csi(unsigned char final_byte)
{
    state_ = State::done;
    const bool plain = parameters_.empty();
    const bool sgr = !plain && parameters_[0] == '<';
    const bool mouse = (final_byte == 'M' && !plain) || (final_byte == 'm' && sgr);  // SGR, urxvt
    const bool focus = (final_byte == 'I' || final_byte == 'O') && plain;
    if (final_byte == 'M' && plain) {
        report_ = true;  // X10 mouse: three bytes of button and place follow
        mouse_left_ = 3;
        state_ = State::x10_mouse;
    } else if (mouse || focus) {
        report_ = true;
    } else if (final_byte == '~' && parameters_ == "200") {
        state_ = State::paste;
    }
}

void KeyPress::add(unsigned char byte)
{
    ++length_;
    // An ESC that comes where a character or a sequence wants more cuts it
    // short and starts an escape sequence, which belongs to this key too. So
    // a key never ends on an ESC, but at its bound.
    if (byte == escape && state_ != State::start && state_ != State::escape &&
        state_ != State::escape_after_escape && state_ != State::paste && state_ != State::done) {
        drop_character();
        report_ = false;
        state_ = State::escape;
        if (length_ >= longest_key) {
            state_ = State::done;
        }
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
        [[fallthrough]];
    case State::csi:
        // '$' ends rxvt's shifted editing keys, which have no final byte.
        if (parameter_or_intermediate(byte) && byte != '$') {
            parameters_ += static_cast<char>(byte);
            state_ = State::csi;
        } else if (byte == '$') {
            state_ = State::done;
        } else {
            end_csi(byte);
        }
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
        if (--mouse_left_ == 0) {
            state_ = State::done;
        }
        break;
    case State::paste:
        if (byte == static_cast<unsigned char>(paste_end[paste_matched_])) {
            if (++paste_matched_ == paste_end_length) {
                state_ = State::done;
            }
        } else if (c1_controls_ && byte == c1_csi) {
            paste_matched_ = 2;  // the eight-bit CSI, as ESC [
        } else {
            paste_matched_ = byte == escape ? 1 : 0;
        }
        return;  // no bound
    case State::done:
        break;
    }
    if (length_ >= longest_key && state_ != State::paste) {
        state_ = State::done;
    }
}
