#include "builds.h"
#include "test_paths.h"

#include <csignal>
#include <unistd.h>

Target native_target()
{
    return Target{
        "native", Command{{DICTIONARY_PROGRAM}, {"LC_ALL=C.UTF-8"}}, {}, "\n", 5, std::chrono::milliseconds(500)};
}

namespace {

// What a Windows program needs: its compilers, for the build to have made
// it, then Wine and the locale Wine runs it under.
Unmet windows_needs(bool clang, const std::string& program)
{
    if (!WINDOWS_BUILT_HERE) {
        return beyond_this_build("this build leaves the Windows programs out (DICTIONARY_TEST_WINDOWS is OFF, or it "
                                 "is a build for another architecture)");
    }
    Unmet unmet = programs({"i686-w64-mingw32-g++"}, "install-windows-toolchain.sh",
                           {{"i686-w64-mingw32-g++", "g++-mingw-w64-i686"}});
    if (unmet.missing.empty() && clang) {
        unmet = programs({"clang++", "ld.lld"}, "install-clang.sh", {{"clang++", "clang"}, {"ld.lld", "lld"}});
    }
    if (!unmet.missing.empty()) {
        return unmet;
    }
    if (access(program.c_str(), R_OK) != 0) {
        return beyond_this_build("the Windows program is not built: " + program +
                                 " (its compilers came after this build was configured: configure again)");
    }
    unmet = programs({"wine", "wineserver"}, "install-windows-toolchain.sh", {{"wineserver", "wine"}});
    // Under ru_RU.UTF-8 Wine's ANSI and OEM code pages are 1251 and 866.
    return unmet.missing.empty() ? generated("ru_RU.UTF-8") : unmet;
}

}  // namespace

Target windows_target(Build build)
{
    const bool clang = build == Build::windows_clang;
    const std::string program = clang ? WINDOWS_CLANG_PROGRAM : WINDOWS_PROGRAM;
    // Wine, started in a prefix made ready before, runs the program in well
    // under a second; more on a loaded machine. Its processes take a while
    // to go once the program has written its last.
    return Target{clang ? "windows_clang" : "windows", wine_command(program), windows_needs(clang, program), "\r\n", 10,
                  std::chrono::milliseconds(1000)};
}

Target target(Build build)
{
    switch (build) {
    case Build::native:
        return native_target();
    case Build::native_static:
        return Target{"static",
                      Command{{DICTIONARY_STATIC_PROGRAM}, {"LC_ALL=C.UTF-8"}},
                      std::string(DICTIONARY_STATIC_PROGRAM).empty()
                          ? beyond_this_build("this build leaves the statically linked program out "
                                              "(DICTIONARY_TEST_STATIC is OFF, as under the sanitizers, which need "
                                              "dynamic linking)")
                          : Unmet{},
                      "\n",
                      5,
                      std::chrono::milliseconds(500)};
    case Build::windows:
    case Build::windows_clang:
        break;
    }
    return windows_target(build);
}

Command started_after(const Target& program, const std::string& before)
{
    Command command = program.command;
    if (!before.empty()) {
        // The first word after the script becomes $0, so {"prog"} turns into {"/bin/sh", "-c", the
        // script, "prog"}. exec keeps the shell's process id, so the wait status is the program's
        // own; if the commands before it fail, the status is the shell's.
        command.argv.insert(command.argv.begin(), {"/bin/sh", "-c", before + " && exec \"$0\""});
    }
    return command;
}

Command with_module(const Command& command, const std::string& module)
{
    // The emulator hands its guest the variables its QEMU_SET_ENV lists; a
    // plain LD_PRELOAD would be tried on the emulator and the script that
    // starts it too, which cannot load a library for another architecture.
    const std::string emulator = DICTIONARY_EMULATOR;
    return with_variable(command, (emulator.empty() ? "" : "QEMU_SET_ENV=") + std::string("LD_PRELOAD=") + module);
}

std::string signal_skip_reason(int signal)
{
    const std::string emulator = DICTIONARY_EMULATOR;
    if (!emulator.empty() && signal >= SIGRTMAX - 1) {
        return "under " + emulator + ", signal " + std::to_string(signal) + " never reaches the program";
    }
    return "";
}

Command wine_command(const std::string& program)
{
    const std::string wine = found_on_path("wine");
    return Command{{wine.empty() ? "wine" : wine, program},
                   {"WINEPREFIX=" WINE_PREFIX, "WINEDEBUG=-all", "LANG=ru_RU.UTF-8", "LC_ALL=ru_RU.UTF-8"}};
}

void PrintTo(Build build, std::ostream* out)
{
    switch (build) {
    case Build::native:
        *out << "native";
        break;
    case Build::native_static:
        *out << "static";
        break;
    case Build::windows:
        *out << "windows";
        break;
    case Build::windows_clang:
        *out << "windows_clang";
        break;
    }
}
