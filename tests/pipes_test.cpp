// The built program through pipes: exact bytes in, exact bytes out, status 0.
// The native program in both link modes answers the table that the Windows
// program answers under Wine (windows_pipes_test.cpp). Every run starts in a session of its own, with no
// controlling terminal and so no keyboard to wait for, and under a UTF-8
// locale, which changes nothing on a pipe.

#include <gtest/gtest.h>

#include <string>
#include <tuple>
#include <vector>

#include "builds.h"
#include "child_process.h"
#include "code_page_oracle.h"
#include "pipe_cases.h"
#include "test_names.h"
#include "test_paths.h"
#include "texts.h"

namespace {

const std::string prompt_and_not_found_866 = prompt_and_not_found();

class PipeTest : public testing::TestWithParam<std::tuple<Build, PipeCase>> {};

TEST_P(PipeTest, AnswersWithExactBytesAndStatusZero)
{
    const Target program = target(std::get<0>(GetParam()));
    SKIP_UNLESS(program.unmet);
    expect_pipe_answer(program, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Native, PipeTest,
                         testing::Combine(testing::Values(Build::native), testing::ValuesIn(pipe_cases())),
                         TupleName());
INSTANTIATE_TEST_SUITE_P(Static, PipeTest,
                         testing::Combine(testing::Values(Build::native_static), testing::ValuesIn(pipe_cases())),
                         TupleName());

class LostOutputTest : public testing::TestWithParam<std::tuple<Build, Output>> {};

TEST_P(LostOutputTest, RunEndsWithStatusZero)
{
    const Target program = target(std::get<0>(GetParam()));
    SKIP_UNLESS(program.unmet);
    expect_status_zero_with_lost_output(program, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Native, LostOutputTest,
                         testing::Combine(testing::Values(Build::native, Build::native_static),
                                          testing::Values(Output::broken_pipe, Output::closed)),
                         TupleName());

// Standard input that whoever made it left non-blocking (O_NONBLOCK on the
// pipe), with the word coming late: the program waits for it, as for any
// pipe, and finds it; "nothing yet" is no end of input.
class NonBlockingInputTest : public testing::TestWithParam<Build> {};

TEST_P(NonBlockingInputTest, WordThatComesLateIsFound)
{
    Target program = target(GetParam());
    SKIP_UNLESS(program.unmet);
    program.command.argv.insert(program.command.argv.begin(),
                                {"/bin/sh", "-c",
                                 "(sleep 0.3; printf '\\244\\256\\254\\n') | perl -MFcntl -e "
                                 "'fcntl(STDIN, F_SETFL, fcntl(STDIN, F_GETFL, 0) | O_NONBLOCK) or die; exec @ARGV' "
                                 "\"$0\""});
    const Outcome outcome = run(program.command, Input(""));
    EXPECT_TRUE(exited_with_zero(outcome.status));
    EXPECT_EQ(hex(outcome.output), hex(cp866(prompt_text + dom_answer_text)));
}

INSTANTIATE_TEST_SUITE_P(Builds, NonBlockingInputTest, testing::Values(Build::native, Build::native_static),
                         testing::PrintToStringParamName());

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
    EXPECT_EQ(hex(long_word.output), hex(prompt_and_not_found_866));
    EXPECT_LT(long_word.peak_memory_kib, short_word.peak_memory_kib + 4096)
        << "peak memory " << long_word.peak_memory_kib << " KiB against " << short_word.peak_memory_kib
        << " KiB for \"дом\"";
}

TEST_F(LongWordTest, TwoGibibyteWordUnderAMemoryLimitIsAnsweredWithStatusZero)
{
    // The limit holds the emulator with the program: qemu takes a 32-bit
    // program's whole 4 GiB address space from the start.
    const std::string emulator = DICTIONARY_EMULATOR;
    if (!emulator.empty() && sizeof(void*) < 8) {
        GTEST_SKIP() << "under " << emulator << ", a 32-bit program's address space is more than the limit";
    }
    Command limited = native_target().command;
    limited.argv.insert(limited.argv.begin(), {"/bin/sh", "-c", "ulimit -v 400000 && exec \"$0\""});
    const Outcome outcome = run(limited, Input("a", 2 * gib));
    EXPECT_TRUE(exited_with_zero(outcome.status));
    EXPECT_EQ(hex(outcome.output), hex(prompt_and_not_found_866));
}

}  // namespace
