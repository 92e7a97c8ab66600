// The Windows cases' main: where the Wine prefix is missing, as when the
// test program is run alone instead of by ctest (whose fixture makes the
// prefix first), it makes the prefix before the cases and removes it after
// them, with the same script.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <string>

#include "builds.h"
#include "test_paths.h"

namespace {

class WinePrefix : public testing::Environment {
public:
    void SetUp() override
    {
        struct stat status {};
        if (windows_target().unmet.missing.empty() && stat(WINE_PREFIX, &status) != 0) {
            made_ = run("setup");
        }
    }

    void TearDown() override
    {
        if (made_) {
            run("cleanup");
        }
    }

private:
    static bool run(const char* action)
    {
        const std::string command = std::string("WINEDEBUG=-all LANG=ru_RU.UTF-8 LC_ALL=ru_RU.UTF-8 '") +
                                    WINE_PREFIX_SCRIPT + "' " + action + " '" WINE_PREFIX "'";
        return std::system(command.c_str()) == 0;  // NOLINT(cert-env33-c): the test's own script
    }

    bool made_ = false;
};

}  // namespace

int main(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    testing::AddGlobalTestEnvironment(new WinePrefix);  // owned by GoogleTest
    return RUN_ALL_TESTS();
}
