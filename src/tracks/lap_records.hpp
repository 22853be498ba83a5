// qLaptime (one lap time of a device on a track) and qTimeSegment (a labelled time span of a
// device), with the label-text helpers.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::tracks {

struct qLaptime {
  std::int64_t rowid = 0;
  std::int64_t laptime_ms = 0;
  std::int64_t timestamp_ms = 0;  // Unix milliseconds of the lap start
  std::int64_t track_id = 0;
  std::int64_t device_id = 0;
  std::optional<std::int64_t> score;
  std::optional<std::string> color;
  std::optional<std::int64_t> meta;
};

struct qTimeSegment {
  std::int64_t rowid = 0;
  std::int64_t device_id = 0;
  std::int64_t timestamp_from = 0;  // Unix milliseconds
  std::int64_t timestamp_to = 0;
  std::string title;
  std::string labels;  // comma-separated
  std::string comment;
  std::optional<std::int64_t> meta;
};

// Splits at ",", trims, drops empty parts and keeps the first spelling of labels equal
// ignoring case.
std::vector<std::string> extract_labels(std::string_view labels);
// The labels joined with ", ".
std::string clean_label_string(std::string_view labels);

}  // namespace mv::tracks
