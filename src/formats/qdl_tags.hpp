// Tag table (tag character -> group name) and trace table (group name -> trace names with
// "Time" first) that turn QDL records into data-set groups.
#pragma once

#include <span>
#include <string_view>

namespace mv::formats {

// The group a tag's records go to; empty when the tag has no group.
std::string_view LOOKUP_TAG_TO_GROUPNAME(char tag);

// The trace names of a group, "Time" first; empty when the group has no entry.
std::span<const std::string_view> LOOKUP_TRACES_OF_GROUP(std::string_view group);

}  // namespace mv::formats
