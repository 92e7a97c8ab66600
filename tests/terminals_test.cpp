// The program in real terminal emulators, as a person uses it: each case
// starts a terminal on a virtual X screen, types the word there with real
// key events (or pastes it, with a command after it, with the terminal's own
// action), and at the wait for a key presses a key, pastes with the
// terminal's own action, makes the terminal reply to a query or report what
// an earlier program left on, resizes the window, or stops the program with
// Ctrl+Z and brings it back. Then it types on at once, as a person does, and
// reads back what the shell gets next: exactly what was typed after the key.
// The program must end with status 0 and leave the terminal's settings as
// they were before it (stty -g).
//
// The program runs as the last command of a line in bash with job control,
// which then reads the terminal's next lines up to the one typed after the
// key; a line the key or the paste left behind would come first.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "emulators.h"
#include "shared_numbers.h"
#include "temporary_folder.h"
#include "test_paths.h"
#include "x_display.h"

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

const std::string typed_after = "echo typed";
const std::string pasted = "x\necho PASTE-RAN\n";

enum class Kind {
    key,           // a key press (xdotool's name for it)
    paste,         // the terminal's paste action
    prompt_paste,  // the word's line and a command pasted at the prompt with the terminal's action
    reply,         // a query written to the terminal during the wait: the terminal replies, then a key
    report,        // a report mode an earlier program left on, what makes the terminal report, then a key
    resize,        // the window made smaller during the wait, then a key
    stop,          // Ctrl+Z, the shell's settings while stopped, fg, then a key
};

struct Case {
    std::string name;
    Kind kind;
    std::string key = "q";   // the key pressed (last)
    std::string bytes = {};  // the query written; for a report, what the earlier program switched on
    std::function<void(XDisplay&, const std::string& window)> action = {};  // what makes the report
    const PasteAction* paste = nullptr;
    std::string text = pasted;  // what is pasted
};

// A key that the terminal keeps is pressed, and the program must still wait;
// then this one ends the wait.
constexpr const char* ending_key = "q";

// Pasted at the prompt: the word and a command, with an empty line between
// them or none.
const std::vector<std::pair<std::string, std::string>> pasted_at_the_prompt = {
    {"word_empty_line_and_command", "дом\n\necho PASTE-RAN\n"},
    {"word_and_command", "дом\necho PASTE-RAN\n"},
};

std::vector<Case> key_cases()
{
    std::vector<Case> cases;
    const std::vector<std::pair<std::string, std::string>> keys = {
        {"letter", "q"},
        {"cyrillic_letter", "Cyrillic_de"},
        {"enter", "Return"},
        {"tab", "Tab"},
        {"shift_tab", "shift+Tab"},
        {"backspace", "BackSpace"},
        {"up", "Up"},
        {"down", "Down"},
        {"left", "Left"},
        {"right", "Right"},
        {"home", "Home"},
        {"end", "End"},
        {"insert", "Insert"},
        {"delete", "Delete"},
        {"page_up", "Prior"},
        {"page_down", "Next"},
        {"f1", "F1"},
        {"f2", "F2"},
        {"f3", "F3"},
        {"f4", "F4"},
        {"f5", "F5"},
        {"f6", "F6"},
        {"f7", "F7"},
        {"f8", "F8"},
        {"f9", "F9"},
        {"f10", "F10"},
        {"f11", "F11"},
        {"f12", "F12"},
        {"shift_f3", "shift+F3"},
        {"ctrl_f5", "ctrl+F5"},
        {"ctrl_up", "ctrl+Up"},
        {"shift_up", "shift+Up"},
        {"alt_up", "alt+Up"},
        {"ctrl_shift_right", "ctrl+shift+Right"},
        {"alt_x", "alt+x"},
        {"ctrl_a", "ctrl+a"},
        {"keypad_5", "KP_Begin"},
        {"keypad_enter", "KP_Enter"},
        {"keypad_plus", "KP_Add"},
    };
    for (const auto& [name, key] : keys) {
        cases.push_back(Case{name, Kind::key, key});
    }
    // Esc alone is a key once nothing has followed it for the rest-of-key
    // delay: what is typed on sooner is Alt with it.
    cases.push_back(Case{"escape", Kind::key, "Escape"});
    return cases;
}

