// Fuzzes the line editor. Input: a byte that chooses the terminal's charset,
// a byte of settings (echo flags, IEXTEN), a byte that chooses the line's
// bound, then bytes as the terminal gives them, read line after line as the
// program reads them, each read as many bytes as the editor says it may take.
// Properties:
// - a line never ends inside a read, before the last byte of it, unless in a
//   paste; the line and its paste are done before the next read;
// - a line is never longer than its bound;
// - without ECHO nothing is echoed but the line end under ECHONL;
// - a line that ends outside a paste ends on a line end, or where VEOF was
//   typed.

#include <termios.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "fuzz_charsets.h"
#include "line_editor.h"

namespace {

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

bool line_end(unsigned char byte)
{
    return byte == '\n';
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 3) {
        return 0;
    }
    const terminal_charset::Charset* charset = fuzz_charset(data[0]);
    const struct termios settings = settings_of(data[1]);
    const bool echo = (settings.c_lflag & ECHO) != 0;
    const std::size_t bound = data[2] < 0x80 ? 1 + data[2] % 16 : 4096;
    std::size_t i = 3;
    while (i < size) {
        LineEditor editor(settings, charset, bound, data[2] % 80);
        bool pasted = false;
        unsigned char last = 0;
        while (!editor.done() && i < size) {
            const std::size_t read = editor.safe_to_read();
            for (std::size_t j = 0; j < read && i < size; ++j, ++i) {
                if (j > 0 && editor.done()) {
                    std::abort();  // done inside a read: bytes read past the line's end
                }
                editor.add(data[i]);
                last = data[i];
                pasted = pasted || read > 1;
            }
            const std::string shown = editor.take_echo();
            if (!echo && shown.find_first_not_of('\n') != std::string::npos) {
                std::abort();  // echo without ECHO
            }
        }
        if (!editor.done()) {
            editor.no_more();
        }
        const std::string& line = editor.line();
        if (line.size() > bound) {
            std::abort();  // past the bound
        }
        if (!pasted && editor.line_ended() && !line.empty() && !line_end(last) && last != settings.c_cc[VEOF] &&
            i < size) {
            std::abort();  // a typed line that ended on no line end
        }
        (void)editor.key_in_paste();
    }
    return 0;
}
