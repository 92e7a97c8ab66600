/*
 * Starts a program in a session of its own, feeds it input through one pipe while collecting its
 * output through another, and reports how it ended. A command is first flattened into the argv and
 * envp arrays that posix_spawnp takes, and run() then drives both pipes and the wait for the child
 * from a single poll loop. A child that outstays its limits is killed and reported by an
 * exception. Processes left behind are found through /proc and killed by end_every_descendant(),
 * which relies on orphans being handed to this process. The last functions turn a wait status into
 * text and test assertions.
 */
#include "child_process.h"

#include "code_page_oracle.h"

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <stdexcept>
#include <thread>

extern char** environ;

namespace {

// Whether two variables ("NAME=value", or "NAME" alone) have the same name.
bool same_name(const std::string& a, const std::string& b)
{
    // Without a '=' find() gives npos and substr() keeps the whole string, so "LANG" matches
    // "LANG=C" but not "LANGUAGE=en".
    return a.substr(0, a.find('=')) == b.substr(0, b.find('='));
}

}  // namespace

// Merges the command's own variables with the inherited environment. An entry with no '=' is not
// passed on but still hides the inherited variable, which unsets it: own entries {"A=1", "B"} over
// an inherited A=0, B=2, C=3 give A=1, C=3.
PreparedCommand::PreparedCommand(const Command& command)
{
    strings_ = command.argv;
    const size_t argc = strings_.size();
    std::copy_if(command.environment.begin(), command.environment.end(), std::back_inserter(strings_),
                 [](const std::string& own) { return own.find('=') != std::string::npos; });
    for (char** entry = environ; *entry != nullptr; ++entry) {
        const std::string variable = *entry;
        const bool replaced = std::any_of(command.environment.begin(), command.environment.end(),
                                          [&](const std::string& own) { return same_name(variable, own); });
        if (!replaced) {
            strings_.push_back(variable);
        }
    }
    // The pointers are taken only after strings_ has its final size, because a push_back that
    // reallocates would leave earlier ones dangling. The first argc strings are the arguments and
    // the rest the environment.
    for (size_t i = 0; i < strings_.size(); ++i) {
        (i < argc ? argv_ : envp_).push_back(strings_[i].data());
    }
    // Both arrays must end in a null pointer, as exec requires.
    argv_.push_back(nullptr);
    envp_.push_back(nullptr);
}

pid_t start_in_session(const Command& command, const posix_spawn_file_actions_t& actions)
{
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    // An ignored signal and a blocked one both survive exec, so each is reset; otherwise the
    // child's reaction to signals would depend on how the tests themselves were started.
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID | POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    const PreparedCommand prepared(command);
    pid_t child = -1;
    // posix_spawnp returns its error number instead of setting errno, hence the separate variable
    // passed to strerror.
    const int error = posix_spawnp(&child, prepared.argv()[0], &actions, &attributes, prepared.argv(), prepared.envp());
    posix_spawnattr_destroy(&attributes);
    if (error != 0) {
        throw std::runtime_error("cannot start " + command.argv[0] + ": " + std::strerror(error));
    }
    return child;
}

// Works on its own copy and drops earlier entries of the same name first, so the environment never
// holds two values for it. A bare "NAME" unsets the variable in the child.
Command with_variable(Command command, const std::string& variable)
{
    auto& environment = command.environment;
    environment.erase(std::remove_if(environment.begin(), environment.end(),
                                     [&](const std::string& own) { return same_name(variable, own); }),
                      environment.end());
    environment.push_back(variable);
    return command;
}

Command with_sanitizer_options(Command command, const std::string& options)
{
    for (const char* variable : {"ASAN_OPTIONS", "UBSAN_OPTIONS"}) {
        const char* value = std::getenv(variable);
        // The options are appended to the value this process inherited, with nothing put between,
        // so a separator has to be part of them: "a=1" with ":b=2" gives "a=1:b=2".
        command = with_variable(command, std::string(variable) + "=" + (value ? value : "") + options);
    }
    return command;
}

void PrintTo(Output output, std::ostream* out)
{
    switch (output) {
    case Output::pipe:
        *out << "pipe";
        break;
    case Output::broken_pipe:
        *out << "broken_pipe";
        break;
    case Output::closed:
        *out << "closed";
        break;
    }
}

