/*
 * Runs a program on a pseudo-terminal and turns what it does there into test results. The
 * constructor forks the child onto the slave side; the test keeps both sides open, types into the
 * master and gathers the drawing from it in screen_, and a piped output in output_. The waits hand
 * a condition to wait_until, which alternates between testing it, reading what has come and,
 * through idle_switches, looking in /proc whether the program sleeps for input. running reaps the
 * child and keeps its status, so the destructor knows whether there is still a child to wait for.
 */
#include "terminal.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <climits>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>

#include "code_page_oracle.h"
#include "test_paths.h"

namespace {

using Clock = std::chrono::steady_clock;

// Settings of a terminal, for failure messages: all that same_settings
// compares.
std::string describe_settings(const termios& t)
{
    char text[128];
    std::snprintf(text, sizeof text, "iflag %#o oflag %#o cflag %#o lflag %#o speeds %u/%u c_cc", t.c_iflag, t.c_oflag,
                  t.c_cflag, t.c_lflag, static_cast<unsigned>(cfgetispeed(&t)), static_cast<unsigned>(cfgetospeed(&t)));
    std::string described = text;
    for (const cc_t c : t.c_cc) {
        std::snprintf(text, sizeof text, " %02X", static_cast<unsigned>(c));
        described += text;
    }
    return described;
}

bool same_settings(const termios& a, const termios& b)
{
    // Compared field by field, not as one block of memory: the struct may hold padding, and c_line
    // is left out.
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag && a.c_lflag == b.c_lflag &&
           std::memcmp(a.c_cc, b.c_cc, sizeof a.c_cc) == 0 && cfgetispeed(&a) == cfgetispeed(&b) &&
           cfgetospeed(&a) == cfgetospeed(&b);
}

termios settings_of(int fd)
{
    termios now = {};
    // Going on with the zeroed struct would have ICANON clear, which in_key_mode would take for
    // key mode.
    if (tcgetattr(fd, &now) != 0) {
        throw std::runtime_error("tcgetattr on the terminal failed");
    }
    return now;
}

// The screen's text without control sequences and blanks.
std::string letters_on(const std::string& screen)
{
    // Blanks go after the sequences, so "д", a cursor move, " ом" becomes "дом". Line feeds stay
    // and still separate letters.
    std::string letters = without_control_sequences(screen);
    letters.erase(std::remove(letters.begin(), letters.end(), ' '), letters.end());
    return letters;
}

// Default signal handling, an empty signal mask and no core files, as a
// shell gives a program; in the child of a fork, before exec.
void reset_process_for_exec()
{
    // An exec puts handlers back to the default by itself but keeps ignored signals ignored, and
    // keeps the mask too, so both are reset here. SIGKILL and SIGSTOP cannot be changed.
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGKILL && number != SIGSTOP) {
            std::signal(number, SIG_DFL);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    const rlimit no_core = {0, 0};
    setrlimit(RLIMIT_CORE, &no_core);
}

// What a process of the terminal's foreground group is doing, as /proc tells.
struct Activity {
    bool reading = false;    // asleep in a read of the terminal
    bool waiting = false;    // asleep waiting for a child
    long long switches = 0;  // context switches so far
};

std::string first_line(const std::string& path)
{
    // A process may be gone by now: a file that does not open gives an empty line, which
    // activity_of cannot parse and reports as nothing.
    std::ifstream file(path);
    std::string line;
    std::getline(file, line);
    return line;
}

// Whether the process's file descriptor is the terminal: by its name, or as
// the controlling terminal, which is this one for a process of its
// foreground group.
bool is_terminal(const std::string& pid, long long fd, const std::string& terminal)
{
    // readlink writes no final zero; the zeroed buffer and the one byte held back supply it.
    char target[PATH_MAX] = {};
    const std::string link = "/proc/" + pid + "/fd/" + std::to_string(fd);
    return readlink(link.c_str(), target, sizeof target - 1) > 0 &&
           (terminal == target || std::string(target) == "/dev/tty");
}

// Whether a poll with no time limit waits for input from the terminal alone:
// its one pollfd, read from the process's memory.
bool polls_terminal(const std::string& pid, unsigned long long fds, unsigned long long count,
                    const std::string& terminal)
{
    // With a second descriptor in the poll, something other than the keyboard could wake the
    // process, so it does not count as waiting for the test.
    if (count != 1) {
        return false;
    }
    pollfd waited = {};
    // In /proc/PID/mem the file offset is the address in the process, so the call's first argument
    // serves as the offset. If the memory cannot be read the answer is false: the process then
    // counts as busy, and a wait runs on to its patience's end.
    const int memory = open(("/proc/" + pid + "/mem").c_str(), O_RDONLY | O_CLOEXEC);
    const bool read_it = memory >= 0 && pread64(memory, &waited, sizeof waited, static_cast<off64_t>(fds)) ==
                                            static_cast<ssize_t>(sizeof waited);
    if (memory >= 0) {
        close(memory);
    }
    return read_it && (waited.events & POLLIN) != 0 && (waited.events & POLLOUT) == 0 &&
           is_terminal(pid, waited.fd, terminal);
}

// The numbers of the calls a process waits in, as /proc/PID/syscall gives
// them: this architecture's, or under an emulator the build machine's, for
// the emulator makes the program's calls itself (with the machine's
// pointers: a poll's pollfd is read where the call says). poll and wait4 are
// calls that some architectures have only through ppoll and waitid (-1).
struct CallNumbers {
    long read;
    long poll;
    long ppoll;
    long wait4;
    long waitid;
};

const CallNumbers& seen_calls()
{
#ifdef SYS_poll
    // Where the architecture lacks the call, -1 stands in and matches no call number that
    // activity_of gets past its parsing.
    constexpr long own_poll = SYS_poll;
#else
    constexpr long own_poll = -1;
#endif
#ifdef SYS_wait4
    constexpr long own_wait4 = SYS_wait4;
#else
    constexpr long own_wait4 = -1;
#endif
    static const CallNumbers own{SYS_read, own_poll, SYS_ppoll, own_wait4, SYS_waitid};
    static const CallNumbers host HOST_CALL_NUMBERS;
    return std::string(DICTIONARY_EMULATOR).empty() ? own : host;
}

std::optional<Activity> activity_of(const std::string& pid, const std::string& terminal)
{
    std::istringstream call(first_line("/proc/" + pid + "/syscall"));
    // The line holds the call's number in decimal, then its arguments in hex. A process that
    // sleeps outside a call has -1 and just two values there, so the third argument fails to parse
    // and -1 is not compared with the fillers in CallNumbers.
    long number = -1;
    unsigned long long arguments[3] = {};
    if (!(call >> number >> std::hex >> arguments[0] >> arguments[1] >> arguments[2])) {
        return std::nullopt;  // running, or gone
    }
    Activity activity;
    const CallNumbers& calls = seen_calls();
    // The first argument of read is the descriptor; poll and ppoll have the pollfd array first and
    // its length second.
    if (number == calls.read) {
        activity.reading = is_terminal(pid, static_cast<long long>(arguments[0]), terminal);
    } else if (number == calls.poll && static_cast<int>(arguments[2]) < 0) {
        // The third argument of poll is a limit in milliseconds, an int shown as an unsigned
        // number: 0xffffffff becomes -1, no limit. A poll with a limit wakes by itself and is not
        // idle.
        activity.reading = polls_terminal(pid, arguments[0], arguments[1], terminal);
    } else if (number == calls.ppoll && arguments[2] == 0) {
        // For ppoll the third argument is a pointer to the limit, and null means none.
        activity.reading = polls_terminal(pid, arguments[0], arguments[1], terminal);
    }
    activity.waiting = number == calls.waitid || number == calls.wait4;
    std::ifstream status("/proc/" + pid + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // Two lines match, the voluntary and the nonvoluntary switches, and are added up: 12 and 3
        // give 15. Waking up to run and sleeping again raises the sum.
        if (line.find("ctxt_switches:") != std::string::npos) {
            activity.switches += std::stoll(line.substr(line.find(':') + 1));
        }
    }
    return activity;
}

}  // namespace

