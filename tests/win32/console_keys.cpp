// Test helper for the Windows build: puts key presses into its console's
// input, then runs a program in the same console and ends with its exit
// status. So keys reach the program that a pseudo-terminal cannot bring to
// Wine's console as such: Ctrl+Z is the job-control key of the terminal Wine
// runs on.
//
//   console_keys.exe KEYS PROGRAM
//
// KEYS: the characters typed, each as four hex digits of UTF-16 ("001A000D"
// is Ctrl+Z, then Enter); four hex digits, 'x', a count and '.' type one
// character that many times ("0020x4094." is 4094 blanks).

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <string>
#include <vector>

namespace {

void add_key(std::vector<INPUT_RECORD>& keys, wchar_t character)
{
    INPUT_RECORD key = {};
    key.EventType = KEY_EVENT;
    key.Event.KeyEvent.wRepeatCount = 1;
    key.Event.KeyEvent.uChar.UnicodeChar = character;
    if (character == L'\r') {
        key.Event.KeyEvent.wVirtualKeyCode = VK_RETURN;
    } else if (character < 0x20) {
        key.Event.KeyEvent.wVirtualKeyCode = static_cast<WORD>('@' + character);  // Ctrl+letter
        key.Event.KeyEvent.dwControlKeyState = LEFT_CTRL_PRESSED;
    }
    key.Event.KeyEvent.bKeyDown = TRUE;
    keys.push_back(key);
    key.Event.KeyEvent.bKeyDown = FALSE;
    keys.push_back(key);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        return 2;
    }
    const std::string hex = argv[1];
    std::vector<INPUT_RECORD> keys;
    for (std::size_t i = 0; i + 4 <= hex.size();) {
        const auto character = static_cast<wchar_t>(std::stoul(hex.substr(i, 4), nullptr, 16));
        i += 4;
        unsigned long times = 1;
        if (i < hex.size() && hex[i] == 'x') {
            const std::size_t end = hex.find('.', i);
            times = std::stoul(hex.substr(i + 1, end - i - 1));
            i = end == std::string::npos ? hex.size() : end + 1;
        }
        for (unsigned long n = 0; n < times; ++n) {
            add_key(keys, character);
        }
    }
    DWORD written = 0;
    if (WriteConsoleInputW(GetStdHandle(STD_INPUT_HANDLE), keys.data(), static_cast<DWORD>(keys.size()), &written) ==
        0) {
        return 3;  // no console
    }
    std::string command_line = std::string("\"") + argv[2] + "\"";
    STARTUPINFOA start = {};
    start.cb = sizeof start;
    PROCESS_INFORMATION process = {};
    if (CreateProcessA(nullptr, command_line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &start, &process) ==
        0) {
        return 4;
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD status = 5;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    return static_cast<int>(status);
}
