// LogFileManager: the whole logfiles root. Keeps the lookup date string -> log numbers, imports
// logs from a logger or any folder, and converts, processes, deletes, moves and renames on request.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "core/value.hpp"
#include "logfiles/logfile.hpp"

namespace mv::logfiles {

using LogNums = std::vector<std::int64_t>;
using Lookup = std::map<std::string, LogNums>;
// (fraction 0..1, what is being worked on, e.g. "Log3" or "Eventlog1").
using TextProgress = std::function<void(double, const std::string&)>;

struct ImportResult {
  LogNums lognums;    // copied data logs
  LogNums eventnums;  // copied event logs
};

struct SdListing {
  std::string path;                   // empty when no logger is connected
  std::map<std::int64_t, Dict> logs;  // log number -> {"size", "timestamp_modified"}
};

class LogFileManager {
 public:
  explicit LogFileManager(const std::string& path_logfiles = {});

  const std::string& path_logfiles() const { return root_; }

  void Reload();
  Lookup getAllLogfiles(bool reload = true);
  LogNums getAllLogfiles_byDatestring(const std::string& datestring) const;
  std::string getDatestringFolderPath(const std::string& datestring) const;
  bool hasDatestring(const std::string& datestring) const;
  bool createDatestring(const std::string& datestring);
  bool deleteDatestring(const std::string& datestring);
  // Refused (false) when the old folder is missing, the new one exists or the new name is not
  // a valid date string (the folder would vanish from every list).
  bool renameDatestring(const std::string& datestring_old, const std::string& datestring_new);

  // A logger's storage (the connected logger's drive when no path is given).
  SdListing getAllLogfilesSD(const std::optional<std::string>& path = std::nullopt) const;
  ImportResult ImportLogfile(const std::string& source_folder, const LogNums& lognums,
                             std::optional<std::string> datestring = std::nullopt,
                             const TextProgress& callback_progress = {});

  LogNums ConvertEventLogfile(const std::string& datestring, const LogNums& eventnums);
  LogNums ConvertLogfile(const std::string& datestring, const LogNums& lognums, const TextProgress& progress = {});
  LogNums ProcessLogfile(const std::string& datestring, const LogNums& lognums,
                         const std::optional<processing::StepList>& steps = std::nullopt, const Dict& meta = {},
                         const TextProgress& progress = {});

  // The log when any of its files exists, else nullptr.
  std::unique_ptr<LogFile> getLogfile(const std::string& datestring, std::int64_t lognum,
                                      std::optional<std::int64_t> subnum = std::nullopt) const;
  bool deleteLogfile(const std::string& datestring, std::int64_t lognum,
                     std::optional<std::int64_t> subnum = std::nullopt);
  bool moveLogfile(const std::string& datestring, std::int64_t lognum, const std::string& datestring_new);

  // Notes: "content.txt" of the date folder or of the log's sub folder.
  std::string getContentPath(const std::string& datestring, std::optional<std::int64_t> lognum = std::nullopt) const;
  std::string getContentInfo(const std::string& datestring, std::optional<std::int64_t> lognum = std::nullopt) const;
  void setContentInfo(const std::string& text, const std::string& datestring,
                      std::optional<std::int64_t> lognum = std::nullopt);

 private:
  // Whether another log of the day records the log's event log (by its parameters, or by the
  // event log's own list of started logs).
  bool eventlog_shared(LogFile& log);
  // Runs the work on every existing log of the list with its progress placed in the whole;
  // the numbers whose work returned true.
  LogNums for_each_log(const std::string& datestring, const LogNums& lognums, const TextProgress& progress,
                       const std::function<bool(LogFile&, const TextProgress&)>& work);

  std::string root_;
  Lookup lookup_files_;
};

// Modification time as the logger's clock wrote it (seconds since 1970 plus the local standard
// offset), or null for loggers without a clock (times up to 2018-01-02).
Value sd_timestamp(std::int64_t mtime_utc_seconds);

}  // namespace mv::logfiles