std::vector<Case> reply_cases()
{
    const std::vector<std::pair<std::string, std::string>> queries = {
        {"da1", "\x1b[c"},
        {"da2", "\x1b[>c"},
        {"da3", "\x1b[=c"},
        {"status", "\x1b[5n"},
        // In the first row a cursor position report is Shift+F3 with a
        // modifier (ESC [ 1 ; 2 R), and taken as the key: the cursor goes
        // to the fifth row first, wherever the terminal had it.
        {"cursor_position", "\x1b[5;1H\x1b[6n"},
        {"cursor_position_dec", "\x1b[?6n"},
        {"window_state", "\x1b[11t"},
        {"window_position", "\x1b[13t"},
        {"window_size_pixels", "\x1b[14t"},
        {"text_area_size", "\x1b[18t"},
        {"screen_size", "\x1b[19t"},
        {"terminal_parameters", "\x1b[x"},
        {"private_mode", "\x1b[?2004$p"},
        {"ansi_mode", "\x1b[4$p"},
        {"foreground_colour", "\x1b]10;?\x1b\\"},
        {"background_colour", "\x1b]11;?\x07"},
        {"version", "\x1b[>q"},
        {"termcap", "\x1bP+q544e\x1b\\"},
        {"setting", "\x1bP$qm\x1b\\"},
        {"keyboard_flags", "\x1b[?u"},
    };
    std::vector<Case> cases;
    for (const auto& [name, query] : queries) {
        cases.push_back(Case{"reply_" + name, Kind::reply, ending_key, query});
    }
    return cases;
}

std::vector<Case> other_cases()
{
    const auto click = [](XDisplay& display, const std::string&) { display.tool({"xdotool", "click", "1"}); };
    const auto motion = [](XDisplay& display, const std::string& window) {
        display.tool({"xdotool", "mousemove", "--window", window, "60", "60"});
        display.tool({"xdotool", "mousemove", "--window", window, "90", "70"});
    };
    const auto focus_away_and_back = [](XDisplay& display, const std::string& window) {
        std::string root;
        display.tool({"xdotool", "search", "--maxdepth", "0", ""}, &root);
        display.tool({"xdotool", "windowfocus", root.substr(0, root.find('\n'))});
        std::this_thread::sleep_for(milliseconds(50));
        display.tool({"xdotool", "windowfocus", "--sync", window});
    };
    return {
        Case{"focus_reports", Kind::report, ending_key, "\x1b[?1004h", focus_away_and_back},
        Case{"mouse_reports_x10", Kind::report, ending_key, "\x1b[?1000h", click},
        Case{"mouse_reports_sgr", Kind::report, ending_key, "\x1b[?1000h\x1b[?1006h", click},
        Case{"mouse_motion_reports", Kind::report, ending_key, "\x1b[?1003h\x1b[?1006h", motion},
        Case{"resize", Kind::resize},
        Case{"ctrl_z_then_fg", Kind::stop},
    };
}

struct TerminalCase {
    const Emulator* emulator;
    Build build;
    Case c;
};

void PrintTo(const TerminalCase& c, std::ostream* out)
{
    *out << c.emulator->name << "_" << testing::PrintToString(c.build) << "_" << c.c.name;
}

// The text with that many more command lines after it, each one that the
// shell would run if it got it.
std::string long_paste(const std::string& text, int lines)
{
    std::string longer = text;
    for (int i = 0; i < lines; ++i) {
        longer += "echo PASTE-RAN-" + std::to_string(i) + " and the rest of a long line that a host cuts\n";
    }
    return longer;
}

