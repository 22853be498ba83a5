#include "services/state_vector_service.hpp"

#include <fmt/format.h>

#include "core/dict_helpers.hpp"
#include "core/topic_helpers.hpp"
#include "core/topic_vocabulary.hpp"

namespace mv {

ThreadModule_StateVector::ThreadModule_StateVector(DataBroadcaster& db, StopEvent& stop, StateVector& sv)
    : ThreadModule_Base("state_vector", db, stop), statevec_(sv) {
  TOPIC = TOPIC_STATE;
  TOPICS_RX = {TOPIC_STATE, TOPIC_STATE_UPDATE};
  _loop_delay = 10;
  _period_dt = 1000;
}

void ThreadModule_StateVector::period() { publish(Dict{{SUBTOPIC_STATE, statevec_.get_state(kMaxAgeMs)}}); }

void ThreadModule_StateVector::onDataIn(const Value& data) {
  // A bare state update from anywhere: merge and tell the subscribers of "state" at once.
  if (const Value* u = data.get(TOPIC_STATE_UPDATE); u && u->is_dict()) {
    statevec_.update(*u);
    publish(Dict{{SUBTOPIC_STATE_UPDATE, *u}});
  }
  // The modules' own reports {"state": {"state_update": U}}: merge only.
  if (const Value* s = data.get(TOPIC_STATE)) {
    if (const Value* u = s->get(SUBTOPIC_STATE_UPDATE); u && u->is_dict()) statevec_.update(*u);
  }
}

void ThreadModule_StateVector::onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id,
                                            const Value& client_id) {
  // This service does not answer "ping".
  if (cmd != CMD_GET_STATE) return;
  log(fmt::format("CMD_GET_STATE data_cmd={}, client_id={}", repr(topic_data_filter_for_print(data)), repr(client_id)));
  Value state = statevec_.get_state(kMaxAgeMs);
  Value filtered = state;
  if (const Value* f = data.get(KEY_FILTER)) {
    auto r = dict_deep_filter(state, *f);
    filtered = r ? std::move(*r) : Value(Dict{});
  }
  publish_result(cmd, RESULT_OK, std::move(filtered), rqst_id, client_id);
}

}  // namespace mv
