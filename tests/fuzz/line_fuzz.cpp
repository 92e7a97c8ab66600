// Fuzzes the reading of the word's line: the input, which tells pastes from
// typing, and the line discipline. Input: a byte that chooses the terminal's
// charset, a byte of settings (echo flags, IEXTEN), a byte that chooses the
// line's bound, then bytes as the terminal gives them, through a pipe, read
// line after line as the program reads them. Properties:
// - every byte comes as typed or pasted, once and in order, but the paste
//   marks: a start mark before a paste, an end mark (and a start mark, where
//   the paste goes on) after it;
// - a line never holds more than its bound;
// - without ECHO nothing is echoed but the line end under ECHONL;
// - a line that ends on a typed byte ends on a line end or VEOF.

#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "fuzz_charsets.h"
#include "input.h"
#include "line_discipline.h"

namespace {

constexpr std::string_view start_mark = "\x1b[200~";
constexpr std::string_view end_mark = "\x1b[201~";

struct termios settings_of(std::uint8_t choice)
{
    struct termios settings {};
    settings.c_iflag = ICRNL;
    settings.c_lflag = ISIG | ICANON;
    const tcflag_t flags[] = {ECHO, ECHOE, ECHOK, ECHOKE, ECHOCTL, ECHONL, IEXTEN};
    for (std::size_t i = 0; i < sizeof flags / sizeof flags[0]; ++i) {
        if ((choice & (1U << i)) != 0) {
            settings.c_lflag |= flags[i];
        }
    }
    settings.c_cc[VERASE] = (choice & 0x80) != 0 ? 0x08 : 0x7F;
    settings.c_cc[VKILL] = 0x15;
    settings.c_cc[VWERASE] = 0x17;
    settings.c_cc[VLNEXT] = 0x16;
    settings.c_cc[VREPRINT] = 0x12;
    settings.c_cc[VEOF] = 0x04;
    settings.c_cc[VEOL] = _POSIX_VDISABLE;
    settings.c_cc[VEOL2] = _POSIX_VDISABLE;
    return settings;
}

// The input bytes from `at` on, and whether the mark stands there, in its
// seven- or (where bytes 80..9F are controls) eight-bit form; at is moved
// past it.
bool skip_mark(const std::string& input, std::size_t& at, std::string_view mark, bool c1_controls)
{
    if (input.compare(at, mark.size(), mark) == 0) {
        at += mark.size();
        return true;
    }
    if (c1_controls && at < input.size() && static_cast<unsigned char>(input[at]) == 0x9B &&
        input.compare(at + 1, mark.size() - 2, mark.substr(2)) == 0) {
        at += mark.size() - 1;
        return true;
    }
    return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3 || size > 60000) {
        return 0;  // a pipe holds what is written to it at once
    }
    const terminal_charset::Charset* charset = fuzz_charset(data[0]);
    const bool c1 = charset != nullptr && charset->has_c1_controls();
    const struct termios settings = settings_of(data[1]);
    const bool echo = (settings.c_lflag & ECHO) != 0;
    const std::size_t bound = data[2] < 0x80 ? 1 + data[2] % 16 : 4096;
    const std::string input(reinterpret_cast<const char*>(data + 3), size - 3);
    int ends[2];
    if (pipe(ends) != 0) {
        std::abort();
    }
    if (write(ends[1], input.data(), input.size()) != static_cast<ssize_t>(input.size())) {
        std::abort();
    }
    close(ends[1]);
    Input reader(ends[0], c1);
    std::size_t at = 0;  // how much of the input the events have given
    bool ended = false;
    while (!ended) {
        LineDiscipline line(settings, charset, bound, data[2] % 80);
        bool typed_last = false;
        unsigned char last = 0;
        while (!line.line_ended()) {
            unsigned char byte = 0;
            const Input::Event event = reader.next(-1, byte, line.takes_next_literally());
            switch (event) {
            case Input::Event::typed:
            case Input::Event::pasted:
                // Inside a paste, its pieces' marks may come first.
                while (event == Input::Event::pasted && skip_mark(input, at, end_mark, c1)) {
                    if (!skip_mark(input, at, start_mark, c1)) {
                        std::abort();  // an end mark inside a paste that no piece follows
                    }
                }
                if (at >= input.size() || static_cast<unsigned char>(input[at]) != byte) {
                    std::abort();  // a byte given that is not the next of the input
                }
                ++at;
                typed_last = event == Input::Event::typed;
                last = byte;
                (event == Input::Event::typed ? line.type(byte) : line.paste(byte));
                break;
            case Input::Event::paste_start:
                if (!skip_mark(input, at, start_mark, c1)) {
                    std::abort();  // a paste with no start mark
                }
                typed_last = false;
                break;
            case Input::Event::paste_end:
                while (skip_mark(input, at, end_mark, c1) && skip_mark(input, at, start_mark, c1)) {
                }
                break;
            case Input::Event::end:
                line.no_more();
                ended = true;
                break;
            case Input::Event::quiet:
            case Input::Event::interrupted:
                break;
            }
            const std::string shown = line.take_echo();
            if (!echo && shown.find_first_not_of('\n') != std::string::npos) {
                std::abort();  // echo without ECHO
            }
        }
        if (line.text().size() > bound) {
            std::abort();  // past the bound
        }
        if (!ended && typed_last && !line.text().empty() && last != '\n' && last != settings.c_cc[VEOF]) {
            std::abort();  // a typed line that ended on no line end
        }
        ended = ended || line.ends_input();
    }
    close(ends[0]);
    return 0;
}
