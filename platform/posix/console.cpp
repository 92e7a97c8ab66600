// The console's start-up, before main, and its end after main returns:
// standard input and output in code page 866, a terminal in its locale's
// charset (terminal_charset.h). A terminal on standard input is held for the
// run (terminal.h). Pipes and files carry code page 866 unchanged; one left
// non-blocking by another program is waited on as a blocking one.

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstddef>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "console_stream.h"
#include "line.h"
#include "terminal.h"
#include "terminal_charset.h"
#include "terminal_io.h"

namespace {

// Where standard output is the terminal: the column its output reached,
// where the line typed starts, and its row as shown, to draw it again.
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

// Standard output to the terminal, unbuffered, in its charset.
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

// Standard input, in code page 866, a line at a time (line.h).
class TerminalInput final : public std::streambuf {
public:
    explicit TerminalInput(const terminal_charset::Charset* charset)
        : decoder_(charset != nullptr ? charset->decoder() : nullptr)
    {
    }

protected:
    int_type underflow() override
    {
        // A read may bring part of a character only.
        while (gptr() == egptr()) {
            if (ended_) {
                return traits_type::eof();
            }
            const bool shown = isatty(STDOUT_FILENO) != 0;
            ended_ = !line::read(text_, decoder_.get(), shown ? output_column : 0, shown ? output_row : std::string());
            setg(text_.data(), text_.data(), text_.data() + text_.size());
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    std::unique_ptr<terminal_charset::Decoder> decoder_;
    std::string text_;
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
        // A write to a closed pipe fails, as on Windows, and ends nothing.
        (void)std::signal(SIGPIPE, SIG_IGN);  // cannot fail: SIGPIPE can be ignored
        // In a container without an init (docker run -it, unshare --pid
        // --fork), Ctrl+C and SIGTERM end the program at the prompt as well.
        terminal::end_first_process_on_signals();
        const bool input = isatty(STDIN_FILENO) != 0;
        const bool output = isatty(STDOUT_FILENO) != 0;
        if (!input && left_non_blocking(STDIN_FILENO)) {
            // The C library's read would take "nothing yet" for the end.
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
            (void)terminal::take(STDIN_FILENO, true);  // otherwise the terminal gives its lines itself
        }
    }

    ~Console() { terminal::give_back(); }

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
