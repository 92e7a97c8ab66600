#include "line_editor.h"

#include <unistd.h>

#include <string_view>

namespace {

constexpr unsigned char escape = 0x1B;
constexpr std::string_view paste_start = "\x1b[200~";
constexpr std::string_view paste_end = "\x1b[201~";
constexpr int tab_width = 8;

// An ASCII control, as ECHOCTL shows it (^X); a tab and a new line are shown
// as they are.
bool shown_as_control(unsigned char byte)
{
    return (byte < 0x20 && byte != '\t' && byte != '\n') || byte == 0x7F;
}

}  // namespace

LineEditor::LineEditor(const struct termios& settings, const terminal_charset::Charset* charset, std::size_t bound,
                       int column)
    : settings_(settings), charset_(charset), decoder_(charset != nullptr ? charset->decoder() : nullptr),
      bound_(bound), column_(column)
{
}

void LineEditor::add(unsigned char byte)
{
    switch (state_) {
    case State::typing:
        type(byte);
        break;
    case State::pasting:
    case State::rest_of_paste:
        paste(byte);
        break;
    case State::done:
        break;
    }
}

std::size_t LineEditor::safe_to_read() const
{
    switch (state_) {
    case State::typing:
        return 1;
    case State::pasting:
    case State::rest_of_paste:
        return paste_end.size() - held_.size();  // the end marker cannot end before the last of them
    case State::done:
        break;
    }
    return 0;
}

void LineEditor::no_more()
{
    if (state_ == State::typing && !held_.empty()) {
        std::string held;
        held.swap(held_);
        for (const char byte : held) {
            if (state_ == State::typing) {
                edit(static_cast<unsigned char>(byte));
            }
        }
    }
    held_.clear();
    state_ = State::done;
}

std::string LineEditor::take_echo()
{
    std::string echo;
    echo.swap(echo_);
    return echo;
}

// Holds the byte where it goes on the marker held so far: whether the
// marker is whole now, still to come, or none, and then the bytes held are
// given back in `released`.
LineEditor::Marker LineEditor::hold(std::string_view marker, unsigned char byte, std::string& released)
{
    if (static_cast<unsigned char>(marker[held_.size()]) == byte) {
        held_ += static_cast<char>(byte);
        if (held_.size() < marker.size()) {
            return Marker::more;
        }
        held_.clear();
        return Marker::whole;
    }
    released.swap(held_);
    held_.clear();
    return Marker::none;
}

// A typed byte. An ESC may start a paste's marker: it is held until the
// bytes after it show whether they are one, and if not, they are typed as
// they came.
void LineEditor::type(unsigned char byte)
{
    if (literal_next_ || (held_.empty() && byte != escape)) {
        edit(byte);
        return;
    }
    std::string released;
    switch (hold(paste_start, byte, released)) {
    case Marker::more:
        return;
    case Marker::whole:
        state_ = State::pasting;
        return;
    case Marker::none:
        break;
    }
    for (const char typed : released) {
        edit(static_cast<unsigned char>(typed));
        if (state_ != State::typing) {
            return;  // the line ended: what comes after it is not read
        }
    }
    type(byte);
}

// A typed byte with its meaning on this terminal.
void LineEditor::edit(unsigned char byte)
{
    if (literal_next_) {
        literal_next_ = false;
        if (room()) {
            append(byte);
        }
        return;
    }
    const bool extended = on(IEXTEN);
    if (is(byte, VERASE)) {
        if (!on(ECHOE)) {
            echo_byte(byte);  // the erase shown as the character itself
        }
        erase_last(on(ECHOE));
    } else if (is(byte, VKILL)) {
        kill_line(byte);
    } else if (extended && is(byte, VWERASE)) {
        erase_word();
    } else if (extended && is(byte, VLNEXT)) {
        literal_next_ = true;
        if (on(ECHO) && on(ECHOCTL)) {
            echo_ += "^\b";
        }
    } else if (extended && on(ECHO) && is(byte, VREPRINT)) {
        reprint(byte);
    } else if (is(byte, VEOF)) {
        if (bytes_.empty()) {
            state_ = State::done;  // at the start of a line: the end of input
        } else {
            end_line();
        }
    } else {
        take(byte);
    }
}

// A byte inside a paste: bytes that may be its end marker are held until it
// is clear whether they are.
void LineEditor::paste(unsigned char byte)
{
    if (held_.empty() && byte != escape) {
        pasted(byte);
        return;
    }
    std::string released;
    switch (hold(paste_end, byte, released)) {
    case Marker::more:
        return;
    case Marker::whole:
        state_ = state_ == State::rest_of_paste ? State::done : State::typing;
        return;
    case Marker::none:
        break;
    }
    for (const char in_paste : released) {
        pasted(static_cast<unsigned char>(in_paste));
    }
    paste(byte);
}

void LineEditor::pasted(unsigned char byte)
{
    if (state_ == State::rest_of_paste) {
        if (key_ < 0) {
            key_ = byte;
        }
        return;
    }
    take(byte);
}

