// Exports of one log: the VBO file from the converted data set, the GPX track from the processed one.
#include "exports/gpx_export.hpp"
#include "exports/vbo_export.hpp"
#include "logfiles/logfile.hpp"

namespace mv::logfiles {

std::optional<std::string> LogFile::export_vbo() { return exports::Convert_to_VBO(datestring_, lognum_, root_); }

std::optional<std::string> LogFile::export_gpx(const std::optional<std::string>& out_path) {
  return exports::GPX_Convert_FromLogfile(datestring_, lognum_, out_path, root_);
}

}  // namespace mv::logfiles
