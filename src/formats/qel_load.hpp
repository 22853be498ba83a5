// Loading an event log (.qel/.TXT) into a data set: one group per entry name, in order of first
// appearance, each with "Time" (seconds) and one value trace (named like the group, or "Value"
// for names over 30 characters).
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "data/type_data.hpp"
#include "formats/qel_line.hpp"

namespace mv::formats {

using QelProgressFn = std::function<void(double)>;

// Name of the value trace of a group.
std::string_view qel_value_trace_name(std::string_view group_name);

// A group from (time, value) pairs; trace_names = {"Time", value trace name}.
data::Type_Group qel_create_group(const std::vector<std::pair<double, Value>>& samples,
                                  const std::vector<std::string>& trace_names);

// Cuts bytes into lines at "\n" (a last line without "\n" is dropped), strips "\r" and a
// leading byte-order mark, and reports non-ASCII lines (taken as empty).
// fn(line_index, line) is called for every line.
void qel_for_each_line(std::span<const std::uint8_t> bytes,
                       const std::function<void(std::size_t, std::string_view)>& fn);
// Number of lines qel_for_each_line will visit.
std::size_t qel_count_lines(std::span<const std::uint8_t> bytes);

// The data set of event-log bytes (progress every 1000 lines: line index / line count).
data::Type_Data qel_build_data(std::span<const std::uint8_t> bytes, const QelProgressFn& callback_progress = {});
// The data set of an event-log file; an unreadable or empty file gives an empty data set.
data::Type_Data load_qel(const std::filesystem::path& path, const QelProgressFn& callback_progress = {});

}  // namespace mv::formats
