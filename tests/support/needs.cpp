/*
 * Turns lookups on PATH, in apt's lists and in the output of `locale -a` into an Unmet, whose
 * empty missing means the need is met. For programs, PATH is asked first, and apt only about one
 * not found there; apt's answers are kept as files under RELEASE_PACKAGES, so later processes
 * share them. For locales, needs_locale leads through test_locales to generated, which reads the
 * list once per process.
 */
#include "needs.h"

#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "child_process.h"
#include "test_paths.h"

namespace {

std::string lower(std::string text)
{
    // The parameter is unsigned char because std::tolower is undefined for a negative char.
    std::transform(text.begin(), text.end(), text.begin(), [](unsigned char c) { return std::tolower(c); });
    return text;
}

// Whether apt's lists show the package. apt takes seconds to answer where
// it keeps no cache of its lists, and every case that lacks the program
// would ask again: the answer is kept in the build's folder until the lists
// change.
bool apt_shows(const std::string& package)
{
    namespace fs = std::filesystem;
    const fs::path kept = fs::path(RELEASE_PACKAGES) / package;
    std::error_code error;
    const fs::file_time_type lists = fs::last_write_time("/var/lib/apt/lists", error);
    // The middle call sets error anew, so the last test rejects an answer file that is absent or
    // unreadable. A file no newer than the lists counts as stale.
    if (!error && fs::last_write_time(kept, error) > lists && !error) {
        std::ifstream answer(kept);
        return answer.get() == '1';
    }
    // The package reaches the shell as $0, so its name is not parsed as shell text. Only whether
    // anything was printed counts, not the exit status.
    const Command show{{"/bin/sh", "-c", "apt-cache show --no-all-versions \"$0\" 2> /dev/null", package}, {}};
    const bool shown = !run(show, Input("")).output.empty();
    fs::create_directories(kept.parent_path(), error);
    // Written under a name with the process id and then renamed, so that cases running at once
    // never read a half-written answer.
    const fs::path temporary = kept.string() + "." + std::to_string(getpid());
    std::ofstream(temporary) << (shown ? '1' : '0');
    fs::rename(temporary, kept, error);
    return shown;
}

// Whether apt's lists say this release has no such package; false where apt
// cannot tell (no lists yet: it does not know libc6 either), so that what is
// missing counts as only not installed.
bool release_lacks(const std::string& package)
{
    return on_path("apt-cache") && apt_shows("libc6") && !apt_shows(package);
}

}  // namespace

bool skips_fail()
{
    const char* setting = std::getenv("DICTIONARY_NO_SKIPS");
    return setting != nullptr && std::string(setting) == "1";
}

std::string said(const Unmet& unmet)
{
    return unmet.installer.empty() ? unmet.missing
                                   : unmet.missing + " (scripts/" + unmet.installer + " installs what is missing)";
}

std::string found_on_path(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::stringstream folders(path != nullptr ? path : "/usr/bin:/bin");
    for (std::string folder; std::getline(folders, folder, ':');) {
        // An empty entry in PATH is passed over, not taken for the current folder.
        if (!folder.empty() && access((folder + "/" + program).c_str(), X_OK) == 0) {
            return folder + "/" + program;
        }
    }
    return "";
}

bool on_path(const std::string& program)
{
    return !found_on_path(program).empty();
}

Unmet programs(const std::vector<std::string>& needed, const std::string& installer,
               const std::vector<std::pair<std::string, std::string>>& packages)
{
    std::string missing;
    for (const std::string& program : needed) {
        if (on_path(program)) {
            continue;
        }
        std::string package = program;
        for (const auto& [name, its_package] : packages) {
            if (name == program) {
                package = its_package;
            }
        }
        if (release_lacks(package)) {
            // Returns at once, dropping the names gathered so far: with no installer in the
            // result, the case skips even where skips_fail() is true.
            return beyond_this_build("this Debian release has no " + package + " package");
        }
        missing += (missing.empty() ? "" : ", ") + program;
    }
    return missing.empty() ? Unmet{} : Unmet{"not installed: " + missing, installer};
}

Unmet generated(const std::string& locale)
{
    // As locale -a lists them: "ru_RU.koi8r" for ru_RU.KOI8-R.
    const auto normal = [](std::string name) {
        name = lower(name);
        // Line breaks stay, so the same function serves one name and the whole list:
        // "ru_RU.KOI8-R" becomes "ru_ru.koi8r".
        name.erase(std::remove(name.begin(), name.end(), '-'), name.end());
        return name;
    };
    static const std::string installed = [&normal] {
        try {
            return normal(run(Command{{"locale", "-a"}, {}}, Input("")).output);
        } catch (const std::exception&) {
            // A run that throws leaves the list empty for the rest of the process, and every
            // locale then counts as not generated.
            return std::string();
        }
    }();
    std::stringstream lines(installed);
    for (std::string line; std::getline(lines, line);) {
        if (line == normal(locale)) {
            return {};
        }
    }
    return Unmet{"the locale " + locale + " is not generated", "install-locales.sh"};
}

Unmet test_locales()
{
    for (const char* name : {"ru_RU.KOI8-R", "ru_RU.IBM866"}) {
        Unmet unmet = generated(name);
        if (!unmet.missing.empty()) {
            return unmet;
        }
    }
    if (!std::filesystem::exists("/usr/share/i18n/locales/en_US") ||
        !std::filesystem::exists("/usr/share/i18n/charmaps/ISO-8859-1.gz")) {
        return Unmet{"the locale definitions (package locales) are not installed", "install-locales.sh"};
    }
    return {};
}

Unmet needs_locale(const std::string& name)
{
    // Compared exactly, so "C.utf8" is not taken as built in. Any other name is not itself looked
    // up: it needs the whole set of test locales.
    const bool built_in = name == "C.UTF-8" || name == "C" || name == "POSIX";
    return built_in ? Unmet{} : test_locales();
}
