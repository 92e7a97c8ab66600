#include "terminal_charset.h"

#include <iconv.h>
#include <langinfo.h>

#include <cctype>
#include <climits>
#include <clocale>

namespace terminal_charset {

namespace {

// The characters of code page 866 bytes 80..FF; bytes below 0x80 are ASCII.
constexpr wchar_t cp866_high[128] = {
    0x0410, 0x0411, 0x0412, 0x0413, 0x0414, 0x0415, 0x0416, 0x0417,  // 80: А Б В Г Д Е Ж З
    0x0418, 0x0419, 0x041A, 0x041B, 0x041C, 0x041D, 0x041E, 0x041F,  // 88: И Й К Л М Н О П
    0x0420, 0x0421, 0x0422, 0x0423, 0x0424, 0x0425, 0x0426, 0x0427,  // 90: Р С Т У Ф Х Ц Ч
    0x0428, 0x0429, 0x042A, 0x042B, 0x042C, 0x042D, 0x042E, 0x042F,  // 98: Ш Щ Ъ Ы Ь Э Ю Я
    0x0430, 0x0431, 0x0432, 0x0433, 0x0434, 0x0435, 0x0436, 0x0437,  // A0: а б в г д е ж з
    0x0438, 0x0439, 0x043A, 0x043B, 0x043C, 0x043D, 0x043E, 0x043F,  // A8: и й к л м н о п
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0: ░ ▒ ▓ │ ┤ ╡ ╢ ╖
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8: ╕ ╣ ║ ╗ ╝ ╜ ╛ ┐
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0: └ ┴ ┬ ├ ─ ┼ ╞ ╟
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8: ╚ ╔ ╩ ╦ ╠ ═ ╬ ╧
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0: ╨ ╤ ╥ ╙ ╘ ╒ ╓ ╫
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8: ╪ ┘ ┌ █ ▄ ▌ ▐ ▀
    0x0440, 0x0441, 0x0442, 0x0443, 0x0444, 0x0445, 0x0446, 0x0447,  // E0: р с т у ф х ц ч
    0x0448, 0x0449, 0x044A, 0x044B, 0x044C, 0x044D, 0x044E, 0x044F,  // E8: ш щ ъ ы ь э ю я
    0x0401, 0x0451, 0x0404, 0x0454, 0x0407, 0x0457, 0x040E, 0x045E,  // F0: Ё ё Є є Ї ї Ў ў
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x2116, 0x00A4, 0x25A0, 0x00A0,  // F8: ° ∙ · √ № ¤ ■ U+00A0
};

char to_cp866(wchar_t character)
{
    if (character >= 0 && character < 0x80) {
        return static_cast<char>(character);
    }
    for (int i = 0; i < 128; ++i) {
        if (cp866_high[i] == character) {
            return static_cast<char>(0x80 + i);
        }
    }
    return '?';
}

// The charset's name in upper case without '-' and '_': "IBM866", "UTF8".
std::string plain_name(const char* charset)
{
    std::string name;
    for (; *charset != '\0'; ++charset) {
        if (*charset != '-' && *charset != '_') {
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(*charset)));
        }
    }
    return name;
}

bool passes_unchanged(const std::string& charset)
{
    for (const char* same : {"IBM866", "CP866", "866", "ANSIX3.41968", "ASCII", "USASCII"}) {
        if (charset == same) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool use_locale_of_environment()
{
    if (std::setlocale(LC_CTYPE, "") == nullptr) {
        return false;
    }
    const char* charset = nl_langinfo(CODESET);
    if (passes_unchanged(plain_name(charset))) {
        return false;
    }
    // A charset that holds Cyrillic letters is one the C library converts.
    // Without them, it may be one it could not load, which leaves it ASCII
    // alone: iconv tells the two apart.
    char bytes[MB_LEN_MAX];
    std::mbstate_t state = {};
    if (std::wcrtomb(bytes, L'\u0434', &state) != static_cast<size_t>(-1)) {
        return true;
    }
    const iconv_t probe = iconv_open(charset, "WCHAR_T");
    if (probe == reinterpret_cast<iconv_t>(-1)) {
        return false;
    }
    iconv_close(probe);
    return true;
}

std::string from_cp866(const char* text, size_t size)
{
    std::string converted;
    std::mbstate_t state = {};
    char bytes[MB_LEN_MAX];
    for (size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte < 0x80) {
            converted += static_cast<char>(byte);
            continue;
        }
        const size_t count = std::wcrtomb(bytes, cp866_high[byte - 0x80], &state);
        if (count == static_cast<size_t>(-1)) {
            converted += '?';
            state = {};
        } else {
            converted.append(bytes, count);
        }
    }
    return converted;
}

void Decoder::decode(const char* bytes, size_t size, std::string& cp866)
{
    while (size > 0) {
        wchar_t character = 0;
        const size_t count = std::mbrtowc(&character, bytes, size, &state_);
        if (count == static_cast<size_t>(-2)) {
            // The piece ends inside a character; its bytes are in state_.
            incomplete_ = true;
            return;
        }
        const bool carried = incomplete_;
        incomplete_ = false;
        if (count == static_cast<size_t>(-1)) {
            cp866 += '?';
            state_ = {};
            // The bytes carried over from the last piece are the bad ones:
            // this piece starts afresh. Otherwise the first byte is bad.
            if (!carried) {
                ++bytes;
                --size;
            }
            continue;
        }
        cp866 += to_cp866(character);
        const size_t used = count == 0 ? 1 : count;  // 0: a NUL character
        bytes += used;
        size -= used;
    }
}

void Decoder::finish(std::string& cp866)
{
    if (incomplete_) {
        cp866 += '?';
        incomplete_ = false;
    }
    state_ = {};
}

}  // namespace terminal_charset
