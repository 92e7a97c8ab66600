/*
 * Drives a program on a Terminal through its prompt, its answer and its wait for a key, checking
 * screen and settings along the way. answer_dom brings a fresh run to that wait;
 * ctrl_z_that_cannot_stop and press_key start from there, and press_key ends the run.
 */
#include "steps.h"

#include <chrono>
#include <thread>

#include "code_page_oracle.h"

Command then_the_shell_reads(const Target& program)
{
    // The path follows the script as $0, so the shell does not split it at blanks; $? is saved
    // first because read overwrites it.
    return Command{{"/bin/sh", "-c", "\"$0\"; status=$?; IFS= read -r rest; printf '[%s] %s\\n' \"$rest\" $status",
                    program.command.argv[0]},
                   program.command.environment};
}

void answer_dom(Terminal& terminal)
{
    ASSERT_TRUE(terminal.shows(mark_pastes + prompt_text));
    terminal.type("дом\r");
    ASSERT_TRUE(terminal.shows(dom_answer_text));
    ASSERT_TRUE(terminal.in_key_mode());
    EXPECT_EQ(hex(terminal.screen()), hex(mark_pastes + prompt_text + "дом\r\n" + dom_answer_text));
}

void ctrl_z_that_cannot_stop(Terminal& terminal)
{
    const size_t mark = terminal.mark();
    terminal.type("\x1a");
    ASSERT_TRUE(terminal.shows(stop_marking_pastes + mark_pastes, mark));
    EXPECT_TRUE(terminal.stays_quiet(std::chrono::milliseconds(200)));
    ASSERT_TRUE(terminal.running()) << "the program must still wait for its key";
    ASSERT_TRUE(terminal.in_key_mode());
}

void press_key(Terminal& terminal, const std::vector<std::string>& pieces, std::chrono::milliseconds apart)
{
    // Taken before the key is typed, so that an echoed byte shows up as a difference at the end.
    const std::string drawn = terminal.screen_now();
    const std::string unmarked = terminal.marks_pastes() ? stop_marking_pastes : "";
    for (size_t i = 0; i < pieces.size(); ++i) {
        if (i > 0) {
            std::this_thread::sleep_for(apart);
        }
        terminal.type(pieces[i]);
    }
    ASSERT_TRUE(terminal.ended());
    EXPECT_TRUE(exited_with_zero(terminal.status()));
    EXPECT_EQ(hex(terminal.screen()), hex(drawn + unmarked)) << "the key must not be echoed";
    EXPECT_TRUE(terminal.settings_as_before());
    EXPECT_EQ(hex(terminal.take_unread_input()), "") << "bytes of the key were left behind";
}
