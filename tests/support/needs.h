#ifndef NEEDS_H
#define NEEDS_H

// What a case needs of this machine that not every machine has, and the one
// rule for a case whose need is unmet: it skips, saying what is missing and
// which script of scripts/ installs it. Where DICTIONARY_NO_SKIPS is 1 in
// the environment (CI's, the ci test preset's) such a case fails instead. What
// no script can give (a package this Debian release does not have, a build
// or an emulator that cannot run the case) is skipped in every build.

#include <gtest/gtest.h>

#include <string>
#include <vector>

struct Unmet {
    std::string missing;    // empty: the need is met
    std::string installer;  // the script of scripts/ that installs it; empty: nothing here can
};

// A reason to skip that no installer mends.
inline Unmet beyond_this_build(std::string reason)
{
    return Unmet{std::move(reason), ""};
}

// Whether an unmet need fails the case instead of skipping it.
bool skips_fail();

// The message a case skips or fails with.
std::string said(const Unmet& unmet);

// Skips the case, or fails it (skips_fail), where the need is unmet: for the
// body of a case or of its SetUp.
#define SKIP_UNLESS(need)                                                                                              \
    do {                                                                                                               \
        const Unmet unmet_ = (need);                                                                                   \
        if (!unmet_.missing.empty()) {                                                                                 \
            if (!unmet_.installer.empty() && skips_fail()) {                                                           \
                GTEST_FAIL() << said(unmet_) << "; DICTIONARY_NO_SKIPS is set, so this case may not be skipped";       \
            }                                                                                                          \
            GTEST_SKIP() << said(unmet_);                                                                              \
        }                                                                                                              \
    } while (false)

// Skips the case where the reason is not empty: what no installer mends.
#define SKIP_FOR(reason) SKIP_UNLESS(beyond_this_build(reason))

// Where the PATH's folders first have a program of that name (empty:
// none), and whether one has.
std::string found_on_path(const std::string& program);
bool on_path(const std::string& program);

// The programs, where some are missing: named as not installed, or, where
// this Debian release has no package of one of them (packages gives each
// program's package where its name differs: {program, package} pairs), as
// beyond this machine.
Unmet programs(const std::vector<std::string>& needed, const std::string& installer,
               const std::vector<std::pair<std::string, std::string>>& packages = {});

// The locale, generated (ru_RU.UTF-8, say).
Unmet generated(const std::string& locale);

// The locales the 8-bit cases run under: ru_RU.KOI8-R and ru_RU.IBM866
// generated, and the locales package's definitions, from which the cases
// make en_US.ISO-8859-1 themselves.
Unmet test_locales();

// A locale the program runs under: those the C library has built in (C,
// POSIX, C.UTF-8) are always there, the others are the test locales.
Unmet needs_locale(const std::string& name);

#endif
