// The HTML views of a log's string and bytes channels: one coloured <pre> element per sample
// in time order, with time, time step and channel as prefix; the texts are HTML-escaped.
#pragma once

#include <span>
#include <string>

#include "convert/logfile_raw.hpp"

namespace mv::convert {

std::string string_log_html(std::span<const TextLogSample> samples);
std::string bytes_log_html(std::span<const BytesLogSample> samples);

// Writes the views beside the raw file (replacing them). Throws when a file cannot be written.
void write_string_log_view(const std::string& raw_path, std::span<const TextLogSample> samples);
void write_bytes_log_view(const std::string& raw_path, std::span<const BytesLogSample> samples);

}  // namespace mv::convert
