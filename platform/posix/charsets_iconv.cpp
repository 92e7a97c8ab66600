// The dynamically linked program converts the charsets other than UTF-8 with
// the C library's iconv: KOI8-R, ISO-8859-5, CP1251, GB18030, ... A charset
// it cannot load passes unchanged, and so does one that shifts between
// character sets (ISO-2022-JP, UTF-7): no terminal speaks them.

#include <errno.h>
#include <iconv.h>

#include <string>

#include "terminal_charset.h"

namespace terminal_charset {

namespace {

// iconv_open's failure, as the C library defines it.
const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);  // NOLINT(performance-no-int-to-ptr): iconv's own value
constexpr const char* characters = "UTF-32LE";               // one character, four bytes

class Converter {
public:
    Converter(const char* to, const char* from) : handle_(iconv_open(to, from)) {}
    ~Converter()
    {
        if (handle_ != no_converter) {
            iconv_close(handle_);
        }
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    bool usable() const { return handle_ != no_converter; }

    // Converts what it can of [in, in + in_left) into [out, out + out_left):
    // iconv's own result, and errno on failure.
    std::size_t convert(const char** in, std::size_t* in_left, char** out, std::size_t* out_left) const
    {
        return iconv(handle_, const_cast<char**>(in), in_left, out, out_left);
    }

    // Converts all of [in, in + size) into out, from the initial state: the
    // bytes made, or -1.
    template <std::size_t room>
    std::ptrdiff_t convert_all(const char* in, std::size_t size, char (&out)[room]) const
    {
        reset();
        char* next = out;
        std::size_t out_left = room;
        if (convert(&in, &size, &next, &out_left) == static_cast<std::size_t>(-1)) {
            return -1;
        }
        return next - out;
    }

    void reset() const { iconv(handle_, nullptr, nullptr, nullptr, nullptr); }

private:
    iconv_t handle_;
};

char32_t character_at(const char* bytes)
{
    const auto* b = reinterpret_cast<const unsigned char*>(bytes);
    return static_cast<char32_t>(b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<unsigned>(b[3]) << 24));
}

class IconvDecoder final : public Decoder {
public:
    explicit IconvDecoder(const std::string& charset) : converter_(characters, charset.c_str()) {}

    bool usable() const { return converter_.usable(); }

    void decode(const char* bytes, std::size_t size, std::string& cp866) override
    {
        pending_.append(bytes, size);
        const char* in = pending_.data();
        std::size_t in_left = pending_.size();
        while (in_left > 0) {
            char out[256];
            char* next = out;
            std::size_t out_left = sizeof out;
            const std::size_t result = converter_.convert(&in, &in_left, &next, &out_left);
            const int error = errno;
            for (const char* c = out; c + 4 <= next; c += 4) {
                last_ = character_at(c);
                cp866 += to_cp866(last_);
            }
            if (result != static_cast<std::size_t>(-1) || error == E2BIG) {
                continue;
            }
            if (error == EINVAL) {
                break;  // the bytes left start a character whose rest is still to come
            }
            cp866 += '?';  // EILSEQ: no character; go on after its first byte
            last_ = 0xFFFD;
            ++in;
            --in_left;
        }
        pending_.erase(0, pending_.size() - in_left);
    }

    bool incomplete() const override { return !pending_.empty(); }

    void finish(std::string& cp866) override
    {
        if (!pending_.empty()) {
            cp866 += '?';
            last_ = 0xFFFD;
            pending_.clear();
        }
        converter_.reset();
    }

private:
    Converter converter_;
    std::string pending_;  // the start of a character
};

class IconvCharset final : public Charset {
public:
    explicit IconvCharset(const std::string& charset) : charset_(charset), to_terminal_(charset.c_str(), characters) {}

    bool usable() const
    {
        return to_terminal_.usable() && IconvDecoder(charset_).usable() && !keeps_state() && keeps_ascii();
    }

    // Bytes 9B and 8F are, each alone, the controls U+009B and U+008F, as
    // in the ISO-8859 charsets (in EUC-JP, 8F starts a character).
    bool has_c1_controls() const override
    {
        const Converter to_characters(characters, charset_.c_str());
        for (const unsigned char control : {0x9B, 0x8F}) {
            const char byte = static_cast<char>(control);
            char out[4];
            if (to_characters.convert_all(&byte, 1, out) != 4 || character_at(out) != control) {
                return false;
            }
        }
        return true;
    }

    std::string from_cp866(const char* text, std::size_t size) const override
    {
        std::string converted;
        char character[4];
        for (std::size_t i = 0; i < size; ++i) {
            const char32_t c = cp866_character(static_cast<unsigned char>(text[i]));
            for (int b = 0; b < 4; ++b) {
                character[b] = static_cast<char>((c >> (8 * b)) & 0xFF);
            }
            char out[16];
            const std::ptrdiff_t made = to_terminal_.convert_all(character, sizeof character, out);
            if (made < 0) {
                converted += '?';  // a character the charset lacks
            } else {
                converted.append(out, static_cast<std::size_t>(made));
            }
        }
        return converted;
    }

    std::unique_ptr<Decoder> decoder() const override { return std::make_unique<IconvDecoder>(charset_); }

private:
    // Whether a character leaves the conversion in a state that it must be
    // brought back from: д (which the stateful charsets all have) shifts,
    // and the shift back is written at the end.
    bool keeps_state() const
    {
        const Converter probe(charset_.c_str(), characters);
        const char letter[4] = {0x34, 0x04, 0, 0};  // U+0434
        const char* in = letter;
        std::size_t in_left = sizeof letter;
        char out[32];
        char* next = out;
        std::size_t out_left = sizeof out;
        if (probe.convert(&in, &in_left, &next, &out_left) == static_cast<std::size_t>(-1)) {
            return false;  // a charset without д is no stateful one of these
        }
        char* before_shift = next;
        probe.convert(nullptr, nullptr, &next, &out_left);
        return next != before_shift;
    }

    // Whether ASCII text is the same bytes in the charset, both ways (each
    // character is converted from a fresh start, where a byte-order mark
    // would come again): a terminal's Enter, blank and letters are ASCII's.
    // UTF-16, UTF-32 and EBCDIC are not, and no terminal speaks them.
    bool keeps_ascii() const
    {
        std::string ascii = "\t\n\r";
        for (char c = 0x20; c < 0x7F; ++c) {
            ascii += c;
        }
        if (from_cp866(ascii.data(), ascii.size()) != ascii) {
            return false;
        }
        std::string typed;
        IconvDecoder decoder(charset_);
        decoder.decode(ascii.data(), ascii.size(), typed);
        decoder.finish(typed);
        return typed == ascii;
    }

    std::string charset_;
    Converter to_terminal_;
};

}  // namespace

std::unique_ptr<Charset> other_charset(const std::string& name)
{
    auto charset = std::make_unique<IconvCharset>(name);
    if (!charset->usable()) {
        return nullptr;  // no charset of that name, or one the C library cannot load
    }
    return charset;
}

}  // namespace terminal_charset