// Every case in every emulator with the dynamically linked program; with the
// statically linked one, a case of each kind and the first paste action,
// during the wait and at the prompt.
std::vector<TerminalCase> all_cases()
{
    std::vector<Case> common = key_cases();
    for (const std::vector<Case>& more : {reply_cases(), other_cases()}) {
        common.insert(common.end(), more.begin(), more.end());
    }
    const std::vector<std::string> static_ones = {
        "letter", "up", "f5", "alt_x", "escape", "reply_text_area_size", "mouse_reports_sgr", "ctrl_z_then_fg"};
    std::vector<TerminalCase> all;
    for (const Emulator& emulator : emulators()) {
        std::vector<Case> cases = emulator.pasted_lines > 0 ? std::vector<Case>{} : common;
        for (const PasteAction& paste : emulator.pastes) {
            cases.push_back(Case{
                "paste_" + paste.name, Kind::paste, {}, {}, {}, &paste, long_paste(pasted, emulator.pasted_lines)});
            for (const auto& [name, text] : pasted_at_the_prompt) {
                cases.push_back(Case{"prompt_paste_" + paste.name + "_" + name,
                                     Kind::prompt_paste,
                                     {},
                                     {},
                                     {},
                                     &paste,
                                     long_paste(text, emulator.pasted_lines)});
            }
        }
        for (const Case& c : cases) {
            all.push_back(TerminalCase{&emulator, Build::native, c});
            const bool first_paste = c.paste == &emulator.pastes.front() &&
                                     (c.kind == Kind::paste || c.text == pasted_at_the_prompt.front().second);
            if (first_paste || std::find(static_ones.begin(), static_ones.end(), c.name) != static_ones.end()) {
                all.push_back(TerminalCase{&emulator, Build::native_static, c});
            }
        }
    }
    return all;
}

std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

// The bytes as printf's octal escapes.
std::string octal(const std::string& bytes)
{
    std::string escaped;
    for (const char byte : bytes) {
        char one[8];
        std::snprintf(one, sizeof one, "\\%03o", static_cast<unsigned char>(byte));
        escaped += one;
    }
    return escaped;
}

// The script the terminal runs: bash with job control, as a person's shell,
// the program as the last command of a line, then the shell's next lines.
std::string script_for(const TerminalCase& c, const std::string& folder)
{
    std::string before;
    std::string after;
    if (c.c.kind == Kind::report) {
        // What an earlier program left on, printed as it leaves it; off
        // again once the program is done, so that the shell reads typing.
        std::string off = c.c.bytes;
        std::replace(off.begin(), off.end(), 'h', 'l');
        before = "printf '" + octal(c.c.bytes) + "'";
        after = "printf '" + octal(off) + "'";
    }
    // The script a line at a time, as the shell reads it.
    // clang-format off
    return "set -m\n"
           "d='" + folder + "'\n"
           "echo $$ > \"$d/shell\"\n"
           "tty > \"$d/tty.new\" && mv \"$d/tty.new\" \"$d/tty\"\n"
           // The terminal may set its pty up after the shell has started
           // (VTE's IUTF8): the settings before are those it then has.
           "until [ -e \"$d/start\" ]; do sleep 0.02; done\n"
           "stty -g > \"$d/before\"\n" +
           before + "\n"
           "touch \"$d/started\"\n"
           "\"$PROGRAM\"; status=$?\n"
           "if [ $status = 148 ]; then\n"
           // Whole when it is there: the test reads it as soon as it is.
           "    stty -g > \"$d/stopped.new\" && mv \"$d/stopped.new\" \"$d/stopped\"\n"
           "    until [ -e \"$d/go\" ]; do sleep 0.02; done\n"
           "    fg; status=$?\n"
           "fi\n"
           "echo $status > \"$d/status\"\n"
           "stty -g > \"$d/after\"\n" +
           after + "\n"
           "while IFS= read -r line; do\n"
           "    printf '%s\\n' \"$line\" >> \"$d/rest\"\n"
           "    case $line in *'" + typed_after + "') break ;; esac\n"
           "done\n"
           "touch \"$d/done\"\n";
    // clang-format on
}

// Whether the case types a function key (F5, shift+F3, ctrl+F5).
bool function_key(const std::string& key)
{
    const std::size_t start = key.rfind('+') == std::string::npos ? 0 : key.rfind('+') + 1;
    return key.size() > start + 1 && key[start] == 'F' &&
           key.find_first_not_of("0123456789", start + 1) == std::string::npos;
}

