/*
 * Answers device commands. Each command is first awaited through the async base's handler, then
 * checked here. The device-id request is answered with the program's fixed id to the asking
 * client. The three development commands publish a text, a running state, or the monotonic clock
 * in milliseconds.
 */
#include "services/device_service.hpp"

#include "core/clock.hpp"
#include "core/topic_vocabulary.hpp"
#include "logfiles/device_info.hpp"

namespace mv {

ThreadModule_Device::ThreadModule_Device(DataBroadcaster& db, StopEvent& stop)
    : ThreadModule_AsyncBase("device", db, stop) {
  TOPIC = TOPIC_DEVICE;
  TOPICS_RX = {TOPIC_DEVICE};
}

Task<> ThreadModule_Device::onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id,
                                         const Value& client_id) {
  // Awaited before the checks below, so the base's own answer goes out first.
  co_await ThreadModule_AsyncBase::onTopicCMDIn(cmd, data, rqst_id, client_id);
  if (cmd == CMD_GET_DEVICE_ID) {
    log("CMD_GET_DEVICE_ID");
    publish_result(cmd, RESULT_OK, Value(Dict{{KEY_DEVICE_ID, logfiles::DEVICE_ID_MORVANE}}), rqst_id, client_id);
  } else if (cmd == CMD_DEV1) {
    log("CMD Dev #1");
    publish(Value(Dict{{KEY_TEXT, "Hallo, World!"}}));
  } else if (cmd == CMD_DEV2) {
    log("CMD Dev #2");
    publish_state(Value(Dict{{KEY_STATE, STATE_RUNNING}}));
  } else if (cmd == CMD_DEV3) {
    log("CMD Dev #3");
    publish_result(cmd, RESULT_OK, Value(Dict{{KEY_VALUE, mono_ms()}}), rqst_id, client_id);
  }
}

}  // namespace mv
