// Compiled by the tests alone, never linked: a text with a character that
// Windows-1251 lacks must not compile, and the same file without it must.

#include "windows_1251.h"

#ifdef WITH_A_CHARACTER_WINDOWS_1251_LACKS
const char* const text = "слово ∞"_cp1251;
#else
const char* const text = "слово"_cp1251;
#endif