std::optional<long long> Terminal::idle_switches() const
{
    // After hang_up there is no master to ask.
    if (master_ < 0) {
        return std::nullopt;
    }
    // A terminal that is no session's controlling one has no foreground
    // group: the program's own group is the one that reads it.
    pid_t group = tcgetpgrp(master_);
    if (group <= 0) {
        group = getpgid(child_);
    }
    int unread = 0;
    // Input that still lies unread means the program has something to act on, even if it looks
    // asleep at this instant.
    if (group <= 0 || ioctl(slave_, FIONREAD, &unread) != 0 || unread != 0) {
        return std::nullopt;
    }
    bool reading = false;
    bool busy = false;
    long long switches = 0;
    for (const pid_t pid : all_processes()) {
        const std::vector<std::string> fields = process_stat(pid);
        // The fields begin with the process's state; the third is its group. A process with fewer
        // fields is passed over.
        if (fields.size() < 3 || std::stol(fields[2]) != group) {
            continue;
        }
        const std::optional<Activity> activity =
            fields[0] == "S" ? activity_of(std::to_string(pid), slave_name_) : std::nullopt;
        // One process of the group that is running, or asleep in something else, may still draw,
        // so the whole group counts as busy.
        if (!activity || (!activity->reading && !activity->waiting)) {
            busy = true;
            break;
        }
        reading = reading || activity->reading;
        switches += activity->switches;
    }
    // Processes that all wait for children are not waiting for the keyboard; at least one must
    // read.
    if (busy || !reading) {
        return std::nullopt;
    }
    return switches;
}

