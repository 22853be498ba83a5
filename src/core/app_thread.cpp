/*
 * Implements the stop event and a thread joinable with a time-out. The worker reports its end
 * through a Done block shared by shared_ptr, so a detached worker outliving its TimedThread still
 * writes to live state.
 */
#include "core/app_thread.hpp"

#include <exception>

#include "core/syslog.hpp"

namespace mv {

void StopEvent::set() {
  std::lock_guard lk(mu_);
  // The flag is set under the mutex, so a waiter testing it under the same lock cannot miss this
  // notify.
  flag_.store(true, std::memory_order_release);
  cv_.notify_all();
}

bool StopEvent::wait_for(std::chrono::milliseconds timeout) const {
  std::unique_lock lk(mu_);
  return cv_.wait_for(lk, timeout, [&] { return is_set(); });
}

TimedThread::~TimedThread() {
  // A thread still running at destruction was abandoned after its join time-out.
  if (thread_.joinable()) thread_.detach();
}

void TimedThread::start(std::function<void()> body) {
  started_ = true;
  // The lambda copies the shared Done pointer rather than capturing this.
  thread_ = std::thread([done = done_, body = std::move(body)] {
    try {
      body();
    } catch (const std::exception& e) {
      LogE(std::string("thread ended with exception: ") + e.what());
    }
    // Done is set after the body returns or after a std::exception it threw has been logged.
    std::lock_guard lk(done->mu);
    done->done = true;
    done->cv.notify_all();
  });
}

bool TimedThread::join_for(std::chrono::milliseconds timeout) {
  // A thread never started counts as ended.
  if (!started_) return true;
  {
    std::unique_lock lk(done_->mu);
    if (!done_->cv.wait_for(lk, timeout, [&] { return done_->done; })) return false;
  }
  // The join happens only after done was seen, so it waits just for the thread's exit; on a
  // time-out the thread stays joinable and the destructor detaches it.
  if (thread_.joinable()) thread_.join();
  return true;
}

bool TimedThread::is_alive() const {
  if (!started_) return false;
  std::lock_guard lk(done_->mu);
  return !done_->done;
}

void FunctionThread::start() {
  thread_.start([this] { body_(name_, db_, stop_, sv_); });
}

}  // namespace mv
