// Fuzzes the key grammar. Input: a byte that chooses the terminal's charset,
// a byte that chooses the mode, then bytes.
//
// Bytes as typed (mode byte below 80): read key after key, as the wait reads
// them, all arriving at once (a key ends when it wants no more; here also
// when the bytes run out). Properties:
// - a key ends within its bound (a reply within a reply's), unless it holds
//   the start of a control string, which has none;
// - before its bound, no key ends on an ESC: an ESC always has the rest of
//   its sequence to come;
// - a key that ends on its own has bytes.
//
// A made input (mode byte 80 or above): a control string or a reply with the
// bytes for its text, whatever their length, then a letter. Properties: the
// string or reply is taken whole and is no key press, so the wait goes on;
// the letter after it is a key of its own.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_charsets.h"
#include "key_grammar.h"

namespace {

constexpr unsigned char escape = 0x1B;

// Whether the key holds, within the reply bound, the start of a control
// string (ESC and ] P X ^ _, or an eight-bit introducer), which has no bound.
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
    }
    return false;
}

void typed(const terminal_charset::Charset* charset, const std::uint8_t* data, std::size_t size)
{
    KeyGrammar key(charset);
    std::size_t start = 0;
    std::size_t length = 0;
    std::size_t i = 0;
    while (i < size) {
        key.add(data[i++]);
        ++length;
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

// The text bytes as a string's text, printable: none of them ends it or
// cuts it short.
std::string text_of(const std::uint8_t* data, std::size_t size)
{
    std::string text;
    for (std::size_t i = 0; i < size; ++i) {
        text += static_cast<char>(0x20 + data[i] % 0x5F);
    }
    return text;
}

void made(const terminal_charset::Charset* charset, unsigned kind, const std::uint8_t* data, std::size_t size)
{
    std::string input;
    switch (kind % 6) {
    case 0:
        input = "\x1b]11;" + text_of(data, size) + "\x1b\\";
        break;
    case 1:
        input = "\x1b]52;" + text_of(data, size) + "\x07";
        break;
    case 2:
        input = "\x1bP1" + text_of(data, size) + "\x1b\\";
        break;
    case 3:
        input = "\x1b_" + text_of(data, size) + "\x1b\\";
        break;
    case 4:
        input = "\x1b^" + text_of(data, size) + "\x1b\\";
        break;
    default: {
        // A reply: parameters after a private marker, as long as real ones.
        std::string parameters;
        for (std::size_t i = 0; i < size && parameters.size() < longest_reply - 4; ++i) {
            parameters += "0123456789;"[data[i] % 11];
        }
        input = "\x1b[?" + parameters + "c";
        break;
    }
    }
    KeyGrammar key(charset);
    for (std::size_t i = 0; i < input.size(); ++i) {
        if (i > 0 && !key.wants_more()) {
            std::abort();  // ended before its end
        }
        key.add(static_cast<unsigned char>(input[i]));
    }
    if (key.wants_more() || key.is_key()) {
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
