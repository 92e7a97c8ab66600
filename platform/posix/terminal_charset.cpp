#include "terminal_charset.h"

#include <langinfo.h>

#include <algorithm>
#include <cctype>
#include <clocale>
#include <cstdlib>

#include "code_pages.h"
#include "utf8.h"

namespace terminal_charset {

namespace {

// The charset's name in upper case without '-' and '_': "IBM866", "UTF8".
std::string plain_name(const std::string& charset)
{
    std::string name;
    for (const char c : charset) {
        if (c != '-' && c != '_') {
            name += static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
        }
    }
    return name;
}

bool passes_unchanged(const std::string& plain)
{
    for (const char* same : {"", "IBM866", "CP866", "866", "CSIBM866", "ANSIX3.41968", "ASCII", "USASCII"}) {
        if (plain == same) {
            return true;
        }
    }
    return false;
}

constexpr char32_t no_character_sign = 0xFFFD;  // what a terminal shows for bytes that are no character

void append_utf8(char32_t character, std::string& text)
{
    if (character < 0x80) {
        text += static_cast<char>(character);
    } else if (character < 0x800) {
        text += static_cast<char>(0xC0 | (character >> 6));
        text += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        text += static_cast<char>(0xE0 | (character >> 12));
        text += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (character & 0x3F));
    }
}

// UTF-8 typed text.
class Utf8Decoder final : public Decoder {
public:
    void decode(const char* bytes, std::size_t size, std::string& cp866) override
    {
        for (std::size_t i = 0; i < size; ++i) {
            const auto byte = static_cast<unsigned char>(bytes[i]);
            utf8::Step step = reader_.add(byte);
            if (step == utf8::Step::cut_short) {
                no_character(cp866);  // what came before it; this byte starts afresh
                step = reader_.add(byte);
            }
            if (step == utf8::Step::character) {
                last_ = reader_.character();
                cp866 += to_cp866(last_);
            } else if (step == utf8::Step::none) {
                no_character(cp866);
            }
        }
    }

    bool incomplete() const override { return reader_.inside(); }

    void finish(std::string& cp866) override
    {
        if (reader_.inside()) {
            no_character(cp866);
            reader_.reset();
        }
    }

private:
    void no_character(std::string& cp866)
    {
        cp866 += '?';
        last_ = no_character_sign;
    }

    utf8::Reader reader_;
};

class Utf8 final : public Charset {
public:
    std::string from_cp866(const char* text, std::size_t size) const override
    {
        std::string converted;
        converted.reserve(size * 2);
        for (std::size_t i = 0; i < size; ++i) {
            append_utf8(cp866_character(static_cast<unsigned char>(text[i])), converted);
        }
        return converted;
    }

    std::unique_ptr<Decoder> decoder() const override { return std::make_unique<Utf8Decoder>(); }
};

bool small_letters(const std::string& text, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to; ++i) {
        if (text[i] < 'a' || text[i] > 'z') {
            return false;
        }
    }
    return true;
}

// Whether the value has the form of a locale's name that names no charset:
// a language of two or three small letters, then perhaps a territory ("_DE",
// "_419") and a modifier ("@euro"), as "de", "de_DE" or "sr_RS@latin". A
// charset's name alone ("UTF-8", "utf8", "KOI8-R") has no such form.
bool locale_name_without_charset(const std::string& name)
{
    const std::size_t end = std::min(name.find('@'), name.size());
    const std::size_t underscore = std::min(name.find('_'), end);
    if (underscore < 2 || underscore > 3 || !small_letters(name, 0, underscore)) {
        return false;
    }
    if (underscore == end) {
        return true;
    }
    const std::size_t territory = end - underscore - 1;
    if (territory < 2 || territory > 3) {
        return false;
    }
    for (std::size_t i = underscore + 1; i < end; ++i) {
        if (std::isalnum(static_cast<unsigned char>(name[i])) == 0) {
            return false;
        }
    }
    return true;
}

const char* first_non_empty(std::initializer_list<const char*> variables)
{
    for (const char* variable : variables) {
        const char* value = std::getenv(variable);
        if (value != nullptr && *value != '\0') {
            return value;
        }
    }
    return "";
}

}  // namespace

char32_t cp866_character(unsigned char byte)
{
    return byte < 0x80 ? byte : static_cast<char32_t>(code_pages::cp866_high[byte - 0x80]);
}

char to_cp866(char32_t character)
{
    const int byte = code_pages::byte_of(code_pages::cp866_high, character);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

int columns(char32_t character)
{
    // Marks that join the character before them, and the characters of no
    // width.
    static constexpr Range joining[] = {
        {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A},   {0x064B, 0x065F},
        {0x0E31, 0x0E31}, {0x0E34, 0x0E3A}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF},   {0x200B, 0x200F},
        {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F}, {0xE0100, 0xE01EF},
    };
    // The wide and full-width characters of East Asia, and the pictographs.
    static constexpr Range wide[] = {
        {0x1100, 0x115F}, {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
        {0xA000, 0xA4CF}, {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},   {0xFE30, 0xFE4F},   {0xFF00, 0xFF60},
        {0xFFE0, 0xFFE6}, {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
    };
    if (character < 0x20 || (character >= 0x7F && character < 0xA0)) {
        return 0;
    }
    if (in_ranges(joining, character)) {
        return 0;
    }
    return in_ranges(wide, character) ? 2 : 1;
}

std::string charset_of_environment()
{
    // The C and POSIX locales say nothing of the terminal, and no terminal of
    // today speaks plain ASCII: there, as where nothing is set, it is taken to
    // speak UTF-8.
    constexpr const char* c_locale_terminal = "UTF-8";
    // The locale is taken for as long as it takes to ask it (a locale object
    // of its own, newlocale, tells the statically linked program nothing).
    const std::string before = std::setlocale(LC_CTYPE, nullptr);
    if (const char* in_effect = std::setlocale(LC_CTYPE, ""); in_effect != nullptr) {
        const std::string locale = in_effect;
        std::string charset = nl_langinfo(CODESET);
        (void)std::setlocale(LC_CTYPE, before.c_str());  // the locale it was, so one there is
        return locale == "C" || locale == "POSIX" ? c_locale_terminal : charset;
    }
    // A locale the system does not have: the name still tells the charset.
    const std::string name = first_non_empty({"LC_ALL", "LC_CTYPE", "LANG"});
    const std::size_t dot = name.find('.');
    if (dot == std::string::npos && locale_name_without_charset(name)) {
        return c_locale_terminal;  // a language (and territory) alone: the C locale's charset
    }
    const std::size_t start = dot == std::string::npos ? 0 : dot + 1;
    return name.substr(start, name.find('@', start) - start);
}

std::unique_ptr<Charset> charset_for(const std::string& name)
{
    const std::string plain = plain_name(name);
    if (plain == "UTF8") {
        return std::make_unique<Utf8>();
    }
    if (passes_unchanged(plain)) {
        return nullptr;
    }
    return other_charset(name);
}

const Charset* of_environment()
{
    static const std::unique_ptr<Charset> charset = charset_for(charset_of_environment());
    return charset.get();
}

}  // namespace terminal_charset
