// The built program on a real pseudo-terminal, as a user at a terminal sees it:
// the prompt, the echoed word, the answer on screen during the wait, one key
// that is neither echoed nor left behind, and the terminal's settings the same
// afterwards as before, whichever way the program ends.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "child_process.h"
#include "code_page_oracle.h"

namespace {

using Clock = std::chrono::steady_clock;

// Generous bounds: each wait ends as soon as its condition holds.
constexpr auto patience = std::chrono::seconds(30);

bool same_settings(const termios& a, const termios& b)
{
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 &&
           cfgetispeed(&a) == cfgetispeed(&b) && cfgetospeed(&a) == cfgetospeed(&b);
}

std::string describe_settings(const termios& t)
{
    char text[128];
    std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o", t.c_iflag,
                  t.c_oflag, t.c_cflag, t.c_lflag);
    return text;
}

// The screen's text without escape sequences and blanks.
std::string letters_on(const std::string& screen)
{
    std::string letters;
    for (size_t i = 0; i < screen.size(); ++i) {
        if (screen[i] == '\x1b' && i + 1 < screen.size() && screen[i + 1] == '[') {
            i += 2;
            while (i < screen.size() && (screen[i] < 0x40 || screen[i] > 0x7E)) {
                ++i;
            }
        } else if (screen[i] != ' ') {
            letters += screen[i];
        }
    }
    return letters;
}

