#include "x_display.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <functional>
#include <stdexcept>
#include <thread>

#include "child_process.h"

namespace {

using Clock = std::chrono::steady_clock;

// Starts the command in a session of its own: standard input from `in`,
// standard output to `out` (-1: /dev/null), standard error to /dev/null.
pid_t spawn(const Command& command, int in, int out)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (in >= 0) {
        posix_spawn_file_actions_adddup2(&actions, in, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    if (out >= 0) {
        posix_spawn_file_actions_adddup2(&actions, out, STDOUT_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    const pid_t child = start_in_session(command, actions);
    posix_spawn_file_actions_destroy(&actions);
    return child;
}

// Reads from the file until `enough` says the text read is, the file ends or
// the deadline passes; closes it. Whether it ended in time or had enough.
bool read_until(int fd, std::string& text, Clock::time_point deadline,
                const std::function<bool(const std::string&)>& enough)
{
    bool in_time = false;
    while (Clock::now() < deadline) {
        if (enough(text)) {
            in_time = true;
            break;
        }
        pollfd ready = {fd, POLLIN, 0};
        if (poll(&ready, 1, 50) > 0) {
            char buffer[256];
            const ssize_t count = read(fd, buffer, sizeof buffer);
            if (count <= 0) {
                in_time = true;
                break;
            }
            text.append(buffer, static_cast<size_t>(count));
        }
    }
    close(fd);
    return in_time;
}

// Ends the process and what it started in its session, and collects it.
void end(pid_t pid)
{
    kill(-pid, SIGKILL);
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

}  // namespace

XDisplay::XDisplay()
{
    int ready[2];
    if (pipe2(ready, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the display's number");
    }
    // Xvfb writes the number it found free to its standard output once it
    // takes clients.
    server_ =
        spawn(Command{{"Xvfb", "-displayfd", "1", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, {}},
              -1, ready[1]);
    close(ready[1]);
    std::string number;
    const auto line = [](const std::string& text) { return text.find('\n') != std::string::npos; };
    read_until(ready[0], number, Clock::now() + std::chrono::seconds(20), line);
    if (!line(number)) {
        end(server_);
        throw std::runtime_error("Xvfb did not start");
    }
    name_ = ":" + number.substr(0, number.find('\n'));
    // A Russian layout beside the US one, as a Russian user's keyboard has:
    // xdotool then finds a Cyrillic letter on a key, in the second group,
    // instead of binding it to a spare key for that one press and unbinding
    // it at once, which a terminal that reads the changed map late sees as
    // a press of a key with nothing on it, and drops.
    if (!tool({"setxkbmap", "-layout", "us,ru"})) {
        end(server_);
        throw std::runtime_error("setxkbmap could not give the display its layouts");
    }
}

XDisplay::~XDisplay()
{
    for (const pid_t pid : started_) {
        end(pid);
    }
    end(server_);
}

pid_t XDisplay::start(const std::vector<std::string>& argv, const std::vector<std::string>& environment)
{
    Command command{argv, environment};
    command = with_variable(command, "DISPLAY=" + name_);
    const pid_t pid = spawn(command, -1, -1);
    started_.push_back(pid);
    return pid;
}

bool XDisplay::tool(const std::vector<std::string>& argv, std::string* printed,
                    const std::vector<std::string>& environment)
{
    int out[2];
    if (pipe2(out, O_CLOEXEC) != 0) {
        return false;
    }
    Command command{argv, environment};
    command = with_variable(command, "DISPLAY=" + name_);
    const pid_t pid = spawn(command, -1, out[1]);
    close(out[1]);
    std::string text;
    const auto deadline = Clock::now() + std::chrono::seconds(10);
    if (!read_until(out[0], text, deadline, [](const std::string&) { return false; })) {
        end(pid);
        return false;
    }
    int status = 0;
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            end(pid);
            return false;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (printed != nullptr) {
        *printed = text;
    }
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

void XDisplay::set_selection(const std::string& selection, const std::string& text)
{
    int in[2];
    if (pipe2(in, O_CLOEXEC) != 0) {
        throw std::runtime_error("no pipe for the selection");
    }
    // xclip keeps running in the foreground, to hand the text to whoever
    // pastes it.
    const pid_t pid =
        spawn(Command{{"xclip", "-quiet", "-selection", selection, "-in"}, {"DISPLAY=" + name_}}, in[0], -1);
    close(in[0]);
    started_.push_back(pid);
    const bool written = write(in[1], text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(in[1]);
    if (!written) {
        throw std::runtime_error("cannot hand the selection to xclip");
    }
    // It owns the selection once it has read all of its input.
    for (const auto deadline = Clock::now() + std::chrono::seconds(10); Clock::now() < deadline;) {
        std::string held;
        if (tool({"xclip", "-selection", selection, "-out"}, &held) && held == text) {
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    throw std::runtime_error("xclip did not take the " + selection + " selection");
}