namespace {

// The default argument is evaluated in the caller, so errno is read before the message is put
// together here.
[[noreturn]] void fail(const std::string& what, int error = errno)
{
    throw std::runtime_error(what + ": " + std::strerror(error));
}

void set_nonblocking(int fd)
{
    // The two ends of a pipe have separate status flags, so making the test's end non-blocking
    // leaves the child's end blocking, as a program expects.
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void make_pipe(int fds[2])
{
    // Close-on-exec keeps the child from inheriting the test's ends. If it held the write end of
    // its own standard input, it would never see end of file there. The copies made by dup2 lose
    // the flag and stay open.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        fail("pipe");
    }
}

// While it lives, a write to a pipe whose reader is gone fails with EPIPE in
// this thread instead of killing the test; a SIGPIPE raised meanwhile is
// taken off before the thread's signal mask is put back.
class BrokenPipeIsAnError {
public:
    BrokenPipeIsAnError()
    {
        sigemptyset(&sigpipe_);
        sigaddset(&sigpipe_, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &sigpipe_, &saved_);
    }

    ~BrokenPipeIsAnError()
    {
        const timespec now = {0, 0};
        // The zero timeout makes this a poll: it takes a pending SIGPIPE and stops when there is
        // none. Unblocking with one still pending would deliver it and kill the test.
        while (sigtimedwait(&sigpipe_, nullptr, &now) == SIGPIPE) {
        }
        pthread_sigmask(SIG_SETMASK, &saved_, nullptr);
    }

