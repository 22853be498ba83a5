// ThreadModule_Base: a service thread that drains its inbox, dispatches what arrives to
// overridable hooks and runs a periodic hook; the sending side of the command protocol is in
// ThreadModuleCore.
#pragma once

#include <optional>
#include <string>

#include "core/thread_module_core.hpp"

namespace mv {

class ThreadModule_Base : public ThreadModuleCore {
 public:
  ThreadModule_Base(std::string thread_name, DataBroadcaster& db, StopEvent& stop);
  ThreadModule_Base(std::string thread_name, DataBroadcaster& db, StopEvent& stop, const Options& o);

  void run() override;

  // Blocks until the result arrives (or the time-out); call only from another thread than the
  // module's own loop, which is what delivers the result.
  std::optional<Value> send_cmd_await_result(const std::string& topic, const std::string& cmd,
                                             const Value& params = Value(), int timeout_ms = 15000);

 protected:
  // ---- hooks ----
  virtual void begin();
  virtual void loop() {}
  virtual void end();
  virtual void period() {}
  virtual void onDataIn(const Value&) {}
  virtual void onDataIn_byTopic(const std::string&, const Value&, const Value&) {}
  virtual void onTopicDataIn(const Value&, const Value&) {}
  virtual void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id);
  virtual void delay(int ms);

  void dispatch(const Value& data);
  void period_step();
};

}  // namespace mv
