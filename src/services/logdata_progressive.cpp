/*
 * Reads a data-set file in two phases. read_first_groups lists the file's groups and reads only
 * the requested ones at once. Its group list then feeds a StepwiseLoad, which reads every group
 * again, one per step(), into its own data set. The repair pass runs on the first groups and,
 * after the last step, on the whole set. progress() weighs each group by its byte size, and take()
 * hands the data set over only once every group was read without an exception.
 */
#include "services/logdata_progressive.hpp"

#include <algorithm>
#include <exception>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "formats/mat_dataset.hpp"
#include "store/logdata_fix.hpp"

namespace mv::svc {

std::optional<FirstGroups> read_first_groups(const std::filesystem::path& path, const std::vector<std::string>& first,
                                             bool processed) {
  auto groups = formats::mat5_list_groups(path);
  if (!groups) return std::nullopt;
  std::vector<formats::MatGroupSelect> select;
  for (const auto& g : *groups)
    if (std::find(first.begin(), first.end(), g.name) != first.end()) select.push_back({g.name, {}});
  if (select.empty()) return std::nullopt;
  auto d = formats::mat5_read_direct(path, select);
  if (!d || d->empty()) return std::nullopt;
  store::LogData_Fix(*d, processed);
  return FirstGroups{std::move(*d), std::move(*groups)};
}

StepwiseLoad::StepwiseLoad(std::filesystem::path path, std::vector<formats::MatVariableInfo> groups, bool processed)
    : path_(std::move(path)), groups_(std::move(groups)), processed_(processed) {
  for (const auto& g : groups_) total_ += g.bytes;
}

double StepwiseLoad::progress() const {
  // With no bytes to read (no groups, or only zero-sized ones) progress stays 0 instead of
  // dividing by zero; min caps it at 1.
  return total_ ? std::min(1.0, static_cast<double>(read_) / static_cast<double>(total_)) : 0.0;
}

void StepwiseLoad::step() {
  if (done()) return;
  const auto& g = groups_[next_++];
  try {
    auto one = formats::mat5_read_direct(path_, {{g.name, {}}});
    // Text traces and other element kinds: that group through the general reader.
    if (!one) one = formats::mat_read_groups_library(path_, {g.name});
    for (auto& [name, group] : *one) data_.set(name, std::move(group));
    read_ += g.bytes;
    // The repair runs once, on the complete set, right after the last group is stored.
    if (next_ == groups_.size()) store::LogData_Fix(data_, processed_);
  } catch (const std::exception& e) {  // a damaged file or one that changed while it was read
    LogW(fmt::format("cannot load {}: {}", path_.string(), e.what()));
    failed_ = true;
  }
}

std::optional<data::Type_Data> StepwiseLoad::take() {
  if (failed_ || next_ < groups_.size()) return std::nullopt;
  return std::move(data_);
}

}  // namespace mv::svc
