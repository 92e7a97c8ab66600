// The word's line as the user types and edits it, on a terminal with the
// settings a user may have given it: echo and the editing characters are the
// terminal's own, as in its line mode, and Backspace erases a character of
// the terminal's charset, and on the screen the columns it took, whether or
// not the terminal knows the charset (IUTF8 is off here, as a new pseudo-
// terminal has it).

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <tuple>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "steps.h"
#include "temporary_folder.h"
#include "terminal.h"
#include "test_names.h"
#include "texts.h"

namespace {

struct Editing : NamedCase {
    std::string stty;   // the terminal's settings before the run, as stty's arguments
    std::string typed;  // at the prompt
    std::string shown;  // the echo of it
    bool dom;           // the line is the word дом; otherwise no word of the dictionary
};

// What the echo takes back of a character of that many columns.
std::string erased(int columns)
{
    std::string erase;
    for (int i = 0; i < columns; ++i) {
        erase += "\b \b";
    }
    return erase;
}

class LineEditingTest : public testing::TestWithParam<std::tuple<Build, Editing>> {};

TEST_P(LineEditingTest, EchoesAndEditsAsTheTerminalsSettingsSay)
{
    const auto& [build, editing] = GetParam();
    const Target program = target(build);
    SKIP_UNLESS(program.unmet);
    Terminal terminal(started_after(program, editing.stty.empty() ? "" : "stty " + editing.stty));
    ASSERT_TRUE(terminal.shows(mark_pastes + prompt_text));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.type(editing.typed);
    const std::string answer = editing.dom ? dom_answer_text : not_found_text + "\r\n";
    ASSERT_TRUE(terminal.shows(answer));
    EXPECT_EQ(hex(terminal.screen()), hex(mark_pastes + prompt_text + editing.shown + answer));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.type("q");
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_TRUE(terminal.in_line_mode()) << "the terminal's own settings are back";
}

INSTANTIATE_TEST_SUITE_P(
    Keys, LineEditingTest,
    testing::Combine(
        testing::Values(Build::native, Build::native_static),
        testing::Values(
            Editing{{"backspace_erases_a_cyrillic_letter"}, "", "домм\x7f\r", "домм" + erased(1) + "\r\n", true},
            Editing{{"backspace_erases_a_wide_character"}, "", "中\x7fдом\r", "中" + erased(2) + "дом\r\n", true},
            // The prompt takes 15 columns: the tab after x goes from 16 to 24.
            // A tab wrote nothing over the columns it passed: its erase only
            // goes back over them.
            Editing{{"backspace_erases_a_tab_to_its_stop"},
                    "",
                    "x\t\x7f\x7fдом\r",
                    "x\t" + std::string(8, '\b') + erased(1) + "дом\r\n",
                    true},
            // A character not yet whole is not shown yet: its erase shows nothing.
            Editing{{"backspace_erases_a_character_not_yet_whole"},
                    "",
                    "домx\xd0\x7f\x7f\r",
                    "домx" + erased(1) + "\r\n",
                    true},
            // Ctrl+W erases what is no word, then the word before it, up to a
            // character that is no letter, digit or '_'.
            Editing{{"ctrl_w_stops_where_the_word_stops"},
                    "",
                    "STL.дом\x17\x17дом\r",
                    "STL.дом" + erased(3) + erased(4) + "дом\r\n",
                    true},
            Editing{{"ctrl_w_stops_at_a_full_stop"}, "", "x.y\x17STL\r", "x.y" + erased(1) + "STL\r\n", false},
            Editing{
                {"backspace_erases_a_control_shown_as_two"}, "", "\x01\x7fдом\r", "^A" + erased(2) + "дом\r\n", true},
            Editing{{"backspace_on_nothing_does_nothing"}, "", "\x7fдом\r", "дом\r\n", true},
            Editing{{"ctrl_w_erases_words"}, "", "abc xyz \x17\x17дом\r", "abc xyz " + erased(8) + "дом\r\n", true},
            Editing{{"ctrl_u_erases_the_line"}, "", "xyz\x15дом\r", "xyz" + erased(3) + "дом\r\n", true},
            Editing{{"ctrl_v_takes_the_next_as_it_is"}, "", "дом\x16\x7f\r", "дом^\b^?\r\n", false},
            Editing{{"ctrl_r_shows_the_line_again"}, "", "до\x12м\r", "до^R\r\nдом\r\n", true},
            // As line editors do, Ctrl+L clears the screen and draws the
            // prompt and the line again; without the extensions it is a
            // character of the line, as in the kernel's line mode.
            Editing{{"ctrl_l_draws_the_prompt_and_the_line_again"},
                    "",
                    "до\x0cм\r",
                    "до\x1b[H\x1b[2J" + prompt_text + "дом\r\n",
                    true},
            Editing{{"ctrl_l_without_extensions"}, "-iexten", "до\x0cм\r", "до^Lм\r\n", false},
            Editing{{"ctrl_l_without_echo"}, "-echo echonl", "до\x0cм\r", "\r\n", true},
            // Ctrl+D ends the word where it is, and the input with it; on a
            // line of blanks there is no word.
            Editing{{"ctrl_d_ends_the_line_where_it_is"}, "", "дом\x04", "дом", true},
            Editing{{"ctrl_d_after_blanks_ends_the_input"}, "", "  \x04", "  ", false},
            // The line's other end character ends the line, not the word:
            // the word goes on to the next blank, the line end after it.
            Editing{{"eol_character_ends_the_line"}, "eol +", "дом+\r", "дом+\r\n", false},
            // Taken as it is, a line feed is a control like any other.
            Editing{{"ctrl_v_takes_a_line_feed_as_it_is"}, "", "дом\x16\n\r", "дом^\b^J\r\n", true},
            Editing{{"enter_on_a_blank_line_waits_on"}, "", "\r \rдом\r", "\r\n \r\nдом\r\n", true},
            // The blank line is gone with its end: Backspace erases nothing of it.
            Editing{
                {"erase_stops_at_a_blank_lines_end"}, "", " \rx\x7f\x7fдом\r", " \r\nx" + erased(1) + "дом\r\n", true},
            Editing{{"no_echo"}, "-echo", "до\x7fом\r", "", true},
            Editing{{"no_echo_but_the_line_end"}, "-echo echonl", "дом\r", "\r\n", true},
            Editing{{"erase_shown_as_itself"}, "-echoe", "домм\x7f\r", "домм^?\r\n", true},
            Editing{{"erase_of_nothing_shows_nothing"}, "-echoe", "\x7fдом\r", "дом\r\n", true},
            Editing{{"line_erase_shown_as_itself"}, "-echoke", "xyz\x15дом\r", "xyz^U\r\nдом\r\n", true},
            Editing{{"line_erase_of_nothing_shows_nothing"}, "-echoke", "\x15дом\r", "дом\r\n", true},
            // The line after the shown ^U starts where it left the cursor: the
            // tab takes six columns from there.
            Editing{{"line_erase_shown_moves_the_cursor"},
                    "-echok -echoke",
                    "a\x15\t\x7fдом\r",
                    "a^U\t" + std::string(6, '\b') + "дом\r\n",
                    true},
            Editing{{"erase_character_of_the_terminal"}, "erase ^H", "домм\x08\r", "домм" + erased(1) + "\r\n", true},
            Editing{{"word_erase_character_of_the_terminal"},
                    "werase ^X",
                    "xyz\x18дом\r",
                    "xyz" + erased(3) + "дом\r\n",
                    true},
            Editing{{"no_extensions"}, "-iexten", "дом\x17\r", "дом^W\r\n", false},
            Editing{{"controls_as_they_are"}, "-echoctl", "\x01\x7fдом\r", "\x01дом\r\n", true},
            Editing{{"cr_kept_as_it_is"}, "-icrnl", "дом\rx\n", "дом^Mx\r\n", true},
            Editing{{"ctrl_u_without_echo"}, "-echo", "xyz\x15дом\r", "", true},
            // A control character the settings disable is a character like
            // any other, NUL too, which disables it.
            Editing{{"disabled_control_is_a_character"},
                    "werase undef",
                    std::string("домx") + '\0' + "\x7f\x7f\r",
                    "домx^@" + erased(2) + erased(1) + "\r\n",
                    true},
            // The second line end character is one of the extensions.
            Editing{{"eol2_without_extensions"}, "eol2 + -iexten", "дом+\x7f\r", "дом+" + erased(1) + "\r\n", true},
            // The line's other end character shown as the control it is.
            Editing{{"eol_control_character_shown"}, "eol ^B", "дом\x02\r", "дом^B\r\n", false},
            // An arrow key starts no paste: its bytes are the line's, as in
            // the kernel's line mode, the Esc shown as ^[.
            Editing{{"arrow_key_at_the_prompt"},
                    "",
                    "\x1b[A\x7f\x7f\x7fдом\r",
                    "^[[A" + erased(1) + erased(1) + erased(2) + "дом\r\n",
                    true},
            // A pasted Esc that begins no end of the paste is the paste's text.
            Editing{{"esc_in_a_paste_is_text"},
                    "",
                    "\x1b[200~x\x1b[2y\x1b[201~\x7f\x7f\x7f\x7f\x7fдом\r",
                    "x^[[2y" + erased(1) + erased(1) + erased(1) + erased(2) + erased(1) + "дом\r\n",
                    true},
            // The start of a character that never came whole: Ctrl+W takes it
            // with nothing to show; Enter ends the line with it, shown as it
            // came, no letter of a word.
            Editing{{"ctrl_w_after_a_lone_lead_byte"}, "", "дом x\xd0\x17\r", "дом x" + erased(1) + "\r\n", true},
            Editing{{"enter_after_a_lone_lead_byte"}, "", "дом\xd0\r", "дом\xd0\r\n", false})),
    TupleName());

// Typed before the program starts, while the shell's terminal is in line
// mode: the terminal echoes it then, and the program reads it without
// echoing it again.
TEST(TypedAheadTest, TypedBeforeTheStartIsEchoedOnce)
{
    Terminal terminal(started_after(native_target(), "sleep 0.5"));
    terminal.type("дом\r");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    EXPECT_EQ(hex(terminal.screen()), hex("дом\r\n" + mark_pastes + prompt_text + dom_answer_text));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.type("q");
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
}

// Under -echo echonl the terminal echoed the line end of what was typed
// before the start; the program does not echo it again.
TEST(TypedAheadTest, LineEndTypedBeforeTheStartIsEchoedOnce)
{
    Terminal terminal(started_after(native_target(), "stty -echo echonl && echo set && sleep 0.5"));
    ASSERT_TRUE(terminal.shows("set\r\n"));
    terminal.type("дом\r");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    EXPECT_EQ(hex(terminal.screen()), hex("set\r\n\r\n" + mark_pastes + prompt_text + dom_answer_text));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.type("q");
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
}

// An Esc typed alone may start a paste's marker; once no marker has
// followed it for as long as a key's bytes take, it is shown.
TEST(EscapeTest, TypedAloneIsShownSoon)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(mark_pastes + prompt_text));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.type("\x1b");
    ASSERT_TRUE(terminal.shows(prompt_text + "^["));
    terminal.type("\x7fдом\r");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    EXPECT_EQ(hex(terminal.screen()), hex(mark_pastes + prompt_text + "^[" + erased(2) + "дом\r\n" + dom_answer_text));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// A session of dtach started detached, attached, detached and attached
