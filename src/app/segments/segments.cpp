/*
 * Builds the application's thread set from the options: add_segments always runs the base segment,
 * then the debug, desktop, files and web segments, in that order, when their flags are set. Every
 * module goes through add_module, which looks the class up in module_catalog and adds the built
 * thread, or logs the segment, class and thread name and returns false. The desktop segment also
 * queues a callback for after the threads start, which publishes an open-file or open-web command
 * to the desktop. The debug thread reports the broadcaster's status every second until stop.
 */
#include "app/segments/segments.hpp"

#include <fmt/format.h>

#include "app/segments/module_catalog.hpp"
#include "core/syslog.hpp"

namespace mv {

namespace {
// Adds the module of that class when this build has it; otherwise logs that it is missing.
bool add_module(qApplication& app, const char* segment, const char* cls, const char* thread_name) {
  const auto& catalog = module_catalog();
  auto it = catalog.find(cls);
  if (it == catalog.end()) {
    app.log(fmt::format("segment {}: {} is not part of this build - thread '{}' not added", segment, cls, thread_name));
    return false;
  }
  // The factory's result goes straight to the application; thread_name is used only in the log
  // line above.
  app.addThreadModule(it->second(app));
  return true;
}
}  // namespace

void segment_base(qApplication& app, const Options& o) {
  add_module(app, "base", "ThreadModule_StateVector", "state_vector");
  add_module(app, "base", "ThreadModule_Device", "device");
  // The single-instance pipe runs only in desktop mode.
  if (o.flag("desktop")) add_module(app, "base", "ThreadFunc_IPC_Host", "ipc_host");
}

void segment_debug(qApplication& app) {
  app.addThread("debug_databroad", std::make_unique<FunctionThread>("debug_databroad", ThreadFunc_DebugDataBroad,
                                                                    app.databroad, app.event_stop, app.statevec));
}

void segment_desktop(qApplication& app, const Options& o) {
  // Without the desktop module no open command is queued, since nothing would receive it.
  if (!add_module(app, "desktop", "ThreadModule_Desktop", "desktop")) return;
  std::string open_path = o.text("open");
  bool web_open = o.flag("web_open");
  // The open path and flag are copied into the lambda; app is taken by reference, which holds
  // because main never destroys the application.
  app.callbacks_after_thread_started.push_back(
      [&app, open_path, web_open](DataBroadcaster& db, StateVector&, StopEvent&) {
        // If the desktop thread has not subscribed within the limit, nothing is published.
        if (!app.thread_wait_for_subscribe({"desktop"}, 10000)) return;
        // An explicit file to open takes precedence over web_open.
        if (!open_path.empty())
          db.publish("appseg_desktop_main",
                     Dict{{"desktop", Dict{{"cmd", Dict{{"cmd", "open_filepath"}, {"file_path", open_path}}}}}});
        else if (web_open)
          db.publish("appseg_desktop_main", Dict{{"desktop", Dict{{"cmd", Dict{{"cmd", "open_web"}}}}}});
      });
}

void segment_files(qApplication& app, const Options& o) {
  add_module(app, "files", "ThreadModule_Files", "files");
  add_module(app, "files", "ThreadModule_LogfilesManager", "logfileman");
  // Single-client mode adds the three per-file modules directly; otherwise the thread manager is
  // added instead.
  if (o.flag("single_client")) {
    add_module(app, "files", "ThreadModule_Logfile", "logfile");
    add_module(app, "files", "ThreadModule_Logdata", "logdata");
    add_module(app, "files", "ThreadModule_LogdataMulti", "logdatamulti");
  } else {
    add_module(app, "files", "ThreadModule_LogFilesThreadManager", "logfiles_threadman");
  }
}

void segment_web_server(qApplication& app) { add_module(app, "web_server", "ThreadModule_WebServer", "web_server"); }

void add_segments(qApplication& app, const Options& o) {
  segment_base(app, o);
  if (o.flag("debug")) segment_debug(app);
  if (o.flag("desktop")) segment_desktop(app, o);
  if (o.flag("files")) segment_files(app, o);
  if (o.flag("web")) segment_web_server(app);
}

void ThreadFunc_DebugDataBroad(const std::string& name, DataBroadcaster& db, StopEvent& stop, StateVector&) {
  const std::string prefix = "[" + name + "] ";
  stop.wait_for(std::chrono::seconds(1));
  while (!stop.is_set()) {
    Value status = db.debug_getStatusDict(name);
    if (status.truthy())
      db.publish(name, Dict{{"state_update", Dict{{"debug", Dict{{"databroad", std::move(status)}}}}}});
    stop.wait_for(std::chrono::seconds(1));
  }
  // After the stop, wait for every subscriber to leave.
  for (int waited = 0;; waited += 250) {
    Value status = db.debug_getStatusDict(name);
    if (!status.truthy()) break;
    if (waited >= 10000) {
      Log(prefix + "timeout waiting for unsubscribe");
      break;
    }
    Log(prefix + "remaining subscriptions: " + repr(status));
    std::this_thread::sleep_for(std::chrono::milliseconds(250));
  }
  Log(prefix + "finished");
}

}  // namespace mv
