// The wait for a key under a real interactive shell with job control: Ctrl+Z,
// then fg, bg or kill, the way a user at a terminal does it. Afterwards the
// shell's terminal settings are what they were before the program ran.

#include <gtest/gtest.h>

#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <string>
#include <thread>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "steps.h"
#include "terminal.h"
#include "test_names.h"
#include "test_paths.h"

namespace {

const std::string shell_prompt = "shell> ";

// The state of a process as /proc tells it: 'R', 'S', 'T' (stopped), 'Z' (ended,
// not yet collected by its shell), or '\0' once it is gone.
char process_state(pid_t pid)
{
    const std::vector<std::string> fields = process_stat(pid);
    return fields.empty() ? '\0' : fields[0][0];
}

// Whether a signal handler holds back the signals its mask names, here: a
// SIGCONT this process sends itself inside a SIGUSR1 handler whose mask
// holds SIGCONT is handled only after it. qemu 7.2's riscv64 emulation runs
// it inside.
volatile sig_atomic_t in_first_handler = 0;
volatile sig_atomic_t ran_inside = 0;

bool handler_masks_hold()
{
    struct sigaction first = {};
    first.sa_handler = [](int) {
        in_first_handler = 1;
        kill(getpid(), SIGCONT);
        in_first_handler = 0;
    };
    sigemptyset(&first.sa_mask);
    sigaddset(&first.sa_mask, SIGCONT);
    struct sigaction second = {};
    second.sa_handler = [](int) { ran_inside = ran_inside || in_first_handler; };
    sigemptyset(&second.sa_mask);
    struct sigaction first_before = {};
    struct sigaction second_before = {};
    sigaction(SIGUSR1, &first, &first_before);
    sigaction(SIGCONT, &second, &second_before);
    ran_inside = 0;
    raise(SIGUSR1);
    sigaction(SIGUSR1, &first_before, nullptr);
    sigaction(SIGCONT, &second_before, nullptr);
    return ran_inside == 0;
}

struct Shell : NamedCase {
    Command command;
    std::string kill_job;  // the command line that ends job 1 as a user would
};

// dash does not continue a stopped job it sends SIGTERM to, so its user
// continues it; bash's kill does that itself.
const Shell bash{{"bash"}, Command{{"/bin/bash", "--norc", "--noprofile", "-i"}, {"PS1=" + shell_prompt}}, "kill %1"};
const Shell dash{{"dash"}, Command{{"/bin/dash", "-i"}, {"PS1=" + shell_prompt, "ENV="}}, "kill %1; kill -CONT %1"};

// How the job goes on after its stop; started_in_the_background: the word
// comes from a pipe and the whole run is started with &, so the wait stops
// the job as it begins; sigcont_on_the_way_to_the_stop: a SIGCONT comes
// just as Ctrl+Z has put the terminal back, before the program has stopped.
enum class Ending {
    fg,
    kill,
    bg_then_fg,
    twice,
    sigttou,
    sigttin,
    sigstop_then_kill,
    esc_then_ctrl_z,
    started_in_the_background,
    sigcont_on_the_way_to_the_stop,
    ctrl_z_at_the_prompt
};

void PrintTo(Ending ending, std::ostream* out)
{
    switch (ending) {
    case Ending::fg:
        *out << "fg";
        break;
    case Ending::kill:
        *out << "kill";
        break;
    case Ending::bg_then_fg:
        *out << "bg_then_fg";
        break;
    case Ending::twice:
        *out << "stopped_twice";
        break;
    case Ending::sigttou:
        *out << "sigttou";
        break;
    case Ending::sigttin:
        *out << "sigttin";
        break;
    case Ending::sigstop_then_kill:
        *out << "sigstop_then_kill";
        break;
    case Ending::esc_then_ctrl_z:
        *out << "esc_then_ctrl_z";
        break;
    case Ending::started_in_the_background:
        *out << "started_in_the_background";
        break;
    case Ending::sigcont_on_the_way_to_the_stop:
        *out << "sigcont_on_the_way_to_the_stop";
        break;
    case Ending::ctrl_z_at_the_prompt:
        *out << "ctrl_z_at_the_prompt";
        break;
    }
}

class JobControlTest : public testing::TestWithParam<std::tuple<Build, Shell, Ending>> {
protected:
    void SetUp() override
    {
        const Target program = target(std::get<0>(GetParam()));
        SKIP_UNLESS(program.unmet);
        program_ = program.command.argv[0];
        started_ = program_;
        if (std::get<2>(GetParam()) == Ending::sigcont_on_the_way_to_the_stop) {
            if (std::get<0>(GetParam()) == Build::native_static) {
                GTEST_SKIP() << "the statically linked program loads no library";
            }
            if (!handler_masks_hold()) {
                GTEST_SKIP() << "here a signal handler's mask does not hold signals back (an emulator's fault)";
            }
            Command preloaded = with_sanitizer_options(with_module(Command{{program_}, {}}, SIGNAL_AFTER_RESTORE),
                                                       ":verify_asan_link_order=0");
            preloaded = with_variable(preloaded, "DICTIONARY_SIGNAL_AFTER_RESTORE=CONT");
            started_ = "";
            for (const std::string& variable : preloaded.environment) {
                const size_t equals = variable.find('=');
                started_ += variable.substr(0, equals + 1) + "'" + variable.substr(equals + 1) + "' ";
            }
            started_ += program_;
        }
        terminal_.emplace(with_variable(std::get<1>(GetParam()).command, "LC_ALL=C.UTF-8"));
        ASSERT_TRUE(terminal_->shows(shell_prompt));
        ASSERT_NO_FATAL_FAILURE(shell_settings(shell_settings_before_));
    }