// again at the prompt (the first attach a second on, once the program
// reads its line): each time dtach asks the program to draw its screen
// again, with a new window size or Ctrl+L (its default), and the prompt and
// the line typed so far are drawn again; Ctrl+L is no character of the word.
class ReattachTest : public testing::TestWithParam<std::tuple<const char*, std::string>> {};

TEST_P(ReattachTest, DrawsThePromptAndTheLineAgain)
{
    const auto& [method, redrawn] = GetParam();
    SKIP_UNLESS(programs({"dtach"}, "install-terminals.sh"));
    const TemporaryFolder folder("dtach-redraw");
    const EndsEveryDescendant detached_session;
    const Command program = native_target().command;
    Command command = program;
    command.argv = {
        "/bin/sh", "-c",
        std::string("dtach -n \"$0/socket\" -E -z \"$@\" && sleep 1 && dtach -a \"$0/socket\" -z -r winch; ") +
            "exec dtach -a \"$0/socket\" -E -z -r " + method,
        folder.path()};
    command.argv.insert(command.argv.end(), program.argv.begin(), program.argv.end());
    Terminal terminal(command);
    ASSERT_TRUE(terminal.shows(prompt_text));
    terminal.type("до");
    ASSERT_TRUE(terminal.shows(prompt_text + "до"));
    const size_t typed = terminal.mark();
    terminal.type("\x1c");  // dtach's detach key
    ASSERT_TRUE(terminal.shows("[detached]", typed));
    const size_t detached = terminal.screen().find("[detached]", typed);
    ASSERT_TRUE(terminal.shows(redrawn + prompt_text + "до", detached));
    terminal.type("м\r");
    ASSERT_TRUE(terminal.shows("м\r\n" + dom_answer_text, detached));
    terminal.type("q");
    ASSERT_TRUE(terminal.ended());
}

