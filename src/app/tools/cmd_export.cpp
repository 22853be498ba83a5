// morvane-tool export ROOT DATE LOGNUM gpx|vbo [--out FILE]: writes the log's GPX track (from
// the processed data set) or VBO file (from the converted one) and prints the written path.
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "app/tools/tool_registry.hpp"
#include "core/syslog.hpp"
#include "logfiles/logfile.hpp"
#include "store/file_help.hpp"

namespace mv::tool {

namespace {

constexpr const char* kUsage = "export ROOT DATE LOGNUM gpx|vbo [--out FILE]";

int run_export(const std::vector<std::string>& args) {
  // The format word stands after the log number; parse the rest as a log command.
  std::vector<std::string> words;
  std::string format;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--out" && i + 1 < args.size()) {
      words.push_back(args[i]);
      words.push_back(args[++i]);
    } else if (args[i] == "gpx" || args[i] == "vbo") {
      format = args[i];
    } else {
      words.push_back(args[i]);
    }
  }
  const LogCommandArgs a = parse_log_command(words, {"out"}, kUsage);
  if (a.lognums.size() != 1 || format.empty()) throw std::runtime_error(fmt::format("usage: {}", kUsage));
  syslogger().setLevel(LogLevel::Warning);
  const auto out = a.options.contains("out") ? std::optional<std::string>(a.options.at("out")) : std::nullopt;
  std::optional<std::string> written;
  {
    ConsoleSilenced quiet;  // the export's console lines; the written path is the result
    logfiles::LogFile log(a.date, a.lognums.front(), std::nullopt, a.root);
    if (!log.exits()) throw std::runtime_error(fmt::format("no log {} in {}", a.lognums.front(), a.date));
    if (format == "gpx") {
      written = log.export_gpx(out);
    } else if ((written = log.export_vbo()) && out) {
      const std::filesystem::path target(*out);
      const std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
      written = store::file_move(*written, folder, true, target.filename().string()) ? out : std::nullopt;
    }
  }
  if (!written) throw std::runtime_error(fmt::format("no {} written for log {} of {}", format, a.lognums.front(), a.date));
  std::fputs((*written + "\n").c_str(), stdout);
  return 0;
}

const bool registered = register_command(
    {"export", "a log as GPX track or VBO file",
     "export ROOT DATE LOGNUM gpx|vbo [--out FILE]\n"
     "  gpx: from the processed log, 1 point per second (default LOGnn/LOGnn_out.gpx)\n"
     "  vbo: from the converted log, 10 Hz (default LOGnn/LOGnn_out.vbo)",
     run_export});

}  // namespace

}  // namespace mv::tool