// Why the function keys' cases cannot run here, or nothing: what xdotool's
// F5 reaches a terminal as on this X server, F5 then a letter typed into
// xterm out of line mode. Where the keyboard's data make xdotool pick a
// level of the key that needs Alt (Debian 14's), F5 comes as Alt+F5 and
// Ctrl+F5 as Ctrl+Alt+F5, the X server's switch to a console, which no
// terminal sees. Found once for the installed X packages and kept in the
// build's folder for the cases after.
std::string function_keys_skip_reason(XDisplay& display, const std::string& folder)
{
    if (!on_path("xterm")) {
        return "";  // nothing to ask: the cases say what goes wrong
    }
    const Outcome versions = run(
        Command{{"dpkg-query", "--show", "--showformat=${Package} ${Version}\n", "xvfb", "xdotool", "xkb-data"}, {}},
        Input(""), Output::pipe, 60);  // apt's database, read by many cases at once
    std::ifstream kept(X_KEYBOARD_PROBE);
    std::stringstream known;
    known << kept.rdbuf();
    if (known.str().rfind(versions.output, 0) == 0 && !versions.output.empty()) {
        return known.str().substr(versions.output.size());
    }
    const std::string typed = folder + "/probe-typed";
    const pid_t xterm = display.start(
        {"xterm", "-e", "sh", "-c", "stty raw -echo && touch '" + typed + "' && exec cat > '" + typed + "'"});
    const auto deadline = Clock::now() + milliseconds(20000);
    std::string window;
    while (Clock::now() < deadline && (window.empty() || !std::filesystem::exists(typed))) {
        display.tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(xterm)}, &window);
        window = window.substr(0, window.find('\n'));
        std::this_thread::sleep_for(milliseconds(20));
    }
    display.tool({"xdotool", "windowfocus", "--sync", window});
    display.tool({"xdotool", "key", "F5", "a"});
    std::string all;
    while (Clock::now() < deadline && all.find('a') == std::string::npos) {
        all = read_file(typed);
        std::this_thread::sleep_for(milliseconds(20));
    }
    kill(xterm, SIGKILL);
    if (all.find('a') == std::string::npos) {
        return "";  // no answer from xterm: the cases say what goes wrong
    }
    const std::string got = all.substr(0, all.find('a'));
    std::string reason;
    if (got != "\x1b[15~") {
        std::string shown;
        for (const char byte : got) {
            shown += byte == '\x1b' ? std::string("ESC") : std::string(1, byte);
        }
        reason = "xdotool's F5 reaches a terminal on this X server as " + (shown.empty() ? "nothing" : shown) +
                 ", not ESC[15~: its keyboard data make xdotool add a modifier, so no case can type the key it names";
    }
    const std::string temporary = std::string(X_KEYBOARD_PROBE) + "." + std::to_string(getpid());
    std::ofstream(temporary) << versions.output << reason;
    std::filesystem::rename(temporary, X_KEYBOARD_PROBE);
    return reason;
}

class TerminalsTest : public testing::TestWithParam<TerminalCase> {
protected:
    void SetUp() override
    {
        const TerminalCase& c = GetParam();
        SKIP_UNLESS(emulator_needs(*c.emulator));
        program_ = target(c.build);
        SKIP_UNLESS(program_.unmet);
        // What the terminal and its shell start, in sessions of their own
        // and left behind as they end, is the case's to end.
        adopt_orphans();
        folder_.emplace("terminal-case");
        ASSERT_TRUE(display_.emplace().name().size() > 1);
        if (c.c.kind == Kind::key && function_key(c.c.key)) {
            SKIP_FOR(function_keys_skip_reason(*display_, folder_->path()));
        }
    }

    void TearDown() override
    {
        // The shell's session, whatever is left of it: a stopped job, say.
        if (folder_) {
            const std::string shell = read_file(path("shell"));
            if (!shell.empty()) {
                const pid_t session = static_cast<pid_t>(std::stol(shell));
                for (const pid_t pid : all_processes()) {
                    const std::vector<std::string> fields = process_stat(pid);
                    if (fields.size() > 3 && std::stol(fields[3]) == session) {
                        kill(pid, SIGKILL);
                    }
                }
            }
        }
        display_.reset();
        // Nothing the case started may outlive it, nor write in its folder
        // as the folder goes.
        EXPECT_TRUE(end_every_descendant()) << "the processes the case started";
        folder_.reset();
    }

    std::string path(const std::string& name) const { return folder_->path() + "/" + name; }

    testing::AssertionResult eventually(const std::function<bool()>& done, const std::string& what,
                                        milliseconds patience = milliseconds(10000))
    {
        for (const auto deadline = Clock::now() + patience; !done();) {
            if (Clock::now() >= deadline) {
                return testing::AssertionFailure() << "waited " << patience.count() << " ms for " << what;
            }
            std::this_thread::sleep_for(milliseconds(10));
        }
        return testing::AssertionSuccess();
    }

