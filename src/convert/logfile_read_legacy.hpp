// Versions 1 to 5: reads a raw log (and, after a split marker, the continuation file beside it)
// line by line and builds the channel groups from the post-processed samples.
#pragma once

#include <filesystem>
#include <optional>

#include "convert/logfile_raw.hpp"
#include "formats/qdl_scan.hpp"

namespace mv::convert {

// nullopt when the file is a continuation file read as the first file (logged). Throws
// std::runtime_error when the file cannot be read.
std::optional<LogfileRaw> read_logfile_legacy(const std::filesystem::path& path, int version,
                                              const formats::ProgressFn& callback_progress = {});

// The file that continues a log split at its end: LOGnn.ext -> LOG(nn+1).ext in the same
// folder, when it exists.
std::optional<std::filesystem::path> continuation_file(const std::filesystem::path& path);

}  // namespace mv::convert
