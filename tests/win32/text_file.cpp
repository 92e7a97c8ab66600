// Test helper for the Windows build: reads a text file as Windows' own
// programs take it (Notepad, cmd's type): UTF-16 where its byte order mark
// says so (IsTextUnicode), UTF-8 after its mark, the ANSI code page
// otherwise. Prints the encoding it found on a line of its own, then the
// text as the platform converts it (MultiByteToWideChar), in UTF-8:
//   text_file.exe FILE
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    if (!file.eof() && file.fail()) {
        return 1;
    }
    std::wstring text;
    const char* encoding = "ANSI";
    INT signature = IS_TEXT_UNICODE_SIGNATURE | IS_TEXT_UNICODE_REVERSE_SIGNATURE;
    if (bytes.size() >= 2 && IsTextUnicode(bytes.data(), static_cast<int>(bytes.size()), &signature) != FALSE &&
        (signature & IS_TEXT_UNICODE_SIGNATURE) != 0) {
        encoding = "UTF-16LE";
        text.assign(reinterpret_cast<const wchar_t*>(bytes.data()) + 1, (bytes.size() - 2) / sizeof(wchar_t));
    } else if (bytes.size() >= 2 && (signature & IS_TEXT_UNICODE_REVERSE_SIGNATURE) != 0) {
        encoding = "UTF-16BE";
    } else {
        const bool utf8 = bytes.rfind("\xEF\xBB\xBF", 0) == 0;
        encoding = utf8 ? "UTF-8" : "ANSI";
        const std::string body = utf8 ? bytes.substr(3) : bytes;
        const UINT code_page = utf8 ? CP_UTF8 : CP_ACP;
        text.resize(body.size());
        const int made = MultiByteToWideChar(code_page, 0, body.data(), static_cast<int>(body.size()), text.data(),
                                             static_cast<int>(text.size()));
        text.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
    }
    std::string utf8(text.size() * 4, '\0');
    const int made = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), utf8.data(),
                                         static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(made > 0 ? static_cast<std::size_t>(made) : 0);
    _setmode(_fileno(stdout), _O_BINARY);
    std::printf("%s\n", encoding);
    std::fwrite(utf8.data(), 1, utf8.size(), stdout);
    return 0;
}
