// The wait for a key as a user at a terminal meets it: one key press ends it,
// also one typed ahead with the word, and whatever is typed after the key, at
// any speed or pasted with it, reaches the shell that reads the terminal
// next. Also the terminal's odd states: one left non-blocking, one whose poll
// is short of resources, and one that is the program's standard input
// without being its controlling terminal.

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <optional>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "key_bytes.h"
#include "steps.h"
#include "terminal.h"
#include "test_names.h"
#include "test_paths.h"

namespace {

using std::chrono::milliseconds;

// Keys of one byte and of several: each is one press. Over a slow link the
// bytes of one key can arrive apart, up to the rest-of-key delay; they still
// make one press.
struct KeyInPieces : NamedCase {
    std::vector<std::string> pieces;
    std::chrono::milliseconds apart = rest_of_key / 20;
};

class KeyTest : public testing::TestWithParam<KeyInPieces> {};

TEST_P(KeyTest, OnePressEndsTheWaitAndLeavesNothingBehind)
{
    Terminal terminal(native_target().command);
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(100)));
    EXPECT_TRUE(terminal.running()) << "the program must wait for a key";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal, GetParam().pieces, GetParam().apart));
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyTest,
    testing::Values(KeyInPieces{{"enter"}, {"\r"}}, KeyInPieces{{"arrow_up"}, {key_bytes::arrow_up}},
                    KeyInPieces{{"arrow_up_in_two_pieces"}, {key_bytes::escape, "[A"}},
                    KeyInPieces{
                        {"arrow_up_in_pieces_near_the_delay"}, {key_bytes::escape, "[", "A"}, rest_of_key * 3 / 4},
                    KeyInPieces{{"cyrillic_in_pieces_near_the_delay"}, {"\xD0", "\xB4"}, rest_of_key * 3 / 4},
                    KeyInPieces{{"f1"}, {key_bytes::f1}}, KeyInPieces{{"f5"}, {key_bytes::f5}},
                    KeyInPieces{{"cyrillic_in_utf8"}, {"д"}}, KeyInPieces{{"cyrillic_in_cp866"}, {"\xA4"}}),
    testing::PrintToStringParamName());

// The word and the key typed in one go, before the program has answered:
// the key typed ahead ends the wait, as on Windows.
TEST(KeyWaitTest, KeyTypedAheadWithTheWordEndsTheWait)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(mark_pastes + prompt_text));
    terminal.type("дом\rq");
    ASSERT_TRUE(terminal.ended()) << "the q typed ahead is the key";
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    // The line's end is no end of key mode: the q is not echoed.
    EXPECT_EQ(hex(terminal.screen()),
              hex(mark_pastes + prompt_text + "дом\r\n" + dom_answer_text + stop_marking_pastes));
    EXPECT_TRUE(terminal.settings_as_before());
    EXPECT_EQ(hex(terminal.take_unread_input()), "") << "the key was left behind";
}

// Well within the rest-of-key delay.
constexpr milliseconds key_pieces_apart = rest_of_key * 3 / 10;
// Past the time a paste's next piece may take to come, with room for a
// program that reads the paste's end late (an emulator, a loaded machine).
constexpr milliseconds after_a_paste = milliseconds(paste_quiet_ms) * 2 + rest_of_key;

struct TypedAfter : NamedCase {
    const char* locale;
    std::string word;                       // typed at the prompt, in the locale's charset
    std::vector<std::string> key;           // the key's bytes as they arrive, key_pieces_apart from each other
    milliseconds pause;                     // before the typing that follows the key
    std::string after;                      // typed after the key, a byte or character at a time
    bool word_piped = false;                // the word comes from a pipe, the key from the terminal
    milliseconds apart = key_pieces_apart;  // between the pieces of the key
};

struct Gap {
    milliseconds between;  // the key and each character typed after it; 0: pasted with it
};

void PrintTo(Gap gap, std::ostream* out)
{
    *out << "gap_" << gap.between.count() << "_ms";
}