    Terminal& terminal() { return *terminal_; }

    // Runs a command line in the shell and gives what it printed.
    void run_in_shell(const std::string& line, std::string& printed)
    {
        const size_t mark = terminal_->mark();
        terminal_->type(line + "\r");
        const std::string echoed = line + "\r\n";
        ASSERT_TRUE(terminal_->shows(echoed, mark));
        const size_t start = terminal_->screen().find(echoed, mark) + echoed.size();
        ASSERT_TRUE(terminal_->shows(shell_prompt, start));
        // Without what the shell's line editor writes around it (bracketed
        // paste on and off).
        printed = without_control_sequences(
            terminal_->screen().substr(start, terminal_->screen().find(shell_prompt, start) - start));
    }

    // The settings a program run from the shell now finds (stty -g).
    void shell_settings(std::string& settings) { ASSERT_NO_FATAL_FAILURE(run_in_shell("stty -g", settings)); }

    void expect_settings_as_before()
    {
        std::string now;
        ASSERT_NO_FATAL_FAILURE(shell_settings(now));
        EXPECT_EQ(now, shell_settings_before_) << "the shell's terminal settings changed";
    }

    // Brings the program, run from the shell, to the wait for a key, then
    // stops it with Ctrl+Z, or with the stop signal given (sent as kill does);
    // `typed_first` is typed just before Ctrl+Z, within the rest-of-key delay.
    void stop_during_the_wait(int stop_signal = 0, const std::string& typed_first = "")
    {
        terminal_->type(started_ + "\r");
        ASSERT_TRUE(terminal_->shows(prompt_text));
        terminal_->type("дом\r");
        ASSERT_TRUE(terminal_->shows(dom_answer_text));
        ASSERT_NO_FATAL_FAILURE(stop_again(stop_signal, typed_first));
    }

    // Brings the program to its prompt, types the start of the word, and
    // stops it with Ctrl+Z.
    void stop_at_the_prompt()
    {
        terminal_->type(started_ + "\r");
        ASSERT_TRUE(terminal_->shows(prompt_text));
        ASSERT_TRUE(terminal_->in_key_mode());
        terminal_->type("до");
        ASSERT_TRUE(terminal_->shows(prompt_text + "до"));
        ASSERT_NO_FATAL_FAILURE(stop_again());
    }

