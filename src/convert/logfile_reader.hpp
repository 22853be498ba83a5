// ReadLogfile: one raw data log of any format version (1 to 6) -> the converted data set,
// stored as base + ".mat" beside the raw file together with the string-log, bytes-log and CAN
// side files and the HTML views of the string and bytes channels.
#pragma once

#include <filesystem>
#include <optional>

#include "data/type_data.hpp"
#include "formats/qdl_scan.hpp"

namespace mv::convert {

struct ReadLogfileOptions {
  std::string dbc_folder;  // CAN databases; empty: the configured folder
};

// The data set, or nullopt when the file is too short for version detection, has an unknown
// version or is a continuation file. Throws when the file cannot be read or a file cannot be
// written.
std::optional<data::Type_Data> ReadLogfile(const std::filesystem::path& path,
                                           const formats::ProgressFn& callback_progress = {},
                                           const ReadLogfileOptions& opt = {});

// 1 to 6, or -1 when the file is too short ("Logfile to short"); 0 when detection fails.
int getVersionFromLogFile(const std::filesystem::path& path);

}  // namespace mv::convert
