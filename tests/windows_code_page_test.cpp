// The POSIX stand-ins against the Windows platform's own CharToOemA and
// OemToCharA, as a small Win32 program run under Wine reports them.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "oem_text.h"

namespace {

TEST(WindowsCodePage, PosixLayerGivesThePlatformsBytesForEveryByte)
{
    const Target windows = windows_target();
    SKIP_FOR(windows.skip_reason);
    const Outcome dump =
        run(wine_command(WINDOWS_CODE_PAGE_DUMP), std::string(), Output::pipe, windows.timeout_seconds, windows.exit_limit);
    ASSERT_TRUE(exited_with_zero(dump.status));

    std::istringstream lines(dump.output);
    int rows = 0;
    unsigned byte = 0;
    unsigned platform_to_oem = 0;
    unsigned platform_from_oem = 0;
    std::string line;
    while (std::getline(lines, line)) {
        if (std::sscanf(line.c_str(), "%X %X %X", &byte, &platform_to_oem, &platform_from_oem) != 3) {
            continue;
        }
        ++rows;
        const std::string text(1, static_cast<char>(byte));
        EXPECT_EQ(hex(to_oem(text)), hex(std::string(1, static_cast<char>(platform_to_oem))))
            << "to_oem of " << hex(text);
        EXPECT_EQ(hex(from_oem(text)), hex(std::string(1, static_cast<char>(platform_from_oem))))
            << "from_oem of " << hex(text);
    }
    ASSERT_EQ(rows, 255) << "the dump should list bytes 1 to 255:\n" << dump.output;
}

}  // namespace
