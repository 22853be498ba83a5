// ThreadModule_Desktop ("desktop", topic "desktop"): opens the web interface, a file in the web
// interface, or a folder or file with the system's default applications, on command from the
// browser, the tray icon, the start-up or the single-instance pipe. It sends no results.
#pragma once

#include <string>

#include "core/thread_module.hpp"

namespace mv {

class ThreadModule_Desktop : public ThreadModule_Base {
 public:
  ThreadModule_Desktop(DataBroadcaster& db, StopEvent& stop);
  ThreadModule_Desktop(DataBroadcaster& db, StopEvent& stop, const Options& o);

  // The address that opens `file_path` in the web interface ("?open_file=" + encoded path).
  std::string open_file_address(const std::string& file_path) const;

 protected:
  // Commands are not handed to the base: "ping" gets no answer.
  void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override;

 private:
  void cmd_open_filepath(const Value& data);
  void cmd_open_file_explorer(const Value& data);

  std::string address_;  // the local web interface
};

}  // namespace mv
