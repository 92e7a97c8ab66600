// Test helper for the Windows build: reads its standard input to the end
// through the program's own console layer, as std::cin hands it to the
// program, and writes each byte it got as two hex digits and a blank, sixteen
// to a line, then END. So a test sees exactly what typed console input, or a
// pipe, hands the program.

#include <iostream>

int main()
{
    static const char digits[] = "0123456789ABCDEF";
    char byte = 0;
    for (int count = 1; std::cin.get(byte); ++count) {
        const auto value = static_cast<unsigned char>(byte);
        std::cout << digits[value >> 4] << digits[value & 0x0F] << (count % 16 == 0 ? '\n' : ' ');
    }
    std::cout << "END" << std::endl;
    return 0;
}