INSTANTIATE_TEST_SUITE_P(Methods, ReattachTest,
                         testing::Values(std::tuple{"ctrl_l", std::string("\x1b[H\x1b[2J")},
                                         std::tuple{"winch", std::string("\r")}),
                         [](const auto& info) { return std::string(std::get<0>(info.param)); });

// The bound falls on a character's edge: a character that does not fit
// whole is dropped whole.
TEST(LongLineTest, IsCutOnACharactersEdge)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(mark_pastes + prompt_text));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.type(std::string(4094, 'a') + "а\r");
    ASSERT_TRUE(terminal.shows(not_found_text + "\r\n"));
    EXPECT_EQ(hex(terminal.screen()),
              hex(mark_pastes + prompt_text + std::string(4094, 'a') + "\r\n" + not_found_text + "\r\n"));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// A line longer than the bound: what lies beyond it up to the line's end is
// dropped, as in the terminal's line mode, and the key is what comes after.
TEST(LongLineTest, IsCutAtTheBoundUpToItsEnd)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(mark_pastes + prompt_text));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.type(std::string(5000, 'a') + "\r");
    ASSERT_TRUE(terminal.shows(not_found_text + "\r\n"));
    EXPECT_EQ(hex(terminal.screen()),
              hex(mark_pastes + prompt_text + std::string(4095, 'a') + "\r\n" + not_found_text + "\r\n"));
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(100)));
    ASSERT_TRUE(terminal.running()) << "no byte of the line may stand for the key";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

}  // namespace
