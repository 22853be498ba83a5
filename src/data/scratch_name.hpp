// Scratch entries under a name of their own: the guard picks a temporary name ("_" and eight
// digits) unused in the group or data set and removes the entry of that name on every way
// out of the scope, exceptions included. A user's entry never shares the name, so scratch
// work cannot overwrite or delete it. The map must outlive the guard and stay in place
// (entries of other names may come and go; see OrderedMap).
#pragma once

#include <string>
#include <string_view>

#include "data/data_edit.hpp"
#include "data/type_data.hpp"

namespace mv::data {

template <typename Map> class ScratchName {
 public:
  explicit ScratchName(Map& map) : map_(&map), name_(unused_name(map)) {}
  ScratchName(const ScratchName&) = delete;
  ScratchName& operator=(const ScratchName&) = delete;
  ~ScratchName() {
    if (map_) map_->erase(name_);
  }

  const std::string& name() const { return name_; }
  operator std::string_view() const { return name_; }
  // Keeps the entry: it was moved to its final name, or is the result.
  void release() { map_ = nullptr; }

 private:
  static std::string unused_name(const Type_Group& g) { return Trace_getTmpTraceName(&g); }
  static std::string unused_name(const Type_Data& d) { return Group_getTmpGroupName(&d); }

  Map* map_;
  std::string name_;
};

using ScratchTrace = ScratchName<Type_Group>;
using ScratchGroup = ScratchName<Type_Data>;

}  // namespace mv::data
