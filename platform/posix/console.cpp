// The console on a terminal, and the platform layer's start-up. The program
// speaks code page 866 to its console, as on a Russian Windows system, while
// a Linux terminal speaks the charset its locale names (UTF-8, mostly;
// terminal_charset.h). When standard output is a terminal, what the program
// writes is shown in the terminal's charset; when standard input is a
// terminal, what the user types reaches the program in code page 866, read
// by our own line editor out of the terminal's line mode, with the
// terminal's own editing characters and echo, so that a paste is one input
// action (line_read.h). A terminal, pipe or file left
// non-blocking by another program is waited on as a blocking one, and left
// so. Pipes and files carry code page 866 unchanged, and a run without a terminal does no
// locale work at all.
//
// Set up before main and taken down after it returns: standard input and
// output are the terminal's for the whole run.

#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "console_stream.h"
#include "line_read.h"
#include "shared_numbers.h"
#include "terminal_charset.h"
#include "terminal_io.h"
#include "wait_signals.h"

namespace {

// The column of the terminal's screen that the program's output has reached,
// where standard output is the terminal: where a line typed after it starts;
// and what it wrote on that row, as shown, for drawing it again.
int output_column = 0;
std::string output_row;

void keep_row(const std::string& shown)
{
    const std::size_t end = shown.find_last_of("\r\n");
    if (end == std::string::npos) {
        output_row += shown;
    } else {
        output_row.assign(shown, end + 1);
    }
}

void advance(int& column, const char* text, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte == '\n' || byte == '\r') {
            column = 0;
        } else if (byte == '\t') {
            column = (column / 8 + 1) * 8;
        } else if (byte == '\b') {
            column = column > 0 ? column - 1 : 0;
        } else if (byte >= 0x20 && byte != 0x7F) {
            ++column;  // each character of code page 866 takes one column
        }
    }
}

// Standard output to the terminal, unbuffered: each text is on the screen as
// soon as it is written, in the terminal's charset (or as it is, where the
// bytes pass unchanged).
class TerminalOutput final : public UnbufferedOutput {
public:
    explicit TerminalOutput(const terminal_charset::Charset* charset) : charset_(charset) {}

protected:
    std::streamsize xsputn(const char* text, std::streamsize size) override
    {
        const auto length = static_cast<size_t>(size);
        advance(output_column, text, length);
        const std::string shown = charset_ == nullptr ? std::string(text, length) : charset_->from_cp866(text, length);
        write_all(STDOUT_FILENO, shown.data(), shown.size());
        keep_row(shown);
        return size;
    }

private:
    const terminal_charset::Charset* charset_;
};

