// The statically linked program converts no charset but UTF-8: converting
// another one would make the C library load a module, and with it a second C
// library taken from the machine (or whatever GCONV_PATH points to), into a
// program built for machines whose C library may differ. Those charsets pass
// unchanged.

#include "terminal_charset.h"

namespace terminal_charset {

std::unique_ptr<Charset> other_charset(const std::string&)
{
    return nullptr;
}

}  // namespace terminal_charset
