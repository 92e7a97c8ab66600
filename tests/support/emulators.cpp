#include "emulators.h"

#include <sys/wait.h>

#include "child_process.h"

namespace {

// The table in emulators() copies these on its first call, so that call must come after this
// file's globals have been constructed.
const PasteAction middle_click{"middle_click", "primary", {"click", "2"}};
const PasteAction shift_insert{"shift_insert", "primary", {"key", "shift+Insert"}};
const PasteAction ctrl_shift_v{"ctrl_shift_v", "clipboard", {"key", "ctrl+shift+v"}};

// The software renderer, for the emulators that draw with OpenGL, with a
// thread or two: many cases run at once.
const std::vector<std::string> software_rendering = {"LIBGL_ALWAYS_SOFTWARE=1", "LP_NUM_THREADS=2"};

}  // namespace

const std::vector<Emulator>& emulators()
{
    static const std::vector<Emulator> all = {
        {"xterm", {"xterm"}, {"xterm", "-e", "sh", "{script}"}, {}, {middle_click, shift_insert}},
        // urxvt asks before it pastes a text with control characters (its
        // confirm-paste extension): y pastes; from 9.31 on, y pastes the
        // lines joined into one with blanks, and p pastes them as they are.
        {"urxvt",
         {"urxvt"},
         {"urxvt", "-e", "sh", "{script}"},
         {},
         {{"middle_click", "primary", {"click", "2"}, {}, "y", {}, "rxvt-unicode", "9.31", "p"},
          {"shift_insert", "primary", {"key", "shift+Insert"}, {}, "y", {}, "rxvt-unicode", "9.31", "p"}},
         {{"KP_Begin", "sends nothing for keypad 5 with Num Lock off"}}},
        {"kitty",
         {"kitty"},
         {"kitty", "sh", "{script}"},
         software_rendering,
         {middle_click, shift_insert, ctrl_shift_v},
         {{"ctrl+shift+Right", "moves to the next tab"}}},
        {"alacritty",
         {"alacritty"},
         {"alacritty", "-e", "sh", "{script}"},
         software_rendering,
         {middle_click, shift_insert, ctrl_shift_v},
         {{"KP_Begin", "sends nothing for keypad 5 with Num Lock off"}}},
        // A VTE terminal.
        {"sakura",
         {"sakura"},
         {"sakura", "-x", "sh {script}"},
         {},
         {middle_click, shift_insert, ctrl_shift_v},
         {{"F11", "switches to full screen"}, {"ctrl+shift+Right", "moves to the next tab", "q", "sakura", "3.8.9"}}},
        {"qterminal",
         {"qterminal"},
         {"qterminal", "-e", "sh {script}"},
         {},
         {shift_insert, ctrl_shift_v},
         {{"KP_Begin", "sends nothing for keypad 5 with Num Lock off"},
          {"shift+Up", "scrolls its history a line"},
          {"ctrl+shift+Right", "moves its tab"},
          {"F11", "switches to full screen"}}},
        {"st", {"st"}, {"st", "-e", "sh", "{script}"}, {}, {middle_click, shift_insert, ctrl_shift_v}},
        {"mlterm", {"mlterm"}, {"mlterm", "-e", "sh", "{script}"}, {}, {middle_click, shift_insert}},
        {"zutty",
         {"zutty"},
         {"zutty", "-e", "sh", "{script}"},
         software_rendering,
         {middle_click, shift_insert},
         {},
         true},
        // The multiplexers, inside xterm: a paste by xterm, and their own.
        {"tmux",
         {"xterm", "tmux"},
         {"xterm", "-e", "tmux", "-S", "{folder}/tmux", "-f", "/dev/null", "new-session", "sh", "{script}"},
         {},
         {middle_click,
          {"paste_buffer",
           "",
           {},
           {{"tmux", "-S", "{folder}/tmux", "set-buffer", "--", "{text}"},
            {"tmux", "-S", "{folder}/tmux", "paste-buffer", "-p"}}}},
         {}},
        // neovim's terminal, inside xterm: a paste by xterm reaches neovim,
        // which hands a long one on to the program in marked pieces.
        {"nvim",
         {"xterm", "nvim"},
         {"xterm", "-e", "nvim", "--clean", "-c", "set mouse=", "-c", "terminal sh {script}", "-c", "startinsert"},
         {},
         {shift_insert},
         {},
         false,
         80},
        {"screen",
         {"xterm", "screen"},
         {"xterm", "-e", "screen", "-c", "/dev/null", "-S", "dictionary", "sh", "{script}"},
         {"SCREENDIR={folder}/screen"},
         {middle_click,
          {"paste_register",
           "",
           {},
           {{"screen", "-S", "dictionary", "-X", "register", ".", "{text}"},
            {"screen", "-S", "dictionary", "-X", "paste", "."}},
           {},
           "screen 4.9 marks pastes made through it, but never its own"}},
         {{"ctrl+a", "takes it for the start of one of its commands, and a after it for Ctrl+A", "a"}}},
    };
    return all;
}

Unmet emulator_needs(const Emulator& emulator)
{
    // The virtual screen and the X tools, then the emulator's programs.
    std::vector<std::string> needed = {"Xvfb", "setxkbmap", "xdotool", "xclip"};
    needed.insert(needed.end(), emulator.programs.begin(), emulator.programs.end());
    return programs(needed, "install-terminals.sh",
                    {{"Xvfb", "xvfb"},
                     {"setxkbmap", "x11-xkb-utils"},
                     {"urxvt", "rxvt-unicode"},
                     {"st", "stterm"},
                     {"nvim", "neovim"}});
}

namespace {

// Whether the Debian package is installed at that version or a later one;
// true where dpkg does not know the package.
bool installed_from(const std::string& package, const std::string& version)
{
    const Outcome installed = run(Command{{"dpkg-query", "--show", "--showformat=${Version}", package}, {}}, Input(""));
    if (!WIFEXITED(installed.status) || WEXITSTATUS(installed.status) != 0 || installed.output.empty()) {
        return true;
    }
    const Outcome later = run(Command{{"dpkg", "--compare-versions", installed.output, "ge", version}, {}}, Input(""));
    return WIFEXITED(later.status) && WEXITSTATUS(later.status) == 0;
}

}  // namespace

bool kept_here(const KeptKey& kept)
{
    return kept.from_version.empty() || installed_from(kept.package, kept.from_version);
}

std::string confirm_here(const PasteAction& paste)
{
    if (!paste.from_version.empty() && installed_from(paste.package, paste.from_version)) {
        return paste.later_confirm;
    }
    return paste.confirm;
}

std::string placed(std::string argument, const std::string& script, const std::string& folder)
{
    // Replaces each occurrence, even inside a longer argument: with the script /t/a.sh, "sh
    // {script}" becomes "sh /t/a.sh", and with the folder /t, "{folder}/tmux" becomes "/t/tmux".
    // The search starts again from the front after each replacement, so a value must not contain
    // its own mark or the loop would not end. Other marks, such as {text}, are left as they are.
    for (const auto& [mark, value] : {std::pair<std::string, std::string>{"{script}", script}, {"{folder}", folder}}) {
        for (size_t at; (at = argument.find(mark)) != std::string::npos;) {
            argument.replace(at, mark.size(), value);
        }
    }
    return argument;
}
