/*
 * Detects the log format version: a .qdl or .bin extension means version 6 without opening the
 * file; otherwise up to the first 1000 bytes go to the legacy head parser.
 */
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "convert/logfile_reader.hpp"
#include "core/syslog.hpp"
#include "formats/qdl_v1_5_read.hpp"

namespace mv::convert {

int getVersionFromLogFile(const std::filesystem::path& path) {
  const std::string ext = path.extension().string();
  if (ext == ".qdl" || ext == ".bin") return 6;
  std::ifstream f(path, std::ios::binary);
  if (!f) throw std::runtime_error(fmt::format("cannot open {}", path.string()));
  std::vector<std::uint8_t> head(1000);
  f.read(reinterpret_cast<char*>(head.data()), static_cast<std::streamsize>(head.size()));
  // gcount() is the count actually read, so a short file passes a shorter head and the parser
  // decides on -1.
  head.resize(static_cast<std::size_t>(std::max<std::streamsize>(0, f.gcount())));
  const int v = formats::legacy_version_from_head(head);
  if (v == -1) console_line("Logfile to short");
  return v;
}

}  // namespace mv::convert
