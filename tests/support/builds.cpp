#include "builds.h"
#include "test_paths.h"

#include <csignal>
#include <unistd.h>

Target native_target()
{
    return Target{
        "native", Command{{DICTIONARY_PROGRAM}, {"LC_ALL=C.UTF-8"}}, "", "\n", 5, std::chrono::milliseconds(500)};
}

Target windows_target(Build build)
{
    const bool clang = build == Build::windows_clang;
    const std::string program = clang ? WINDOWS_CLANG_PROGRAM : WINDOWS_PROGRAM;
    // Wine, started in a prefix made ready before, runs the program in well
    // under a second; more on a loaded machine. Its processes take a while
    // to go once the program has written its last.
    Target target{clang ? "windows_clang" : "windows",
                  wine_command(program),
                  clang ? WINDOWS_CLANG_SKIP_REASON : WINDOWS_SKIP_REASON,
                  "\r\n",
                  10,
                  std::chrono::milliseconds(1000)};
    if (target.skip_reason.empty() && access(program.c_str(), R_OK) != 0) {
        target.skip_reason = "the Windows program was not built: " + program;
    }
    return target;
}

Target target(Build build)
{
    switch (build) {
    case Build::native:
        return native_target();
    case Build::native_static:
        return Target{"static",
                      Command{{DICTIONARY_STATIC_PROGRAM}, {"LC_ALL=C.UTF-8"}},
                      STATIC_SKIP_REASON,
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
    return Command{{WINE, program},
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

std::string locale_skip_reason(const std::string& locale)
{
    const bool built_in = locale == "C.UTF-8" || locale == "C" || locale == "POSIX";
    return built_in ? "" : LOCALE_SKIP_REASON;
}
