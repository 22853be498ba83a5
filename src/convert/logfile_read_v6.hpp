// Version 6 raw logs: the numeric groups through the direct QDL loader, plus one pass that
// picks out the string-log, bytes-log and CAN records the loader leaves out.
#pragma once

#include <filesystem>

#include "convert/logfile_raw.hpp"
#include "formats/qdl_scan.hpp"

namespace mv::convert {

// Throws formats::QdlFileError when the file cannot be read.
LogfileRaw read_logfile_v6(const std::filesystem::path& path, const formats::ProgressFn& callback_progress = {});

// The side-file records of a QDL v6 buffer (string log, bytes log, CAN frames).
void collect_v6_side_records(formats::ByteSpan filedata, LogfileRaw& out);

}  // namespace mv::convert
