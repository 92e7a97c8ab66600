#include "key_press.h"

#include <string>

namespace {

constexpr unsigned char escape = 0x1B;

// No key is longer; a run of bytes that goes on past this is not one key.
constexpr std::size_t longest_key = 32;

bool parameter_or_intermediate(unsigned char byte)
{
    return byte >= 0x20 && byte <= 0x3F;
}

}  // namespace

KeyPress::KeyPress(std::unique_ptr<terminal_charset::Decoder> characters)
    : characters_(std::move(characters))
{
}

void KeyPress::start_character(unsigned char byte)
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

void KeyPress::add(unsigned char byte)
{
    ++length_;
    switch (state_) {
    case State::start:
        if (byte == escape) {
            state_ = State::escape;
        } else {
            start_character(byte);
        }
        break;
    case State::character: {
        std::string ignored;
        const char c = static_cast<char>(byte);
        characters_->decode(&c, 1, ignored);
        if (!characters_->incomplete()) {
            state_ = State::done;
        }
        break;
    }
    case State::escape:
        if (byte == '[') {
            state_ = State::csi_first;
        } else if (byte == 'O') {
            state_ = State::ss3;
        } else if (byte == escape) {
            state_ = State::done;  // Alt with Esc
        } else {
            start_character(byte);  // Alt with a character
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
        state_ = parameter_or_intermediate(byte) && byte != '$' ? State::csi : State::done;
        break;
    case State::linux_function_key:
        state_ = State::done;
        break;
    case State::ss3:
        // ESC O P, or with parameters first where a terminal sends them so
        // (ESC O 2 P): up to a final byte.
        state_ = (byte >= '0' && byte <= '9') || byte == ';' ? State::ss3 : State::done;
        break;
    case State::done:
        break;
    }
    if (length_ >= longest_key) {
        state_ = State::done;
    }
}
