// The Windows program says what it is: its version resource, as Windows
// reads it for the program's Properties (a helper run under Wine), gives the
// project's version, the program's name and description, and the copyright
// line of the licence. Both Windows builds.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>

#include "builds.h"
#include "child_process.h"
#include "test_paths.h"

namespace {

class WindowsVersionTest : public testing::TestWithParam<Build> {};

std::string copyright_line()
{
    std::ifstream licence(DICTIONARY_LICENSE);
    for (std::string line; std::getline(licence, line);) {
        if (line.rfind("Copyright ", 0) == 0) {
            return line;
        }
    }
    return "";
}

TEST_P(WindowsVersionTest, PropertiesGiveTheProjectsVersion)
{
    const Target windows = windows_target(GetParam());
    SKIP_UNLESS(windows.unmet);
    SKIP_UNLESS(windows_target().unmet);  // the helper is the g++ build's
    Command command = wine_command(WINDOWS_VERSION_INFO);
    command.argv.push_back("Z:" + windows.command.argv.back());
    const Outcome read = run(command, std::string(), Output::pipe, windows.timeout_seconds, windows.exit_limit);
    ASSERT_TRUE(exited_with_zero(read.status)) << read.output;

    std::multimap<std::string, std::string> values;
    std::istringstream lines(read.output);
    for (std::string line; std::getline(lines, line);) {
        const size_t blank = line.find(' ');
        values.emplace(line.substr(0, blank), blank == std::string::npos ? "" : line.substr(blank + 1));
    }
    const std::string version = DICTIONARY_VERSION;
    const auto both = [&](const std::string& name) {
        std::multiset<std::string> found;
        const auto [first, last] = values.equal_range(name);
        for (auto it = first; it != last; ++it) {
            found.insert(it->second);
        }
        return found;
    };
    // The fixed part, as numbers, and the string.
    EXPECT_EQ(both("FileVersion"), (std::multiset<std::string>{version, version + ".0"})) << read.output;
    EXPECT_EQ(both("ProductVersion"), (std::multiset<std::string>{version, version + ".0"})) << read.output;
    EXPECT_EQ(both("OriginalFilename"), std::multiset<std::string>{"dictionary.exe"});
    EXPECT_EQ(both("ProductName"), std::multiset<std::string>{"dictionary"});
    EXPECT_EQ(both("LegalCopyright"), std::multiset<std::string>{copyright_line()});
    EXPECT_EQ(both("FileDescription").size(), 1u) << read.output;
    EXPECT_NE(read.output.find("FileDescription A four-word Russian dictionary"), std::string::npos) << read.output;
}

INSTANTIATE_TEST_SUITE_P(Builds, WindowsVersionTest, testing::Values(Build::windows, Build::windows_clang),
                         testing::PrintToStringParamName());

}  // namespace
