// Version 6 raw logs: the numeric groups through the direct QDL loader, which also hands over
// the string-log, bytes-log and CAN records it leaves out.
#pragma once

#include <filesystem>

#include "convert/logfile_raw.hpp"
#include "formats/qdl_scan.hpp"

namespace mv::convert {

// Throws formats::QdlFileError when the file cannot be read.
LogfileRaw read_logfile_v6(const std::filesystem::path& path, const formats::ProgressFn& callback_progress = {});

}  // namespace mv::convert
