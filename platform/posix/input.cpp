#include "input.h"

#include <cerrno>
#include <string_view>

#include "shared_numbers.h"
#include "terminal_io.h"

namespace {

constexpr std::string_view start_mark = "\x1b[200~";
constexpr std::string_view end_mark = "\x1b[201~";
constexpr unsigned char eight_bit_csi = 0x9B;

}  // namespace

// How much of the mark the byte makes matched, after matched bytes of it:
// 0 where it goes on no mark.
std::size_t Input::matches(std::string_view mark, std::size_t matched, unsigned char byte) const
{
    if (static_cast<unsigned char>(mark[matched]) == byte) {
        return matched + 1;
    }
    if (matched == 0 && c1_controls_ && byte == eight_bit_csi) {
        return 2;  // as ESC [
    }
    return 0;
}

// A byte given back first, or one read.
Input::Read Input::read_byte(int within_ms, unsigned char& byte)
{
    if (!pending_.empty()) {
        byte = static_cast<unsigned char>(pending_[0]);
        pending_.erase(0, 1);
        return Read::byte;
    }
    if (ended_) {
        return Read::end;
    }
    errno = 0;  // a wait that runs out says nothing of why
    const ssize_t count = read_waiting(fd_, &byte, 1, within_ms, true);
    if (count == 1) {
        return Read::byte;
    }
    if (count < 0 && errno == EINTR) {
        return Read::interrupted;
    }
    if (count < 0 && errno == 0) {
        return Read::timeout;
    }
    ended_ = true;
    return Read::end;
}

Input::Event Input::next(int within_ms, unsigned char& byte, bool literal)
{
    for (;;) {
        if (!pasted_.empty()) {
            byte = static_cast<unsigned char>(pasted_[0]);
            pasted_.erase(0, 1);
            return Event::pasted;
        }
        if (between_) {
            const Event event = between_pieces();
            if (event != Event::paste_start) {
                return event;
            }
        } else if (in_paste_) {
            const Event event = pasting();
            if (event != Event::pasted) {
                return event;
            }
        } else if (pending_.empty() && quiet_after_pending_) {
            quiet_after_pending_ = false;
            return Event::quiet;
        } else {
            return typed(within_ms, byte, literal);
        }
    }
}

// A byte typed. One that may begin a paste's start mark is held with what
// follows it, as long as the rest of a key may take, until it is clear
// whether they are the mark; if not, they are given as typed.
Input::Event Input::typed(int within_ms, unsigned char& byte, bool literal)
{
    switch (read_byte(within_ms, byte)) {
    case Read::byte:
        break;
    case Read::timeout:
        return Event::quiet;
    case Read::interrupted:
        return Event::interrupted;
    case Read::end:
        return Event::end;
    }
    const std::size_t matched = literal ? 0 : matches(start_mark, 0, byte);
    if (matched == 0) {
        return Event::typed;
    }
    std::string held(1, static_cast<char>(byte));
    Read stopped;
    if (rest_of_start_mark(held, matched, rest_of_key_ms, stopped)) {
        in_paste_ = true;
        return Event::paste_start;
    }
    if (stopped == Read::interrupted) {
        pending_.insert(0, held);
        return Event::interrupted;
    }
    quiet_after_pending_ = stopped == Read::timeout;
    byte = static_cast<unsigned char>(held[0]);
    pending_.insert(0, held, 1);
    return Event::typed;
}

// Reads on, each byte within patience_ms, after held, which matches the
// start mark as far as matched: true once it is whole; otherwise held has
// what was read, and stopped says why it stopped.
bool Input::rest_of_start_mark(std::string& held, std::size_t matched, int patience_ms, Read& stopped)
{
    for (;;) {
        unsigned char byte = 0;
        stopped = read_byte(patience_ms, byte);
        if (stopped != Read::byte) {
            return false;
        }
        held += static_cast<char>(byte);
        matched = matches(start_mark, matched, byte);
        if (matched == 0) {
            return false;
        }
        if (matched == start_mark.size()) {
            return true;
        }
    }
}

// Inside a paste: reads as many of its bytes as cannot pass its end mark;
// the mark is held until it is whole or found to be text. pasted where the
// bytes were taken.
Input::Event Input::pasting()
{
    // The eight-bit form of the end mark is a byte shorter.
    const std::size_t size = end_mark.size() - matched_ - (c1_controls_ && matched_ == 0 ? 1 : 0);
    char bytes[end_mark.size()];
    std::size_t count = 0;
    while (count < size && !pending_.empty()) {
        bytes[count++] = pending_[0];
        pending_.erase(0, 1);
    }
    if (count == 0 && !ended_) {
        errno = 0;
        const ssize_t got = read_waiting(fd_, bytes, size, -1, true);
        if (got < 0 && errno == EINTR) {
            return Event::interrupted;
        }
        if (got > 0) {
            count = static_cast<std::size_t>(got);
        } else {
            ended_ = true;
        }
    }
    if (count == 0) {
        in_paste_ = false;
        held_.clear();
        matched_ = 0;
        return Event::end;  // the paste is cut short with the input
    }
    for (std::size_t i = 0; i < count; ++i) {
        const auto next_byte = static_cast<unsigned char>(bytes[i]);
        std::size_t further = matches(end_mark, matched_, next_byte);
        if (further == 0 && matched_ > 0) {
            pasted_ += held_;  // no mark after all: text
            held_.clear();
            further = matches(end_mark, 0, next_byte);
        }
        matched_ = further;
        if (matched_ == 0) {
            pasted_ += static_cast<char>(next_byte);
        } else if (matched_ < end_mark.size()) {
            held_ += static_cast<char>(next_byte);
        } else {
            held_.clear();
            matched_ = 0;
            between_ = true;
            pending_.insert(0, bytes + i + 1, count - i - 1);
            break;
        }
    }
    return Event::pasted;
}

// After a paste's end mark: a paste that starts again within paste_quiet_ms
// is its next piece (paste_start); anything else is typed after the paste.
Input::Event Input::between_pieces()
{
    std::string held;
    Read stopped;
    if (rest_of_start_mark(held, 0, paste_quiet_ms, stopped)) {
        between_ = false;
        return Event::paste_start;  // the same paste goes on
    }
    pending_.insert(0, held);
    if (stopped == Read::interrupted) {
        return Event::interrupted;
    }
    quiet_after_pending_ = stopped == Read::timeout && !held.empty();
    between_ = false;
    in_paste_ = false;
    return Event::paste_end;
}
