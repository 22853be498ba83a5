// Side files of a converted raw log, named from the raw file's path without its extension
// (the base): base + "bytes_" + id + ".txt" per string-log id, base + "bytes_" + id + ".bin"
// per bytes-log id, and the HTML views base + "string_print.html" / "bytes_print.html".
#pragma once

#include <span>
#include <string>

#include "convert/logfile_raw.hpp"

namespace mv::convert {

std::string logfile_side_base(const std::string& raw_path);
std::string logfile_string_side_path(const std::string& raw_path, std::int64_t id);
std::string logfile_bytes_side_path(const std::string& raw_path, std::int64_t id);
std::string logfile_string_view_path(const std::string& raw_path);
std::string logfile_bytes_view_path(const std::string& raw_path);

// One text file per string-log id: "[ms] text" lines. Throws when a file cannot be written.
void write_string_side_files(const std::string& raw_path, std::span<const TextLogSample> samples);
// One binary file per bytes-log id: the samples' bytes in order.
void write_bytes_side_files(const std::string& raw_path, std::span<const BytesLogSample> samples);

}  // namespace mv::convert
