// Pastes during the wait for a key. The wait asks the terminal to mark what
// is pasted into it, so that a paste is one input action, taken whole with
// none of it left for the shell, however it ends its lines and however it
// pauses; every way out of the wait asks for pastes unmarked again. A
// terminal that is not told apart by its TERM gets no control bytes at all,
// and one that will not take them changes nothing else.

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "steps.h"
#include "terminal.h"
#include "test_names.h"
#include "texts.h"

namespace {

using std::chrono::milliseconds;

struct Paste : NamedCase {
    std::vector<std::string> pieces;  // as the terminal sends them, `apart` from each other
    milliseconds apart = milliseconds(0);
};

class PasteTest : public testing::TestWithParam<std::tuple<Build, Paste>> {};

TEST_P(PasteTest, IsOneInputActionWithNothingLeftForTheShell)
{
    const auto& [build, paste] = GetParam();
    const Target program = target(build);
    SKIP_UNLESS(program.unmet);
    Terminal terminal(then_the_shell_reads(program));
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    ASSERT_TRUE(terminal.marks_pastes());
    for (size_t i = 0; i < paste.pieces.size(); ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(paste.apart);
        }
        terminal.type(paste.pieces[i]);
    }
    // What is typed once the paste is in is the shell's.
    ASSERT_TRUE(terminal.shows(stop_marking_pastes)) << "the paste must end the wait";
    terminal.type("echo typed\r");
    EXPECT_TRUE(terminal.shows("[echo typed] 0\r\n"))
        << "the shell must read what was typed after the paste, and nothing of it";
    EXPECT_TRUE(terminal.settings_as_before());
}

const std::string paste_start = "\x1b[200~";
const std::string paste_end = "\x1b[201~";

INSTANTIATE_TEST_SUITE_P(
    Pastes, PasteTest,
    testing::Combine(
        testing::Values(Build::native, Build::native_static),
        testing::Values(
            // Terminals end pasted lines with CR, as Enter does.
            Paste{{"lines_ended_by_cr"}, {paste_start + "x\recho PASTE-RAN\r" + paste_end}},
            Paste{{"lines_ended_by_lf"}, {paste_start + "x\necho PASTE-RAN\n" + paste_end}},
            Paste{{"cyrillic_and_escapes_inside"}, {paste_start + "дом\x1b[A\x1b\recho PASTE-RAN\r" + paste_end}},
            // A large paste comes in many writes, some far apart.
            Paste{{"pausing_longer_than_a_key"}, {paste_start + "x\r", "echo PASTE-RAN\r", paste_end}, rest_of_key * 3},
            Paste{{"end_marker_in_pieces"}, {paste_start + "echo PASTE-RAN\r\x1b[2", "01~"}, rest_of_key * 2},
            Paste{{"twenty_kilobytes"}, {paste_start + std::string(20000, 'a') + "\recho PASTE-RAN\r" + paste_end}},
            // A host that cuts a long paste into marked pieces, back to back
            // or a little apart: a piece that follows one is the same paste.
            Paste{{"marked_pieces"}, {paste_start + "x\recho PAS" + paste_end + paste_start + "TE-RAN\r" + paste_end}},
            Paste{{"marked_pieces_apart"},
                  {paste_start + "x\recho PAS" + paste_end, paste_start + "TE-RAN\r" + paste_end},
                  milliseconds(50)},
            // A key that comes in the time a next piece might take is taken
            // with the paste, all its bytes.
            Paste{{"key_within_the_quiet_time"}, {paste_start + "x\recho PASTE-RAN\r" + paste_end + "\x1b[15~"}})),
    TupleName());

// Where TERM names no terminal that takes control sequences, none is sent:
// the screen holds the program's text and nothing else.
struct NoControls : NamedCase {
    std::string term;  // "TERM=value", or "TERM" alone: unset
};

class NoControlBytesTest : public testing::TestWithParam<std::tuple<Build, NoControls>> {};

TEST_P(NoControlBytesTest, AreSentWhereTermNamesNoTerminal)
{
    const auto& [build, c] = GetParam();
    const Target program = target(build);
    SKIP_UNLESS(program.unmet);
    Terminal terminal(with_variable(program.command, c.term));
    ASSERT_TRUE(terminal.shows(prompt_text));
    terminal.type("дом\r");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    ASSERT_TRUE(terminal.in_key_mode());
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
    EXPECT_EQ(hex(terminal.screen()), hex(prompt_text + "дом\r\n" + dom_answer_text));
}

INSTANTIATE_TEST_SUITE_P(Terms, NoControlBytesTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::Values(NoControls{{"unset"}, "TERM"}, NoControls{{"empty"}, "TERM="},
                                                          NoControls{{"dumb"}, "TERM=dumb"})),
                         TupleName());

class PasteModeTest : public testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        program_ = target(GetParam());
        SKIP_UNLESS(program_.unmet);
    }

    Target program_;
};

// Turned on before the run by another program, the mode is off after it.
TEST_P(PasteModeTest, OnBeforeTheRunIsOffAfterIt)
{
    Terminal terminal(started_after(program_, "printf '\\033[?2004h'"));
    ASSERT_TRUE(terminal.shows(mark_pastes + mark_pastes + prompt_text));
    terminal.type("дом\r");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    ASSERT_TRUE(terminal.in_key_mode());
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// The terminal, standard input, opened for reading only (dictionary
// </dev/tty): the requests reach the terminal all the same, and a paste
// during the wait is marked there too.
TEST_P(PasteModeTest, TerminalOpenedForReadingOnlyIsAskedAllTheSame)
{
    Terminal terminal(started_after(program_, "exec 0<\"$(tty)\""));
    ASSERT_TRUE(terminal.shows(mark_pastes + prompt_text)) << "the terminal must be asked to mark pastes";
    terminal.type("дом\r");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_TRUE(terminal.stays_quiet(milliseconds(100)));
    ASSERT_TRUE(terminal.running()) << "the program must wait for a key";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
    EXPECT_EQ(hex(terminal.screen()),
              hex(mark_pastes + prompt_text + "дом\r\n" + dom_answer_text + stop_marking_pastes));
}

// A detached session attached to another terminal (dtach -a -r winch, tmux
// attach) changes the window's size: the terminal, perhaps another one now,
// is asked again to mark pastes.
TEST_P(PasteModeTest, NewWindowSizeAsksAgain)
{
    Terminal terminal(program_.command);
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    const size_t mark = terminal.mark();
    terminal.resize(30, 100);
    ASSERT_TRUE(terminal.shows(mark_pastes, mark)) << "the terminal must be asked again to mark pastes";
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_TRUE(terminal.stays_quiet(milliseconds(100)));
    ASSERT_TRUE(terminal.running()) << "the program must wait on for a key";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

INSTANTIATE_TEST_SUITE_P(Builds, PasteModeTest, testing::Values(Build::native, Build::native_static),
                         testing::PrintToStringParamName());

}  // namespace