    // Ctrl+Z (or the signal) during the wait: the shell says the job stopped
    // and prompts. A stop the program sees coming asks the terminal to stop
    // marking pastes first, as the shell's own commands have it.
    void stop_again(int stop_signal = 0, const std::string& typed_first = "")
    {
        ASSERT_TRUE(terminal_->in_key_mode());
        const size_t mark = terminal_->mark();
        if (!typed_first.empty()) {
            terminal_->type(typed_first);
            std::this_thread::sleep_for(rest_of_key / 4);  // read by the program, which waits for more
        }
        if (stop_signal == 0) {
            terminal_->type("\x1a");
        } else {
            terminal_->signal_foreground(stop_signal);
        }
        ASSERT_TRUE(terminal_->shows("Stopped", mark));
        ASSERT_TRUE(terminal_->shows(shell_prompt, mark));
        if (stop_signal != SIGSTOP) {
            const std::string& screen = terminal_->screen();
            EXPECT_LT(screen.find(stop_marking_pastes, mark), screen.find("Stopped", mark))
                << "the paste mode must be off before the stop; the screen shows " << hex(screen.substr(mark));
        }
    }

    // "дом" from a pipe to the program started with &: it answers, and its
    // job stops at the wait.
    void start_in_the_background()
    {
        const size_t mark = terminal_->mark();
        terminal_->type("printf '\\244\\256\\254\\n' | " + program_ + " &\r");
        ASSERT_TRUE(terminal_->shows(dom_answer_text, mark));
        std::string printed;
        ASSERT_TRUE(terminal_->wait_for(
            [&] {
                run_in_shell("jobs", printed);
                return printed.find("Stopped") != std::string::npos;
            },
            "the job to stop at the wait"))
            << printed;
    }

    // The process of job 1.
    void job_process(pid_t& pid)
    {
        std::string printed;
        ASSERT_NO_FATAL_FAILURE(run_in_shell("jobs -p", printed));
        // The line of digits; a notice of the shell's may come before it.
        const size_t line = printed.find_last_of('\n', printed.size() - 2);
        const std::string digits = printed.substr(line == std::string::npos ? 0 : line + 1);
        ASSERT_EQ(digits.find_first_not_of("0123456789\n"), std::string::npos) << printed;
        pid = static_cast<pid_t>(std::stol(digits));
    }

    // fg: the program waits for a single key as before, pastes marked.
    void bring_back()
    {
        const size_t mark = terminal_->mark();
        terminal_->type("fg\r");
        ASSERT_TRUE(terminal_->shows(program_ + "\r\n", mark));
        ASSERT_TRUE(terminal_->in_key_mode()) << "after fg the program must read a single key";
        const size_t continued = terminal_->screen().find(program_ + "\r\n", mark);
        ASSERT_TRUE(terminal_->shows(mark_pastes, continued)) << "after fg pastes must be marked again";
    }

    // fg, then one key: the key is not echoed, and the program ends with
    // status 0.
    void bring_back_and_press_a_key()
    {
        ASSERT_NO_FATAL_FAILURE(bring_back());
        ASSERT_NO_FATAL_FAILURE(press_a_key());
    }

