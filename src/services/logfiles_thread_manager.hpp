// ThreadModule_LogFilesThreadManager ("logfiles_threadman", topic "clients"): gives every
// connected browser client its own instance of each per-client service and ends them when the
// client goes away (or when the manager itself ends).
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/thread_module.hpp"

namespace mv {

// One per-client service kind: its thread-name prefix and how to make an instance serving one
// client (broadcaster, the client's stop event, client id, thread name).
struct PerClientServiceKind {
  std::string prefix;
  std::function<std::unique_ptr<ThreadModuleCore>(DataBroadcaster&, StopEvent&, const Value& client_id,
                                                  const std::string& thread_name)>
      make;
};

// The per-client services of this program, in start order.
const std::vector<PerClientServiceKind>& per_client_service_kinds();

class ThreadModule_LogFilesThreadManager : public ThreadModule_Base {
 public:
  ThreadModule_LogFilesThreadManager(DataBroadcaster& db, StopEvent& stop,
                                     std::vector<PerClientServiceKind> kinds = per_client_service_kinds());
  ~ThreadModule_LogFilesThreadManager() override;

 protected:
  void onTopicDataIn(const Value& data, const Value& client_id) override;
  // Commands are not handed to the base, so "ping" gets no answer.
  void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override;
  void period() override;
  void end() override;

 private:
  // The service threads of one client and their common stop event.
  struct ClientServices {
    std::unique_ptr<StopEvent> stop;
    std::vector<std::unique_ptr<ThreadModuleCore>> threads;
  };

  void client_connected(const std::string& client_id);
  void client_disconnected(const std::string& client_id);
  // Sets the stop event and waits up to `wait` for the threads; the ones still busy (a long
  // conversion) are kept aside and released once they have ended.
  void stop_services(ClientServices services, std::chrono::milliseconds wait);
  void release_stopped();
  void stop_all(std::chrono::milliseconds wait);

  std::vector<PerClientServiceKind> kinds_;
  // NOLINTBEGIN(readability-identifier-naming): the documented names of the manager's state
  std::map<std::string, ClientServices> threads_logdata;  // client id -> its services
  std::int64_t thread_logdata_count = 0;                  // names the next client's instances
  // NOLINTEND(readability-identifier-naming)
  std::vector<ClientServices> stopping_;
};

}  // namespace mv
