/*
 * Maps each thread module class name to a factory that builds that module against the
 * application's shared broadcaster and stop event, and for some also its state vector. The map is
 * a function-local static, built once on the first call; every later lookup reads the same
 * instance. A factory runs only when a segment asks for its name, and it returns a new thread that
 * the caller owns through a unique_ptr. A name that is not in the map cannot be added, and
 * add_module logs it instead.
 */
#include "app/segments/module_catalog.hpp"

#include "app/jobs/task_jobs.hpp"
#include "core/application.hpp"
#include "services/desktop_service.hpp"
#include "services/device_service.hpp"
#include "services/files_service.hpp"
#include "services/ipc_host.hpp"
#include "services/logdata_multi_service.hpp"
#include "services/logdata_service.hpp"
#include "services/logfile_service.hpp"
#include "services/logfiles_manager_service.hpp"
#include "services/logfiles_thread_manager.hpp"
#include "services/state_vector_service.hpp"
#include "web/web_server_module.hpp"

namespace mv {

const std::map<std::string, ModuleFactory>& module_catalog() {
  // Only the map is built here; no module exists until a segment calls that module's factory.
  static const std::map<std::string, ModuleFactory> catalog = {
      // Thread modules register here as they are built.
      {"ThreadModule_StateVector",
       [](qApplication& app) {
         // Only the state-vector module and the IPC function thread receive app.statevec; every
         // other module gets just the broadcaster and the stop event.
         return std::make_unique<ThreadModule_StateVector>(app.databroad, app.event_stop, app.statevec);
       }},
      {"ThreadModule_Device",
       [](qApplication& app) { return std::make_unique<ThreadModule_Device>(app.databroad, app.event_stop); }},
      // The single-instance pipe is a plain thread function.
      {"ThreadFunc_IPC_Host",
       [](qApplication& app) {
         // The free function ThreadFunc_IPC_Host is wrapped as a thread under the name "ipc_host",
         // with the same shared objects the modules get.
         return std::make_unique<FunctionThread>("ipc_host", ThreadFunc_IPC_Host, app.databroad, app.event_stop,
                                                 app.statevec);
       }},
      {"ThreadModule_Desktop",
       [](qApplication& app) { return std::make_unique<ThreadModule_Desktop>(app.databroad, app.event_stop); }},
      {"ThreadModule_Files",
       [](qApplication& app) { return std::make_unique<ThreadModule_Files>(app.databroad, app.event_stop); }},
      {"ThreadModule_LogFilesThreadManager",
       [](qApplication& app) {
         return std::make_unique<ThreadModule_LogFilesThreadManager>(app.databroad, app.event_stop);
       }},
      // The single-client instance: serves every client.
      {"ThreadModule_Logfile",
       [](qApplication& app) { return std::make_unique<ThreadModule_Logfile>(app.databroad, app.event_stop); }},
      {"ThreadModule_Logdata",
       [](qApplication& app) { return std::make_unique<ThreadModule_Logdata>(app.databroad, app.event_stop); }},
      {"ThreadModule_LogdataMulti",
       [](qApplication& app) { return std::make_unique<ThreadModule_LogdataMulti>(app.databroad, app.event_stop); }},
      // Its tasks run registered jobs, on a thread or in a worker process.
      {"ThreadModule_LogfilesManager",
       [](qApplication& app) {
         // Jobs are registered inside the factory, before the manager is constructed, so they
         // exist only when this module is added; each call of this factory calls
         // register_task_jobs again.
         register_task_jobs();
         return std::make_unique<ThreadModule_LogfilesManager>(app.databroad, app.event_stop);
       }},
      {"ThreadModule_WebServer",
       [](qApplication& app) { return std::make_unique<ThreadModule_WebServer>(app.databroad, app.event_stop); }},
  };
  return catalog;
}

}  // namespace mv
