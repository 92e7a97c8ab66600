// Test helper for the Windows build: prints a program's version resource as
// Windows reads it for the program's Properties (GetFileVersionInfoW), one
// line a value, in UTF-8:
//   version_info.exe PROGRAM
//   FileVersion 1.8.0.0          (the fixed part, as numbers)
//   ProductVersion 1.8.0.0
//   <name> <value>               (each string of the U.S. English table)
#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Asks for the size first, then converts. The length -1 makes both calls count the terminating
// null, which the last resize drops: "дом" needs 7 bytes and comes back as 6. If the first call
// fails, the one-character buffer is trimmed to an empty string, so the size never wraps below
// zero.
std::string utf8(const wchar_t* text)
{
    const int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string converted(size > 0 ? static_cast<std::size_t>(size) : 1, '\0');
    WideCharToMultiByte(CP_UTF8, 0, text, -1, converted.data(), size, nullptr, nullptr);
    converted.resize(converted.size() - 1);
    return converted;
}

// The same two calls in the other direction, from the ANSI code page in which main gets its
// arguments to the UTF-16 that the W functions take.
std::wstring wide(const char* text)
{
    const int size = MultiByteToWideChar(CP_ACP, 0, text, -1, nullptr, 0);
    std::wstring converted(size > 0 ? static_cast<std::size_t>(size) : 1, L'\0');
    MultiByteToWideChar(CP_ACP, 0, text, -1, converted.data(), size);
    converted.resize(converted.size() - 1);
    return converted;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        return 2;
    }
    // Keeps the C runtime from writing each \n as CR LF, so lines end in LF alone.
    _setmode(_fileno(stdout), _O_BINARY);
    const std::wstring program = wide(argv[1]);
    DWORD ignored = 0;
    const DWORD size = GetFileVersionInfoSizeW(program.c_str(), &ignored);
    // Zero also comes back for a file that cannot be opened.
    if (size == 0) {
        std::printf("no version resource\n");
        return 1;
    }
    std::vector<char> data(size);
    if (GetFileVersionInfoW(program.c_str(), 0, size, data.data()) == 0) {
        return 1;
    }
    // VerQueryValueW sets this to point into data, as it does value below, so data must outlive
    // both.
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT length = 0;
    if (VerQueryValueW(data.data(), L"\\", reinterpret_cast<void**>(&fixed), &length) != 0 && fixed != nullptr) {
        // Each DWORD packs two 16-bit numbers: 0x00010008 gives 1 and 8.
        const auto part = [](DWORD word, bool high) {
            return static_cast<unsigned>(high ? HIWORD(word) : LOWORD(word));
        };
        std::printf("FileVersion %u.%u.%u.%u\n", part(fixed->dwFileVersionMS, true),
                    part(fixed->dwFileVersionMS, false), part(fixed->dwFileVersionLS, true),
                    part(fixed->dwFileVersionLS, false));
        std::printf("ProductVersion %u.%u.%u.%u\n", part(fixed->dwProductVersionMS, true),
                    part(fixed->dwProductVersionMS, false), part(fixed->dwProductVersionLS, true),
                    part(fixed->dwProductVersionLS, false));
    }
    for (const wchar_t* name : {L"CompanyName", L"FileDescription", L"FileVersion", L"InternalName", L"LegalCopyright",
                                L"OriginalFilename", L"ProductName", L"ProductVersion"}) {
        // The table's key is the language, 0409, then the code page, 04B0 (1200, Unicode), in hex;
        // strings under another key are not found.
        const std::wstring path = std::wstring(L"\\StringFileInfo\\040904B0\\") + name;
        wchar_t* value = nullptr;
        // A string the table lacks prints no line and leaves the exit status 0.
        if (VerQueryValueW(data.data(), path.c_str(), reinterpret_cast<void**>(&value), &length) != 0 &&
            value != nullptr) {
            std::printf("%s %s\n", utf8(name).c_str(), utf8(value).c_str());
        }
    }
    return 0;
}
