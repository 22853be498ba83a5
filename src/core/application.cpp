/*
 * Runs the application's threads. run() starts every thread, then calls the callback, the
 * after-start functions, the interrupt watcher and the main-thread function in that order. It then
 * polls the stop event and joins the threads one by one in the order they were added. Interrupts
 * are taken by a watcher thread through sigwait, which needs the signals blocked beforehand by
 * block_interrupt_signals.
 */
#include "core/application.hpp"

#include <fmt/format.h>
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <thread>

#include "core/clock.hpp"
#include "core/syslog.hpp"

namespace mv {

void qApplication::log(const std::string& s) const { Log("[" + thread_name + "] " + s); }

// The tag given here becomes the name used in the join logs; addThreadModule uses the module's own
// name instead.
void qApplication::addThread(const std::string& tag, std::unique_ptr<AppThread> thread) {
  log(fmt::format("Adding Thread {}", tag));
  threads.emplace_back(tag, std::move(thread));
}

void qApplication::addThreadModule(std::unique_ptr<AppThread> module) {
  std::string name = module->thread_name();
  log(fmt::format("Adding Thread {}", name));
  threads.emplace_back(name, std::move(module));
}

void qApplication::run(const std::function<void(qApplication&)>& callback) {
  log("starting threads");
  for (auto& [name, t] : threads) t->start();
  if (callback) callback(*this);
  // Each function gets references to this object's broadcaster, state vector and stop event.
  for (auto& f : callbacks_after_thread_started) f(databroad, statevec, event_stop);
  if (install_interrupt_handler) start_interrupt_watcher(*this);
  if (run_on_main_thread) run_on_main_thread(*this);

  log("startup done - waiting for event stop");
  // Waits in slices of stop_poll until the stop event is set; the loop body is empty.
  while (!event_stop.wait_for(stop_poll)) {
  }
  log("wait for the thread to finish");
  // Joins run one after another, so shutdown can take up to the thread count times join_timeout; a
  // thread that times out is logged and left running.
  for (auto& [name, t] : threads) {
    log(fmt::format(">>> joining thread {} <<<", name));
    if (t->join_for(join_timeout)) log(fmt::format(">>> done thread {} <<<", name));
    else log(fmt::format(">>> thread {} join timeout <<<", name));
  }
  log("all done");
}

bool qApplication::thread_check_for_subscribe(const std::vector<std::string>& names) const {
  for (const auto& n : names)
    if (!databroad.is_subscribed(n)) return false;
  return true;
}

// Checks first, then every 100 ms; a timeout_ms of 10000 allows about 100 checks before false.
bool qApplication::thread_wait_for_subscribe(const std::vector<std::string>& names, int timeout_ms) const {
  const auto t0 = mono_ms();
  while (true) {
    if (thread_check_for_subscribe(names)) return true;
    if (mono_ms() - t0 > timeout_ms) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
  }
}

void qApplication::exit_force() {
  syslogger().flush();
  std::fflush(nullptr);
  // _Exit skips destructors and atexit handlers, which is why the logger and stdio are flushed
  // first.
  std::_Exit(0);
}

namespace {
sigset_t interrupt_set() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  return set;
}
}  // namespace

void block_interrupt_signals() {
  // A shell starts background jobs with SIGINT ignored; restore the default so sigwait sees it.
  ::signal(SIGINT, SIG_DFL);
  ::signal(SIGTERM, SIG_DFL);
  sigset_t set = interrupt_set();
  // Threads created later inherit this mask.
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

void start_interrupt_watcher(qApplication& app) {
  // The watcher runs until the process ends; it is never joined.
  std::thread([&app] {
    sigset_t set = interrupt_set();
    while (true) {
      int sig = 0;
      // A failed sigwait is simply retried.
      if (sigwait(&set, &sig) != 0) continue;
      app.log(sig == SIGINT ? "CTRL-C pressed!" : "SIGTERM received!");
      // An interrupt arriving while the stop event is already set forces an immediate exit.
      if (app.event_stop.is_set()) {
        app.log("Force Shutdown");
        qApplication::exit_force();
      }
      app.log("Setting Event Stop");
      app.event_stop.set();
    }
  }).detach();
}

}  // namespace mv
