#include "child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>
#include <stdexcept>

extern char** environ;

Target native_target()
{
    return Target{"native", Command{{DICTIONARY_PROGRAM}, {}}, "", "\n"};
}

Target windows_target()
{
    Target target{"windows",
                  Command{{WINE, WINDOWS_PROGRAM},
                          {"WINEPREFIX=" WINE_PREFIX, "WINEDEBUG=-all", "LANG=ru_RU.UTF-8",
                           "LC_ALL=ru_RU.UTF-8"}},
                  WINDOWS_SKIP_REASON,
                  "\r\n"};
    if (target.skip_reason.empty() && access(WINDOWS_PROGRAM, R_OK) != 0) {
        target.skip_reason = "the Windows program was not built: " WINDOWS_PROGRAM;
    }
    return target;
}

Target target(Build build)
{
    return build == Build::native ? native_target() : windows_target();
}

void PrintTo(Build build, std::ostream* out)
{
    *out << (build == Build::native ? "native" : "windows");
}

void reset_signals_for_exec()
{
    for (int number = 1; number < NSIG; ++number) {
        if (number != SIGKILL && number != SIGSTOP) {
            std::signal(number, SIG_DFL);
        }
    }
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
}

void exec_command(const Command& command)
{
    std::vector<std::string> variables = command.environment;
    for (char** entry = environ; *entry != nullptr; ++entry) {
        variables.emplace_back(*entry);
    }
    std::vector<char*> envp;
    for (auto& variable : variables) {
        envp.push_back(variable.data());
    }
    envp.push_back(nullptr);

    std::vector<std::string> args = command.argv;
    std::vector<char*> argv;
    for (auto& arg : args) {
        argv.push_back(arg.data());
    }
    argv.push_back(nullptr);

    execve(argv[0], argv.data(), envp.data());
    _exit(127);
}

namespace {

void set_nonblocking(int fd)
{
    fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK);
}

void make_pipe(int fds[2])
{
    if (pipe2(fds, O_CLOEXEC) != 0) {
        throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
    }
}

}  // namespace

Outcome run(const Command& command, const std::string& input, Output output, int timeout_seconds)
{
    // Writing to a child that has stopped reading must fail, not kill the test.
    std::signal(SIGPIPE, SIG_IGN);

    int in[2];
    int out[2];
    make_pipe(in);
    make_pipe(out);
    if (output == Output::broken_pipe) {
        close(out[0]);
        out[0] = -1;
    }

    const pid_t child = fork();
    if (child < 0) {
        throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
    }
    if (child == 0) {
        reset_signals_for_exec();
        dup2(in[0], STDIN_FILENO);
        if (output == Output::closed) {
            close(STDOUT_FILENO);
        } else {
            dup2(out[1], STDOUT_FILENO);
        }
        exec_command(command);
    }
    close(in[0]);
    close(out[1]);

    Outcome outcome;
    int to_child = in[1];
    int from_child = out[0];
    size_t written = 0;
    if (input.empty()) {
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
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeout_seconds);
    bool ended = false;
    for (;;) {
        if (!ended && waitpid(child, &outcome.status, WNOHANG) == child) {
            ended = true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            break;
        }
        pollfd fds[2] = {{to_child, POLLOUT, 0}, {from_child, POLLIN, 0}};
        const int ready = poll(fds, 2, ended ? 0 : 20);
        if (to_child >= 0 && (fds[0].revents & (POLLOUT | POLLERR | POLLHUP)) != 0) {
            const ssize_t count = write(to_child, input.data() + written, input.size() - written);
            if (count > 0) {
                written += static_cast<size_t>(count);
            }
            if ((count < 0 && errno != EAGAIN) || written == input.size()) {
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
                drained = false;
            } else if (count == 0 || errno != EAGAIN) {
                close(from_child);
                from_child = -1;
            }
        }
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
        waitpid(child, &outcome.status, 0);
        throw std::runtime_error("the program did not end within " +
                                 std::to_string(timeout_seconds) + " s");
    }
    return outcome;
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

std::string describe(int status)
{
    if (WIFEXITED(status)) {
        return "exited with status " + std::to_string(WEXITSTATUS(status));
    }
    if (WIFSIGNALED(status)) {
        return "killed by signal " + std::to_string(WTERMSIG(status)) + " (" +
               strsignal(WTERMSIG(status)) + ")";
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
