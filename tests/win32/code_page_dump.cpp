// Test helper for the Windows build: prints what the platform's own CharToOemA
// and OemToCharA make of every byte from 1 to 255, one line a byte:
//   <byte> <CharToOemA result> <OemToCharA result>
// all three as two hex digits. The tests compare it with the POSIX layer.
#include <windows.h>

#include <cstdio>

int main()
{
    for (int value = 1; value <= 255; ++value) {
        const char source[2] = {static_cast<char>(value), '\0'};
        char to_oem[2] = {};
        char from_oem[2] = {};
        CharToOemA(source, to_oem);
        OemToCharA(source, from_oem);
        std::printf("%02X %02X %02X\n", value, static_cast<unsigned char>(to_oem[0]),
                    static_cast<unsigned char>(from_oem[0]));
    }
    return 0;
}