// A byte of the line: a character, or the line's end.
void LineEditor::take(unsigned char byte)
{
    if (!line_end(byte)) {
        if (room()) {
            append(byte);
        }
        return;
    }
    if (byte != '\n') {
        echo_byte(byte);
    } else if (on(ECHO) || on(ECHONL)) {
        echo_ += '\n';
        column_ = 0;
    }
    if (blank_line()) {
        clear();  // no word yet: the next line may have it
        return;
    }
    bytes_ += static_cast<char>(byte);
    end_line();
}

void LineEditor::end_line()
{
    state_ = state_ == State::pasting ? State::rest_of_paste : State::done;
}

// Adds a byte to the line and to its echo, and keeps count of the
// characters it makes and the columns each takes.
void LineEditor::append(unsigned char byte)
{
    bytes_ += static_cast<char>(byte);
    echo_byte(byte);
    const bool blank = byte == ' ' || byte == '\t';
    if (decoder_ == nullptr) {
        characters_.push_back({1, columns_of(byte, byte), blank});
        column_ += characters_.back().columns;
        return;
    }
    std::string decoded;
    decoder_->decode(reinterpret_cast<const char*>(&byte), 1, decoded);
    const bool incomplete = decoder_->incomplete();
    if (decoded.empty()) {
        ++pending_;
        return;
    }
    if (pending_ > 0 && (incomplete || decoded.size() > 1)) {
        // What came before was no character; the terminal shows one sign
        // for it.
        characters_.push_back({pending_, 1, false});
        column_ += 1;
        pending_ = 0;
    }
    if (incomplete) {
        pending_ = 1;
        return;
    }
    characters_.push_back({pending_ + 1, columns_of(byte, decoder_->last_character()), blank});
    column_ += characters_.back().columns;
    pending_ = 0;
}

void LineEditor::clear()
{
    bytes_.clear();
    characters_.clear();
    pending_ = 0;
    if (charset_ != nullptr) {
        decoder_ = charset_->decoder();
    }
}

// Erases the last character, or the start of one; its echo takes back the
// columns it took.
void LineEditor::erase_last(bool shown)
{
    if (pending_ > 0) {
        bytes_.resize(bytes_.size() - pending_);
        pending_ = 0;
        decoder_ = charset_->decoder();  // only a charset has characters of several bytes
        return;
    }
    if (characters_.empty()) {
        return;
    }
    const Character last = characters_.back();
    characters_.pop_back();
    bytes_.resize(bytes_.size() - last.bytes);
    column_ -= last.columns;
    if (!shown || !on(ECHO)) {
        return;
    }
    for (int i = 0; i < last.columns; ++i) {
        echo_ += "\b \b";
    }
}

void LineEditor::erase_word()
{
    // A word is erased on the screen whatever ECHOE says, as the terminal
    // itself does it.
    if (pending_ > 0) {
        erase_last(true);  // the start of a character, in the word
    } else {
        while (!characters_.empty() && characters_.back().blank) {
            erase_last(true);
        }
    }
    while (!characters_.empty() && !characters_.back().blank) {
        erase_last(true);
    }
}

void LineEditor::kill_line(unsigned char byte)
{
    if (on(ECHO) && on(ECHOK) && on(ECHOKE) && on(ECHOE)) {
        while (!characters_.empty() || pending_ > 0) {
            erase_last(true);
        }
        return;
    }
    clear();
    if (!on(ECHO)) {
        return;
    }
    echo_byte(byte);
    if (on(ECHOK)) {
        echo_ += '\n';
        column_ = 0;
    }
}

// Shows the line again on a line of its own.
void LineEditor::reprint(unsigned char byte)
{
    echo_byte(byte);
    echo_ += '\n';
    column_ = 0;
    const std::string line = bytes_;
    clear();
    for (const char typed : line) {
        append(static_cast<unsigned char>(typed));
    }
}

void LineEditor::echo_byte(unsigned char byte)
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

bool LineEditor::is(unsigned char byte, int index) const
{
    const cc_t character = settings_.c_cc[index];
    return character != _POSIX_VDISABLE && byte == character;
}

bool LineEditor::line_end(unsigned char byte) const
{
    return byte == '\n' || is(byte, VEOL) || (on(IEXTEN) && is(byte, VEOL2));
}

bool LineEditor::room() const
{
    return bytes_.size() + 1 < bound_;  // the line's end always has its place
}

bool LineEditor::blank_line() const
{
    if (pending_ > 0) {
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
int LineEditor::columns_of(unsigned char byte, char32_t character) const
{
    if (byte == '\t' && character == '\t') {
        return tab_width - column_ % tab_width;
    }
    if (character < 0x80 && shown_as_control(static_cast<unsigned char>(character))) {
        return on(ECHOCTL) ? 2 : 0;
    }
    if (decoder_ == nullptr) {
        return 1;  // a byte of code page 866
    }
    return terminal_charset::columns(character);
}
