// ThreadModule_StateVector ("state_vector"): keeps the process's state vector, merges the
// modules' state reports and republishes the merged state once per second.
#pragma once

#include "core/state_vector.hpp"
#include "core/thread_module.hpp"

namespace mv {

class ThreadModule_StateVector : public ThreadModule_Base {
 public:
  static constexpr int kMaxAgeMs = 15000;

  ThreadModule_StateVector(DataBroadcaster& db, StopEvent& stop, StateVector& sv);

 protected:
  void period() override;
  void onDataIn(const Value& data) override;
  void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override;

 private:
  StateVector& statevec_;
};

}  // namespace mv
