// The POSIX stand-ins against the Windows platform's own CharToOemA and
// OemToCharA, as a small Win32 program run under Wine reports them; the
// zip's READMEs as Windows' own programs read them.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "oem_text.h"
#include "test_names.h"
#include "test_paths.h"

namespace {

TEST(WindowsCodePage, PosixLayerGivesThePlatformsBytesForEveryByte)
{
    const Target windows = windows_target();
    SKIP_UNLESS(windows.unmet);
    const Outcome dump = run(wine_command(WINDOWS_CODE_PAGE_DUMP), std::string(), Output::pipe, windows.timeout_seconds,
                             windows.exit_limit);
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

// The READMEs of the Windows zip, read as Notepad and cmd's type tell a
// file's encoding (its byte order mark) and convert it: both, which name
// the Russian words, as UTF-16 by their mark, and so the text written, with
// CR LF line ends, at any code page.
struct Readme : NamedCase {
    const char* file;    // in the Windows build's folder, as the zip holds it
    const char* source;  // the text written, in UTF-8
    const char* encoding;
};

class WindowsReadmeTest : public testing::TestWithParam<Readme> {};

std::string contents(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

TEST_P(WindowsReadmeTest, ReadsAsWrittenByWindowsOwnDecoding)
{
    const Target windows = windows_target();
    SKIP_UNLESS(windows.unmet);
    const Readme& readme = GetParam();
    const std::string folder = WINDOWS_BUILD_FOLDER;
    Command command = wine_command(WINDOWS_TEXT_FILE);
    command.argv.push_back("Z:" + folder + "/" + readme.file);
    const Outcome read = run(command, std::string(), Output::pipe, windows.timeout_seconds, windows.exit_limit);
    ASSERT_TRUE(exited_with_zero(read.status));
    std::string written = contents(folder + "/" + readme.source);
    if (written.rfind("\xEF\xBB\xBF", 0) == 0) {
        written.erase(0, 3);  // the mark, which the reader takes for what it is
    }
    ASSERT_FALSE(written.empty());
    EXPECT_EQ(read.output, std::string(readme.encoding) + "\n" + written);
    EXPECT_EQ(written.find('\n'), written.find("\r\n") + 1) << "CR LF line ends";
}

INSTANTIATE_TEST_SUITE_P(Zip, WindowsReadmeTest,
                         testing::Values(Readme{{"english"}, "README.txt", "README.utf8.txt", "UTF-16LE"},
                                         Readme{{"russian"}, "README.ru.txt", "README.ru.utf8.txt", "UTF-16LE"}),
                         testing::PrintToStringParamName());

}  // namespace
