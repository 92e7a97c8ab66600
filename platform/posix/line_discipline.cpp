#include "line_discipline.h"

#include <unistd.h>

#include <string_view>

namespace {

constexpr unsigned char form_feed = 0x0C;  // Ctrl+L
constexpr int tab_width = 8;

// An ASCII control, as ECHOCTL shows it (^X); a tab is shown as it is, and
// so is a line end that ends the line.
bool shown_as_control(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t') || byte == 0x7F;
}

}  // namespace

LineDiscipline::LineDiscipline(const struct termios& settings, const terminal_charset::Charset* charset,
                               std::size_t bound, int column)
    : settings_(settings), charset_(charset), decoder_(charset != nullptr ? charset->decoder() : nullptr),
      bound_(bound), column_(column), prompt_column_(column)
{
}

void LineDiscipline::no_more()
{
    flush_partial();
    ended_ = true;
}

std::string LineDiscipline::take_echo()
{
    std::string echo;
    echo.swap(echo_);
    return echo;
}

void LineDiscipline::paste(unsigned char byte)
{
    take(byte);
}

// A typed byte with its meaning on this terminal.
void LineDiscipline::type(unsigned char byte)
{
    if (literal_next_) {
        literal_next_ = false;
        append(byte);
        return;
    }
    const bool extended = on(IEXTEN);
    const bool empty = bytes_.empty() && partial_.empty();
    if (is(byte, VERASE)) {
        if (!empty && !on(ECHOE)) {
            echo_sign(byte);  // the erase shown as the character itself
        }
        erase_last(on(ECHOE));
    } else if (is(byte, VKILL)) {
        if (!empty) {
            kill_line(byte);
        }
    } else if (extended && is(byte, VWERASE)) {
        erase_word();
    } else if (extended && is(byte, VLNEXT)) {
        literal_next_ = true;
        if (on(ECHO) && on(ECHOCTL)) {
            flush_partial();
            echo_ += "^\b";
        }
    } else if (extended && on(ECHO) && is(byte, VREPRINT)) {
        reprint(byte);
    } else if (extended && byte == form_feed) {
        redraw(true);
    } else if (is(byte, VEOF)) {
        ends_input_ = true;
        if (blank_line()) {
            clear();
            ended_ = true;  // no word: the end of input
        } else {
            no_more();
        }
    } else {
        take(byte);
    }
}

// A byte of the line: a character, or the line's end.
void LineDiscipline::take(unsigned char byte)
{
    if (!line_end(byte)) {
        append(byte);
        return;
    }
    flush_partial();
    if (byte != '\n') {
        echo_sign(byte);
    } else if (on(ECHO) || on(ECHONL)) {
        echo_ += '\n';
        column_ = 0;
    }
    if (!word_begun_ && blank_line()) {
        clear();  // no word yet: the next line may have it
        return;
    }
    bytes_ += static_cast<char>(byte);
    text_ += byte < 0x80 || decoder_ == nullptr ? static_cast<char>(byte) : '?';
    no_more();
}

// A character of several bytes is added and shown once whole; bytes that
// are none make one character of one column, as the terminal shows them.
void LineDiscipline::append(unsigned char byte)
{
    if (decoder_ == nullptr) {
        add_character(std::string(1, static_cast<char>(byte)),
                      byte < 0x80 ? byte : terminal_charset::cp866_character(byte));
        return;
    }
    std::string decoded;
    decoder_->decode(reinterpret_cast<const char*>(&byte), 1, decoded);
    const bool incomplete = decoder_->incomplete();
    if (decoded.empty()) {
        partial_ += static_cast<char>(byte);
        return;
    }
    if (!partial_.empty() && (incomplete || decoded.size() > 1)) {
        const std::string none = partial_;  // what came before was no character
        partial_.clear();
        add_character(none, U'\uFFFD');
    }
    if (incomplete) {
        partial_ = std::string(1, static_cast<char>(byte));
        return;
    }
    partial_ += static_cast<char>(byte);
    add_character(partial_, decoder_->last_character());
    partial_.clear();
}

