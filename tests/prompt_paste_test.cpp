// Pastes at the prompt, into a terminal that marks them when asked, as
// terminal emulators do. A paste is one input action there too: its first
// line ends the word's line, what follows it in the paste is the key press
// that ends the wait, and no line of it reaches the shell. A paste of the
// word's line alone leaves the wait to the next key; a paste with no line
// end is part of the line being typed.

#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "steps.h"
#include "temporary_folder.h"
#include "terminal.h"
#include "test_names.h"
#include "texts.h"

namespace {

using std::chrono::milliseconds;

struct PromptPaste : NamedCase {
    std::vector<std::string> pastes;  // each pasted whole, one after the other
    std::string typed_before;         // typed at the prompt before the first paste
    std::string shown;                // the echo of the word's line
    bool ends_the_wait;               // the paste holds a key press after the line
    milliseconds apart{0};            // between the pastes
};

class PromptPasteTest : public testing::TestWithParam<std::tuple<Build, PromptPaste>> {};

TEST_P(PromptPasteTest, IsOneInputActionWithNothingLeftForTheShell)
{
    const auto& [build, paste] = GetParam();
    const Target program = target(build);
    SKIP_UNLESS(program.unmet);
    Terminal terminal(then_the_shell_reads(program));
    ASSERT_TRUE(terminal.shows(mark_pastes + prompt_text)) << "the prompt asks for marked pastes";
    ASSERT_TRUE(terminal.in_key_mode()) << "the line is read out of the terminal's line mode";
    terminal.type(paste.typed_before);
    for (const std::string& text : paste.pastes) {
        if (&text != &paste.pastes.front()) {
            std::this_thread::sleep_for(paste.apart);
        }
        terminal.paste(text);
    }
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    if (paste.ends_the_wait) {
        ASSERT_TRUE(terminal.shows(dom_answer_text + stop_marking_pastes)) << "the rest of the paste is the key";
    } else {
        EXPECT_TRUE(terminal.stays_quiet(milliseconds(200)));
        ASSERT_TRUE(terminal.in_key_mode()) << "the program must wait on for a key";
        terminal.type("q");
        ASSERT_TRUE(terminal.shows(dom_answer_text + stop_marking_pastes));
    }
    EXPECT_EQ(hex(terminal.screen()),
              hex(mark_pastes + prompt_text + paste.shown + dom_answer_text + stop_marking_pastes))
        << "the line's echo, and nothing of the paste after it";
    // What is typed once the program is done is the shell's, and only that.
    terminal.type("echo typed\r");
    EXPECT_TRUE(terminal.shows("[echo typed] 0\r\n"))
        << "the shell must read what was typed after the paste, and nothing of it";
    EXPECT_TRUE(terminal.settings_as_before());
}

INSTANTIATE_TEST_SUITE_P(
    Pastes, PromptPasteTest,
    testing::Combine(
        testing::Values(Build::native, Build::native_static),
        testing::Values(
            // The empty line's Enter is no key typed by the user, and the
            // command after it is part of the same paste.
            PromptPaste{{"word_empty_line_and_command"}, {"дом\r\recho PASTE-RAN\r"}, "", "дом\r\n", true},
            PromptPaste{{"word_and_command"}, {"дом\recho PASTE-RAN\r"}, "", "дом\r\n", true},
            PromptPaste{{"word_and_command_ended_by_lf"}, {"дом\necho PASTE-RAN\n"}, "", "дом\r\n", true},
            PromptPaste{{"word_and_command_after_typing"}, {"м\recho PASTE-RAN\r"}, "до", "дом\r\n", true},
            // Blank lines ahead of the word hold no word, as Enter alone.
            PromptPaste{
                {"blank_lines_then_word_and_command"}, {"\r \rдом\recho PASTE-RAN\r"}, "", "\r\n \r\nдом\r\n", true},
            // Editing characters in a paste are text, not edits.
            PromptPaste{{"erase_in_the_rest"}, {"дом\r\x7f\x15\x04"}, "", "дом\r\n", true},
            PromptPaste{{"word_line_alone"}, {"дом\r"}, "", "дом\r\n", false},
            // A line past the bound (4096 bytes with its end) is cut there,
            // and the paste is still one action.
            PromptPaste{{"line_longer_than_the_bound_and_command"},
                        {"дом " + std::string(5000, 'a') + "\recho PASTE-RAN\r"},
                        "",
                        "дом " + std::string(4095 - 7, 'a') + "\r\n",
                        true},
            PromptPaste{{"word_without_line_end_then_enter"}, {"дом", "\r"}, "", "дом\r\n", false},
            PromptPaste{{"word_in_two_pastes"}, {"до", "м\r"}, "", "дом\r\n", false},
            // A host that cuts a long paste into marked pieces: the pieces
            // that follow the line are the rest of the same paste.
            PromptPaste{{"word_and_command_in_pieces"}, {"дом\recho PAS", "TE-RAN\r"}, "", "дом\r\n", true},
            PromptPaste{{"word_and_command_in_pieces_apart"},
                        {"дом\recho PAS", "TE-RAN\r"},
                        "",
                        "дом\r\n",
                        true,
                        milliseconds(50)})),
    TupleName());

// The end marker split over two writes, far apart, as a large paste may
// come: the paste is still one action, and nothing of it is echoed.
TEST(PromptPasteInPiecesTest, EndMarkerInPiecesEndsThePaste)
{
    Terminal terminal(then_the_shell_reads(native_target()));
    ASSERT_TRUE(terminal.shows(mark_pastes + prompt_text));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.type("\x1b[200~дом\recho PASTE-RAN\r\x1b[2");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    EXPECT_TRUE(terminal.stays_quiet(milliseconds(200)));
    ASSERT_TRUE(terminal.running()) << "the paste has not ended yet";
    terminal.type("01~");
    ASSERT_TRUE(terminal.shows(stop_marking_pastes));
    terminal.type("echo typed\r");
    EXPECT_TRUE(terminal.shows("[echo typed] 0\r\n"));
    EXPECT_TRUE(terminal.settings_as_before());
}

// A key typed right after a paste of the word's line alone, while the
// paste may still go on in a next piece: it is the key press.
TEST(PromptPasteInPiecesTest, KeyRightAfterAPasteOfTheLineIsTheKey)
{
    Terminal terminal(then_the_shell_reads(native_target()));
    ASSERT_TRUE(terminal.shows(mark_pastes + prompt_text));
    ASSERT_TRUE(terminal.in_key_mode());
    terminal.type("\x1b[200~дом\r\x1b[201~q");
    ASSERT_TRUE(terminal.shows(dom_answer_text + stop_marking_pastes)) << "q ends the wait";
    terminal.type("echo typed\r");
    EXPECT_TRUE(terminal.shows("[echo typed] 0\r\n"));
    EXPECT_TRUE(terminal.settings_as_before());
}

// Under a charset with C1 controls (ISO-8859-5) a terminal may mark a paste
// with the eight-bit CSI (9B) for ESC [: the paste is one action at the
// prompt too. The dynamically linked program, which converts the charset.
TEST(PromptPasteEightBitTest, MarkedWithTheEightBitCsiIsOneAction)
{
    const Target program = native_target();
    Terminal terminal(with_variable(then_the_shell_reads(program), "LC_ALL=ru_RU.ISO-8859-5"));
    ASSERT_TRUE(terminal.shows(mark_pastes));
    ASSERT_TRUE(terminal.in_key_mode());
    // дом in ISO-8859-5, then a command line.
    terminal.type("\x9b"
                  "200~\xd4\xde\xdc\recho PASTE-RAN\r\x9b"
                  "201~");
    ASSERT_TRUE(terminal.shows(stop_marking_pastes)) << "the rest of the paste is the key";
    EXPECT_EQ(terminal.screen().find("PASTE"), std::string::npos) << "nothing of the paste after its line is shown";
    terminal.type("echo typed\r");
    EXPECT_TRUE(terminal.shows("[echo typed] 0\r\n"));
    EXPECT_TRUE(terminal.settings_as_before());
}

// A session started detached (dtach -n) and attached later (dtach -a, which
// makes the program redraw with SIGWINCH): the request the program made at
// start-up reached no terminal, so the attached one is asked again, at the
// prompt too, and a paste there is one input action.
TEST(PromptPasteAttachedTest, TerminalAttachedAtThePromptIsAskedToMarkPastes)
{
    SKIP_UNLESS(programs({"dtach"}, "install-terminals.sh"));
    const TemporaryFolder folder("dtach-case");
    const EndsEveryDescendant detached_session;
    const Command session = then_the_shell_reads(native_target());
    Command command = session;
    command.argv = {"/bin/sh", "-c",
                    "dtach -n \"$0/socket\" -E -z \"$@\" && sleep 0.3 && exec dtach -a \"$0/socket\" -E -z -r winch",
                    folder.path()};
    command.argv.insert(command.argv.end(), session.argv.begin(), session.argv.end());
    Terminal terminal(command);
    ASSERT_TRUE(terminal.shows(mark_pastes)) << "the terminal attached must be asked to mark pastes";
    terminal.paste("дом\recho PASTE-RAN\r");
    ASSERT_TRUE(terminal.shows(dom_answer_text + stop_marking_pastes)) << "the rest of the paste is the key";
    terminal.type("echo typed\r");
    EXPECT_TRUE(terminal.shows("[echo typed] 0\r\n"))
        << "the shell must read what was typed after the paste, and nothing of it";
}

}  // namespace