    bool exists(const std::string& name) const { return std::filesystem::exists(path(name)); }

    void xdotool(const std::vector<std::string>& arguments)
    {
        std::vector<std::string> argv = {"xdotool"};
        argv.insert(argv.end(), arguments.begin(), arguments.end());
        ASSERT_TRUE(display_->tool(argv)) << "xdotool failed";
    }

    // The shell's terminal, by the name it wrote, opened so; -1 where not.
    int open_terminal(int flags)
    {
        const std::string name = read_file(path("tty"));
        return open(name.substr(0, name.find('\n')).c_str(), flags | O_NOCTTY | O_CLOEXEC);
    }

    // The terminal is out of line mode.
    bool in_key_mode()
    {
        const int fd = open_terminal(O_RDONLY | O_NONBLOCK);
        termios settings = {};
        const bool key_mode = fd >= 0 && tcgetattr(fd, &settings) == 0 && (settings.c_lflag & ICANON) == 0;
        if (fd >= 0) {
            close(fd);
        }
        return key_mode;
    }

    // The program waits for the key.
    testing::AssertionResult waits_for_key()
    {
        return eventually([&] { return in_key_mode(); }, "the program to wait for a key");
    }

    // How many bytes typed on the terminal nobody has read yet.
    int unread()
    {
        const int fd = open_terminal(O_RDONLY | O_NONBLOCK);
        int count = -1;
        if (fd >= 0) {
            ioctl(fd, FIONREAD, &count);
            close(fd);
        }
        return count;
    }

    void write_to_terminal(const std::string& bytes)
    {
        const int fd = open_terminal(O_WRONLY);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
        close(fd);
    }

    // The key, or the terminal keeping it: then the program waits on, and
    // the ending key ends the wait.
    void press(const std::string& key)
    {
        for (const KeptKey& kept : GetParam().emulator->kept) {
            if (kept.key == key && kept_here(kept)) {
                RecordProperty("kept", kept.does);
                ASSERT_NO_FATAL_FAILURE(xdotool({"key", key}));
                std::this_thread::sleep_for(milliseconds(300));
                EXPECT_FALSE(exists("status"))
                    << GetParam().emulator->name << " " << kept.does << ", yet the wait ended";
                ASSERT_NO_FATAL_FAILURE(xdotool({"key", kept.then}));
                return;
            }
        }
        ASSERT_NO_FATAL_FAILURE(xdotool({"key", key}));
    }

    Target program_;
    std::optional<TemporaryFolder> folder_;
    std::optional<XDisplay> display_;
};

