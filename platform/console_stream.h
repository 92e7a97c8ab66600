#ifndef CONSOLE_STREAM_H
#define CONSOLE_STREAM_H

// A standard stream (std::cout, std::cin) reading or writing through a buffer
// of the console's, from set() for as long as this lives; then the stream's
// own buffer is put back. The console's start-up on each platform holds one
// for each standard stream that is a console.

#include <ios>
#include <memory>
#include <streambuf>
#include <utility>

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