std::string without_control_sequences(const std::string& text)
{
    std::string result;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\x1b' && i + 1 < text.size() && text[i + 1] == '[') {
            // Skips the parameters up to the final byte, 0x40 to 0x7E, which the loop's own ++i
            // then steps over: in ESC [ 2 K the "2" (0x32) is passed and "K" (0x4B) ends it. A
            // sequence cut off by the end of the text swallows the rest.
            i += 2;
            while (i < text.size() && (text[i] < 0x40 || text[i] > 0x7E)) {
                ++i;
            }
        } else if (text[i] != '\r') {
            result += text[i];
        }
    }
    return result;
}

Terminal::Terminal(const Command& command, Streams streams, std::chrono::milliseconds patience) : patience_(patience)
{
    int input[2] = {-1, -1};
    if (streams.piped_input) {
        const std::string& bytes = *streams.piped_input;
        // The pipe is filled before there is a reader, so the bytes must fit in its buffer or the
        // write would block. Closing the write end gives the program an end of input after them.
        if (pipe2(input, O_CLOEXEC) != 0 ||
            write(input[1], bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
            throw std::runtime_error("cannot fill the input pipe");
        }
        close(input[1]);
    }
    int output[2] = {-1, -1};
    if (streams.piped_output && pipe2(output, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the output");
    }
    winsize size = {};
    size.ws_row = 24;
    size.ws_col = 80;
    if (openpty(&master_, &slave_, nullptr, nullptr, &size) != 0) {
        throw std::runtime_error("no pseudo-terminal");
    }
    // A copy of the master in the child would keep the terminal alive when hang_up closes this
    // one.
    fcntl(master_, F_SETFD, FD_CLOEXEC);
    // Read before the fork, so that no change by the program can get into the settings later
    // compared against.
    before_ = settings_of(slave_);
    const char* name = ttyname(slave_);
    slave_name_ = name != nullptr ? name : "";
    if (streams.nonblocking) {
        // The flag belongs to the open file, which the child's copies of the descriptor share.
        fcntl(slave_, F_SETFL, fcntl(slave_, F_GETFL) | O_NONBLOCK);
    }

    const bool names_itself =
        std::any_of(command.environment.begin(), command.environment.end(),
                    [](const std::string& variable) { return variable == "TERM" || variable.rfind("TERM=", 0) == 0; });
    // Prepared before the fork, so that the child need not build strings between fork and exec.
    const PreparedCommand prepared(names_itself ? command : with_variable(command, "TERM=xterm"));
    child_ = fork();
    if (child_ < 0) {
        throw std::runtime_error("fork failed");
    }
    if (child_ == 0) {
        reset_process_for_exec();
        sigset_t blocked;
        sigemptyset(&blocked);
        for (const int number : streams.blocked_signals) {
            sigaddset(&blocked, number);
        }
        // After reset_process_for_exec, which empties the mask; the mask set here lasts through
        // execve.
        sigprocmask(SIG_BLOCK, &blocked, nullptr);
        if (streams.controlling) {
            // login_tty starts a session, makes the terminal its controlling one and puts it on
            // descriptors 0 to 2. The other branch does the same without the controlling terminal.
            if (login_tty(slave_) != 0) {
                _exit(126);
            }
        } else if (setsid() < 0 || dup2(slave_, STDIN_FILENO) < 0 || dup2(slave_, STDOUT_FILENO) < 0 ||
                   dup2(slave_, STDERR_FILENO) < 0) {
            _exit(126);
        }

        // After the terminal is in place, so that a pipe replaces it. The copies made by dup2
        // survive the exec, while the pipes' own descriptors close there.
        if (input[0] >= 0) {
            dup2(input[0], STDIN_FILENO);
        }
        if (output[1] >= 0) {
            dup2(output[1], STDOUT_FILENO);
        }
        execve(prepared.argv()[0], prepared.argv(), prepared.envp());
        // _exit, not exit: the child must not run the test process's exit handlers or flush its
        // copied buffers.
        _exit(127);
    }
    // The test keeps its slave open: settings and unread input can still be looked at after the
    // program has ended, and the master does not report a hang-up then.
    fcntl(slave_, F_SETFD, FD_CLOEXEC);
    if (input[0] >= 0) {
        close(input[0]);
    }
    if (output[1] >= 0) {
        // With the test's own write end open, read_available would not see the end of the output.
        close(output[1]);
        output_pipe_ = output[0];
        fcntl(output_pipe_, F_SETFL, O_NONBLOCK);
    }
}

namespace {

// Ends every process of the session: the child, which leads it, and what it
// started there, such as a shell's jobs, stopped or running, which a test
// that failed half-way leaves behind.
void end_session(pid_t session)
{
    for (const pid_t pid : all_processes()) {
        const std::vector<std::string> fields = process_stat(pid);
        // The fourth field is the session. Jobs that a shell put in groups of their own still
        // carry it, so a signal to one group would miss them. SIGKILL ends stopped processes as
        // well.
        if (fields.size() > 3 && std::stol(fields[3]) == session) {
            kill(pid, SIGKILL);
        }
    }
}

}  // namespace

Terminal::~Terminal()
{
    if (child_ > 0) {
        end_session(child_);
    }
    // Once running has reaped the child, there is nothing to wait for; otherwise waitpid here
    // keeps it from staying a zombie.
    if (child_ > 0 && !ended_) {
        kill(child_, SIGKILL);
        waitpid(child_, &status_, 0);
    }
    close(slave_);
    close(master_);
    close(output_pipe_);
}

testing::AssertionResult Terminal::shows(const std::string& text, size_t from)
{
    return wait_until([&] { return screen_.find(text, from) != std::string::npos; }, "the screen to show " + hex(text));
}

testing::AssertionResult Terminal::shows_letters(const std::string& letters)
{
    return wait_until([&] { return letters_on(screen_).find(letters) != std::string::npos; },
                      "the screen to show the letters " + letters);
}

testing::AssertionResult Terminal::in_key_mode()
{
    return wait_until([&] { return (settings_of(slave_).c_lflag & ICANON) == 0; },
                      "the terminal to be switched to single keys");
}

testing::AssertionResult Terminal::in_line_mode()
{
    return wait_until([&] { return (settings_of(slave_).c_lflag & ICANON) != 0; },
                      "the terminal to be back in line mode");
}

testing::AssertionResult Terminal::ended()
{
    auto result = wait_until([&] { return !running(); }, "the program to end");
    // The program may have written its last bytes after the loop's last read.
    read_available(std::chrono::milliseconds(0));
    return result;
}

testing::AssertionResult Terminal::stopped()
{
    return wait_until(
        [&] {
            // A local status, so that status_ stays the exit status. waitpid reports a stop once,
            // so a second call waits for another stop.
            int status = 0;
            return waitpid(child_, &status, WNOHANG | WUNTRACED) == child_ && WIFSTOPPED(status);
        },
        "the program to stop");
}

testing::AssertionResult Terminal::stays_quiet(std::chrono::milliseconds how_long)
{
    // Compared with what has been read so far: output already written but not yet read counts as a
    // change.
    const std::string before = screen_;
    read_available(how_long);
    if (screen_ == before) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the screen changed from " << hex(before) << " to " << hex(screen_);
}

void Terminal::type(const std::string& bytes)
{
    if (write(master_, bytes.data(), bytes.size()) != static_cast<ssize_t>(bytes.size())) {
        throw std::runtime_error("cannot type on the terminal");
    }
}

void Terminal::paste(const std::string& text)
{
    // A request to mark pastes may still lie unread, and marks_pastes looks at screen_ alone.
    read_available(std::chrono::milliseconds(0));
    type(marks_pastes() ? "\x1b[200~" + text + "\x1b[201~" : text);
}

void Terminal::hang_up()
{
    close(master_);
    // poll passes over a negative descriptor, so read_available goes on working with the output
    // pipe.
    master_ = -1;
}

void Terminal::resize(unsigned short rows, unsigned short columns)
{
    winsize size = {};
    size.ws_row = rows;
    size.ws_col = columns;
    // The kernel sends SIGWINCH when the size differs; setting the same size again sends none.
    ioctl(master_, TIOCSWINSZ, &size);
}

void Terminal::signal(int number)
{
    kill(child_, number);
}

void Terminal::signal_foreground(int number)
{
    const pid_t group = tcgetpgrp(master_);
    // Without a group the negated number would hit others: kill(0) signals the test's own group,
    // and -1 negated is process 1.
    if (group > 0) {
        kill(-group, number);
    }
}

bool Terminal::running()
{
    // waitpid gives the exit status once, so ended_ remembers it and later calls do not ask again.
    // Without WUNTRACED a stopped program still counts as running.
    if (!ended_ && waitpid(child_, &status_, WNOHANG) == child_) {
        ended_ = true;
    }
    return !ended_;
}

bool Terminal::marks_pastes() const
{
    // The later request wins: on then off gives false, on, off, on gives true, and a screen with
    // neither gives false.
    const size_t marked = screen_.rfind(mark_pastes);
    const size_t unmarked = screen_.rfind(stop_marking_pastes);
    return marked != std::string::npos && (unmarked == std::string::npos || unmarked < marked);
}

testing::AssertionResult Terminal::settings_as_before()
{
    read_available(std::chrono::milliseconds(0));
    const termios now = settings_of(slave_);
    if (!same_settings(now, before_)) {
        return testing::AssertionFailure() << "the terminal's settings are " << describe_settings(now) << " instead of "
                                           << describe_settings(before_);
    }
    if (marks_pastes()) {
        return testing::AssertionFailure() << "the terminal was left marking pastes; the screen shows " << hex(screen_);
    }
    return testing::AssertionSuccess();
}

bool Terminal::nonblocking() const
{
    return (fcntl(slave_, F_GETFL) & O_NONBLOCK) != 0;
}

void Terminal::set_settings(const termios& settings)
{
    tcsetattr(slave_, TCSANOW, &settings);
}

std::string Terminal::take_unread_input()
{
    const termios saved = settings_of(slave_);
    termios raw = saved;
    cfmakeraw(&raw);
    // With both at 0 a read returns at once, with 0 when nothing is left, which ends the loop.
    // TCSANOW keeps the typed bytes, where TCSAFLUSH would discard them.
    raw.c_cc[VMIN] = 0;
    raw.c_cc[VTIME] = 0;
    tcsetattr(slave_, TCSANOW, &raw);
    std::string unread;
    char buffer[256];
    ssize_t count;
    while ((count = read(slave_, buffer, sizeof buffer)) > 0) {
        unread.append(buffer, static_cast<size_t>(count));
    }
    tcsetattr(slave_, TCSANOW, &saved);
    return unread;
}

testing::AssertionResult Terminal::wait_until(const std::function<bool()>& done, const std::string& what)
{
    const auto deadline = Clock::now() + patience_;
    // Since when the terminal's foreground processes have slept in a read of
    // it, nothing typed for them, and with how many context switches.
    std::optional<std::pair<Clock::time_point, long long>> idle;
    auto next_look = Clock::now();
    // The condition is tested before the clock, so one that already holds succeeds whatever the
    // patience.
    while (!done()) {
        // A program that has ended draws nothing more: fail at once.
        const bool gone = !running();
        if (gone) {
            read_available(std::chrono::milliseconds(0));
            if (done()) {
                break;
            }
        }
        // Nor does one that waits for input nobody gives it, once it has
        // slept so, without waking once, for a while: that is no slow
        // machine, and the test fails then rather than at its patience's end.
        bool waits_for_input = false;
        // idle_switches goes through the processes in /proc, so it is asked at most every 50 ms,
        // while the screen is read about every 5 ms.
        if (!gone && Clock::now() >= next_look) {
            next_look = Clock::now() + std::chrono::milliseconds(50);
            const std::optional<long long> switches = idle_switches();
            if (!switches) {
                // A busy look starts the count afresh, and so does a changed number of switches:
                // the program woke between two looks, though both found it asleep. With the same
                // number for 500 ms the wait gives up.
                idle.reset();
            } else if (!idle || idle->second != *switches) {
                idle.emplace(Clock::now(), *switches);
            } else if (Clock::now() - idle->first >= idle_limit) {
                read_available(std::chrono::milliseconds(0));
                if (done()) {
                    break;
                }
                waits_for_input = true;
            }
        }
        if (gone || waits_for_input || Clock::now() >= deadline) {
            auto failure = testing::AssertionFailure() << "waited for " << what << ", but ";
            if (gone) {
                failure << "the program " << describe(status_);
            } else if (waits_for_input) {
                failure << "the program waits for input on the terminal, and has for "
                        << std::chrono::duration_cast<std::chrono::milliseconds>(idle_limit).count() << " ms";
            } else {
                failure << "it did not happen within " << patience_.count() << " ms";
            }
            return failure << "; the screen shows " << (screen_.empty() ? "nothing" : hex(screen_));
        }
        // Also paces the loop: with nothing to read, poll sleeps up to 5 ms.
        read_available(std::chrono::milliseconds(5));
    }
    return testing::AssertionSuccess();
}

void Terminal::read_available(std::chrono::milliseconds wait)
{
    // Reads until nothing comes before the deadline; bytes already there are taken even with a
    // wait of 0, and after the deadline the loop goes on while more are ready.
    const auto deadline = Clock::now() + wait;
    for (;;) {
        pollfd fds[2] = {{master_, POLLIN, 0}, {output_pipe_, POLLIN, 0}};
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        // Held at 0 or above, because a negative limit would make poll wait without end.
        if (poll(fds, 2, static_cast<int>(std::max<long>(0, left.count()))) <= 0) {
            return;
        }
        bool got = false;
        std::string* const into[2] = {&screen_, &output_};
        for (int i = 0; i < 2; ++i) {
            // A hang-up without data must be read too: on the pipe that read gives 0, the end of
            // the output. The descriptor then becomes -1, or poll would return at once for it from
            // then on.
            if ((fds[i].revents & (POLLIN | POLLHUP)) != 0) {
                char buffer[4096];
                const ssize_t count = read(fds[i].fd, buffer, sizeof buffer);
                if (count > 0) {
                    into[i]->append(buffer, static_cast<size_t>(count));
                    got = true;
                } else if (i == 1 && count == 0) {
                    close(output_pipe_);  // the program has closed its output
                    output_pipe_ = -1;
                }
            }
        }
        if (!got) {
            return;
        }
    }
}
