// The POSIX stand-ins against the Windows platform's own CharToOemA and
// OemToCharA, as a small Win32 program run under Wine reports them.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "child_process.h"
#include "code_page_oracle.h"
#include "oem_text.h"

namespace {

// Each row of the dump holds three hex numbers: a byte, then what the platform's two conversions
// make of it. The same byte goes through to_oem and from_oem here, and a mismatch does not stop
// the loop, so one run reports every differing byte.
TEST(WindowsCodePage, PosixLayerGivesThePlatformsBytesForEveryByte)
{
    Target windows = windows_target();
    if (!windows.skip_reason.empty()) {
        GTEST_SKIP() << windows.skip_reason;
    }
    // Only the last argument is replaced; those before it stay as windows_target() set them, so
    // argv must not be empty.
    windows.command.argv.back() = WINDOWS_CODE_PAGE_DUMP;
    const Outcome dump = run(windows.command, "");
    ASSERT_TRUE(exited_with_zero(dump.status));

    std::istringstream lines(dump.output);
    int rows = 0;
    int same_to_oem = 0;
    int same_from_oem = 0;
    unsigned byte = 0;
    unsigned platform_to_oem = 0;
    unsigned platform_from_oem = 0;
    std::string line;
    while (std::getline(lines, line)) {
        // A line without three hex numbers is passed over and not counted.
        if (std::sscanf(line.c_str(), "%X %X %X", &byte, &platform_to_oem, &platform_from_oem) != 3) {
            continue;
        }
        ++rows;
        // Byte 0 could not be compared this way: convert() ends its result at the first NUL,
        // giving an empty string.
        const std::string text(1, static_cast<char>(byte));
        const std::string ours_to_oem = to_oem(text);
        const std::string ours_from_oem = from_oem(text);
        const std::string theirs_to_oem(1, static_cast<char>(platform_to_oem));
        const std::string theirs_from_oem(1, static_cast<char>(platform_from_oem));
        EXPECT_EQ(hex(ours_to_oem), hex(theirs_to_oem)) << "to_oem of " << hex(text);
        EXPECT_EQ(hex(ours_from_oem), hex(theirs_from_oem)) << "from_oem of " << hex(text);
        same_to_oem += ours_to_oem == theirs_to_oem;
        same_from_oem += ours_from_oem == theirs_from_oem;
    }
    // Without this count, an empty or shortened dump would pass, having compared little or
    // nothing.
    ASSERT_EQ(rows, 255) << "the dump should list bytes 1 to 255:\n" << dump.output;
    std::printf("to_oem: %d/255 bytes as the platform's; from_oem: %d/255\n", same_to_oem,
                same_from_oem);
    RecordProperty("to_oem_same", same_to_oem);
    RecordProperty("from_oem_same", same_from_oem);
}

}  // namespace
