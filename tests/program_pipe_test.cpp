// The built program through pipes: exact bytes in, exact bytes out, status 0.
// The native program in both link modes and the Windows program under Wine
// answer the same table. Every run starts in a session of its own, with no
// controlling terminal and so no keyboard to wait for, and under a UTF-8
// locale, which changes nothing on a pipe.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "test_names.h"
#include "texts.h"

namespace {

const std::string prompt = cp866(prompt_text);
const std::string not_found = cp866(not_found_text + "\n");

struct PipeCase : NamedCase {
    std::string input;     // code page 866, as the console sends it
    std::string expected;  // code page 866, with "\n" for a line break
};

std::string found(const std::string& definition)
{
    return prompt + cp866(label_text + definition);
}

const std::vector<PipeCase> pipe_cases = {
    {{"dom"}, cp866("дом\n"), found(dom_definition)},
    {{"klaviatura"}, cp866("клавиатура\n"), found(klaviatura_definition)},
    {{"programmirovanie"}, cp866("программирование\n"), found(programmirovanie_definition)},
    {{"stl"}, "STL\n", found(stl_definition)},
    {{"word_at_end_of_input"}, cp866("дом"), found(dom_definition)},
    {{"word_ended_by_cr_lf"}, cp866("дом\r\n"), found(dom_definition)},
    {{"first_word_after_blanks"}, cp866("   \tклавиатура дом STL\n"), found(klaviatura_definition)},
    {{"first_of_several_lines"}, cp866("\n\nSTL\nдом\n"), found(stl_definition)},
    {{"stl_lower_case"}, "stl\n", prompt + not_found},
    {{"dom_capital_first"}, cp866("Дом\n"), prompt + not_found},
    {{"dom_capitals"}, cp866("ДОМ\n"), prompt + not_found},
    {{"dom_letter_added"}, cp866("дома\n"), prompt + not_found},
    {{"dom_letter_cut"}, cp866("до\n"), prompt + not_found},
    // The longest word with more after it: the whole word is read, not just
    // as much of it as the longest entry.
    {{"longest_word_continued"}, cp866("программированием\n"), prompt + not_found},
    {{"dom_in_ansi_bytes"}, cp1251("дом\n"), prompt + not_found},
    {{"definition_is_no_word"}, cp866("Место\n"), prompt + not_found},
    {{"empty_input"}, "", prompt + not_found},
    {{"whitespace_only"}, " \t\r\n\v\f\n", prompt + not_found},
    {{"word_of_four_megabytes"}, std::string(4 << 20, '\xA4') + "\n", prompt + not_found},
    // Only the start of an over-long word is read; the rest is not taken for
    // a word of its own.
    {{"long_word_then_dom"}, std::string(10000, 'a') + cp866(" дом\n"), prompt + not_found},
    {{"bytes_outside_both_code_pages"}, "\xB0\xDB\xFE\n", prompt + not_found},
};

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

class PipeTest : public testing::TestWithParam<std::tuple<Build, PipeCase>> {
protected:
    void SetUp() override
    {
        target_ = target(std::get<0>(GetParam()));
        SKIP_FOR(target_.skip_reason);
    }

    Target target_;
};

TEST_P(PipeTest, AnswersWithExactBytesAndStatusZero)
{
    const PipeCase& c = std::get<1>(GetParam());
    const Outcome outcome = run(target_.command, c.input, Output::pipe, target_.timeout_seconds, target_.exit_limit);
    EXPECT_TRUE(exited_with_zero(outcome.status));
    const std::string expected = with_line_breaks(c.expected, target_.line_break);
    EXPECT_EQ(hex(outcome.output), hex(expected));
}

INSTANTIATE_TEST_SUITE_P(Native, PipeTest,
                         testing::Combine(testing::Values(Build::native),
                                          testing::ValuesIn(pipe_cases)),
                         TupleName());
INSTANTIATE_TEST_SUITE_P(Static, PipeTest,
                         testing::Combine(testing::Values(Build::native_static),
                                          testing::ValuesIn(pipe_cases)),
                         TupleName());
INSTANTIATE_TEST_SUITE_P(Windows, PipeTest,
                         testing::Combine(testing::Values(Build::windows, Build::windows_clang),
                                          testing::ValuesIn(pipe_cases)),
                         TupleName());

// A standard output nobody reads any more, or none at all: the writes fail
// and the run still ends normally with status 0.
class LostOutputTest : public testing::TestWithParam<std::tuple<Build, Output>> {};

TEST_P(LostOutputTest, RunEndsWithStatusZero)
{
    const Target program = target(std::get<0>(GetParam()));
    SKIP_FOR(program.skip_reason);
    for (const char* word : {"дом\n", "нет\n"}) {
        const Outcome outcome =
            run(program.command, cp866(word), std::get<1>(GetParam()), program.timeout_seconds, program.exit_limit);
        EXPECT_TRUE(exited_with_zero(outcome.status)) << "for " << hex(word);
    }
}

INSTANTIATE_TEST_SUITE_P(Native, LostOutputTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::Values(Output::broken_pipe, Output::closed)),
                         TupleName());
INSTANTIATE_TEST_SUITE_P(Windows, LostOutputTest,
                         testing::Combine(testing::Values(Build::windows, Build::windows_clang),
                                          testing::Values(Output::broken_pipe, Output::closed)),
                         TupleName());

// An endless word costs no more memory than a short one: the program holds
// its start only. Under a limit on its address space far below the input's
// size it still answers and ends with status 0.
class LongWordTest : public testing::Test {
protected:
    void SetUp() override
    {
#ifdef __SANITIZE_ADDRESS__
        GTEST_SKIP() << "AddressSanitizer's shadow memory makes peak memory and address space limits meaningless";
#endif
    }

    static constexpr std::uint64_t gib = std::uint64_t(1) << 30;
};

TEST_F(LongWordTest, GibibyteWordTakesNoMoreMemoryThanAShortOne)
{
    const Command program = native_target().command;
    const Outcome short_word = run(program, cp866("дом\n"));
    const Outcome long_word = run(program, Input("a", gib));
    EXPECT_TRUE(exited_with_zero(long_word.status));
    EXPECT_EQ(hex(long_word.output), hex(prompt + not_found));
    EXPECT_LT(long_word.peak_memory_kib, short_word.peak_memory_kib + 4096)
        << "peak memory " << long_word.peak_memory_kib << " KiB against "
        << short_word.peak_memory_kib << " KiB for \"дом\"";
}

TEST_F(LongWordTest, TwoGibibyteWordUnderAMemoryLimitIsAnsweredWithStatusZero)
{
    Command limited = native_target().command;
    limited.argv.insert(limited.argv.begin(), {"/bin/sh", "-c", "ulimit -v 400000 && exec \"$0\""});
    const Outcome outcome = run(limited, Input("a", 2 * gib));
    EXPECT_TRUE(exited_with_zero(outcome.status));
    EXPECT_EQ(hex(outcome.output), hex(prompt + not_found));
}

}  // namespace
