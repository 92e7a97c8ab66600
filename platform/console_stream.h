#ifndef CONSOLE_STREAM_H
#define CONSOLE_STREAM_H

// The console's stream buffers on either platform: how a standard stream is
// put on one and back, and the unbuffered output they write with.

#include <ios>
#include <memory>
#include <streambuf>
#include <utility>

// An output buffer without a buffer: each byte written alone goes to xsputn
// at once, as pieces do.
class UnbufferedOutput : public std::streambuf {
protected:
    int_type overflow(int_type c) override
    {
        if (!traits_type::eq_int_type(c, traits_type::eof())) {
            const char byte = traits_type::to_char_type(c);
            xsputn(&byte, 1);
        }
        return traits_type::not_eof(c);
    }
};

// A standard stream (std::cout, std::cin) reading or writing through a buffer
// of the console's, from set() for as long as this lives; then the stream's
// own buffer is put back. The console's start-up holds one for each standard
// stream it reads or writes itself.
class ConsoleStream {
public:
    ConsoleStream() = default;
    ~ConsoleStream()
    {
        if (stream_ != nullptr) {
            stream_->rdbuf(saved_);
        }
    }
    ConsoleStream(const ConsoleStream&) = delete;
    ConsoleStream& operator=(const ConsoleStream&) = delete;

    void set(std::ios& stream, std::unique_ptr<std::streambuf> buffer)
    {
        buffer_ = std::move(buffer);
        saved_ = stream.rdbuf(buffer_.get());
        stream_ = &stream;
    }

private:
    std::unique_ptr<std::streambuf> buffer_;
    std::ios* stream_ = nullptr;
    std::streambuf* saved_ = nullptr;
};

#endif
