// The console on Windows, set up before main. The program speaks code page 866
// (the OEM code page) to its console, while a console may be set to any code
// page (chcp 1251, chcp 65001). When standard output is a console, what the
// program writes reaches it as characters: OEM bytes to UTF-16, written with
// WriteConsoleW, which draws them right whatever the console's code page.
// When standard input is a console, what the user types is read as
// characters with ReadConsoleW and handed to the program in the OEM code
// page, a character the OEM code page lacks as '?'. Line editing and echo are
// the console's own; Ctrl+Z at the start of a line, then Enter, ends the
// input, and line breaks come as "\n", as the C runtime's text mode has them.
//
// What is no console (a pipe, a file, NUL) carries the OEM bytes unchanged,
// through the C runtime. Standard output is unbuffered, on a console and
// elsewhere: each text is out as soon as it is written, so the answer is
// there during the wait for a key.

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <memory>
#include <streambuf>
#include <string>

#include "console_stream.h"

namespace {

bool is_console(HANDLE handle)
{
    DWORD mode = 0;
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

// Standard output to the console, unbuffered.
class ConsoleOutput final : public UnbufferedOutput {
public:
    explicit ConsoleOutput(HANDLE console) : console_(console) {}

protected:
    std::streamsize xsputn(const char* text, std::streamsize size) override
    {
        // One byte is one character in the OEM code page, so a piece converts
        // on its own; "\n" becomes "\r\n", as text mode writes it.
        std::wstring characters;
        characters.reserve(static_cast<std::size_t>(size) + 2);
        for (std::streamsize i = 0; i < size; ++i) {
            wchar_t character = L'?';
            (void)MultiByteToWideChar(CP_OEMCP, 0, text + i, 1, &character, 1);
            if (character == L'\n') {
                characters += L'\r';
            }
            characters += character;
        }
        const wchar_t* next = characters.data();
        auto left = static_cast<DWORD>(characters.size());
        while (left > 0) {
            DWORD written = 0;
            if (WriteConsoleW(console_, next, left, &written, nullptr) == 0 || written == 0) {
                break;  // a console that is gone: the rest is lost, as on a closed pipe
            }
            next += written;
            left -= written;
        }
        return size;
    }

private:
    HANDLE console_;
};

// Standard input from the console, in the OEM code page.
class ConsoleInput final : public std::streambuf {
public:
    explicit ConsoleInput(HANDLE console) : console_(console) {}

protected:
    int_type underflow() override
    {
        while (gptr() == egptr()) {
            if (ended_) {
                return traits_type::eof();
            }
            read_characters();
        }
        return traits_type::to_int_type(*gptr());
    }

private:
    // One read of the console, as much of a line as there is room for (what
    // does not fit stays in the console for the next read), in the OEM code
    // page.
    void read_characters()
    {
        wchar_t characters[4096];
        std::size_t count = 0;
        if (held_ != 0) {
            characters[count++] = held_;
            held_ = 0;
        }
        const std::size_t room = std::size(characters) - count;
        DWORD read = 0;
        if (ReadConsoleW(console_, characters + count, static_cast<DWORD>(room), &read, nullptr) == 0 || read == 0) {
            ended_ = true;  // the console is gone
            read = 0;
        }
        count += read;
        const bool filled = read == room;  // the line goes on in the next read
        // Ctrl+Z ends the input, as in text mode.
        for (std::size_t i = 0; i < count; ++i) {
            if (characters[i] == L'\x1A') {
                count = i;
                ended_ = true;
            }
        }
        // A character of two UTF-16 units split by the read is taken whole
        // with the next one; so is a CR that filled the read, whose LF the
        // next read brings (a line of 4095 characters and Enter).
        if (!ended_ && count > 0 &&
            ((characters[count - 1] >= 0xD800 && characters[count - 1] <= 0xDBFF) ||
             (filled && characters[count - 1] == L'\r'))) {
            held_ = characters[--count];
        }
        text_.clear();
        for (std::size_t i = 0; i < count; ++i) {
            if (characters[i] == L'\r' && i + 1 < count && characters[i + 1] == L'\n') {
                continue;  // "\r\n" is "\n", as in text mode
            }
            // A character of two units: a high surrogate, then a low one.
            // A surrogate alone is no character, and the unit after it is
            // one of its own.
            const bool pair = characters[i] >= 0xD800 && characters[i] <= 0xDBFF && i + 1 < count &&
                              characters[i + 1] >= 0xDC00 && characters[i + 1] <= 0xDFFF;
            char byte = '?';
            BOOL lacking = FALSE;
            const int made = WideCharToMultiByte(CP_OEMCP, WC_NO_BEST_FIT_CHARS, characters + i, pair ? 2 : 1, &byte, 1,
                                                 "?", &lacking);
            text_ += made == 1 && lacking == FALSE ? byte : '?';
            i += pair ? 1 : 0;
        }
        setg(text_.data(), text_.data(), text_.data() + text_.size());
    }

    HANDLE console_;
    std::string text_;
    wchar_t held_ = 0;  // the last unit of a read, for the next one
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
        (void)std::setvbuf(stdout, nullptr, _IONBF, 0);  // cannot fail: no buffer to allocate
        const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
        if (is_console(output)) {
            output_.set(std::cout, std::make_unique<ConsoleOutput>(output));
        }
        const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
        if (is_console(input)) {
            input_.set(std::cin, std::make_unique<ConsoleInput>(input));
        }
    }

private:
    ConsoleStream output_;
    ConsoleStream input_;
};

const Console console;

}  // namespace
