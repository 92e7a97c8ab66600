// The key grammar against the grammar it was rewritten from (old_key_press),
// byte for byte: after every byte, and after the end of input, both say the
// same of whether the key wants more, how long to wait, how many bytes may
// be read at once and whether it is a key. Input: a byte that chooses the
// terminal's charset, then bytes, each followed in the input by a byte whose
// low bit says whether the next byte comes in time (1) or nothing more does
// (0: no_more, then reset for the next key).

#include <cstddef>
#include <cstdint>
#include <cstdlib>

#include "fuzz_charsets.h"
#include "key_press.h"
#include "old_key_press.h"

namespace {

void same(const KeyPress& key, const OldKeyPress& old)
{
    if (key.wants_more() != old.wants_more()) {
        std::abort();
    }
    if (key.is_key() != old.is_key()) {
        std::abort();
    }
    if (key.wants_more() && (key.patience_ms() != old.patience_ms() || key.safe_to_read() != old.safe_to_read())) {
        std::abort();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const terminal_charset::Charset* charset = fuzz_charset(data[0]);
    KeyPress key(charset);
    OldKeyPress old(charset);
    for (std::size_t i = 1; i < size; i += 2) {
        key.add(data[i]);
        old.add(data[i]);
        same(key, old);
        const bool in_time = i + 1 >= size || (data[i + 1] & 1) != 0;
        if (!key.wants_more() || !in_time) {
            key.no_more();
            old.no_more();
            same(key, old);
            key.reset();
            old.reset();
        }
    }
    key.no_more();
    old.no_more();
    same(key, old);
    return 0;
}
