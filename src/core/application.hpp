// qApplication: owns the broadcaster, the state vector, the stop event and the threads; starts
// them, waits for the stop event and joins them.
#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "core/app_thread.hpp"
#include "core/data_broadcaster.hpp"
#include "core/state_vector.hpp"

namespace mv {

class qApplication {
 public:
  using AfterStart = std::function<void(DataBroadcaster&, StateVector&, StopEvent&)>;

  DataBroadcaster databroad;
  StateVector statevec;
  StopEvent event_stop;
  std::vector<std::pair<std::string, std::unique_ptr<AppThread>>> threads;
  std::vector<AfterStart> callbacks_after_thread_started;
  const std::string thread_name = "main";

  // Runs on the calling thread after the threads started (the tray icon); returns when it is
  // closed or the stop event is set. Without one the main thread only polls the stop event.
  std::function<void(qApplication&)> run_on_main_thread;
  // Set when the process should stop on interrupts (Ctrl-C, SIGTERM) itself.
  bool install_interrupt_handler = false;
  // How long each thread is waited for at shutdown.
  std::chrono::milliseconds join_timeout{10000};
  std::chrono::milliseconds stop_poll{500};

  void addThread(const std::string& tag, std::unique_ptr<AppThread> thread);
  void addThreadModule(std::unique_ptr<AppThread> module);

  // Starts the threads, runs the after-start functions, waits for the stop event, joins.
  void run(const std::function<void(qApplication&)>& callback = {});

  bool thread_check_for_subscribe(const std::vector<std::string>& names) const;
  bool thread_wait_for_subscribe(const std::vector<std::string>& names, int timeout_ms = 10000) const;

  // Ends the process at once with exit status 0 (log output is flushed first).
  [[noreturn]] static void exit_force();

  void log(const std::string& s) const;
};

// Blocks SIGINT and SIGTERM in the calling thread and every thread started after it, so only the
// interrupt watcher receives them. Call first thing in main.
void block_interrupt_signals();
// Starts the watcher: the first interrupt sets the stop event, one while it is set forces exit.
void start_interrupt_watcher(qApplication& app);

}  // namespace mv
