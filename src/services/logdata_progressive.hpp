// Loading a large data-set file in two steps for the logdata service: the groups a page needs
// first (the GPS track, the first chart) are read at once, and the whole file is read on a thread
// of its own, group by group with its progress, while the service goes on answering requests
// for what it already holds. The finished data set is the same as a plain load of the file.
#pragma once

#include <atomic>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "data/type_data.hpp"
#include "formats/mat5_reader.hpp"

namespace mv::svc {

// The chosen groups of the file (those it has), repaired like a loaded log; nothing when the file
// is not of the layout that can be read by group, or when none of the groups is in it.
struct FirstGroups {
  data::Type_Data data;
  std::vector<formats::MatVariableInfo> groups;  // every group of the file, in file order
};
std::optional<FirstGroups> read_first_groups(const std::filesystem::path& path, const std::vector<std::string>& first,
                                             bool processed);

// Reads the whole file on its own thread, group by group; a group the direct reader declines is
// read through the general reader. Destroying it stops the reading at the next group.
class BackgroundLoad {
 public:
  BackgroundLoad(std::filesystem::path path, std::vector<formats::MatVariableInfo> groups, bool processed);
  ~BackgroundLoad();
  BackgroundLoad(const BackgroundLoad&) = delete;
  BackgroundLoad& operator=(const BackgroundLoad&) = delete;

  // Fraction of the file's bytes read so far.
  double progress() const;
  bool done() const { return done_.load(); }
  // Once done: the data set, or nothing when the file could not be read.
  std::optional<data::Type_Data> take();

 private:
  void run();

  std::filesystem::path path_;
  std::vector<formats::MatVariableInfo> groups_;
  bool processed_;
  std::uint64_t total_ = 0;
  std::atomic<std::uint64_t> read_{0};
  std::atomic<bool> cancel_{false};
  std::atomic<bool> done_{false};
  std::mutex mutex_;
  std::optional<data::Type_Data> result_;
  std::thread thread_;
};

}  // namespace mv::svc
