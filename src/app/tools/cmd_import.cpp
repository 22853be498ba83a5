// morvane-tool import ROOT DATE FILE... [--lognum N]: copies raw logs (LOGnn.qdl / LOGnn.TXT,
// with the event logs of their folder that recorded them) and named event logs into the date
// folder, or imports a GPX track as a new converted log (number N, default the next free one).
// Files already in the day are never replaced.
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <map>
#include <stdexcept>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "app/tools/tool_registry.hpp"
#include "core/syslog.hpp"
#include "exports/gpx_export.hpp"
#include "logfiles/logfile_manager.hpp"
#include "store/file_help.hpp"
#include "store/logfile_layout.hpp"
#include "store/logfile_names.hpp"

namespace mv::tool {

namespace {

namespace fs = std::filesystem;
constexpr const char* kUsage = "import ROOT DATE FILE... [--lognum N]";

// Lowercases the extension before comparing, so "track.GPX" matches ".gpx"; `ext` must be given in
// lower case with its leading dot.
bool has_extension(const fs::path& p, std::string_view ext) {
  std::string e = p.extension().string();
  std::transform(e.begin(), e.end(), e.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return e == ext;
}

// Takes "--lognum N" out wherever it stands, then sorts each file by its name: a GPX track is
// imported at once, raw logs are gathered by their source folder, and named event logs are copied
// at the end. Report lines are printed only after the console is given back.
int run_import(const std::vector<std::string>& args) {
  std::vector<std::string> files;
  std::optional<std::int64_t> gpx_lognum;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--lognum" && i + 1 < args.size()) {
      const std::string& v = args[++i];
      // Only 1 to 6 plain digits pass, so std::stoll never sees a sign or overflows: "12" gives
      // 12, while "-3" or "1234567" is refused.
      if (v.empty() || v.size() > 6 || !std::all_of(v.begin(), v.end(), ::isdigit))
        throw std::runtime_error(fmt::format("--lognum: not a log number: '{}'", v));
      gpx_lognum = std::stoll(v);
    } else {
      files.push_back(args[i]);
    }
  }
  // ROOT and DATE plus at least one file are needed, so fewer than three words is a usage error.
  if (files.size() < 3) throw std::runtime_error(fmt::format("usage: {}", kUsage));
  const std::string root = files[0], date = files[1];
  if (!store::isValidDatestring(date)) throw std::runtime_error(fmt::format("not a date string: '{}'", date));
  syslogger().setLevel(LogLevel::Warning);
  std::vector<std::string> report;  // printed once the library's console lines are over
  // Stays silent until quiet.restore() below; when a throw leaves the function, the destructor
  // gives the console back.
  ConsoleSilenced quiet;
  logfiles::LogFileManager manager(root);

  // Keyed by source folder, so all raw logs of one folder go through a single ImportLogfile call;
  // the map visits the folders in sorted order.
  std::map<std::string, logfiles::LogNums> raw_by_folder;
  std::vector<fs::path> eventlogs;
  std::size_t imported = 0;
  for (std::size_t i = 2; i < files.size(); ++i) {
    const fs::path p = fs::absolute(files[i]);
    if (!fs::is_regular_file(p)) throw std::runtime_error(fmt::format("no such file: {}", files[i]));
    const std::string name = p.filename().string();
    if (store::isDataLogfileRAW(name)) {
      raw_by_folder[p.parent_path().string()].push_back(*store::getLogfileNum(name));
    } else if (store::isEventlogfileRAW(name)) {
      eventlogs.push_back(p);
    } else if (has_extension(p, ".gpx")) {
      // The date folder is created before its logs are listed, so a GPX import into a new day
      // starts from an empty list.
      manager.createDatestring(date);
      const logfiles::LogNums used = manager.getAllLogfiles(true)[date];
      // Defaults to one past the last listed number: used {1, 2, 5} gives 6, and an empty day
      // gives 1. The list is read again for each GPX file.
      const std::int64_t lognum = gpx_lognum.value_or(used.empty() ? 1 : used.back() + 1);
      // A number already in the day is refused before anything is written for this file.
      if (std::find(used.begin(), used.end(), lognum) != used.end())
        throw std::runtime_error(fmt::format("log {} already exists in {}", lognum, date));
      if (!exports::Import_GPXFile(p.string(), date, lognum, root))
        throw std::runtime_error(fmt::format("GPX import of {} failed", files[i]));
      report.push_back(fmt::format("imported {} as log {}", name, lognum));
      ++imported;
    } else {
      throw std::runtime_error(fmt::format("not a raw log, event log or GPX file: {}", name));
    }
  }
  for (const auto& [folder, nums] : raw_by_folder) {
    const logfiles::ImportResult r = manager.ImportLogfile(folder, nums, date);
    report.push_back(
        fmt::format("imported logs [{}], event logs [{}]", fmt::join(r.lognums, ", "), fmt::join(r.eventnums, ", ")));
    // Both the copied logs and the event logs that came with them count as imported.
    imported += r.lognums.size() + r.eventnums.size();
  }
  for (const fs::path& e : eventlogs) {
    // A copy that reports false is not an error here; it simply is not counted or reported.
    if (store::file_copy_progress(e.string(), manager.getDatestringFolderPath(date), false, std::nullopt, {}, 65536)) {
      report.push_back(fmt::format("imported {}", e.filename().string()));
      ++imported;
    }
  }
  // Reached when every given file was skipped, so a run that changed nothing exits with an error.
  if (imported == 0)
    throw std::runtime_error(fmt::format("nothing imported into {} (the files are there already)", date));
  // Restored before printing, otherwise the report would go to /dev/null with the library's lines.
  quiet.restore();
  for (const std::string& line : report) std::fputs((line + "\n").c_str(), stdout);
  return 0;
}

const bool kRegistered =
    register_command({"import", "raw logs, event logs or a GPX track into a date folder",
                      "import ROOT DATE FILE... [--lognum N]\n"
                      "  LOGnn.qdl / LOGnn.TXT are copied with the event logs of their folder that recorded them;\n"
                      "  EventLogee.qel files are copied as given; a .gpx track becomes log N (default: the next\n"
                      "  free number) converted. Files already in the day are never replaced.",
                      run_import});

}  // namespace

}  // namespace mv::tool
