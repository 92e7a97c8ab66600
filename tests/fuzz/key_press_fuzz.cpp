// Fuzzes the key grammar. Input: a byte that chooses the terminal's charset,
// then the bytes typed. They are read key after key, as the wait reads them
// (a key ends when it wants no more; here also when the bytes run out).
// Properties:
// - a key ends within its bound, a paste aside (a paste has none);
// - before the bound, no key ends on an ESC: an ESC always has the rest of
//   its sequence to come;
// - a key that ends on its own has bytes.

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_charsets.h"
#include "key_press.h"

namespace {

constexpr std::size_t bound = 32;  // the longest key, in key_press.cpp
constexpr unsigned char escape = 0x1B;

// Whether the key holds the start of a paste (ESC [ 200 ~, or with the
// eight-bit CSI 9B) within its bound: after ESCs in front (Alt) or after a
// part that an ESC cut short.
bool starts_paste(const std::uint8_t* key, std::size_t size)
{
    for (std::size_t at = 0; at < size && at < bound; ++at) {
        std::size_t next = at;
        if (key[at] == escape && at + 1 < size && key[at + 1] == '[') {
            next = at + 2;
        } else if (key[at] == 0x9B) {
            next = at + 1;
        } else {
            continue;
        }
        if (next + 4 <= size && key[next] == '2' && key[next + 1] == '0' && key[next + 2] == '0' &&
            key[next + 3] == '~') {
            return true;
        }
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size == 0) {
        return 0;
    }
    KeyPress key(fuzz_charset(data[0]));
    std::size_t start = 1;
    std::size_t length = 0;
    for (std::size_t i = 1; i < size; ++i) {
        key.add(data[i]);
        ++length;
        if (key.wants_more()) {
            if (length > bound && !starts_paste(data + start, length)) {
                std::abort();  // past the bound, and no paste
            }
            continue;
        }
        if (data[i] == escape && length < bound) {
            std::abort();  // a key ended on an ESC before its bound
        }
        key.reset();
        start = i + 1;
        length = 0;
    }
    return 0;
}