    BrokenPipeIsAnError(const BrokenPipeIsAnError&) = delete;
    BrokenPipeIsAnError& operator=(const BrokenPipeIsAnError&) = delete;

private:
    sigset_t sigpipe_;
    sigset_t saved_;
};

// Starts the command in a new session with default signal handling and an
// empty signal mask; file descriptor 0 becomes input, 1 becomes output (or
// is closed when output is -1).
pid_t spawn(const Command& command, int input, int output)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    if (output < 0) {
        posix_spawn_file_actions_addclose(&actions, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_adddup2(&actions, output, STDOUT_FILENO);
    }

    const pid_t child = start_in_session(command, actions);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// The input's bytes over and over, in pieces of a good size for a pipe.
class InputStream {
public:
    // The total is counted in left_ and not stored, so a huge input costs little memory. The chunk
    // grows by whole repetitions: 10 bytes repeated a million times make a chunk of 65540 bytes,
    // while 3 bytes repeated 10 times make one of 30. Empty input runs the loop once and is done()
    // from the start.
    explicit InputStream(const Input& input) : left_(input.bytes.size() * input.times)
    {
        do {
            chunk_ += input.bytes;
        } while (!input.bytes.empty() && chunk_.size() < 65536 && chunk_.size() < left_);
    }

    bool done() const { return left_ == 0; }

    // Writes what the pipe takes; false when the reader is gone.
    bool write_to(int fd)
    {
        // Stops at the end of the chunk or of the input, whichever is nearer.
        const size_t size = static_cast<size_t>(std::min<std::uint64_t>(chunk_.size() - offset_, left_));
        const ssize_t count = write(fd, chunk_.data() + offset_, size);
        if (count < 0) {
            // A full pipe is no failure: nothing has advanced, and the same bytes are offered
            // again after the next poll.
            return errno == EAGAIN;
        }
        left_ -= static_cast<std::uint64_t>(count);
        // Wraps to the start of the chunk once it is used up. The chunk is never empty here, since
        // run() does not write from a stream that is already done.
        offset_ = (offset_ + static_cast<size_t>(count)) % chunk_.size();
        return true;
    }

private:
    std::string chunk_;  // whole repetitions of the input's bytes
    size_t offset_ = 0;
    std::uint64_t left_;
};

}  // namespace

// Returns once the child has been reaped, or throws after killing it. The timeout bounds the whole
// run; exit_limit starts to count only after the first output.
Outcome run(const Command& command, const Input& input, Output output, int timeout_seconds,
            std::chrono::milliseconds exit_limit)
{
    const BrokenPipeIsAnError broken_pipe_is_an_error;

    int in[2];
    int out[2];
    make_pipe(in);
    make_pipe(out);
    if (output == Output::broken_pipe) {
        // Closed before the child starts, so that its very first write already finds no reader.
        close(out[0]);
        out[0] = -1;
    }
    const pid_t child = spawn(command, in[0], output == Output::closed ? -1 : out[1]);
    // The child has its own copies by now. Keeping these open would hide the child's end: reads
    // would never report end of file, nor writes a missing reader.
    close(in[0]);
    close(out[1]);

    Outcome outcome;
    InputStream stream(input);
    int to_child = in[1];
    int from_child = out[0];
    if (stream.done()) {
        // With nothing to send, closing at once gives the child end of file instead of an endless
        // wait for input.
        close(to_child);
        to_child = -1;
    } else {
        set_nonblocking(to_child);
    }
    if (from_child >= 0) {
        set_nonblocking(from_child);
    }

    // Reads until the child has ended and its output is drained. A process the
    // child leaves behind (Wine's server) may hold the pipe open, so the end of
    // the child, not the end of the pipe, ends the run.
    // Once it has written, it has little left to do: a program that goes on
    // after its last output for exit_limit will not end.
    const auto start = std::chrono::steady_clock::now();
    const auto deadline = start + std::chrono::seconds(timeout_seconds);
    auto last_output = start;
    bool ended = false;
    rusage usage = {};
    for (;;) {
        // The child is checked before the pipe is read, so whatever it wrote before ending is
        // already in the pipe for the reads that follow. After it is reaped its pid must not be
        // waited for again.
        if (!ended && wait4(child, &outcome.status, WNOHANG, &usage) == child) {
            ended = true;
        }
        const auto now = std::chrono::steady_clock::now();
        if (now >= deadline || (!ended && !outcome.output.empty() && now - last_output >= exit_limit)) {
            break;
        }
        pollfd fds[2] = {{to_child, POLLOUT, 0}, {from_child, POLLIN, 0}};
        // poll skips negative descriptors, which is how a closed side drops out. The 20 ms bound
        // lets the loop notice an end that brings no pipe event; after the end there is nothing to
        // wait for.
        const int ready = poll(fds, 2, ended ? 0 : 20);
        if (to_child >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            // Closing after the last byte is what tells the child that its input is over.
            if (!stream.write_to(to_child) || stream.done()) {
                close(to_child);
                to_child = -1;
            }
        }
        bool drained = true;
        if (from_child >= 0 && (fds[1].revents & (POLLIN | POLLERR | POLLHUP)) != 0) {
            char buffer[65536];
            const ssize_t count = read(from_child, buffer, sizeof buffer);
            if (count > 0) {
                outcome.output.append(buffer, static_cast<size_t>(count));
                last_output = std::chrono::steady_clock::now();
                drained = false;
            } else if (count == 0 || errno != EAGAIN) {
                close(from_child);
                from_child = -1;
            }
        }
        // After the child's end, the loop goes on only while reads still bring bytes.
        if (ended && (ready <= 0 || drained)) {
            break;
        }
    }
    if (to_child >= 0) {
        close(to_child);
    }
    if (from_child >= 0) {
        close(from_child);
    }
    if (!ended) {
        kill(child, SIGKILL);
        // SIGKILL cannot be caught, so this blocking wait ends soon and leaves no zombie.
        waitpid(child, &outcome.status, 0);
        const std::string limit = outcome.output.empty()
                                      ? std::to_string(timeout_seconds) + " s"
                                      : std::to_string(exit_limit.count()) + " ms of its last output";
        throw std::runtime_error("the program did not end within " + limit +
                                 "; it wrote: " + hex(outcome.output.substr(0, 100)));
    }
    // wait4 filled this in when it reaped the child; Linux counts ru_maxrss in KiB.
    outcome.peak_memory_kib = usage.ru_maxrss;
    return outcome;
}

std::vector<std::string> process_stat(pid_t pid)
{
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string text;
    std::getline(stat, text);
    // The process name stands in parentheses and may itself hold spaces and ')', so fields are
    // split after the last one: "42 (a) b) S 7" gives "S", "7". Index 0 is thus the state and
    // index 1 the parent's pid. A process already gone gives no fields.
    const size_t name_end = text.rfind(')');
    std::vector<std::string> fields;
    if (name_end != std::string::npos) {
        std::istringstream rest(text.substr(name_end + 1));
        for (std::string field; rest >> field;) {
            fields.push_back(field);
        }
    }
    return fields;
}

std::vector<pid_t> all_processes()
{
    std::vector<pid_t> pids;
    DIR* proc = opendir("/proc");
    if (proc == nullptr) {
        return pids;
    }
    while (const dirent* entry = readdir(proc)) {
        const std::string name = entry->d_name;
        // The entries of /proc named by digits alone are the processes.
        if (!name.empty() && name.find_first_not_of("0123456789") == std::string::npos) {
            pids.push_back(static_cast<pid_t>(std::stol(name)));
        }
    }
    closedir(proc);
    return pids;
}

void adopt_orphans()
{
    // As a subreaper this process becomes the parent of descendants whose own parent dies.
    // Otherwise they could go to init, and the walk in end_every_descendant() would miss them.
    if (prctl(PR_SET_CHILD_SUBREAPER, 1) != 0) {
        throw std::runtime_error(std::string("cannot adopt orphaned processes: ") + std::strerror(errno));
    }
}

EndsEveryDescendant::EndsEveryDescendant()
{
    (void)prctl(PR_SET_CHILD_SUBREAPER, 1);
}

// Repeats a pass of listing, killing and reaping until a pass finds no descendants, since a
// process may fork between being listed and being killed.
testing::AssertionResult end_every_descendant(std::chrono::milliseconds patience)
{
    const auto deadline = std::chrono::steady_clock::now() + patience;
    for (;;) {
        // Each process's children, from each one's parent in /proc.
        std::multimap<pid_t, pid_t> children;
        for (const pid_t pid : all_processes()) {
            const std::vector<std::string> fields = process_stat(pid);
            if (fields.size() > 1) {
                children.emplace(static_cast<pid_t>(std::stol(fields[1])), pid);
            }
        }
        std::vector<pid_t> descendants;
        std::vector<pid_t> parents = {getpid()};
        // Walks the tree down from this process, so grandchildren are found as well as direct
        // children.
        while (!parents.empty()) {
            const pid_t parent = parents.back();
            parents.pop_back();
            const auto [first, last] = children.equal_range(parent);
            for (auto child = first; child != last; ++child) {
                descendants.push_back(child->second);
                parents.push_back(child->second);
            }
        }
        if (descendants.empty()) {
            return testing::AssertionSuccess();
        }
        for (const pid_t pid : descendants) {
            kill(pid, SIGKILL);
        }
        // A killed process stays in /proc as a zombie until reaped, and would be counted again.
        // This takes the status of any child, so it must not run while another thread's run() is
        // waiting for its own.
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        // Checked after the killing, so even a patience of zero makes one full attempt.
        if (std::chrono::steady_clock::now() >= deadline) {
            testing::AssertionResult failure = testing::AssertionFailure();
            failure << "still running after " << patience.count() << " ms of killing them:";
            for (const pid_t pid : descendants) {
                std::ifstream name("/proc/" + std::to_string(pid) + "/comm");
                std::string command;
                std::getline(name, command);
                failure << " " << pid << " (" << command << ")";
            }
            return failure;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string describe(int status)
{
    // The exit code and signal number are packed into the status, and each extracting macro is
    // valid only after its matching test.
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" + strsignal(WTERMSIG(status)) + ")";
    }
    if (WIFSTOPPED(status)) {
        return "stopped by signal " + std::to_string(WSTOPSIG(status));
    }
    return "wait status " + std::to_string(status);
}

testing::AssertionResult exited_with_zero(int status)
{
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the program " << describe(status);
}

testing::AssertionResult killed_by(int status, int signal)
{
    // A program that catches the signal and then exits fails this check, whatever status it exits
    // with.
    if (WIFSIGNALED(status) && WTERMSIG(status) == signal) {
        return testing::AssertionSuccess();
    }
    return testing::AssertionFailure() << "the program " << describe(status) << ", not killed by signal " << signal
                                       << " (" << strsignal(signal) << ")";
}
