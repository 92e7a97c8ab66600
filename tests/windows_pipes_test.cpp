// The Windows program under Wine through pipes, with no console: the same
// table of words and answers as the native program (pipes_test.cpp), a line
// break coming out as CR LF, and output that is lost ending the run with
// status 0. For the programs built with g++ and with clang.

#include <gtest/gtest.h>

#include <tuple>

#include "builds.h"
#include "child_process.h"
#include "pipe_cases.h"
#include "test_names.h"

namespace {

class WindowsPipeTest : public testing::TestWithParam<std::tuple<Build, PipeCase>> {};

TEST_P(WindowsPipeTest, AnswersWithExactBytesAndStatusZero)
{
    const Target windows = windows_target(std::get<0>(GetParam()));
    SKIP_UNLESS(windows.unmet);
    expect_pipe_answer(windows, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Words, WindowsPipeTest,
                         testing::Combine(testing::Values(Build::windows, Build::windows_clang),
                                          testing::ValuesIn(pipe_cases())),
                         TupleName());

class WindowsLostOutputTest : public testing::TestWithParam<std::tuple<Build, Output>> {};

TEST_P(WindowsLostOutputTest, RunEndsWithStatusZero)
{
    const Target windows = windows_target(std::get<0>(GetParam()));
    SKIP_UNLESS(windows.unmet);
    expect_status_zero_with_lost_output(windows, std::get<1>(GetParam()));
}

INSTANTIATE_TEST_SUITE_P(Outputs, WindowsLostOutputTest,
                         testing::Combine(testing::Values(Build::windows, Build::windows_clang),
                                          testing::Values(Output::broken_pipe, Output::closed)),
                         TupleName());

}  // namespace