// A pseudo-terminal with the program running on it as the session's
// controlling terminal, the way a terminal emulator starts a shell.
class Terminal {
public:
    // With piped_input, standard input is a pipe holding those bytes instead
    // of the terminal, which stays the program's output and controlling terminal.
    explicit Terminal(const Command& command, const std::string* piped_input = nullptr)
    {
        int input[2] = {-1, -1};
        if (piped_input != nullptr) {
            if (pipe2(input, O_CLOEXEC) != 0 ||
                write(input[1], piped_input->data(), piped_input->size()) !=
                    static_cast<ssize_t>(piped_input->size())) {
                throw std::runtime_error("cannot fill the input pipe");
            }
            close(input[1]);
        }
        master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (master_ < 0 || grantpt(master_) != 0 || unlockpt(master_) != 0) {
            throw std::runtime_error("no pseudo-terminal");
        }
        const std::string slave_name = ptsname(master_);
        slave_ = open(slave_name.c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
        if (slave_ < 0) {
            throw std::runtime_error("cannot open " + slave_name);
        }
        winsize size = {};
        size.ws_row = 24;
        size.ws_col = 80;
        ioctl(slave_, TIOCSWINSZ, &size);
        tcgetattr(slave_, &before_);

        child_ = fork();
        if (child_ < 0) {
            throw std::runtime_error("fork failed");
        }
        if (child_ == 0) {
            reset_signals_for_exec();
            const rlimit no_core = {0, 0};
            setrlimit(RLIMIT_CORE, &no_core);
            setsid();
            const int terminal = open(slave_name.c_str(), O_RDWR);
            if (terminal < 0) {
                _exit(126);
            }
            dup2(piped_input != nullptr ? input[0] : terminal, STDIN_FILENO);
            dup2(terminal, STDOUT_FILENO);
            dup2(terminal, STDERR_FILENO);
            exec_command(command);
        }
        if (piped_input != nullptr) {
            close(input[0]);
        }
    }

    ~Terminal()
    {
        if (child_ > 0 && !ended_) {
            kill(child_, SIGKILL);
            waitpid(child_, &status_, 0);
        }
        close(slave_);
        close(master_);
    }

    Terminal(const Terminal&) = delete;
    Terminal& operator=(const Terminal&) = delete;

    // Everything the program has drawn so far.
    const std::string& screen() const { return screen_; }

    // Reads the screen until it holds the text, at or after the given place;
    // false if it does not in time.
    bool wait_for_text(const std::string& text, size_t from = 0)
    {
        return wait_until([&] { return screen_.find(text, from) != std::string::npos; });
    }

    // Reads the screen until its text, without control sequences and blanks,
    // holds the given letters; for a program that draws with cursor moves.
    bool wait_for_letters(const std::string& letters)
    {
        return wait_until([&] { return letters_on(screen_).find(letters) != std::string::npos; });
    }

    // The program has switched the terminal for reading single keys.
    bool wait_for_key_wait()
    {
        return wait_until([&] {
            termios now;
            return tcgetattr(slave_, &now) == 0 && (now.c_lflag & ICANON) == 0;
        });
    }

    void type(const std::string& bytes)
    {
        ASSERT_EQ(write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }

    bool running()
    {
        if (ended_) {
            return false;
        }
        if (waitpid(child_, &status_, WNOHANG) == child_) {
            ended_ = true;
        }
        return !ended_;
    }

    // Waits for the program to end and takes in what it drew before; false if
    // it does not end in time.
    bool wait_for_end()
    {
        const bool done = wait_until([&] { return !running(); });
        read_available(std::chrono::milliseconds(0));
        return done;
    }

    void signal(int number) { kill(child_, number); }

    // Waits until the program is stopped (by SIGSTOP, say).
    bool wait_for_stop()
    {
        return wait_until([&] {
            int status = 0;
            return waitpid(child_, &status, WNOHANG | WUNTRACED) == child_ && WIFSTOPPED(status);
        });
    }

    // Sets the terminal as a shell would while the program is stopped.
    void set_settings(const termios& settings) { tcsetattr(slave_, TCSANOW, &settings); }

    int status() const { return status_; }

    termios settings_before() const { return before_; }

    termios settings_now() const
    {
        termios now;
        tcgetattr(slave_, &now);
        return now;
    }

    // Bytes typed that nobody has read, as a shell started next would get them.
    int unread_input() const
    {
        termios raw = settings_now();
        cfmakeraw(&raw);
        tcsetattr(slave_, TCSANOW, &raw);
        int count = -1;
        ioctl(slave_, FIONREAD, &count);
        return count;
    }

private:
    bool wait_until(const std::function<bool()>& done)
    {
        const auto deadline = Clock::now() + patience;
        while (!done()) {
            if (Clock::now() >= deadline) {
                return false;
            }
            read_available(std::chrono::milliseconds(5));
        }
        return true;
    }

    void read_available(std::chrono::milliseconds wait)
    {
        pollfd input = {master_, POLLIN, 0};
        while (poll(&input, 1, static_cast<int>(wait.count())) > 0 && (input.revents & POLLIN)) {
            char buffer[4096];
            const ssize_t count = read(master_, buffer, sizeof buffer);
            if (count <= 0) {
                return;
            }
            screen_.append(buffer, static_cast<size_t>(count));
            wait = std::chrono::milliseconds(0);
        }
    }

    int master_ = -1;
    int slave_ = -1;
    pid_t child_ = -1;
    bool ended_ = false;
    int status_ = -1;
    termios before_ = {};
    std::string screen_;
};

const std::string prompt = cp866("Введите слово: ");
const std::string answer = cp866("Определение: Место проживания.");

// Starts the native program and brings it to the wait for a key after
// answering "дом".
void answer_dom(Terminal& terminal)
{
    ASSERT_TRUE(terminal.wait_for_text(prompt)) << "no prompt: " << hex(terminal.screen());
    terminal.type(cp866("дом") + "\r");
    ASSERT_TRUE(terminal.wait_for_text(answer)) << "no answer: " << hex(terminal.screen());
    ASSERT_TRUE(terminal.wait_for_key_wait());
}

TEST(TerminalTest, PromptShowsBeforeAnyInput)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.wait_for_text(prompt)) << hex(terminal.screen());
    EXPECT_EQ(hex(terminal.screen()), hex(prompt)) << "nothing but the prompt, no line break";
    EXPECT_TRUE(terminal.running());
}

TEST(TerminalTest, AnswerIsOnScreenDuringTheWaitAndOneKeyEndsIt)
{
    Terminal terminal(native_target().command);
    answer_dom(terminal);
    // The echoed word and Enter, then the answer with the cursor right after it.
    const std::string expected = prompt + cp866("дом") + "\r\n" + answer;
    EXPECT_EQ(hex(terminal.screen()), hex(expected));
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key";

    terminal.type("q");
    ASSERT_TRUE(terminal.wait_for_end());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(terminal.screen()), hex(expected)) << "the key must not be echoed";
    EXPECT_TRUE(same_settings(terminal.settings_now(), terminal.settings_before()))
        << describe_settings(terminal.settings_now()) << " instead of "
        << describe_settings(terminal.settings_before());
}

TEST(TerminalTest, NotFoundMessageEndsTheLineBeforeTheWait)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.wait_for_text(prompt));
    terminal.type("stl\r");
    const std::string expected = prompt + "stl\r\n" + cp866("Такого слова в словаре нет.") + "\r\n";
    ASSERT_TRUE(terminal.wait_for_text(expected)) << hex(terminal.screen());
    ASSERT_TRUE(terminal.wait_for_key_wait());
    terminal.type(" ");
    ASSERT_TRUE(terminal.wait_for_end());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(terminal.screen()), hex(expected));
}

