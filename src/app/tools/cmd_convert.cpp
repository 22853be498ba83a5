// morvane-tool convert ROOT DATE LOGNUM... [--dbc-dir DIR]: converts the raw log of each
// number (LOGnn.qdl, else LOGnn.TXT) into LOGnn.mat with its side files.
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "app/tools/tool_registry.hpp"
#include "convert/logfile_reader.hpp"
#include "core/syslog.hpp"
#include "store/logfile_layout.hpp"

namespace mv::tool {

namespace {

std::filesystem::path raw_path(const std::string& root, const std::string& date, std::int64_t lognum) {
  std::filesystem::path p = mv::store::getLogRAW_Path(date, lognum, root);
  if (std::filesystem::is_regular_file(p)) return p;
  p = mv::store::getLogfilepath(date, lognum, "TXT", root);
  if (std::filesystem::is_regular_file(p)) return p;
  throw std::runtime_error(fmt::format("no raw log {} in {}", lognum, mv::store::getLogfilefolder(date, root)));
}

int run_convert(const std::vector<std::string>& args) {
  const LogCommandArgs a = parse_log_command(args, {"dbc-dir"}, "convert ROOT DATE LOGNUM... [--dbc-dir DIR]");
  mv::convert::ReadLogfileOptions opt;
  if (a.options.contains("dbc-dir")) {
    opt.dbc_folder = a.options.at("dbc-dir");
  } else {  // the generator's layout: the DBC folder beside the logfiles root
    const auto beside = std::filesystem::path(a.root).parent_path() / "dbc";
    if (std::filesystem::is_directory(beside)) opt.dbc_folder = beside.string();
  }
  mv::syslogger().setLevel(mv::LogLevel::Warning);
  for (std::int64_t n : a.lognums) {
    const auto path = raw_path(a.root, a.date, n);
    if (!mv::convert::ReadLogfile(path, {}, opt))
      throw std::runtime_error(fmt::format("conversion of {} failed", path.string()));
  }
  return 0;
}

const bool kRegistered = register_command({"convert", "raw logs to LOGnn.mat with their side files",
                                           "convert ROOT DATE LOGNUM... [--dbc-dir DIR]", run_convert});

}  // namespace

}  // namespace mv::tool