// The characters of UTF-8 text, or the bytes of 8-bit text.
std::vector<std::string> characters_of(const std::string& text, bool utf8)
{
    std::vector<std::string> characters;
    for (const char c : text) {
        const bool continuation = (static_cast<unsigned char>(c) & 0xC0) == 0x80;
        if (utf8 && continuation && !characters.empty()) {
            characters.back() += c;
        } else {
            characters.emplace_back(1, c);
        }
    }
    return characters;
}

class TypedAfterKeyTest : public testing::TestWithParam<std::tuple<Build, TypedAfter, Gap>> {};

// The program, then the shell's read of the line that follows, which it
// shows in brackets with the program's exit status.
TEST_P(TypedAfterKeyTest, ReachesTheShellUnchanged)
{
    const auto& [build, c, gap] = GetParam();
    const Target program = target(build);
    SKIP_UNLESS(program.unmet);
    SKIP_UNLESS(needs_locale(c.locale));
    const std::string run_program = c.word_piped ? "printf '\\244\\256\\254\\n' | \"$0\"" : "\"$0\"";
    Command command{{"/bin/sh", "-c",
                     run_program + "; status=$?; IFS= read -r rest; printf '[%s] %s\\n' \"$rest\" $status",
                     program.command.argv[0]},
                    program.command.environment};
    command = with_variable(command, std::string("LC_ALL=") + c.locale);
    Terminal terminal(command);
    if (!c.word_piped) {
        terminal.type(c.word + "\r");
    }
    ASSERT_TRUE(terminal.in_key_mode());

    const bool utf8 = std::string(c.locale) == "C.UTF-8";
    std::vector<std::string> typing = characters_of(c.after, utf8);
    typing.push_back("\r");
    if (gap.between == milliseconds(0) && c.pause == milliseconds(0)) {
        // Pasted with the key: the last piece of the key and all the rest in one.
        std::vector<std::string> pieces = c.key;
        for (const std::string& typed : typing) {
            pieces.back() += typed;
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            if (i > 0) {
                std::this_thread::sleep_for(c.apart);
            }
            terminal.type(pieces[i]);
        }
    } else {
        for (size_t i = 0; i < c.key.size(); ++i) {
            if (i > 0) {
                std::this_thread::sleep_for(c.apart);
            }
            terminal.type(c.key[i]);
        }
        std::this_thread::sleep_for(c.pause);
        for (const std::string& typed : typing) {
            std::this_thread::sleep_for(gap.between);
            terminal.type(typed);
        }
    }
    EXPECT_TRUE(terminal.shows("[" + c.after + "] 0\r\n"))
        << "the shell must read exactly what was typed after the key, and the program end with 0";
    EXPECT_TRUE(terminal.settings_as_before());
}

std::string koi8r(const std::string& utf8)
{
    return convert(utf8, "UTF-8", "KOI8-R");
}

