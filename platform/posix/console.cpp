// The console on a terminal. The program speaks code page 866 to its console,
// as on a Russian Windows system, while a Linux terminal speaks the charset
// its locale names (UTF-8, mostly). When standard output is a terminal, what
// the program writes is shown in the terminal's charset; when standard input
// is a terminal, what the user types reaches the program in code page 866.
// Echo and line editing stay the terminal's own. Pipes and files carry code
// page 866 unchanged, and a run without a terminal does no locale work at all.
//
// Set up before main and taken down after it returns: standard input and
// output are the terminal's for the whole run.

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <streambuf>
#include <string>

#include "terminal_charset.h"

namespace {

void write_all(int fd, const char* bytes, size_t size)
{
    while (size > 0) {
        const ssize_t count = write(fd, bytes, size);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count <= 0) {
            return;  // a terminal that is gone: the text is lost, as on a closed console
        }
        bytes += count;
        size -= static_cast<size_t>(count);
    }
}

// Standard output to the terminal, unbuffered: each text is on the screen as
// soon as it is written, in the terminal's charset.
class TerminalOutput final : public std::streambuf {
protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char byte = traits_type::to_char_type(c);
            xsputn(&byte, 1);
        }
        return traits_type::not_eof(c);
    }

    std::streamsize xsputn(const char* text, std::streamsize size) override
    {
        const std::string shown = terminal_charset::from_cp866(text, static_cast<size_t>(size));
        write_all(STDOUT_FILENO, shown.data(), shown.size());
        return size;
    }
};

// Standard input from the terminal, in code page 866.
class TerminalInput final : public std::streambuf {
protected:
    int_type underflow() override
    {
        // A read may bring part of a character only; read on until there is
        // a whole one, or the end.
        while (gptr() == egptr()) {
            if (ended_) {
                return traits_type::eof();
            }
            char bytes[4096];
            ssize_t count;
            do {
                count = read(STDIN_FILENO, bytes, sizeof bytes);
            } while (count < 0 && errno == EINTR);
            decoded_.clear();
            if (count > 0) {
                decoder_.decode(bytes, static_cast<size_t>(count), decoded_);
            } else {
                decoder_.finish(decoded_);  // the end of input, or a terminal that is gone
                ended_ = true;
            }
            setg(decoded_.data(), decoded_.data(), decoded_.data() + decoded_.size());
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    terminal_charset::Decoder decoder_;
    std::string decoded_;
    bool ended_ = false;
};

// Defined after <iostream>'s own start-up object, so std::cout and std::cin
// exist when it is made and are still there when it goes.
class Console {
public:
    Console()
    {
        const bool input = isatty(STDIN_FILENO) != 0;
        const bool output = isatty(STDOUT_FILENO) != 0;
        if ((!input && !output) || !terminal_charset::use_locale_of_environment()) {
            return;
        }
        if (output) {
            saved_output_ = std::cout.rdbuf(&output_);
        }
        if (input) {
            saved_input_ = std::cin.rdbuf(&input_);
        }
    }

    ~Console()
    {
        if (saved_output_ != nullptr) {
            std::cout.rdbuf(saved_output_);
        }
        if (saved_input_ != nullptr) {
            std::cin.rdbuf(saved_input_);
        }
    }

    Console(const Console&) = delete;
    Console& operator=(const Console&) = delete;

private:
    TerminalOutput output_;
    TerminalInput input_;
    std::streambuf* saved_output_ = nullptr;
    std::streambuf* saved_input_ = nullptr;
};

const Console console;

}  // namespace