    void press_a_key()
    {
        const size_t mark = terminal_->mark();
        terminal_->type("q");
        ASSERT_TRUE(terminal_->shows(shell_prompt, mark));
        EXPECT_EQ(terminal_->screen().find('q', mark), std::string::npos) << "the key must not be echoed";
        std::string status;
        ASSERT_NO_FATAL_FAILURE(run_in_shell("echo status=$?", status));
        EXPECT_EQ(status, "status=0\n");
    }

private:
    std::string program_;
    std::string started_;  // the command line that starts it
    std::optional<Terminal> terminal_;
    std::string shell_settings_before_;
};

TEST_P(JobControlTest, WaitEndsAsTheShellSays)
{
    const auto& [build, shell, ending] = GetParam();
    const int stop_signal = ending == Ending::sigttou             ? SIGTTOU
                            : ending == Ending::sigttin           ? SIGTTIN
                            : ending == Ending::sigstop_then_kill ? SIGSTOP
                                                                  : 0;
    if (ending == Ending::started_in_the_background) {
        // The answer is written from the background, and the wait, which
        // needs the terminal, stops the job until fg, as any program that
        // sets the terminal does; it is not refused.
        ASSERT_NO_FATAL_FAILURE(start_in_the_background());
        ASSERT_NO_FATAL_FAILURE(expect_settings_as_before());
        ASSERT_NO_FATAL_FAILURE(bring_back_and_press_a_key());
        ASSERT_NO_FATAL_FAILURE(expect_settings_as_before());
        terminal().type("exit\r");
        EXPECT_TRUE(terminal().ended());
        return;
    }
    if (ending == Ending::ctrl_z_at_the_prompt) {
        // The line read so far is kept over the stop, drawn again after fg
        // with the prompt, and the word goes on.
        ASSERT_NO_FATAL_FAILURE(stop_at_the_prompt());
        ASSERT_NO_FATAL_FAILURE(expect_settings_as_before());
        const size_t stopped = terminal().mark();
        ASSERT_NO_FATAL_FAILURE(bring_back());
        ASSERT_TRUE(terminal().shows("\r" + prompt_text + "до", stopped));
        const size_t mark = terminal().mark();
        terminal().type("м\r");
        ASSERT_TRUE(terminal().shows("м\r\n" + dom_answer_text, mark));
        ASSERT_NO_FATAL_FAILURE(press_a_key());
        ASSERT_NO_FATAL_FAILURE(expect_settings_as_before());
        terminal().type("exit\r");
        EXPECT_TRUE(terminal().ended());
        return;
    }
    ASSERT_NO_FATAL_FAILURE(stop_during_the_wait(stop_signal, ending == Ending::esc_then_ctrl_z ? "\x1b" : ""));
    if (ending == Ending::sigstop_then_kill) {
        // SIGSTOP, which no program can catch, leaves the terminal in key
        // mode; dash does not set it back, so its user does (stty sane).
        terminal().set_settings(terminal().settings_before());
    }
    pid_t pid = 0;
    ASSERT_NO_FATAL_FAILURE(job_process(pid));
    std::string printed;
    switch (ending) {
    case Ending::fg:
        ASSERT_NO_FATAL_FAILURE(bring_back_and_press_a_key());
        break;
    case Ending::esc_then_ctrl_z:
        // The Esc read before the stop is forgotten: after fg it neither
        // ends the wait by itself nor joins the key.
        ASSERT_NO_FATAL_FAILURE(bring_back());
        EXPECT_TRUE(terminal().stays_quiet(rest_of_key * 3)) << "the wait must go on after fg";
        ASSERT_NO_FATAL_FAILURE(press_a_key());
        break;
    case Ending::kill:
        // The job ends at once, whatever it was doing when it was stopped.
        ASSERT_NO_FATAL_FAILURE(run_in_shell(shell.kill_job, printed));
        ASSERT_TRUE(terminal().wait_for(
            [&] {
                const char state = process_state(pid);
                return state == '\0' || state == 'Z';
            },
            "the killed job to end"))
            << "its state is " << process_state(pid);
        // The shell collects it when it next looks: bash on a SIGCHLD, which
        // a command's child brings; dash in its `jobs`. Its table then gives
        // notice of the end once, and then lists no job.
        for (const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);;) {
            ASSERT_NO_FATAL_FAILURE(run_in_shell("/bin/true; jobs -l", printed));
            if (printed.empty() || std::chrono::steady_clock::now() > deadline) {
                break;
            }
        }
        EXPECT_EQ(printed, "") << "the job must be gone";
        break;
    case Ending::bg_then_fg:
        // In the background the program waits for its turn at the terminal
        // like any other program that reads it.
        // The shell learns of the stop when it next collects its children:
        // asked at once, it may still say the job runs, and an fg before it
        // knows would take the stop it has yet to collect for a new one.
        ASSERT_NO_FATAL_FAILURE(run_in_shell("bg", printed));
        ASSERT_TRUE(
            terminal().wait_for([&] { return process_state(pid) == 'T'; }, "the job to stop in the background"));
        ASSERT_TRUE(terminal().wait_for(
            [&] {
                run_in_shell("jobs -l", printed);
                return printed.find("Stopped (tty input)") != std::string::npos;
            },
            "the shell to see the job stopped for terminal input"))
            << printed;
        ASSERT_NO_FATAL_FAILURE(bring_back_and_press_a_key());
        break;
    case Ending::twice:
        // Stopped again after fg, it hands the terminal back again.
        ASSERT_NO_FATAL_FAILURE(bring_back());
        ASSERT_NO_FATAL_FAILURE(stop_again());
        ASSERT_NO_FATAL_FAILURE(expect_settings_as_before());
        ASSERT_NO_FATAL_FAILURE(bring_back_and_press_a_key());
        break;
    case Ending::sigttou:
    case Ending::sigttin:
        // Stopped as for terminal output or input in the background (a job
        // control tool's write or read, or kill): the shell has its
        // settings back while the job is stopped, and after fg the wait
        // goes on.
        ASSERT_NO_FATAL_FAILURE(expect_settings_as_before());
        ASSERT_NO_FATAL_FAILURE(bring_back_and_press_a_key());
        break;
    case Ending::sigstop_then_kill: {
        // Stopped where it could not see it coming, in key mode; ended from
        // the background while the terminal is the shell's, set as the
        // shell's user set it: the program leaves it so.
        ASSERT_NO_FATAL_FAILURE(
            run_in_shell("stty -echo; stty -g; " + shell.kill_job + "; sleep 0.5; stty -g; stty echo", printed));
        std::vector<std::string> settings;
        for (size_t start = 0, end; (end = printed.find('\n', start)) != std::string::npos; start = end + 1) {
            const std::string line = printed.substr(start, end - start);
            if (line.find_first_not_of("0123456789abcdef:") == std::string::npos && !line.empty()) {
                settings.push_back(line);
            }
        }
        ASSERT_EQ(settings.size(), 2u) << printed;
        EXPECT_EQ(settings[1], settings[0]) << "the ended job changed the shell's terminal settings";
        EXPECT_TRUE(terminal().wait_for([&] { return process_state(pid) == '\0' || process_state(pid) == 'Z'; },
                                        "the killed job to end"));
        break;
    }
    case Ending::started_in_the_background:
    case Ending::ctrl_z_at_the_prompt:
        break;  // their own course, above
    case Ending::sigcont_on_the_way_to_the_stop:
        // Held back until the stop is over: the program stopped with the
        // terminal put back, and after fg it waits as before.
        ASSERT_NO_FATAL_FAILURE(expect_settings_as_before());
        ASSERT_NO_FATAL_FAILURE(bring_back_and_press_a_key());
        break;
    }
    ASSERT_NO_FATAL_FAILURE(expect_settings_as_before());
    terminal().type("exit\r");
    EXPECT_TRUE(terminal().ended());
}

