// Test helper for the Windows build: reads its standard input to the end
// through the program's own console layer, as std::cin hands it to the
// program, and writes the bytes it got in hex (shown_in_hex.h), then END. So
// a test sees exactly what typed console input, or a pipe, hands the
// program.

#include <iostream>
#include <string>

#include "shown_in_hex.h"

int main()
{
    std::string bytes;
    char byte = 0;
    while (std::cin.get(byte)) {
        bytes += byte;
    }
    std::cout << shown_in_hex(bytes) << "END" << std::endl;
    return 0;
}
