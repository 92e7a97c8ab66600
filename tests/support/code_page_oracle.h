#ifndef CODE_PAGE_ORACLE_H
#define CODE_PAGE_ORACLE_H

// Expected bytes come from glibc's iconv, not from the program, so the tests can
// write their texts as readable UTF-8.

#include <optional>
#include <string>
#include <string_view>

// The text from one charset to another, as iconv names them ("UTF-8",
// "KOI8-R", "CP866"); throws if the text has a character the other lacks.
std::string convert(std::string_view text, const char* from, const char* to);

// The same, or nothing where the text has a character the other lacks.
std::optional<std::string> convert_text(std::string_view text, const char* from, const char* to);

// The UTF-8 text in code page 866 (what the console shows and sends).
std::string cp866(std::string_view utf8);

// The UTF-8 text in Windows-1251 (how the program holds its texts).
std::string cp1251(std::string_view utf8);

// One byte from one code page to the other ("CP1251", "CP866"), or nothing
// when the character has no counterpart there.
std::optional<unsigned char> convert_byte(unsigned char byte, const char* from, const char* to);

// Bytes as two-digit hex pairs, for readable failure messages.
std::string hex(std::string_view bytes);

#endif
