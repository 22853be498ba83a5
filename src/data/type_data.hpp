// The data set: Type_Data maps group names to Type_Group, a group maps trace names to
// Type_Trace; both keep insertion order. All traces of a group have the same length and
// the trace "Time" holds seconds since the start of the recording, ascending.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "data/ordered_map.hpp"
#include "data/type_trace.hpp"

namespace mv::data {

class Type_Group : public OrderedMap<Type_Trace> {};
class Type_Data : public OrderedMap<Type_Group> {};

using Names = std::vector<std::string>;

inline constexpr std::string_view DEFAULT_TIME_TRACE = "Time";

// Temporary groups and traces have names beginning with "_".
inline bool is_temporary_name(std::string_view name) { return !name.empty() && name.front() == '_'; }

}  // namespace mv::data
