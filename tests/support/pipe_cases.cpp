/*
 * Encodes each input and its expected answer as code page 866, runs a target on the input and
 * compares what comes back byte for byte. An expected answer is the prompt followed either by the
 * label and a definition or by the not-found text, with a bare line feed for each line break. The
 * target's own line break goes in only at the comparison, so one table serves targets that end
 * their lines differently.
 */
#include "pipe_cases.h"

#include <gtest/gtest.h>

#include "code_page_oracle.h"
#include "texts.h"

namespace {

std::string prompt()
{
    return cp866(prompt_text);
}

std::string found(const std::string& definition)
{
    return prompt() + cp866(label_text + definition);
}

// Replaces each line feed, those inside a definition too: with "\r\n", "a\nb\n" becomes
// "a\r\nb\r\n". A carriage return is copied as it is, so the text must come with bare line feeds;
// "a\r\n" would become "a\r\r\n".
std::string with_line_breaks(const std::string& text, const std::string& line_break)
{
    std::string result;
    for (const char c : text) {
        if (c == '\n') {
            result += line_break;
        } else {
            result += c;
        }
    }
    return result;
}

}  // namespace

std::string prompt_and_not_found()
{
    return prompt() + cp866(not_found_text + "\n");
}

const std::vector<PipeCase>& pipe_cases()
{
    // Built on the first call and kept until the program exits, so references to the table and its
    // cases stay valid.
    static const std::vector<PipeCase> cases = {
        {{"dom"}, cp866("дом\n"), found(dom_definition)},
        {{"klaviatura"}, cp866("клавиатура\n"), found(klaviatura_definition)},
        {{"programmirovanie"}, cp866("программирование\n"), found(programmirovanie_definition)},
        {{"stl"}, "STL\n", found(stl_definition)},
        {{"word_at_end_of_input"}, cp866("дом"), found(dom_definition)},
        {{"word_ended_by_cr_lf"}, cp866("дом\r\n"), found(dom_definition)},
        {{"first_word_after_blanks"}, cp866("   \tклавиатура дом STL\n"), found(klaviatura_definition)},
        {{"first_of_several_lines"}, cp866("\n\nSTL\nдом\n"), found(stl_definition)},
        {{"stl_lower_case"}, "stl\n", prompt_and_not_found()},
        {{"dom_capital_first"}, cp866("Дом\n"), prompt_and_not_found()},
        {{"dom_capitals"}, cp866("ДОМ\n"), prompt_and_not_found()},
        {{"dom_letter_added"}, cp866("дома\n"), prompt_and_not_found()},
        {{"dom_letter_cut"}, cp866("до\n"), prompt_and_not_found()},
        // The longest word with more after it: the whole word is read, not just
        // as much of it as the longest entry.
        {{"longest_word_continued"}, cp866("программированием\n"), prompt_and_not_found()},
        {{"dom_in_ansi_bytes"}, cp1251("дом\n"), prompt_and_not_found()},
        {{"definition_is_no_word"}, cp866("Место\n"), prompt_and_not_found()},
        {{"empty_input"}, "", prompt_and_not_found()},
        {{"whitespace_only"}, " \t\r\n\v\f\n", prompt_and_not_found()},
        {{"word_of_four_megabytes"}, std::string(4 << 20, '\xA4') + "\n", prompt_and_not_found()},
        // Only the start of an over-long word is read; the rest is not taken for
        // a word of its own.
        {{"long_word_then_dom"}, std::string(10000, 'a') + cp866(" дом\n"), prompt_and_not_found()},
        {{"bytes_outside_both_code_pages"}, "\xB0\xDB\xFE\n", prompt_and_not_found()},
    };
    return cases;
}

void expect_pipe_answer(const Target& target, const PipeCase& c)
{
    const Outcome outcome = run(target.command, c.input, Output::pipe, target.timeout_seconds, target.exit_limit);
    EXPECT_TRUE(exited_with_zero(outcome.status));
    const std::string expected = with_line_breaks(c.expected, target.line_break);
    // Compared as hex, so that a mismatch prints as readable bytes whatever the code page.
    EXPECT_EQ(hex(outcome.output), hex(expected));
}

void expect_status_zero_with_lost_output(const Target& target, Output output)
{
    // One word that is found and one that is not, since each leads to a different answer to write.
    for (const char* word : {"дом\n", "нет\n"}) {
        const Outcome outcome = run(target.command, cp866(word), output, target.timeout_seconds, target.exit_limit);
        EXPECT_TRUE(exited_with_zero(outcome.status)) << "for " << hex(word);
    }
}
