// Direct loading of a QDL v6 data log into a data set: records are decoded, post-processed
// and appended to their group's columns in one pass (a silent counting pass first sizes the
// columns exactly, so the load needs no regrowth). String log, bytes log, CAN frames and tags
// without a group are dropped, as are samples whose value count does not fit their group.
#pragma once

#include <filesystem>
#include <stdexcept>

#include "data/type_data.hpp"
#include "formats/qdl_scan.hpp"

namespace mv::formats {

class QdlFileError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The data set of a QDL v6 buffer; groups in order of the first occurrence of their tags.
mv::data::Type_Data qdl_build_data(ByteSpan filedata, const ProgressFn& callback_progress = {});

// As qdl_build_data; records of the groups it drops (string log, bytes log, CAN frames) are
// handed to on_dropped during its first pass, so that a converter needs no extra pass for them.
using QdlRecordFn = std::function<void(const QdlExtract&)>;
mv::data::Type_Data qdl_build_data(ByteSpan filedata, const ProgressFn& callback_progress, const QdlRecordFn& on_dropped);

// Reads the whole file (progress 0..0.5) and builds its data set (0.5..1). A file that cannot
// be opened or read throws QdlFileError.
mv::data::Type_Data load_qdl(const std::filesystem::path& path, const ProgressFn& callback_progress = {});

// The whole file in memory; throws QdlFileError. Progress in 0..1 per 16 MiB chunk.
std::vector<std::uint8_t> qdl_read_file(const std::filesystem::path& path, const ProgressFn& callback_progress = {});

}  // namespace mv::formats
