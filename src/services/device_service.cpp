#include "services/device_service.hpp"

#include "core/clock.hpp"
#include "logfiles/device_info.hpp"

namespace mv {

ThreadModule_Device::ThreadModule_Device(DataBroadcaster& db, StopEvent& stop)
    : ThreadModule_AsyncBase("device", db, stop) {
  TOPIC = "device";
  TOPICS_RX = {"device"};
}

Task<> ThreadModule_Device::onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id,
                                         const Value& client_id) {
  co_await ThreadModule_AsyncBase::onTopicCMDIn(cmd, data, rqst_id, client_id);
  if (cmd == "get_device_id") {
    log("CMD_GET_DEVICE_ID");
    publish_result(cmd, "ok", Value(Dict{{"device_id", logfiles::DEVICE_ID_MORVANE}}), rqst_id, client_id);
  } else if (cmd == "dev1") {
    log("CMD Dev #1");
    publish(Value(Dict{{"text", "Hallo, World!"}}));
  } else if (cmd == "dev2") {
    log("CMD Dev #2");
    publish_state(Value(Dict{{"state", "running"}}));
  } else if (cmd == "dev3") {
    log("CMD Dev #3");
    publish_result(cmd, "ok", Value(Dict{{"value", mono_ms()}}), rqst_id, client_id);
  }
}

}  // namespace mv
