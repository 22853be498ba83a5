// ThreadModule_Files ("files", topic "files"): watches the machine's drives and announces the
// ones that appear or vanish (a logger plugged in shows up this way), lists the program's log
// folder and hands files of that folder to the web server for download.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/thread_module.hpp"

namespace mv {

// What changed between two drive lists: the vanished drives (in the order of `before`), the
// new ones (in the order of `now`).
struct DriveChanges {
  std::vector<std::string> removed;
  std::vector<std::string> discovered;
};
DriveChanges drive_list_changes(const std::vector<std::string>& before, const std::vector<std::string>& now);

// The absolute path of `file_path` taken inside `folder`, when it still lies below that folder
// once both are made absolute and normalised (links resolved); nullopt otherwise.
std::optional<std::string> path_inside_folder(const std::string& folder, const std::string& file_path);

// The plain files of a folder, not recursive: [{"filename", "size" (bytes), "date" (modification
// time, seconds since 1970)}], sorted by name; empty when the folder is missing.
Value list_plain_files(const std::string& folder);

class ThreadModule_Files : public ThreadModule_Base {
 public:
  using DriveLister = std::function<std::vector<std::string>()>;

  // The lister defaults to the mount points of the system's block devices.
  explicit ThreadModule_Files(DataBroadcaster& db, StopEvent& stop, DriveLister lister = {});

  const std::vector<std::string>& drives() const { return drive_list; }

 protected:
  // Drive watch: "removed" and "discovered" events to all clients.
  void period() override;
  // Commands are not handed to the base, so "ping" gets no answer.
  void onTopicCMDIn(const std::string& cmd, const Value& data, const Value& rqst_id, const Value& client_id) override;

 private:
  std::optional<std::vector<std::string>> list_drives();
  void cmd_rqst_download(const Value& data, const Value& rqst_id, const Value& client_id);

  DriveLister lister_;
  std::vector<std::string> drive_list;  // NOLINT(readability-identifier-naming): the documented name
  std::string last_error_;              // the last failure of the lister, logged once
};

}  // namespace mv
