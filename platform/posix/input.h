#ifndef INPUT_H
#define INPUT_H

// A terminal's input as the user gives it: bytes typed, and pastes between
// ESC [ 200 ~ and ESC [ 201 ~ (9B for ESC [ where 80..9F are controls); a
// paste that starts again within paste_quiet_ms of its end is the same one.
// Bytes are read one at a time while typing, never past a paste's end; what
// was read to see whether it is a mark and is none is given as typed.

#include <cstddef>
#include <string>
#include <string_view>

class Input {
public:
    enum class Event {
        typed,        // the byte was typed
        paste_start,  // a paste begins; its bytes come next
        pasted,       // the byte is part of a paste
        paste_end,    // the paste is over
        quiet,        // nothing came in time
        interrupted,  // a signal's handler ran
        end,          // the end of input, or a terminal that is gone
    };

    // c1_controls: whether the terminal's charset takes bytes 80..9F for
    // controls.
    Input(int fd, bool c1_controls) : fd_(fd), c1_controls_(c1_controls) {}

    // The next event within within_ms (-1: as long as it takes); byte is set
    // for typed and pasted. An ESC is held up to rest_of_key_ms for a mark;
    // where none followed, quiet comes after it. literal: the next byte
    // typed is taken as it is, even the start of a mark.
    Event next(int within_ms, unsigned char& byte, bool literal = false);

    // Whether bytes were read that no event has given yet.
    bool holds_bytes() const { return !pending_.empty(); }

    // Forgets the bytes read and not given yet.
    void forget()
    {
        pending_.clear();
        quiet_after_pending_ = false;
    }

private:
    enum class Read { byte, timeout, interrupted, end };
    Read read_byte(int within_ms, unsigned char& byte);
    Event typed(int within_ms, unsigned char& byte, bool literal);
    bool rest_of_start_mark(std::string& held, std::size_t matched, int patience_ms, Read& stopped);
    Event pasting();
    Event between_pieces();
    std::size_t matches(std::string_view mark, std::size_t matched, unsigned char byte) const;

    int fd_;
    bool c1_controls_;
    bool in_paste_ = false;
    bool between_ = false;  // a paste's end mark seen: another piece may follow
    bool ended_ = false;
    bool quiet_after_pending_ = false;
    std::string pending_;      // read, given as typed next
    std::string pasted_;       // of a paste, given next
    std::size_t matched_ = 0;  // of the paste's end mark, held in held_
    std::string held_;
};

#endif
