// morvane-tool export ROOT DATE LOGNUM gpx|vbo|csv [--out FILE]: writes the log's GPX track (from
// the processed data set), VBO file (from the converted one) or CSV table of chosen traces (from
// the processed data set when there is one) and prints the written path.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "app/tools/tool_registry.hpp"
#include "core/file_io.hpp"
#include "core/syslog.hpp"
#include "exports/csv_export.hpp"
#include "logfiles/logfile.hpp"
#include "store/file_help.hpp"

namespace mv::tool {

namespace {

constexpr const char* kUsage =
    "export ROOT DATE LOGNUM gpx|vbo|csv [--out FILE] [--traces G/T,... [--dt S] [--time-group G] [--start S] [--end "
    "S]]";

// The chosen traces of the log (processed when there is a processed data set) as a CSV table.
std::string export_csv(const LogCommandArgs& a, logfiles::LogFile& log) {
  if (!a.options.contains("traces")) throw std::runtime_error("csv needs --traces G/T,...");
  exports::CsvOptions opt;
  auto refs = exports::CSV_Parse_TraceList(a.options.at("traces"));
  if (!refs) throw std::runtime_error("--traces needs GROUP/TRACE names separated by commas");
  opt.traces = std::move(*refs);
  if (a.options.contains("dt")) opt.dt = parse_number(a.options.at("dt"), "--dt");
  if (a.options.contains("start")) opt.t_start = parse_number(a.options.at("start"), "--start");
  if (a.options.contains("end")) opt.t_end = parse_number(a.options.at("end"), "--end");
  if (a.options.contains("time-group")) opt.time_group = a.options.at("time-group");
  auto ld = log.getLogData(true);
  if (!ld) ld = log.getLogData(false);
  if (!ld) throw std::runtime_error(fmt::format("log {} of {} has no converted data set", a.lognums.front(), a.date));
  std::string out = a.options.contains("out")
                        ? a.options.at("out")
                        : std::filesystem::path(log.getFilepathOut()).replace_extension(".csv").string();
  // Written in pieces; the file appears only when the whole text is in it.
  std::optional<AtomicFileWriter> file;
  std::string error;
  const auto rows = exports::CSV_Write_FromData(
      *ld->getData(), opt,
      [&](std::string_view piece) {
        if (!file) file.emplace(out);
        file->append(piece);
      },
      &error);
  if (!rows) throw std::runtime_error(error);
  file->commit();
  return out;
}

int run_export(const std::vector<std::string>& args) {
  // The format word stands after the log number; parse the rest as a log command.
  std::vector<std::string> words;
  std::string format;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i].starts_with("--") && i + 1 < args.size()) {  // an option and its value
      words.push_back(args[i]);
      words.push_back(args[++i]);
    } else if (args[i] == "gpx" || args[i] == "vbo" || args[i] == "csv") {
      format = args[i];
    } else {
      words.push_back(args[i]);
    }
  }
  const LogCommandArgs a = parse_log_command(words, {"out", "traces", "dt", "time-group", "start", "end"}, kUsage);
  if (a.lognums.size() != 1 || format.empty()) throw std::runtime_error(fmt::format("usage: {}", kUsage));
  syslogger().setLevel(LogLevel::Warning);
  const auto out = a.options.contains("out") ? std::optional<std::string>(a.options.at("out")) : std::nullopt;
  std::optional<std::string> written;
  {
    ConsoleSilenced quiet;  // the export's console lines; the written path is the result
    logfiles::LogFile log(a.date, a.lognums.front(), std::nullopt, a.root);
    if (!log.exits()) throw std::runtime_error(fmt::format("no log {} in {}", a.lognums.front(), a.date));
    if (format == "csv") {
      written = export_csv(a, log);
    } else if (format == "gpx") {
      written = log.export_gpx(out);
    } else if ((written = log.export_vbo()) && out) {
      const std::filesystem::path target(*out);
      const std::string folder = target.parent_path().empty() ? "." : target.parent_path().string();
      written = store::file_move(*written, folder, true, target.filename().string()) ? out : std::nullopt;
    }
  }
  if (!written)
    throw std::runtime_error(fmt::format("no {} written for log {} of {}", format, a.lognums.front(), a.date));
  std::fputs((*written + "\n").c_str(), stdout);
  return 0;
}

const bool kRegistered = register_command(
    {"export", "a log as GPX track, VBO file or CSV table",
     "export ROOT DATE LOGNUM gpx|vbo|csv [--out FILE]\n"
     "  gpx: from the processed log, 1 point per second (default LOGnn/LOGnn_out.gpx)\n"
     "  vbo: from the converted log, 10 Hz (default LOGnn/LOGnn_out.vbo)\n"
     "  csv: chosen traces of the processed log (else the converted one) (default LOGnn/LOGnn_out.csv)\n"
     "       --traces GROUP/TRACE,...  the columns after \"Time\"\n"
     "       --dt S                    rows every S seconds; without it the samples of one group\n"
     "       --time-group G            that group (default: the group of the first trace)\n"
     "       --start S --end S         only rows in this window (s)",
     run_export});

}  // namespace

}  // namespace mv::tool
