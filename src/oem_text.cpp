#include "oem_text.h"

#include <memory>

#include "platform.h"

namespace {

// Runs one of the platform's string conversions over a copy of the text: the
// destination holds as many bytes as the source including its terminating NUL.
// The result ends at the first NUL of the converted bytes.
template <typename Conversion>
std::string convert(const std::string& text, Conversion conversion)
{
    const std::unique_ptr<char[]> buffer(new char[text.length() + 1]);
    conversion(text.c_str(), buffer.get());
    return std::string(buffer.get());
}

}  // namespace

std::string to_oem(const std::string& text)
{
    return convert(text, CharToOemA);
}

std::string from_oem(const std::string& text)
{
    return convert(text, OemToCharA);
}