INSTANTIATE_TEST_SUITE_P(Shells, JobControlTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::Values(bash, dash),
                                          testing::Values(Ending::fg, Ending::kill, Ending::bg_then_fg, Ending::twice,
                                                          Ending::sigttou, Ending::sigttin, Ending::sigstop_then_kill,
                                                          Ending::esc_then_ctrl_z, Ending::started_in_the_background,
                                                          Ending::sigcont_on_the_way_to_the_stop,
                                                          Ending::ctrl_z_at_the_prompt)),
                         TupleName());

// The program leading its own session on the terminal, with no shell to stop
// it for (xterm -e, tmux new, exec): Ctrl+Z cannot stop it, and the wait goes
// on as it was, the key unechoed and the terminal as before. The stop that
// did not come took the paste mode off, and the wait puts it on again.
class SessionLeaderTest : public testing::TestWithParam<Build> {};

TEST_P(SessionLeaderTest, CtrlZWithoutAShellLeavesTheWaitAsItWas)
{
    const Target program = target(GetParam());
    SKIP_UNLESS(program.unmet);
    Terminal terminal(program.command);
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    ASSERT_NO_FATAL_FAILURE(ctrl_z_that_cannot_stop(terminal));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

INSTANTIATE_TEST_SUITE_P(Builds, SessionLeaderTest, testing::Values(Build::native, Build::native_static),
                         testing::PrintToStringParamName());

}  // namespace