// Standard input from the terminal, in code page 866; without a charset,
// also standard input left non-blocking, its bytes as they are.
class TerminalInput final : public std::streambuf {
public:
    explicit TerminalInput(const terminal_charset::Charset* charset)
        : decoder_(charset != nullptr ? charset->decoder() : nullptr)
    {
    }

protected:
    int_type underflow() override
    {
        // A read may bring part of a character only; read on until there is
        // a whole one, or the end.
        while (gptr() == egptr()) {
            if (ended_) {
                return traits_type::eof();
            }
            char bytes[longest_line];
            const ssize_t count = read_line(bytes, sizeof bytes);
            decoded_.clear();
            if (count > 0) {
                if (decoder_ == nullptr) {
                    decoded_.assign(bytes, static_cast<size_t>(count));
                } else {
                    decoder_->decode(bytes, static_cast<size_t>(count), decoded_);
                }
            } else {
                if (decoder_ != nullptr) {
                    decoder_->finish(decoded_);  // the end of input, or a terminal that is gone
                }
                ended_ = true;
            }
            setg(decoded_.data(), decoded_.data(), decoded_.data() + decoded_.size());
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    // At most one line of what was typed. A terminal in line mode hands over
    // a line at a time itself; one that another program left out of it
    // (stty -icanon) hands over all there is, and what was typed ahead after
    // the line (the key for the wait) would be lost: there the line is read
    // a byte at a time, up to its end. The count read, 0 at the end of
    // input, -1 on an error.
    static ssize_t read_line(char* bytes, std::size_t size)
    {
        if (line_read::active()) {
            const bool shown = isatty(STDOUT_FILENO) != 0;
            return line_read::read_line(bytes, size, shown ? output_column : 0, shown ? output_row : std::string());
        }
        struct termios settings {};
        if (tcgetattr(STDIN_FILENO, &settings) != 0 || (settings.c_lflag & ICANON) != 0) {
            return read_waiting(STDIN_FILENO, bytes, size, -1);
        }
        std::size_t count = 0;
        while (count < size) {
            const ssize_t got = read_byte(bytes + count, settings.c_cc[VMIN] == 0);
            if (got <= 0) {
                return count > 0 ? static_cast<ssize_t>(count) : got;
            }
            const char byte = bytes[count++];
            if (byte == '\n' || byte == '\r') {
                break;
            }
        }
        return static_cast<ssize_t>(count);
    }

    // One byte of a terminal out of line mode. Left with VMIN 0 (stty
    // -icanon min 0), its read gives nothing at once, or after VTIME, where
    // nothing has been typed yet: that is no end of input, and the byte is
    // waited for, until the terminal hangs up.
    static ssize_t read_byte(char* byte, bool nothing_is_no_end)
    {
        for (;;) {
            const ssize_t got = read_waiting(STDIN_FILENO, byte, 1, -1);
            if (got != 0 || !nothing_is_no_end) {
                return got;
            }
            struct pollfd ready = {STDIN_FILENO, POLLIN, 0};
            int count;
            do {
                count = poll(&ready, 1, -1);
            } while (count < 0 && (errno == EINTR || errno == EAGAIN));
            if (count < 0 || (ready.revents & (POLLHUP | POLLERR | POLLNVAL)) != 0) {
                return 0;  // a terminal that is gone
            }
        }
    }

    std::unique_ptr<terminal_charset::Decoder> decoder_;
    std::string decoded_;
    bool ended_ = false;
};

// Defined after <iostream>'s own start-up object, so std::cout and std::cin
// exist when it is made and are still there when it goes.
class Console {
public:
    // Runs before main, where nothing could catch a failure: memory that
    // cannot be had for the streams ends the program there and then.
    Console() noexcept
    {
        // A write to a closed pipe fails with EPIPE instead of ending the
        // process, as a failed write does on Windows: the program goes on
        // and exits normally.
        (void)std::signal(SIGPIPE, SIG_IGN);  // cannot fail: SIGPIPE can be ignored
        // In a container without an init (docker run -it, unshare --pid
        // --fork), Ctrl+C and SIGTERM end the program at the prompt as well.
        wait_signals::end_first_process_on_signals();
        const bool input = isatty(STDIN_FILENO) != 0;
        const bool output = isatty(STDOUT_FILENO) != 0;
        if (!input && left_non_blocking(STDIN_FILENO)) {
            // A pipe or file whose maker left it non-blocking: its bytes as
            // they are, waited for, where the C library's read would take
            // "nothing yet" for the end of input.
            input_.set(std::cin, std::make_unique<TerminalInput>(nullptr));
        }
        if (!input && !output) {
            return;
        }
        const terminal_charset::Charset* charset = terminal_charset::of_environment();
        if (output) {
            output_.set(std::cout, std::make_unique<TerminalOutput>(charset));
        }
        if (input) {
            input_.set(std::cin, std::make_unique<TerminalInput>(charset));
            (void)line_read::begin(STDIN_FILENO);  // otherwise the terminal gives its lines itself
        }
    }

    ~Console() { line_read::end(); }

private:
    static bool left_non_blocking(int fd)
    {
        const int flags = fcntl(fd, F_GETFL);
        return flags != -1 && (flags & O_NONBLOCK) != 0;
    }

    ConsoleStream output_;
    ConsoleStream input_;
};

const Console console;

}  // namespace
