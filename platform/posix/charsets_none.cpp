// The statically linked program converts no charset but UTF-8: iconv would
// load a module, and with it the machine's C library, which may not be the
// one built in. Other charsets pass unchanged.

#include "terminal_charset.h"

namespace terminal_charset {

std::unique_ptr<Charset> other_charset(const std::string&)
{
    return nullptr;
}

}  // namespace terminal_charset
