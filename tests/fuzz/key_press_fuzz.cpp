// Fuzzes the key grammar. Input: a byte that chooses the terminal's charset,
// a byte that chooses the mode, then bytes.
//
// Bytes as typed (mode byte below 80): read key after key, as the wait reads
// them, all arriving at once, each read as many bytes as the key says it may
// take (a key ends when it wants no more; here also when the bytes run out).
// Properties:
// - a key never ends inside a read: before the last byte of it;
// - a key ends within its bound (a reply within a reply's), unless it holds
//   the start of a paste or of a control string, which have none;
// - before its bound, no key ends on an ESC: an ESC always has the rest of
//   its sequence to come;
// - a key that ends on its own has bytes.
//
// A made input (mode byte 80 or above): a control string, a reply or a paste
// with the bytes for its text, whatever their length, then a letter.
// Properties: the string or reply is taken whole and is no key press, so the
// wait goes on; the paste is taken whole as one key press; the letter after
// either is a key of its own.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_charsets.h"
#include "key_press.h"

namespace {

constexpr unsigned char escape = 0x1B;

// Whether the key holds, within the reply bound, the start of something
// that has no bound: a paste (ESC [ 200 ~, or with the eight-bit CSI 9B) or
// a control string (ESC and ] P X ^ _, or an eight-bit introducer).
bool starts_unbounded(const std::uint8_t* key, std::size_t size)
{
    for (std::size_t at = 0; at < size && at < longest_reply; ++at) {
        const std::uint8_t next = at + 1 < size ? key[at + 1] : 0;
        if (key[at] == escape && (next == ']' || next == 'P' || next == 'X' || next == '^' || next == '_')) {
            return true;
        }
        if (key[at] == 0x90 || key[at] == 0x98 || key[at] == 0x9D || key[at] == 0x9E || key[at] == 0x9F) {
            return true;
        }
        std::size_t parameters = 0;
        if (key[at] == escape && next == '[') {
            parameters = at + 2;
        } else if (key[at] == 0x9B) {
            parameters = at + 1;
        } else {
            continue;
        }
        if (parameters + 4 <= size && key[parameters] == '2' && key[parameters + 1] == '0' &&
            key[parameters + 2] == '0' && key[parameters + 3] == '~') {
            return true;
        }
    }
    return false;
}

void typed(const terminal_charset::Charset* charset, const std::uint8_t* data, std::size_t size)
{
    KeyPress key(charset);
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t i = 0;
    while (i < size) {
        const std::size_t read = length == 0 ? 1 : key.safe_to_read();
        for (std::size_t j = 0; j < read && i < size; ++j, ++i) {
            if (j > 0 && !key.wants_more()) {
                std::abort();  // the key ended inside a read
            }
            key.add(data[i]);
            ++length;
        }
        if (key.wants_more()) {
            const std::size_t bound = key.is_key() ? longest_key : longest_reply;
            if (length > bound && !starts_unbounded(data + start, length)) {
                std::abort();  // past the bound, with nothing unbounded in it
            }
            continue;
        }
        if (data[i - 1] == escape && length < longest_key) {
            std::abort();  // a key ended on an ESC before its bound
        }
        key.reset();
        start = i;
        length = 0;
    }
}

// The text bytes as a string's or a paste's text: none of them ends it or
// cuts it short. Control strings take printable bytes; a paste anything but
// ESC (and the eight-bit CSI where it is one).
std::string text_of(const std::uint8_t* data, std::size_t size, bool printable)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        unsigned char byte = data[i];
        if (printable) {
            byte = static_cast<unsigned char>(0x20 + byte % 0x5F);
        } else if (byte == escape || byte == 0x9B) {
            byte = 'e';
        }
        text += static_cast<char>(byte);
    }
    return text;
}

void made(const terminal_charset::Charset* charset, unsigned kind, const std::uint8_t* data, std::size_t size)
{
    std::string input;
    bool key_press = false;
    switch (kind % 7) {
    case 0:
        input = "\x1b]11;" + text_of(data, size, true) + "\x1b\\";
        break;
    case 1:
        input = "\x1b]52;" + text_of(data, size, true) + "\x07";
        break;
    case 2:
        input = "\x1bP1" + text_of(data, size, true) + "\x1b\\";
        break;
    case 3:
        input = "\x1b_" + text_of(data, size, true) + "\x1b\\";
        break;
    case 4:
        input = "\x1b^" + text_of(data, size, true) + "\x1b\\";
        break;
    case 5: {
        // A reply: parameters after a private marker, as long as real ones.
        std::string parameters;
        for (std::size_t i = 0; i < size && parameters.size() < longest_reply - 4; ++i) {
            parameters += "0123456789;"[data[i] % 11];
        }
        input = "\x1b[?" + parameters + "c";
        break;
    }
    default:
        input = "\x1b[200~" + text_of(data, size, false) + "\x1b[201~";
        key_press = true;
        break;
    }
    KeyPress key(charset);
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (i > 0 && !key.wants_more()) {
            std::abort();  // ended before its end
        }
        key.add(static_cast<unsigned char>(input[i]));
    }
    if (key.wants_more() || key.is_key() != key_press) {
        std::abort();  // not taken whole, or a string or reply taken for a key press
    }
    key.reset();
    key.add('x');
    if (key.wants_more() || !key.is_key()) {
        std::abort();  // the letter after it is no key of its own
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const terminal_charset::Charset* charset = fuzz_charset(data[0]);
    if (data[1] < 0x80) {
        typed(charset, data + 2, size - 2);
    } else {
        made(charset, data[1], data + 2, size - 2);
    }
    return 0;
}
