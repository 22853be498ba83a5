/*
 * Builds the side-file paths from a raw log's path with its extension dropped, and writes the
 * per-id string-log and bytes-log files. Samples are grouped by id in an ordered map, so each id's
 * file is built in memory in sample order and then written once, atomically.
 */
#include "convert/logfile_side_files.hpp"

#include <cmath>
#include <filesystem>
#include <map>

#include <fmt/format.h>

#include "core/file_io.hpp"

namespace mv::convert {

// replace_extension() with no argument only strips the extension, so "/d/LOG03.txt" gives
// "/d/LOG03" and the suffixes attach directly, as in "/d/LOG03bytes_7.txt".
std::string logfile_side_base(const std::string& raw_path) {
  std::filesystem::path p(raw_path);
  return p.replace_extension().string();
}
std::string logfile_string_side_path(const std::string& raw_path, std::int64_t id) {
  return fmt::format("{}bytes_{}.txt", logfile_side_base(raw_path), id);
}
std::string logfile_bytes_side_path(const std::string& raw_path, std::int64_t id) {
  return fmt::format("{}bytes_{}.bin", logfile_side_base(raw_path), id);
}
std::string logfile_string_view_path(const std::string& raw_path) {
  return logfile_side_base(raw_path) + "string_print.html";
}
std::string logfile_bytes_view_path(const std::string& raw_path) {
  return logfile_side_base(raw_path) + "bytes_print.html";
}

void write_string_side_files(const std::string& raw_path, std::span<const TextLogSample> samples) {
  std::map<std::int64_t, std::string> files;
  for (const TextLogSample& s : samples) {
    std::string& f = files[s.id];
    // Seconds become rounded milliseconds: t = 0.0126 gives floor(12.6 + 0.5) = 13, so the line
    // starts "[13] ".
    f += fmt::format("[{}] {}", static_cast<std::int64_t>(std::floor(s.t * 1000.0 + 0.5)), s.text);
    // A newline is added only when the text lacks one, so each sample ends exactly one line; empty
    // text gives "[ms] " plus a newline.
    if (s.text.empty() || s.text.back() != '\n') f += '\n';
  }
  // Files are written in ascending id order, and only ids that had samples get a file.
  for (const auto& [id, text] : files) mv::write_file_atomic(logfile_string_side_path(raw_path, id), text);
}

void write_bytes_side_files(const std::string& raw_path, std::span<const BytesLogSample> samples) {
  std::map<std::int64_t, std::string> files;
  // The bytes of each id's samples are concatenated with no separator.
  for (const BytesLogSample& s : samples) files[s.id].append(s.bytes.begin(), s.bytes.end());
  for (const auto& [id, bytes] : files) mv::write_file_atomic(logfile_bytes_side_path(raw_path, id), bytes);
}

}  // namespace mv::convert
