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
  std::vector<std::string> words;
  mv::convert::ReadLogfileOptions opt;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--dbc-dir") {
      if (i + 1 >= args.size()) throw std::runtime_error("--dbc-dir needs a folder");
      opt.dbc_folder = args[++i];
    } else {
      words.push_back(args[i]);
    }
  }
  if (words.size() < 3) throw std::runtime_error("usage: convert ROOT DATE LOGNUM... [--dbc-dir DIR]");
  const std::string& root = words[0];
  const std::string date(mv::store::checked_component(words[1], "date string"));
  if (opt.dbc_folder.empty()) {  // the generator's layout: the DBC folder beside the logfiles root
    const auto beside = std::filesystem::path(root).parent_path() / "dbc";
    if (std::filesystem::is_directory(beside)) opt.dbc_folder = beside.string();
  }
  std::vector<std::int64_t> nums;
  for (std::size_t i = 2; i < words.size(); ++i) nums.push_back(parse_lognum(words[i]));
  mv::syslogger().setLevel(mv::LogLevel::Warning);
  for (std::int64_t n : nums) {
    const auto path = raw_path(root, date, n);
    if (!mv::convert::ReadLogfile(path, {}, opt)) throw std::runtime_error(fmt::format("conversion of {} failed", path.string()));
  }
  return 0;
}

const bool registered = register_command({"convert", "raw logs to LOGnn.mat with their side files",
                                          "convert ROOT DATE LOGNUM... [--dbc-dir DIR]", run_convert});

}  // namespace

}  // namespace mv::tool