// Input from a pipe: the program answers on the terminal and ends without
// waiting for a key there, and leaves its settings alone.
TEST(TerminalTest, PipedInputNeverWaitsOnTheTerminal)
{
    const std::string input = cp866("дом\n");
    Terminal terminal(native_target().command, &input);
    ASSERT_TRUE(terminal.wait_for_end()) << "waited on the terminal: " << hex(terminal.screen());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(terminal.screen()), hex(prompt + answer));
    EXPECT_TRUE(same_settings(terminal.settings_now(), terminal.settings_before()));
}

// Keys of one byte and of several: each is one press, is not echoed, and
// leaves nothing in the terminal for whatever reads it next.
struct KeyCase {
    const char* name;
    std::string bytes;
};

void PrintTo(const KeyCase& key, std::ostream* out)
{
    *out << key.name;
}

class KeyTest : public testing::TestWithParam<KeyCase> {};

TEST_P(KeyTest, OnePressEndsTheWaitAndLeavesNothingBehind)
{
    Terminal terminal(native_target().command);
    answer_dom(terminal);
    const std::string drawn = terminal.screen();

    terminal.type(GetParam().bytes);
    ASSERT_TRUE(terminal.wait_for_end());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(terminal.screen()), hex(drawn)) << "the key must not be echoed";
    EXPECT_TRUE(same_settings(terminal.settings_now(), terminal.settings_before()));
    EXPECT_EQ(terminal.unread_input(), 0);
}

INSTANTIATE_TEST_SUITE_P(Keys, KeyTest,
                         testing::Values(KeyCase{"letter", "x"}, KeyCase{"enter", "\r"},
                                         KeyCase{"arrow_up", "\x1b[A"},
                                         KeyCase{"f1", "\x1bOP"}, KeyCase{"f5", "\x1b[15~"},
                                         KeyCase{"cyrillic_in_utf8", "д"},
                                         KeyCase{"cyrillic_in_cp866", "\xA4"}),
                         [](const testing::TestParamInfo<KeyCase>& info) {
                             return std::string(info.param.name);
                         });

// Over a slow link the bytes of one key can arrive apart; they still make one
// press, and none of them is left for the shell.
TEST(TerminalTest, KeyWhoseBytesArriveApartIsStillOnePress)
{
    Terminal terminal(native_target().command);
    answer_dom(terminal);
    terminal.type("\x1b");
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    terminal.type("[A");
    ASSERT_TRUE(terminal.wait_for_end());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(terminal.unread_input(), 0);
}

// Ctrl+Z during the wait, from a shell with job control: the shell gets the
// terminal back, and after fg the program waits for a single key as before,
// without echo, and leaves the next command line to the shell.
TEST(TerminalTest, WaitGoesOnAfterCtrlZAndFg)
{
    Terminal terminal(Command{{"/bin/bash", "--norc", "--noprofile", "-i"}, {"PS1=shell> "}});
    const std::string shell_prompt = "shell> ";
    ASSERT_TRUE(terminal.wait_for_text(shell_prompt)) << hex(terminal.screen());
    terminal.type(std::string(DICTIONARY_PROGRAM) + "\r");
    ASSERT_TRUE(terminal.wait_for_text(prompt)) << terminal.screen();
    terminal.type(cp866("дом") + "\r");
    ASSERT_TRUE(terminal.wait_for_text(answer));
    ASSERT_TRUE(terminal.wait_for_key_wait());

    size_t mark = terminal.screen().size();
    terminal.type("\x1a");
    ASSERT_TRUE(terminal.wait_for_text("Stopped", mark)) << terminal.screen();
    ASSERT_TRUE(terminal.wait_for_text(shell_prompt, mark)) << terminal.screen();

    mark = terminal.screen().size();
    terminal.type("fg\r");
    ASSERT_TRUE(terminal.wait_for_text(std::string(DICTIONARY_PROGRAM) + "\r\n", mark))
        << terminal.screen();
    mark = terminal.screen().size();
    ASSERT_TRUE(terminal.wait_for_key_wait()) << "after fg the program must read a single key";

    terminal.type("q");
    ASSERT_TRUE(terminal.wait_for_text(shell_prompt, mark)) << terminal.screen();
    EXPECT_EQ(terminal.screen().find('q', mark), std::string::npos) << "the key must not be echoed";
    terminal.type("echo status=$?\r");
    EXPECT_TRUE(terminal.wait_for_text("status=0", mark)) << terminal.screen();
    terminal.type("exit\r");
    EXPECT_TRUE(terminal.wait_for_end());
}

