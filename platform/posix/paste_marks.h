#ifndef PASTE_MARKS_H
#define PASTE_MARKS_H

// The marks a terminal puts around what is pasted into it once asked to
// (bracketed paste mode): ESC [ 200 ~ before, ESC [ 201 ~ after; where the
// terminal's charset has C1 controls, the eight-bit CSI (9B) may stand for
// ESC [. The key wait and the line editor both know a paste by them.

#include <string_view>

namespace paste_marks {

constexpr std::string_view start = "\x1b[200~";
constexpr std::string_view end = "\x1b[201~";
constexpr unsigned char eight_bit_csi = 0x9B;

// Whether the byte may begin a mark.
constexpr bool begins(unsigned char byte, bool c1_controls)
{
    return byte == static_cast<unsigned char>(start[0]) || (c1_controls && byte == eight_bit_csi);
}

}  // namespace paste_marks

#endif
