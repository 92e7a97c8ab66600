#ifndef SHOWN_IN_HEX_H
#define SHOWN_IN_HEX_H

// How the Windows helper console_text shows the bytes it read, and how the
// tests expect them: each as two hex digits, a run of four or more of one
// byte as its digits, x and the count ("20x4095"), sixteen such to a line,
// blanks between. A line of thousands of characters is a line or two, not
// hundreds for the console to scroll.

#include <cstddef>
#include <string>
#include <string_view>

inline std::string shown_in_hex(std::string_view bytes)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string shown;
    std::size_t items = 0;
    for (std::size_t i = 0; i < bytes.size();) {
        std::size_t run = 1;
        while (i + run < bytes.size() && bytes[i + run] == bytes[i]) {
            ++run;
        }
        const auto value = static_cast<unsigned char>(bytes[i]);
        shown += digits[value >> 4];
        shown += digits[value & 0x0F];
        if (run >= 4) {
            shown += 'x' + std::to_string(run);
            i += run;
        } else {
            ++i;
        }
        shown += ++items % 16 == 0 ? '\n' : ' ';
    }
    return shown;
}

#endif