TEST_P(TerminalsTest, ShellGetsWhatIsTypedAfterTheKey)
{
    const TerminalCase& c = GetParam();
    const Emulator& emulator = *c.emulator;
    const std::string script = path("script.sh");
    std::ofstream(script) << script_for(c, folder_->path());
    std::filesystem::create_directory(path("screen"));
    std::filesystem::permissions(path("screen"), std::filesystem::perms::owner_all);

    std::vector<std::string> argv;
    for (const std::string& argument : emulator.argv) {
        argv.push_back(placed(argument, script, folder_->path()));
    }
    std::vector<std::string> environment = {"PROGRAM=" + program_.command.argv[0], "LC_ALL=C.UTF-8",
                                            "XDG_CONFIG_HOME=" + path("config"), "XDG_CACHE_HOME=" + path("cache"),
                                            "XDG_RUNTIME_DIR=" + folder_->path()};
    for (const std::string& variable : emulator.environment) {
        environment.push_back(placed(variable, script, folder_->path()));
    }
    if (c.c.paste != nullptr && !c.c.paste->selection.empty()) {
        display_->set_selection(c.c.paste->selection, c.c.text);
    }
    const pid_t terminal = display_->start(argv, environment);
    ASSERT_TRUE(eventually([&] { return exists("tty"); }, emulator.name + " to start the shell", milliseconds(30000)));
    std::string window;
    ASSERT_TRUE(eventually(
        [&] {
            std::string found;
            display_->tool({"xdotool", "search", "--onlyvisible", "--pid", std::to_string(terminal)}, &found);
            found = found.substr(0, found.find('\n'));
            window = found;
            return !found.empty();
        },
        emulator.name + "'s window"));
    ASSERT_NO_FATAL_FAILURE(xdotool({"windowfocus", "--sync", window}));
    ASSERT_NO_FATAL_FAILURE(xdotool({"mousemove", "--window", window, "40", "40"}));
    std::ofstream(path("start")).close();
    ASSERT_TRUE(eventually([&] { return exists("started"); }, "the shell to start the program"));

    const std::string before = read_file(path("before"));
    // The line is read out of line mode, and the terminal asked to mark
    // pastes before it: it has had the request by now.
    ASSERT_TRUE(waits_for_key());
    std::this_thread::sleep_for(milliseconds(50));
    if (c.c.kind != Kind::prompt_paste) {
        ASSERT_NO_FATAL_FAILURE(xdotool({"type", "--delay", "5", "STL"}));
        ASSERT_NO_FATAL_FAILURE(xdotool({"key", "Return"}));
    }

    switch (c.c.kind) {
    case Kind::key:
        ASSERT_NO_FATAL_FAILURE(press(c.c.key));
        break;
    case Kind::paste:
    case Kind::prompt_paste: {
        const PasteAction& paste = *c.c.paste;
        for (const std::vector<std::string>& command : paste.commands) {
            std::vector<std::string> placed_command;
            for (const std::string& argument : command) {
                placed_command.push_back(argument == "{text}" ? c.c.text : placed(argument, script, folder_->path()));
            }
            ASSERT_TRUE(display_->tool(placed_command, nullptr, environment)) << placed_command[0] << " failed";
        }
        if (!paste.xdotool.empty()) {
            ASSERT_NO_FATAL_FAILURE(xdotool(paste.xdotool));
            // A terminal that drops a click or a key press during the wait
            // gets the paste's action again once nothing has come of it:
            // the program waits on in key mode, nothing unread.
            if (emulator.drops_typing_at_times &&
                !eventually([&] { return exists("status"); }, "", milliseconds(3000)) && paste.commands.empty() &&
                confirm_here(paste).empty() && in_key_mode() && unread() == 0) {
                std::fprintf(stderr, "%s dropped the paste's %s; done again\n", emulator.name.c_str(),
                             paste.name.c_str());
                ASSERT_NO_FATAL_FAILURE(xdotool(paste.xdotool));
            }
        }
        if (const std::string confirm = confirm_here(paste); !confirm.empty()) {
            std::this_thread::sleep_for(milliseconds(200));
            ASSERT_NO_FATAL_FAILURE(xdotool({"key", confirm}));
        }
        // The terminal asks for the selection and writes it when it comes:
        // a person types on after that. On a loaded machine that can take
        // seconds (zutty's once took more than three). At the prompt, what
        // follows the word's line in the paste is the key.
        EXPECT_TRUE(eventually([&] { return exists("status"); }, "the paste to end the wait"));
        break;
    }
    case Kind::reply:
        ASSERT_NO_FATAL_FAILURE(write_to_terminal(c.c.bytes));
        std::this_thread::sleep_for(milliseconds(200));
        EXPECT_FALSE(exists("status")) << "the reply ended the wait";
        ASSERT_NO_FATAL_FAILURE(press(c.c.key));
        break;
    case Kind::report:
        c.c.action(*display_, window);
        std::this_thread::sleep_for(milliseconds(200));
        EXPECT_FALSE(exists("status")) << "the report ended the wait";
        ASSERT_NO_FATAL_FAILURE(press(c.c.key));
        break;
    case Kind::resize:
        ASSERT_NO_FATAL_FAILURE(xdotool({"windowsize", window, "400", "300"}));
        std::this_thread::sleep_for(milliseconds(300));
        EXPECT_FALSE(exists("status")) << "the resize ended the wait";
        ASSERT_NO_FATAL_FAILURE(press(c.c.key));
        break;
    case Kind::stop:
        // Ctrl+Z makes the kernel drop what is typed and unread (as Ctrl+C
        // does): the word's Enter, where the program has not read it yet,
        // and it would be back at the prompt after fg. So Ctrl+Z waits
        // until the terminal has nothing unread for a while.
        ASSERT_TRUE(eventually(
            [&] {
                for (int quiet = 0; quiet < 5; ++quiet) {
                    if (unread() != 0) {
                        return false;
                    }
                    std::this_thread::sleep_for(milliseconds(40));
                }
                return true;
            },
            "the program to read the word's line"));
        ASSERT_NO_FATAL_FAILURE(press("ctrl+z"));
        // A terminal that drops key presses gets Ctrl+Z again once nothing
        // has come of it: the program waits on in key mode, nothing unread.
        if (emulator.drops_typing_at_times && !eventually([&] { return exists("stopped"); }, "", milliseconds(3000)) &&
            !exists("stopped.new") && !exists("status") && in_key_mode() && unread() == 0) {
            std::fprintf(stderr, "%s dropped Ctrl+Z; pressed again\n", emulator.name.c_str());
            ASSERT_NO_FATAL_FAILURE(press("ctrl+z"));
        }
        ASSERT_TRUE(eventually([&] { return exists("stopped"); }, "the shell to report the program stopped"))
            << (exists("status")        ? "the program ended with status " + read_file(path("status"))
                : exists("stopped.new") ? "the program stopped, and stty -g failed"
                                        : "the program runs")
            << "; the terminal is in " << (in_key_mode() ? "key" : "line") << " mode; unread on it: " << unread()
            << " bytes";
        EXPECT_EQ(read_file(path("stopped")), before) << "the shell's settings while the program is stopped";
        std::ofstream(path("go")).close();
        ASSERT_TRUE(waits_for_key()) << "after fg the program must wait for its key again";
        std::this_thread::sleep_for(milliseconds(50));
        ASSERT_NO_FATAL_FAILURE(press(c.c.key));
        break;
    }
    if (c.c.key == "Escape") {
        // Typed on before the program has taken the Esc alone, the next key
        // is Alt with it: on a loaded machine, or under an emulator, that
        // can take longer than the terminal's and the program's delays.
        EXPECT_TRUE(eventually([&] { return exists("status"); }, "the Esc alone to end the wait"));
    }
    ASSERT_NO_FATAL_FAILURE(xdotool({"type", "--delay", "5", typed_after}));
    ASSERT_NO_FATAL_FAILURE(xdotool({"key", "Return"}));

    // A terminal that drops the typing after the program has ended gets it
    // again once nothing of it has come.
    if (emulator.drops_typing_at_times && !eventually([&] { return exists("done"); }, "", milliseconds(3000)) &&
        exists("status") && !exists("rest") && unread() == 0) {
        std::fprintf(stderr, "%s dropped the typing after the program; typed again\n", emulator.name.c_str());
        ASSERT_NO_FATAL_FAILURE(xdotool({"type", "--delay", "5", typed_after}));
        ASSERT_NO_FATAL_FAILURE(xdotool({"key", "Return"}));
    }
    EXPECT_TRUE(eventually([&] { return exists("done"); }, "the shell to read the line typed after the key"))
        << emulator.name
        << (process_stat(terminal).empty() || process_stat(terminal)[0] == "Z" ? " has ended" : " runs")
        << "; unread on the terminal: " << unread() << " bytes";
    if (c.c.paste != nullptr && !c.c.paste->unmarked.empty()) {
        // Typed, the paste's first line at the prompt is the word's.
        const std::string after_the_line =
            c.c.kind == Kind::prompt_paste ? c.c.text.substr(c.c.text.find('\n') + 1) : c.c.text;
        RecordProperty("unmarked", c.c.paste->unmarked);
        EXPECT_EQ(read_file(path("rest")), after_the_line.substr(1) + typed_after + "\n")
            << c.c.paste->unmarked << ": the paste's first character is the key, and its rest the shell's";
    } else {
        EXPECT_EQ(read_file(path("rest")), typed_after + "\n") << "what the shell read after the program";
    }
    EXPECT_EQ(read_file(path("status")), "0\n") << "the program's exit status";
    EXPECT_EQ(read_file(path("after")), before) << "the terminal's settings after the program (stty -g)";
}

INSTANTIATE_TEST_SUITE_P(Terminals, TerminalsTest, testing::ValuesIn(all_cases()),
                         [](const testing::TestParamInfo<TerminalCase>& info) {
                             return testing::PrintToString(info.param);
                         });

}  // namespace