namespace {

// Whether Ctrl+W takes the character as part of a word: letters and digits
// of any script, '_', and bytes that are no character (the kernel, judging
// a byte, takes their first for a Latin-1 letter). Blanks, controls,
// punctuation and symbols end a word.
bool word_character(char32_t character)
{
    if (character < 0x80) {
        return (character >= '0' && character <= '9') || (character >= 'A' && character <= 'Z') ||
               (character >= 'a' && character <= 'z') || character == '_';
    }
    // Latin-1's signs, general punctuation to the symbols and arrows, box
    // drawing, East Asian punctuation and the full-width signs.
    static constexpr terminal_charset::Range no_letters[] = {
        {0x80, 0xA9},     {0xAB, 0xB4},     {0xB6, 0xB9},     {0xBB, 0xBF},     {0xD7, 0xD7},
        {0xF7, 0xF7},     {0x2000, 0x2BFF}, {0x3000, 0x303F}, {0xFE30, 0xFE4F}, {0xFF00, 0xFF0F},
        {0xFF1A, 0xFF20}, {0xFF3B, 0xFF40}, {0xFF5B, 0xFF65},
    };
    return !terminal_charset::in_ranges(no_letters, character);
}

bool blank_character(char32_t character)
{
    return character == ' ' || (character >= '\t' && character <= '\r');
}

}  // namespace

// The start of a character that did not come whole: one character.
void LineDiscipline::flush_partial()
{
    if (!partial_.empty()) {
        const std::string partial = partial_;
        partial_.clear();
        if (charset_ != nullptr) {
            decoder_ = charset_->decoder();
        }
        add_character(partial, U'\uFFFD');
    }
}

// Adds a character and its echo where the bound leaves room for it and the
// line's end.
void LineDiscipline::add_character(const std::string& bytes, char32_t character)
{
    if (bytes_.size() + bytes.size() + 1 > bound_) {
        return;
    }
    if (characters_.empty()) {
        line_column_ = column_;  // as the kernel takes the line's start
        line_columns_ = 0;
    }
    bytes_ += bytes;
    text_ += decoder_ == nullptr ? bytes[0] : terminal_charset::to_cp866(character);
    const int columns = columns_of(character);
    characters_.push_back(
        {bytes.size(), columns, blank_character(character), word_character(character), character == '\t'});
    line_columns_ += columns;
    show(bytes);
    if (on(ECHO)) {
        column_ += columns;
    }
}

void LineDiscipline::show(const std::string& bytes)
{
    if (bytes.size() == 1) {
        echo_byte(static_cast<unsigned char>(bytes[0]));
    } else if (on(ECHO)) {
        echo_ += bytes;
    }
}

void LineDiscipline::clear()
{
    bytes_.clear();
    text_.clear();
    characters_.clear();
    partial_.clear();
    line_columns_ = 0;
    if (charset_ != nullptr) {
        decoder_ = charset_->decoder();
    }
}

// Erases the last character (its columns on the screen where shown), or
// the start of one.
void LineDiscipline::erase_last(bool shown)
{
    if (!partial_.empty()) {
        partial_.clear();
        decoder_ = charset_->decoder();  // only a charset has characters of several bytes
        return;
    }
    if (characters_.empty()) {
        return;
    }
    const Character last = characters_.back();
    characters_.pop_back();
    bytes_.resize(bytes_.size() - last.bytes);
    text_.pop_back();
    line_columns_ -= last.columns;
    if (!shown || !on(ECHO)) {
        return;
    }
    column_ -= last.columns;
    for (int i = 0; i < last.columns; ++i) {
        echo_ += last.tab ? "\b" : "\b \b";  // a tab wrote nothing over what it passed
    }
}