// Stopped in a way it cannot catch, its terminal set back meanwhile, then
// continued: the program takes up the wait for a single key again.
TEST(TerminalTest, WaitGoesOnAfterSigstopAndSigcont)
{
    Terminal terminal(native_target().command);
    answer_dom(terminal);
    terminal.signal(SIGSTOP);
    ASSERT_TRUE(terminal.wait_for_stop());
    terminal.set_settings(terminal.settings_before());

    terminal.signal(SIGCONT);
    ASSERT_TRUE(terminal.wait_for_key_wait()) << "after SIGCONT the program must read a single key";
    const std::string drawn = terminal.screen();
    terminal.type("q");
    ASSERT_TRUE(terminal.wait_for_end());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(terminal.screen()), hex(drawn)) << "the key must not be echoed";
    EXPECT_TRUE(same_settings(terminal.settings_now(), terminal.settings_before()));
}

// Ways out of the wait other than a key: the terminal is put back, then the
// signal ends the program as it normally would.
struct Interruption {
    const char* name;
    int signal;
    std::string keys;  // typed to raise it; empty: sent with kill
};

void PrintTo(const Interruption& way, std::ostream* out)
{
    *out << way.name;
}

class InterruptionTest : public testing::TestWithParam<Interruption> {};

TEST_P(InterruptionTest, RestoresTheTerminalThenEndsBySignal)
{
    const Interruption& way = GetParam();
    Terminal terminal(native_target().command);
    answer_dom(terminal);

    if (way.keys.empty()) {
        terminal.signal(way.signal);
    } else {
        terminal.type(way.keys);
    }
    ASSERT_TRUE(terminal.wait_for_end());
    ASSERT_TRUE(WIFSIGNALED(terminal.status())) << describe(terminal.status());
    EXPECT_EQ(WTERMSIG(terminal.status()), way.signal);
    EXPECT_TRUE(same_settings(terminal.settings_now(), terminal.settings_before()))
        << describe_settings(terminal.settings_now()) << " instead of "
        << describe_settings(terminal.settings_before());
}

INSTANTIATE_TEST_SUITE_P(Ways, InterruptionTest,
                         testing::Values(Interruption{"ctrl_c", SIGINT, "\x03"},
                                         Interruption{"ctrl_backslash", SIGQUIT, "\x1c"},
                                         Interruption{"sigterm", SIGTERM, ""},
                                         Interruption{"sighup", SIGHUP, ""},
                                         Interruption{"sigint", SIGINT, ""}),
                         [](const testing::TestParamInfo<Interruption>& info) {
                             return std::string(info.param.name);
                         });

// Ctrl+C while the program still waits for the word leaves the terminal as it
// was, since the program has changed nothing yet.
TEST(TerminalTest, CtrlCAtThePromptEndsTheProgram)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.wait_for_text(prompt));
    terminal.type("\x03");
    ASSERT_TRUE(terminal.wait_for_end());
    ASSERT_TRUE(WIFSIGNALED(terminal.status())) << describe(terminal.status());
    EXPECT_EQ(WTERMSIG(terminal.status()), SIGINT);
    EXPECT_TRUE(same_settings(terminal.settings_now(), terminal.settings_before()));
}

// The Windows program under Wine, in a terminal: the exchange, not the glyphs,
// since Wine draws its C runtime's text on a terminal in its own way.
TEST(WindowsTerminalTest, FindsATypedWordWaitsAndEndsOnOneKey)
{
    const Target windows = windows_target();
    if (!windows.skip_reason.empty()) {
        GTEST_SKIP() << windows.skip_reason;
    }
    Terminal terminal(windows.command);
    ASSERT_TRUE(terminal.wait_for_text(":")) << "no prompt: " << hex(terminal.screen());
    // Wine reads the console's keys itself, Enter as a carriage return, once it
    // has taken the terminal out of line mode.
    ASSERT_TRUE(terminal.wait_for_key_wait());
    terminal.type("STL\r");
    ASSERT_TRUE(terminal.wait_for_letters("StandardTemplateLibrary")) << hex(terminal.screen());
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key";
    terminal.type("q");
    ASSERT_TRUE(terminal.wait_for_end()) << hex(terminal.screen());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
}

}  // namespace
