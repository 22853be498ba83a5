/*
 * Runs real programs through run_process and program_exists and checks the captured output, the
 * exit status, arguments passed without a shell, a timeout that ends a slow child early, and a
 * program that cannot be found.
 */
#include <gtest/gtest.h>

#include <chrono>

#include "core/process.hpp"

using namespace mv;

TEST(Process, ExitStatusOutputTimeoutAndMissingProgram) {
  ProcessResult ok = run_process({"sh", "-c", "echo 'a b'; exit 3"}, 5000, true);
  EXPECT_EQ(ok.exit_code, 3);
  EXPECT_EQ(ok.out, "a b\n");
  EXPECT_FALSE(ok.timed_out);

  // Arguments are passed as they are, never through a shell.
  ProcessResult literal = run_process({"echo", "$HOME;", "`id`"}, 5000, true);
  EXPECT_EQ(literal.out, "$HOME; `id`\n");

  auto t0 = std::chrono::steady_clock::now();
  // The 200 ms limit has to stop a 10 s sleep; the five-second bound below shows the child was not
  // waited out.
  ProcessResult slow = run_process({"sleep", "10"}, 200);
  EXPECT_TRUE(slow.timed_out);
  EXPECT_EQ(slow.exit_code, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));

  // A program that cannot be started reports -1, the same exit code as a timeout.
  EXPECT_EQ(run_process({"no-such-program-here"}, 1000).exit_code, -1);
  EXPECT_TRUE(program_exists("sh"));
  EXPECT_FALSE(program_exists("no-such-program-here"));
}
