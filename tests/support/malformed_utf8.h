#ifndef MALFORMED_UTF8_H
#define MALFORMED_UTF8_H

// UTF-8 that is no character, as a terminal may send it or a source may hold
// it, in one table for both readers of UTF-8: the texts made as the program
// compiles refuse it, and the terminal's typing becomes, in code page 866, a
// '?' for each maximal part that could have begun a character and for each
// byte no character begins with (the end of input following).

#include <string>

#include "test_names.h"

struct MalformedUtf8 : NamedCase {
    std::string units;
    std::string typed;  // what the terminal's decoder makes of the units
};

// A table of bytes, a case a line, as written.
// clang-format off
inline const MalformedUtf8 malformed_utf8[] = {
    {{"continuation_alone"}, "\x80" "a", "?a"},
    {{"byte_no_character_starts_with"}, "\xFF" "a", "?a"},
    {{"lead_byte_past_u10ffff"}, "\xF5\x80" "a", "??a"},
    {{"start_cut_short_by_a_letter"}, "\xD0" "a", "?a"},
    {{"three_bytes_cut_short"}, "\xE2\x82" "a", "?a"},
    {{"four_bytes_cut_short"}, "\xF0\x9F\x98" "a", "?a"},
    {{"cut_off_by_the_end"}, "\xD0\xB4\xD0", "\xA4?"},
    {{"overlong_two_from_c0"}, "\xC0\xAF" "a", "??a"},
    {{"overlong_two_from_c1"}, "\xC1\xBF" "a", "??a"},
    {{"overlong_three"}, "\xE0\x80\xAF" "a", "???a"},
    {{"overlong_three_last"}, "\xE0\x9F\xBF" "a", "???a"},
    {{"overlong_four"}, "\xF0\x8F\xBF\xBF" "a", "????a"},
    {{"surrogate"}, "\xED\xA0\x80" "a", "???a"},
    {{"past_u10ffff"}, "\xF4\x90\x80\x80" "a", "????a"},
};
// clang-format on

#endif