// A table, a case a line, as written.
// clang-format off
const std::vector<TypedAfter> typed_after = {
    {{"letter"}, "C.UTF-8", "дом", {"x"}, milliseconds(0), "echo hi"},
    {{"arrow_up"}, "C.UTF-8", "дом", {key_bytes::arrow_up}, milliseconds(0), "echo hi"},
    {{"f5"}, "C.UTF-8", "дом", {key_bytes::f5}, milliseconds(0), "echo hi"},
    {{"cyrillic_letter"}, "C.UTF-8", "дом", {"д"}, milliseconds(0), "дом ёж"},
    {{"arrow_up_in_two_pieces"}, "C.UTF-8", "дом", {key_bytes::escape, "[A"}, milliseconds(0), "echo hi"},
    // Esc alone is a key once nothing has followed it for the delay.
    {{"lone_esc"}, "C.UTF-8", "дом", {key_bytes::escape}, rest_of_key * 4, "echo hi"},
    {{"lone_esc_then_typing_past_the_delay"}, "C.UTF-8", "дом", {key_bytes::escape}, rest_of_key * 3 / 2, "echo hi"},
    // д in KOI8-R, then ё (A3): in UTF-8 these two bytes would be one letter.
    {{"koi8r_letter"}, "ru_RU.KOI8-R", koi8r("дом"), {koi8r("д")}, milliseconds(0), koi8r("ё") + "x"},
    {{"word_from_a_pipe"}, "C.UTF-8", "", {"x"}, milliseconds(0), "echo hi", true},
    {{"alt_arrow"}, "C.UTF-8", "дом", {key_bytes::alt_arrow_up}, milliseconds(0), "echo hi"},
    // Reports a terminal sends for an earlier program's settings: skipped
    // whole, and the key after them ends the wait.
    {{"mouse_report_then_letter"}, "C.UTF-8", "дом", {key_bytes::mouse_x10, "x"}, milliseconds(0), "echo hi"},
    {{"sgr_mouse_report_then_letter"}, "C.UTF-8", "дом", {key_bytes::mouse_sgr_press, "x"}, milliseconds(0), "echo hi"},
    {{"focus_report_then_letter"}, "C.UTF-8", "дом", {key_bytes::focus_in, "x"}, milliseconds(0), "echo hi"},
    // What comes right after a paste may be its next piece: the typing
    // after it comes once the input has been quiet for that long.
    {{"bracketed_paste"}, "C.UTF-8", "дом", {"\x1b[200~echo pasted\x1b[201~"}, after_a_paste, "echo hi"},
    {{"cut_character_then_arrow"}, "C.UTF-8", "дом", {key_bytes::cut_character_then_arrow_up}, milliseconds(0), "echo hi"},
    // U+40000: a lead byte of F1..F3, three continuation bytes.
    {{"four_byte_character"}, "C.UTF-8", "дом", {"\xF1\x80\x80\x80"}, milliseconds(0), "echo hi"},
    // Replies to a query of an earlier program, and control strings, each in
    // one burst as a terminal sends them: skipped whole, and the key after
    // them ends the wait.
    {{"osc_reply_then_letter"}, "C.UTF-8", "дом", {key_bytes::osc_background_colour, "x"}, milliseconds(0), "echo hi"},
    {{"osc_reply_ended_by_bel_then_letter"}, "C.UTF-8", "дом", {key_bytes::osc_background_colour_bel, "x"}, milliseconds(0), "echo hi"},
    {{"dcs_reply_then_letter"}, "C.UTF-8", "дом", {key_bytes::decrqss_reply, "x"}, milliseconds(0), "echo hi"},
    {{"xtversion_then_letter"}, "C.UTF-8", "дом", {key_bytes::xtversion_reply, "x"}, milliseconds(0), "echo hi"},
    {{"apc_then_letter"}, "C.UTF-8", "дом", {key_bytes::apc_graphics_reply, "x"}, milliseconds(0), "echo hi"},
    {{"pm_then_letter"}, "C.UTF-8", "дом", {key_bytes::pm_string, "x"}, milliseconds(0), "echo hi"},
    {{"decrqm_reply_then_letter"}, "C.UTF-8", "дом", {key_bytes::decrqm_private_reply, "x"}, milliseconds(0), "echo hi"},
    {{"decrqm_ansi_reply_then_letter"}, "C.UTF-8", "дом", {key_bytes::decrqm_ansi_reply, "x"}, milliseconds(0), "echo hi"},
    {{"da1_reply_then_letter"}, "C.UTF-8", "дом", {key_bytes::da1_reply, "x"}, milliseconds(0), "echo hi"},
    {{"da2_reply_then_letter"}, "C.UTF-8", "дом", {key_bytes::da2_reply, "x"}, milliseconds(0), "echo hi"},
    {{"colour_scheme_report_then_letter"}, "C.UTF-8", "дом", {key_bytes::colour_scheme_report, "x"}, milliseconds(0), "echo hi"},
    {{"resize_report_then_letter"}, "C.UTF-8", "дом", {key_bytes::in_band_resize_report, "x"}, milliseconds(0), "echo hi"},
    // Replies whose final byte no key sends: the text area's size, the
    // window's state, DECREPTPARM, a status report, a cursor position below
    // the first row.
    {{"text_area_size_then_letter"}, "C.UTF-8", "дом", {key_bytes::text_area_size_report, "x"}, milliseconds(0), "echo hi"},
    {{"window_state_then_letter"}, "C.UTF-8", "дом", {key_bytes::window_state_report, "x"}, milliseconds(0), "echo hi"},
    {{"decreptparm_then_letter"}, "C.UTF-8", "дом", {key_bytes::decreptparm, "x"}, milliseconds(0), "echo hi"},
    {{"status_report_then_letter"}, "C.UTF-8", "дом", {key_bytes::status_report, "x"}, milliseconds(0), "echo hi"},
    {{"cursor_report_below_row_1_then_letter"}, "C.UTF-8", "дом", {key_bytes::cursor_report_in_row_5, "x"}, milliseconds(0), "echo hi"},
    {{"mouse_1005_report_then_letter"}, "C.UTF-8", "дом", {key_bytes::mouse_1005_far_column, "x"}, milliseconds(0), "echo hi"},
    // A paste whose delivery pauses for longer than any key's bytes: still
    // one paste, with none of it, the command line inside it included, left
    // for the shell.
    {{"paste_that_pauses"}, "C.UTF-8", "дом", {"\x1b[200~echo INJECTED", "\recho more\x1b[201~"}, after_a_paste,
     "echo hi", false, rest_of_key * 3},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Keys, TypedAfterKeyTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::ValuesIn(typed_after),
                                          testing::Values(Gap{milliseconds(0)}, Gap{rest_of_key / 5},
                                                          Gap{rest_of_key / 2}, Gap{rest_of_key * 9 / 10})),
                         TupleName());

