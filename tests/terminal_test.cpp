// The built program on a real pseudo-terminal, as a user at a UTF-8 terminal
// sees it: the prompt before any input, a character cut off by the end of
// input, and input or output piped while the key comes from the terminal.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "steps.h"
#include "terminal.h"
#include "texts.h"

namespace {

TEST(TerminalTest, PromptShowsBeforeAnyInput)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(prompt_text));
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(100)));
    EXPECT_EQ(hex(terminal.screen()), hex(prompt_text)) << "nothing but the prompt, no line break";
    EXPECT_TRUE(terminal.running());
}

// The input ends (Ctrl+D twice) after the first byte of a character: what is
// left of it is no letter, and "STL" cut so is not the word STL.
TEST(TerminalTest, CharacterCutOffByTheEndOfInputIsNoLetter)
{
    Terminal terminal(native_target().command);
    ASSERT_TRUE(terminal.shows(prompt_text));
    terminal.type("STL\xD0\x04\x04");
    ASSERT_TRUE(terminal.shows(not_found_text + "\r\n"));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// Input from a pipe in a terminal: the answer shows on the terminal, and the
// key comes from the keyboard, not from what is left in the pipe.
TEST(TerminalTest, PipedInputAnswersThenWaitsForAKeyOnTheTerminal)
{
    Terminal terminal(native_target().command, Streams{cp866("дом\nxyz"), false});
    ASSERT_TRUE(terminal.shows(prompt_text + dom_answer_text));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(200)));
    EXPECT_TRUE(terminal.running()) << "the rest of the pipe must not stand for the key";
    EXPECT_EQ(hex(terminal.screen()), hex(prompt_text + dom_answer_text));
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
}

// Output into a pipe from a terminal: the word is typed in UTF-8, the pipe
// gets code page 866, the answer is in it during the wait (a pager or a log
// reader shows it at once), and the key is read from the terminal.
TEST(TerminalTest, PipedOutputGetsCp866FromATypedWord)
{
    Terminal terminal(native_target().command, Streams{std::nullopt, true});
    ASSERT_TRUE(terminal.in_line_mode());
    terminal.type("дом\r");
    ASSERT_TRUE(terminal.in_key_mode());
    const std::string answered = cp866(prompt_text + dom_answer_text);
    ASSERT_TRUE(terminal.wait_for([&] { return terminal.piped_output() == answered; },
                                  "the answer in the pipe before the key"))
        << "the pipe holds " << hex(terminal.piped_output());
    ASSERT_NO_FATAL_FAILURE(press_key(terminal));
    EXPECT_EQ(hex(terminal.piped_output()), hex(answered));
    EXPECT_EQ(hex(terminal.screen()), hex("дом\r\n")) << "only the echo of the typed word";
}

}  // namespace
