// Feeds the same bytes to the key grammar and to the grammar as it was before
// it was written in two layers (previous_key_press.cpp), cut into reads at
// the places the input chooses, and finds any difference in what either says
// at any byte: whether the key wants more, how long to wait for it, how many
// bytes may be read at once, and whether it is a key press. A pause (nothing
// more came) is tried where the input says, as the wait tells the grammar.
//
// Input: a byte that chooses the terminal's charset, then pairs of bytes: a
// control byte and a byte of input. The control byte's low bits say how many
// bytes the read takes at most (as the grammar allows); its high bit, that
// nothing more comes before this byte (no_more).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

#include "fuzz_charsets.h"
#include "key_press.h"
#include "previous_key_press.h"

namespace {

void same(bool equal, const char* what, std::size_t at)
{
    if (!equal) {
        std::fprintf(stderr, "the two grammars differ in %s at byte %zu\n", what, at);
        std::abort();
    }
}

void compare(const KeyPress& now, const PreviousKeyPress& before, std::size_t at)
{
    same(now.wants_more() == before.wants_more(), "wants_more", at);
    if (now.wants_more()) {
        same(now.patience_ms() == before.patience_ms(), "patience_ms", at);
        same(now.safe_to_read() == before.safe_to_read(), "safe_to_read", at);
    }
    same(now.is_key() == before.is_key(), "is_key", at);
}

}  // namespace

static_assert(rest_of_key_ms == previous_rest_of_key_ms && reply_burst_ms == previous_reply_burst_ms &&
              longest_key == previous_longest_key && longest_reply == previous_longest_reply);

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1) {
        return 0;
    }
    const terminal_charset::Charset* charset = fuzz_charset(data[0]);
    KeyPress now(charset);
    PreviousKeyPress before(charset);
    std::size_t read_left = 0;  // bytes of the current read still to come
    for (std::size_t i = 1; i + 1 < size; i += 2) {
        const std::uint8_t control = data[i];
        const std::uint8_t byte = data[i + 1];
        if (!now.wants_more()) {
            now.reset();
            before.reset();
            read_left = 0;
        } else if (read_left == 0 && (control & 0x80) != 0) {
            now.no_more();
            before.no_more();
            compare(now, before, i);
            now.reset();
            before.reset();
        }
        if (read_left == 0) {
            const std::size_t allowed = now.safe_to_read();
            read_left = 1 + (control & 0x7F) % (allowed == 0 ? 1 : allowed);
        }
        now.add(byte);
        before.add(byte);
        --read_left;
        compare(now, before, i);
    }
    if (now.wants_more()) {
        now.no_more();
        before.no_more();
        compare(now, before, size);
    }
    return 0;
}