// Alt with the introducer of a control string is a key, and what a person
// types on after it, at a person's pace, reaches the shell.
const std::vector<TypedAfter> introducers = {
    {{"alt_bracket"}, "C.UTF-8", "дом", {key_bytes::alt_right_bracket}, milliseconds(0), "11;echo hi"},
    {{"alt_shift_p"}, "C.UTF-8", "дом", {key_bytes::alt_shift_p}, milliseconds(0), "1$r echo hi"},
    {{"alt_underscore"}, "C.UTF-8", "дом", {key_bytes::alt_underscore}, milliseconds(0), "echo hi"},
};

INSTANTIATE_TEST_SUITE_P(Introducers, TypedAfterKeyTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::ValuesIn(introducers),
                                          testing::Values(Gap{rest_of_key / 2}, Gap{rest_of_key * 9 / 10})),
                         TupleName());

// A terminal left non-blocking by another program, in both link modes.
class NonBlockingTerminalTest : public testing::TestWithParam<Build> {
protected:
    void SetUp() override
    {
        const Target program = target(GetParam());
        SKIP_UNLESS(program.unmet);
        Streams streams;
        streams.nonblocking = true;
        terminal_.emplace(program.command, streams);
        ASSERT_TRUE(terminal_->nonblocking());
    }

    std::optional<Terminal> terminal_;
};

// The processor time a process has taken so far, in clock ticks.
long cpu_ticks(pid_t pid)
{
    const std::vector<std::string> fields = process_stat(pid);
    return fields.size() > 12 ? std::stol(fields[11]) + std::stol(fields[12]) : 0;
}

// Waiting, the program takes no processor time: it sleeps until there is a
// byte to read or room to write. A tenth of the time is allowed, for a
// loaded machine.
testing::AssertionResult sleeps_for_a_while(Terminal& terminal)
{
    const long before = cpu_ticks(terminal.pid());
    const auto quiet = terminal.stays_quiet(std::chrono::milliseconds(500));
    const long spent = cpu_ticks(terminal.pid()) - before;
    if (!quiet) {
        return quiet;
    }
    if (spent * 1000 / sysconf(_SC_CLK_TCK) > 50) {
        return testing::AssertionFailure()
               << "the program took " << spent << " clock ticks of processor time in 500 ms";
    }
    return testing::AssertionSuccess();
}

// The program still waits for the word and for the key, and leaves the
// terminal non-blocking.
TEST_P(NonBlockingTerminalTest, IsWaitedOn)
{
    Terminal& terminal = *terminal_;
    ASSERT_TRUE(terminal.shows(prompt_text));
    EXPECT_TRUE(terminal.stays_quiet(milliseconds(200)));
    ASSERT_TRUE(terminal.running()) << "the program must wait for the word";
    terminal.type("дом\r");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_TRUE(terminal.stays_quiet(milliseconds(200)));
    ASSERT_TRUE(terminal.running()) << "the program must wait for the key";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
    EXPECT_TRUE(terminal.nonblocking()) << "the terminal's flag is not the program's to change";
}

