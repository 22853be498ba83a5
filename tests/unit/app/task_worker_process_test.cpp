/*
 * Runs the "selftest" job through TaskWorkerBase, first as a thread in this process and then as a
 * separate worker process started through the command set beforehand. It covers three parameter
 * sets: a normal run, a reported failure and a crash. Each task is started, polled until it stops
 * running, joined, and then checked for its end state, its result keys and, on success, its
 * progress.
 */
#include <gtest/gtest.h>

#include <thread>

#include "app/jobs/task_jobs.hpp"
#include "core/task_worker.hpp"
#include "value_print.hpp"

using namespace mv;
using namespace std::chrono_literals;

// Both variants run the same registered job and report the same way; a crashing worker process
// ends in "error" and leaves this process unharmed.
TEST(TaskWorkerVariants, StateProgressResultAndFailures) {
  register_task_jobs();
  // Set before any task is created, so the process variant can launch the tool binary with the
  // "task-worker" argument.
  TaskWorkerBase::set_worker_command({MV_TOOL_PATH, "task-worker"});
  struct Case {
    Value params;
    const char* end_state;
    bool has_steps;
  } cases[] = {{Dict{{"steps", 6}, {"step_ms", 30}}, "finished", true},
               {Dict{{"steps", 6}, {"fail", true}}, "error", false},
               {Dict{{"steps", 6}, {"crash", true}}, "error", false}};
  for (bool multiprocess : {false, true}) {
    for (const auto& c : cases) {
      if (c.params.get_bool("crash") && !multiprocess) continue;  // would end this process
      SCOPED_TRACE(repr(c.params) + (multiprocess ? " process" : " thread"));
      TaskWorkerBase task("selftest", "selftest", c.params, multiprocess);
      EXPECT_EQ(task.getState(), "init");
      task.doStart();
      bool saw_partial_progress = false;
      // Progress is sampled every 5 ms. With 6 steps of 30 ms, the successful case has time to
      // show a value strictly between 0 and 1.
      while (task.isRunning()) {
        double p = task.getProgress();
        if (p > 0.0 && p < 1.0) saw_partial_progress = true;
        std::this_thread::sleep_for(5ms);
      }
      ASSERT_TRUE(task.join_for(10s));
      EXPECT_EQ(task.getState(), c.end_state);
      Value result = task.getResult();
      // A successful result carries "steps" and a failed one carries "error_msg", never both. A
      // crashed worker process counts as a failure.
      EXPECT_EQ(result.has("steps"), c.has_steps);
      EXPECT_EQ(result.has("error_msg"), !c.has_steps);
      if (c.has_steps) {
        EXPECT_TRUE(saw_partial_progress);
        EXPECT_EQ(task.getProgress(), 1.0);
      }
    }
  }
}
