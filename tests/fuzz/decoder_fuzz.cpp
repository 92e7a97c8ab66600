// Fuzzes the decoders of typed text. Input: a byte that chooses the charset,
// a byte that seeds where the text is split, then the text. Properties:
// - the code page 866 text is the same for the text fed whole, byte by byte
//   and in pieces;
// - for UTF-8, it is what a reference built on iconv gives under the
//   program's rule: a character code page 866 lacks is '?', and so is each
//   maximal part of the bytes that is no character.

#include <iconv.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_charsets.h"
#include "terminal_charset.h"

namespace {

std::string decoded(const terminal_charset::Charset& charset, const std::uint8_t* text, std::size_t size,
                    std::size_t piece_seed)
{
    const auto decoder = charset.decoder();
    std::string cp866;
    std::size_t at = 0;
    while (at < size) {
        // piece_seed 0: whole; 1: byte by byte; else pieces of varying size.
        std::size_t piece = piece_seed == 0 ? size : piece_seed == 1 ? 1 : 1 + (at * 7 + piece_seed) % 9;
        piece = piece > size - at ? size - at : piece;
        decoder->decode(reinterpret_cast<const char*>(text + at), piece, cp866);
        at += piece;
    }
    decoder->finish(cp866);
    return cp866;
}

enum class Taken { character, incomplete, no_character };

// What iconv makes of exactly these bytes, from a fresh state.
Taken iconv_takes(iconv_t to_utf32, const std::string& bytes, char32_t& character)
{
    iconv(to_utf32, nullptr, nullptr, nullptr, nullptr);
    char* in = const_cast<char*>(bytes.data());
    std::size_t in_left = bytes.size();
    unsigned char out[8];
    char* next = reinterpret_cast<char*>(out);
    std::size_t out_left = sizeof out;
    if (iconv(to_utf32, &in, &in_left, &next, &out_left) != static_cast<std::size_t>(-1)) {
        if (next != reinterpret_cast<char*>(out) + 4) {
            return Taken::no_character;  // more than one character
        }
        character =
            static_cast<char32_t>(out[0] | (out[1] << 8) | (out[2] << 16) | (static_cast<std::uint32_t>(out[3]) << 24));
        return Taken::character;
    }
    return errno == EINVAL ? Taken::incomplete : Taken::no_character;
}

// Whether some continuation bytes make the bytes a character: iconv may call
// bytes incomplete that no continuation can mend, so this is tried out.
bool can_become_a_character(iconv_t to_utf32, const std::string& bytes, int more)
{
    if (more == 0) {
        return false;
    }
    char32_t ignored = 0;
    // Each range a continuation byte may have to lie in (Unicode's table of
    // well-formed UTF-8: 80..BF, A0..BF, 80..9F, 90..BF, 80..8F) holds one of
    // these, its ends: trying them answers as trying every byte would.
    for (const int byte : {0x80, 0x8F, 0x90, 0x9F, 0xA0, 0xBF}) {
        const std::string longer = bytes + static_cast<char>(byte);
        const Taken taken = iconv_takes(to_utf32, longer, ignored);
        if (taken == Taken::character ||
            (taken == Taken::incomplete && can_become_a_character(to_utf32, longer, more - 1))) {
            return true;
        }
    }
    return false;
}

// The character at the start, and its length; or a length of 0 with the
// length of the maximal part that is no character in ill_formed; or -1 when
// the end cuts a character short.
int reference_character(iconv_t to_utf32, const std::uint8_t* text, std::size_t size, char32_t& character,
                        std::size_t& ill_formed)
{
    const std::string bytes(reinterpret_cast<const char*>(text), size < 4 ? size : 4);
    ill_formed = 1;
    for (std::size_t length = 1; length <= bytes.size(); ++length) {
        const std::string start = bytes.substr(0, length);
        const Taken taken = iconv_takes(to_utf32, start, character);
        if (taken == Taken::character) {
            return static_cast<int>(length);
        }
        if (taken == Taken::no_character || !can_become_a_character(to_utf32, start, 3)) {
            return 0;
        }
        ill_formed = length;
    }
    return -1;
}

std::string reference_utf8(const std::uint8_t* text, std::size_t size)
{
    static const iconv_t to_utf32 = iconv_open("UTF-32LE", "UTF-8");
    std::string cp866;
    std::size_t at = 0;
    while (at < size) {
        char32_t character = 0;
        std::size_t ill_formed = 0;
        const int length = reference_character(to_utf32, text + at, size - at, character, ill_formed);
        if (length < 0) {
            cp866 += '?';  // cut short by the end
            break;
        }
        if (length == 0) {
            cp866 += '?';
            at += ill_formed;
            continue;
        }
        cp866 += terminal_charset::to_cp866(character);
        at += static_cast<std::size_t>(length);
    }
    return cp866;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) {
        return 0;
    }
    const terminal_charset::Charset* charset = fuzz_charset(data[0]);
    if (charset == nullptr) {
        return 0;  // bytes unchanged: nothing to decode
    }
    const std::size_t seed = data[1];
    const std::uint8_t* text = data + 2;
    const std::size_t length = size - 2;
    const std::string whole = decoded(*charset, text, length, 0);
    if (decoded(*charset, text, length, 1) != whole || decoded(*charset, text, length, 2 + seed) != whole) {
        std::abort();  // the pieces changed what was decoded
    }
    if (std::string(fuzz_charset_name(data[0])) == "UTF-8" && reference_utf8(text, length) != whole) {
        std::abort();  // not what iconv makes of the UTF-8
    }
    return 0;
}
