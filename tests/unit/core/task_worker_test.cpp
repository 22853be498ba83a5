/*
 * CountingTask runs on the worker thread: it sets its state to running, waits until the test sets
 * go, raises its progress to 1.0 in quarters, then either throws or sets two results. The test
 * checks the initial state, progress and result, then the end state in both outcomes; an exception
 * ends in state "error" with its message stored as error_msg.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "core/task_worker.hpp"
#include "value_print.hpp"

using namespace mv;
using namespace std::chrono_literals;

namespace {
class CountingTask : public TaskWorkerBase {
 public:
  explicit CountingTask(bool fail) : TaskWorkerBase("count_task"), fail_(fail) {}
  // Atomic because the test thread writes it while the worker thread reads it.
  std::atomic<bool> go{false};

 protected:
  void run() override {
    setState("running");
    while (!go) std::this_thread::sleep_for(1ms);
    for (int i = 1; i <= 4; ++i) setProgress(i / 4.0);
    if (fail_) throw std::runtime_error("disk full");
    setResult(Dict{{"files", 3}});
    // The expected result holds both keys, so a second setResult adds to the result instead of
    // replacing it.
    setResult(Dict{{"bytes", 10}});
    setState("finished");
  }

 private:
  bool fail_;
};
}  // namespace

TEST(TaskWorker, StateProgressAndResultWhileAndAfterRunning) {
  for (bool fail : {false, true}) {
    CountingTask t(fail);
    EXPECT_EQ(t.getState(), "init");
    EXPECT_EQ(t.getProgress(), 0.0);
    EXPECT_EQ(t.getResult(), Value(Dict{}));
    t.doStart();
    // Polls for up to 500 ms for the worker to reach "running".
    for (int i = 0; i < 500 && t.getState() != "running"; ++i) std::this_thread::sleep_for(1ms);
    EXPECT_TRUE(t.isRunning());
    t.go = true;
    ASSERT_TRUE(t.join_for(5000ms));
    EXPECT_FALSE(t.isRunning());
    // Progress reaches 1.0 in both runs because the throw comes after the progress loop.
    EXPECT_EQ(t.getProgress(), 1.0);
    if (fail) {
      EXPECT_EQ(t.getState(), "error");
      EXPECT_EQ(t.getResult(), Value(Dict{{"error_msg", "disk full"}}));
    } else {
      EXPECT_EQ(t.getState(), "finished");
      EXPECT_EQ(t.getResult(), Value(Dict{{"files", 3}, {"bytes", 10}}));
    }
  }
}
