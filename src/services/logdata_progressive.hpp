// Loading a large data-set file in steps for the logdata service: the groups a page needs first
// (the GPS track, the first chart) are read at once, then the whole file group by group, one
// group per pass of the service's loop, so the service goes on answering requests for what it
// already holds between groups. The finished data set is the same as a plain load of the file.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

// Reads the whole file one group per step; a group the direct reader declines (text traces) is
// read through the general reader.
class StepwiseLoad {
 public:
  StepwiseLoad(std::filesystem::path path, std::vector<formats::MatVariableInfo> groups, bool processed);

  // Reads the next group; after the last one the data set is complete (or failed). Never throws:
  // a damaged file or one that changed meanwhile ends the load without a data set.
  void step();
  bool done() const { return next_ >= groups_.size() || failed_; }
  // Fraction of the file's bytes read so far.
  double progress() const;
  // Once done: the data set, or nothing when the file could not be read.
  std::optional<data::Type_Data> take();

 private:
  std::filesystem::path path_;
  std::vector<formats::MatVariableInfo> groups_;
  bool processed_;
  std::size_t next_ = 0;
  bool failed_ = false;
  std::uint64_t total_ = 0;
  std::uint64_t read_ = 0;
  data::Type_Data data_;
};

}  // namespace mv::svc
