// ThreadModule_Device ("device", topic "device"): the program as a device with its own id.
// Every command goes to the base first, so it answers "ping".
#pragma once

#include "core/async/thread_module_async.hpp"

namespace mv {

class ThreadModule_Device : public ThreadModule_AsyncBase {
 public:
  ThreadModule_Device(DataBroadcaster& db, StopEvent& stop);

 protected:
  Task<> onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override;
};

}  // namespace mv
