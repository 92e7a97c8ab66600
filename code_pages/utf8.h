#ifndef UTF8_H
#define UTF8_H

// UTF-8 (code page 65001), read one byte at a time: the one step that both
// the texts made as the program compiles (src/windows_1251.h) and the
// terminal's typing (platform/posix/terminal_charset.cpp) are read with.
// Overlong forms, surrogates and what lies beyond U+10FFFF are no
// characters.

namespace utf8 {

// What a byte makes of the character being read.
enum class Step {
    more,       // the character goes on
    character,  // it is whole: Reader::character()
    none,       // the byte is no character, nor the start of one
    cut_short,  // the character before was cut short by this byte, which is not
                // taken: give it again
};

class Reader {
public:
    constexpr Step add(unsigned char byte)
    {
        if (left_ > 0) {
            if (byte < low_ || byte > high_) {
                left_ = 0;
                return Step::cut_short;
            }
            character_ = (character_ << 6) | (byte & 0x3Fu);
            low_ = 0x80;
            high_ = 0xBF;
            return --left_ == 0 ? Step::character : Step::more;
        }
        low_ = 0x80;
        high_ = 0xBF;
        if (byte < 0x80) {
            character_ = byte;
            return Step::character;
        }
        if (byte >= 0xC2 && byte <= 0xDF) {
            begin(byte & 0x1Fu, 1);
        } else if (byte >= 0xE0 && byte <= 0xEF) {
            begin(byte & 0x0Fu, 2);
            if (byte == 0xE0) {
                low_ = 0xA0;  // shorter forms are overlong
            } else if (byte == 0xED) {
                high_ = 0x9F;  // D800..DFFF are surrogates
            }
        } else if (byte >= 0xF0 && byte <= 0xF4) {
            begin(byte & 0x07u, 3);
            if (byte == 0xF0) {
                low_ = 0x90;
            } else if (byte == 0xF4) {
                high_ = 0x8F;  // up to U+10FFFF
            }
        } else {
            return Step::none;  // a continuation byte alone, or a byte no character starts with
        }
        return Step::more;
    }

    // The character the last byte made whole.
    constexpr char32_t character() const { return character_; }

    // Whether the bytes so far end inside a character.
    constexpr bool inside() const { return left_ > 0; }

    // Forgets a character begun.
    constexpr void reset() { left_ = 0; }

private:
    constexpr void begin(char32_t bits, int continuation_bytes)
    {
        character_ = bits;
        left_ = continuation_bytes;
    }

    char32_t character_ = 0;
    int left_ = 0;              // continuation bytes still to come
    unsigned char low_ = 0x80;  // the range of the next continuation byte
    unsigned char high_ = 0xBF;
};

}  // namespace utf8

#endif