// Erases what is no word, then the word before it, on the screen whatever
// ECHOE says, as the kernel's line mode does.
void LineDiscipline::erase_word()
{
    bool in_word = false;
    if (!partial_.empty()) {
        erase_last(true);  // the start of a character, in the word
        in_word = true;
    }
    while (!characters_.empty()) {
        if (characters_.back().letter) {
            in_word = true;
        } else if (in_word) {
            break;
        }
        erase_last(true);
    }
}

void LineDiscipline::kill_line(unsigned char byte)
{
    if (on(ECHO) && on(ECHOK) && on(ECHOKE) && on(ECHOE)) {
        while (!characters_.empty() || !partial_.empty()) {
            erase_last(true);
        }
        return;
    }
    flush_partial();  // shown before the kill's sign, as the terminal shows it
    clear();
    if (!on(ECHO)) {
        return;
    }
    echo_sign(byte);
    if (on(ECHOK)) {
        echo_ += '\n';
        column_ = 0;
    }
}

// Types the line again from the cursor: its echo and columns anew.
void LineDiscipline::show_again()
{
    const std::string line = bytes_ + partial_;
    clear();
    for (const char typed : line) {
        append(static_cast<unsigned char>(typed));
    }
}

// Shows the line again on a line of its own.
void LineDiscipline::reprint(unsigned char byte)
{
    echo_sign(byte);
    echo_ += '\n';
    column_ = 0;
    show_again();
}

void LineDiscipline::redraw(bool clear_screen)
{
    if (!on(ECHO)) {
        return;  // nothing of the line is shown, as Ctrl+R shows nothing then
    }
    if (clear_screen && controls_) {
        echo_ += "\x1b[H\x1b[2J";
    } else if (clear_screen) {
        echo_ += "\r\n";  // no control sequences: a line of its own
    } else {
        echo_ += '\r';
    }
    echo_ += prompt_;
    column_ = prompt_column_;
    show_again();
}

// Echoes a byte of the line, or one that is not (an editing character, a
// line end): ^X for a control under ECHOCTL.
void LineDiscipline::echo_byte(unsigned char byte)
{
    if (!on(ECHO)) {
        return;
    }
    if (shown_as_control(byte) && on(ECHOCTL)) {
        echo_ += '^';
        echo_ += static_cast<char>(byte ^ 0x40);
    } else {
        echo_ += static_cast<char>(byte);
    }
}

// Echoes a byte that is no character of the line, counting its columns as
// the kernel does.
void LineDiscipline::echo_sign(unsigned char byte)
{
    if (!on(ECHO)) {
        return;
    }
    flush_partial();
    echo_byte(byte);
    if (!shown_as_control(byte)) {
        column_ += byte >= 0x20 ? 1 : 0;
    } else if (on(ECHOCTL)) {
        column_ += 2;
    }
}

bool LineDiscipline::is(unsigned char byte, int index) const
{
    const cc_t character = settings_.c_cc[index];
    return character != _POSIX_VDISABLE && byte == character;
}

bool LineDiscipline::line_end(unsigned char byte) const
{
    return byte == '\n' || is(byte, VEOL) || (on(IEXTEN) && is(byte, VEOL2));
}

bool LineDiscipline::blank_line() const
{
    if (!partial_.empty()) {
        return false;
    }
    for (const Character& character : characters_) {
        if (!character.blank) {
            return false;
        }
    }
    return true;
}

// The columns a character takes on the screen: a tab up to the next tab
// stop, a control as ^X or not at all, the rest as wide as it is.
int LineDiscipline::columns_of(char32_t character) const
{
    if (character == '\t') {
        return tab_width - (line_column_ + line_columns_) % tab_width;
    }
    if (character < 0x80 && shown_as_control(static_cast<unsigned char>(character))) {
        return on(ECHOCTL) ? 2 : 0;
    }
    if (decoder_ == nullptr) {
        return 1;  // a byte of code page 866
    }
    return terminal_charset::columns(character);
}