// Stopped and continued during the wait, the program sleeps on as before.
TEST_P(NonBlockingTerminalTest, WaitsWithoutSpinningAfterAStop)
{
    Terminal& terminal = *terminal_;
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    ASSERT_TRUE(sleeps_for_a_while(terminal));
    const size_t mark = terminal.mark();
    terminal.signal(SIGSTOP);
    ASSERT_TRUE(terminal.stopped());
    terminal.set_settings(terminal.settings_before());
    terminal.signal(SIGCONT);
    ASSERT_TRUE(terminal.in_key_mode());
    ASSERT_TRUE(terminal.shows(mark_pastes, mark)) << "continued, the wait asks for marked pastes again";
    ASSERT_TRUE(sleeps_for_a_while(terminal));
    ASSERT_TRUE(terminal.running()) << "the program must wait for the key";
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
    EXPECT_TRUE(terminal.nonblocking());
}

// Output held by Ctrl+S cannot be written for a while: the program sleeps
// until Ctrl+Q lets it go on, and none of it is lost.
TEST_P(NonBlockingTerminalTest, OutputHeldByCtrlSIsWrittenAfterCtrlQ)
{
    Terminal& terminal = *terminal_;
    ASSERT_TRUE(terminal.shows(mark_pastes + prompt_text));
    terminal.type("\x13дом\r");
    ASSERT_TRUE(sleeps_for_a_while(terminal)) << "nothing is drawn while the output is held";
    ASSERT_TRUE(terminal.running());
    terminal.type("\x11");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_EQ(hex(terminal.screen()), hex(mark_pastes + prompt_text + "дом\r\n" + dom_answer_text));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
    EXPECT_TRUE(terminal.nonblocking());
}

// Output held by Ctrl+S when the key comes: the request to stop marking
// pastes waits until Ctrl+Q lets output go on, and the program ends only
// then, leaving the terminal as it was.
TEST_P(NonBlockingTerminalTest, RequestHeldByCtrlSAtTheKeyIsWrittenAfterCtrlQ)
{
    Terminal& terminal = *terminal_;
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    const size_t mark = terminal.mark();
    terminal.type("\x13x");
    ASSERT_TRUE(sleeps_for_a_while(terminal)) << "nothing is drawn while the output is held";
    ASSERT_TRUE(terminal.running()) << "the request to stop marking pastes must wait for the output";
    terminal.type("\x11");
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(terminal.screen().substr(mark)), hex(stop_marking_pastes));
    EXPECT_TRUE(terminal.settings_as_before());
    EXPECT_TRUE(terminal.nonblocking());
}

INSTANTIATE_TEST_SUITE_P(Builds, NonBlockingTerminalTest, testing::Values(Build::native, Build::native_static),
                         testing::PrintToStringParamName());

// poll failing with EAGAIN, a passing shortage of the system's (here each
// call fails once, then goes through), is made again: the arrow's bytes that
// come after its ESC are still taken as part of it, and none reaches the
// shell.
TEST(KeyWaitTest, PollShortOfResourcesLeavesTheKeyWhole)
{
    Command command = with_module(native_target().command, FAILING_POLL);
    command = with_variable(command, "DICTIONARY_POLL=short");
    Terminal terminal(with_sanitizer_options(command, ":verify_asan_link_order=0"));
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal, {key_bytes::escape, "[A"}, key_pieces_apart));
}

// Standard input a terminal that is not the controlling one (the program in
// a session of its own): the terminal is still the program's to read a key
// from.
TEST(OddTerminalTest, TerminalThatIsNotTheControllingOneGivesTheKey)
{
    Streams streams;
    streams.controlling = false;
    Terminal terminal(native_target().command, streams);
    ASSERT_NO_FATAL_FAILURE(answer_dom(terminal));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

}  // namespace
