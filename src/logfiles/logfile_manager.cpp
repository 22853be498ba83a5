/*
 * Implements LogFileManager, which keeps a lookup from each date string to the sorted log numbers
 * found in its folder under the logfiles root, and runs work across many logs. Reload rebuilds
 * that lookup from disk. Most methods that create, delete, rename, import, convert or move call it
 * afterwards, so getAllLogfiles_byDatestring matches the disk only after such a call. Single logs
 * are handled through short-lived LogFile objects from getLogfile. Batch conversion and processing
 * go through for_each_log, which places each log's progress within one fraction for the whole
 * list.
 */
#include "logfiles/logfile_manager.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <set>
#include <stdexcept>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "convert/eventlog_convert.hpp"
#include "convert/eventlog_lookup.hpp"
#include "core/paths.hpp"
#include "core/syslog.hpp"
#include "logfiles/drives.hpp"
#include "store/file_help.hpp"
#include "store/log_folder_ops.hpp"
#include "store/logfile_layout.hpp"
#include "store/logfile_names.hpp"

namespace mv::logfiles {

namespace fs = std::filesystem;

namespace {

constexpr const char* PREFIX = "[LogFileManager] ";
constexpr std::size_t IMPORT_CHUNK = 65536;
// Loggers without a clock date their files at the epoch of their firmware (before 2018-01-02).
constexpr std::int64_t SD_TIME_VALID_AFTER = 1514764800 + 86400;

// LOGnn.qdl, or LOGnn.TXT when there is no .qdl; empty when neither is in the folder.
std::string raw_in_folder(const fs::path& folder, std::int64_t lognum) {
  std::error_code ec;
  // The current raw format is tried before the old one, so it wins when both files exist.
  for (const char* f : {store::FILEFORMAT_LOGFILE_RAW, store::FILEFORMAT_LOGFILE_RAW_OLD}) {
    fs::path p = folder / fmt::format(fmt::runtime(f), lognum);
    if (fs::is_regular_file(p, ec)) return p.string();
  }
  return {};
}

// Copies one file into the date folder unless a file of that name is there; true when copied.
bool import_file(const std::string& source, const std::string& folder, const std::function<void(double)>& progress) {
  // The false argument keeps an existing file of the same name in the date folder; progress
  // receives the copied fraction, with IMPORT_CHUNK as the chunk size.
  return store::file_copy_progress(source, folder, false, std::nullopt, progress, IMPORT_CHUNK).has_value();
}

}  // namespace

Value sd_timestamp(std::int64_t mtime_utc_seconds) {
  // Times at or before the threshold are treated as unset and give null.
  if (mtime_utc_seconds <= SD_TIME_VALID_AFTER) return {};
  ::tzset();
  // POSIX ::timezone holds seconds west of UTC, and tzset refreshes it from TZ first. Example:
  // with ::timezone = -3600 (UTC+1), an mtime of 1600000000 becomes 1600003600.
  return mtime_utc_seconds - static_cast<std::int64_t>(::timezone);  // standard offset, no daylight saving
}

// The root is resolved once here and every path below is built from it; the lookup is filled
// before the constructor returns.
LogFileManager::LogFileManager(const std::string& path_logfiles) : root_(store::logfiles_root(path_logfiles)) {
  Log(fmt::format("{}path_logfiles: {}", PREFIX, root_));
  Reload();
  Log(fmt::format("{}found {} datestrings", PREFIX, lookup_files_.size()));
}

void LogFileManager::Reload() {
  Lookup lookup;
  // Numbers from raw and converted files are merged, and the set removes duplicates and sorts
  // them, so raw {1,3} and converted {3,4} give [1,3,4].
  for (const std::string& d : store::getAllDatestrings(root_)) {
    std::set<std::int64_t> nums;
    for (std::int64_t n : store::getAllLogRAWNum(d, root_)) nums.insert(n);
    for (std::int64_t n : store::getAllLogfileNum(d, root_)) nums.insert(n);
    lookup[d] = LogNums(nums.begin(), nums.end());
  }
  // The new lookup replaces the old one whole, so a date folder that is gone from disk also
  // disappears from the lookup.
  lookup_files_ = std::move(lookup);
}

Lookup LogFileManager::getAllLogfiles(bool reload) {
  if (reload) Reload();
  // Returns a copy, so a caller's snapshot does not change with later reloads.
  return lookup_files_;
}

LogNums LogFileManager::getAllLogfiles_byDatestring(const std::string& datestring) const {
  auto it = lookup_files_.find(datestring);
  // An unknown date string gives an empty list rather than an error.
  return it == lookup_files_.end() ? LogNums{} : it->second;
}

std::string LogFileManager::getDatestringFolderPath(const std::string& datestring) const {
  return store::getLogfilefolder(datestring, root_);
}

bool LogFileManager::hasDatestring(const std::string& datestring) const {
  std::error_code ec;
  return fs::is_directory(getDatestringFolderPath(datestring), ec);
}

bool LogFileManager::createDatestring(const std::string& datestring) {
  if (!store::isValidDatestring(datestring)) {
    LogW(fmt::format("{}Error: invalid datestring {}", PREFIX, datestring));
    return false;
  }
  // An existing folder gives false and is left untouched.
  if (hasDatestring(datestring)) return false;
  fs::create_directories(getDatestringFolderPath(datestring));
  Reload();
  return true;
}

bool LogFileManager::deleteDatestring(const std::string& datestring) {
  if (!hasDatestring(datestring)) return false;
  store::folder_delete(getDatestringFolderPath(datestring));
  Reload();
  return true;
}

bool LogFileManager::renameDatestring(const std::string& datestring_old, const std::string& datestring_new) {
  const bool ok = store::Logfiles_RenameDatefolder(datestring_old, datestring_new, root_);
  Reload();
  return ok;
}

SdListing LogFileManager::getAllLogfilesSD(const std::optional<std::string>& path) const {
  SdListing out;
  std::optional<std::string> folder = path;
  // Without an explicit path the logger drive found by qdevices_get_msc_path is used; a failing
  // drive scan is logged and treated as no logger.
  if (!folder) {
    try {
      folder = qdevices_get_msc_path();
    } catch (const std::exception& e) {
      LogW(fmt::format("{}{}", PREFIX, e.what()));
    }
  }
  if (!folder) {
    Log(fmt::format("{}Not Logger SD Found", PREFIX));
    return out;
  }
  out.path = *folder;
  std::error_code ec;
  for (fs::directory_iterator it(*folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::string name = it->path().filename().string();
    if (!store::isDataLogfileRAW(name)) continue;
    struct stat st {};
    // Entries that cannot be stat-ed or are not regular files are skipped.
    if (::stat(it->path().c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
    const auto num = store::getLogfileNum(name);
    // When two files map to the same log number, only the first one seen in directory order is
    // kept.
    if (!num || out.logs.contains(*num)) continue;
    Dict info;
    info.set("size", static_cast<std::int64_t>(st.st_size));
    // The modification time goes through sd_timestamp, so a logger without a clock reports null.
    info.set("timestamp_modified", sd_timestamp(st.st_mtime));
    out.logs[*num] = std::move(info);
  }
  return out;
}

ImportResult LogFileManager::ImportLogfile(const std::string& source_folder, const LogNums& lognums,
                                           std::optional<std::string> datestring,
                                           const TextProgress& callback_progress) {
  // Defaults to today's date string; an invalid one throws before any folder is created.
  if (!datestring) datestring = store::getDateString();
  if (!store::isValidDatestring(*datestring))
    throw std::invalid_argument(fmt::format("{}Error: invalid datestring {}", PREFIX, *datestring));
  const std::string folder = getDatestringFolderPath(*datestring);
  fs::create_directories(folder);
  const fs::path source(path_normalize(source_folder));

  ImportResult result;
  // n is at least 1, so an empty list never divides by zero. Log i reports from i/n to (i+1)/n;
  // with 4 logs, log i=2 halfway through its copy reports 0.625.
  const double n = static_cast<double>(std::max<std::size_t>(lognums.size(), 1));
  for (std::size_t i = 0; i < lognums.size(); ++i) {
    const std::int64_t lognum = lognums[i];
    const std::string text = fmt::format("Log{}", lognum);
    if (callback_progress) callback_progress(static_cast<double>(i) / n, text);
    const std::string raw = raw_in_folder(source, lognum);
    // A log with no raw file in the source is skipped with no log line and no result entry.
    if (raw.empty()) continue;
    // A log number already used in the day (raw in either form, converted or processed) is
    // never mixed up with the imported one.
    const bool taken = LogFile(*datestring, lognum, std::nullopt, root_).exits();
    auto chunk = [&](double f) {
      if (callback_progress) callback_progress((static_cast<double>(i) + f) / n, text);
    };
    if (!taken && import_file(raw, folder, chunk)) {
      result.lognums.push_back(lognum);
      Log(fmt::format("{}Copied {} to {}", PREFIX, fs::path(raw).filename().string(), folder));
    } else {
      Log(fmt::format("{}Lognum {} was not copied. might exists already", PREFIX, lognum));
    }
  }

  // Event logs are looked up only for the logs actually copied, and their progress starts again
  // from 0.
  const LogNums eventnums =
      result.lognums.empty() ? LogNums{} : convert::getEventLogNum_byLognum(result.lognums, source.string());
  const double ne = static_cast<double>(std::max<std::size_t>(eventnums.size(), 1));
  for (std::size_t i = 0; i < eventnums.size(); ++i) {
    const std::int64_t e = eventnums[i];
    const std::string text = fmt::format("Eventlog{}", e);
    if (callback_progress) callback_progress(static_cast<double>(i) / ne, text);
    const std::string raw = convert::eventlog_raw_path_existing(source.string(), e);
    auto chunk = [&](double f) {
      if (callback_progress) callback_progress((static_cast<double>(i) + f) / ne, text);
    };
    // A missing event raw file and an existing copy both end in the not-copied message.
    if (!raw.empty() && import_file(raw, folder, chunk)) {
      result.eventnums.push_back(e);
      Log(fmt::format("{}Copied {} to {}", PREFIX, fs::path(raw).filename().string(), folder));
    } else {
      Log(fmt::format("{}EventLognum {} was not copied. might exists already", PREFIX, e));
    }
  }
  Reload();
  return result;
}

// Converts event logs already in the date folder; the lookup is not reloaded afterwards.
LogNums LogFileManager::ConvertEventLogfile(const std::string& datestring, const LogNums& eventnums) {
  LogNums done;
  const std::string folder = getDatestringFolderPath(datestring);
  for (std::int64_t e : eventnums) {
    const std::string raw = convert::eventlog_raw_path_existing(folder, e);
    // Event numbers without a raw file, or whose conversion fails, are left out of the result.
    if (!raw.empty() && convert::ConvertEventLog_byPath(raw)) done.push_back(e);
  }
  return done;
}

LogNums LogFileManager::for_each_log(const std::string& datestring, const LogNums& lognums,
                                     const TextProgress& progress,
                                     const std::function<bool(LogFile&, const TextProgress&)>& work) {
  LogNums done;
  const double n = static_cast<double>(std::max<std::size_t>(lognums.size(), 1));
  for (std::size_t i = 0; i < lognums.size(); ++i) {
    // Log numbers with no raw, converted or processed file give null and are skipped, leaving no
    // result entry.
    auto log = getLogfile(datestring, lognums[i]);
    if (!log) continue;
    // The log's own fraction and text, placed within the whole list.
    const TextProgress report = [&](double f, const std::string& text) {
      // Example: the second of 4 logs (i=1) at f=0.5 reports 0.375, with text such as "Log7"
      // followed by the step text.
      if (progress) progress((static_cast<double>(i) + f) / n, fmt::format("Log{}{}", lognums[i], text));
    };
    if (work(*log, report)) done.push_back(lognums[i]);
  }
  return done;
}

LogNums LogFileManager::ConvertLogfile(const std::string& datestring, const LogNums& lognums,
                                       const TextProgress& progress) {
  LogNums done = for_each_log(datestring, lognums, progress, [](LogFile& log, const TextProgress& report) {
    // Conversion reports only a fraction, so the text passed on is empty.
    return log.convert([&](double f) { report(f, ""); });
  });
  Reload();
  return done;
}

LogNums LogFileManager::ProcessLogfile(const std::string& datestring, const LogNums& lognums,
                                       const std::optional<processing::StepList>& steps, const Dict& meta,
                                       const TextProgress& progress) {
  return for_each_log(datestring, lognums, progress, [&](LogFile& log, const TextProgress& report) {
    // The event segment is extracted before processing and its result is ignored, so processing
    // runs even when the extraction fails; no Reload follows.
    log.extract_eventlog();
    return log.process(steps, meta, [&](double f, const std::string& step) { report(f, " " + step); }) != nullptr;
  });
}

std::unique_ptr<LogFile> LogFileManager::getLogfile(const std::string& datestring, std::int64_t lognum,
                                                    std::optional<std::int64_t> subnum) const {
  auto log = std::make_unique<LogFile>(datestring, lognum, subnum, root_);
  // Returns null for a log without any raw, converted or processed file, so callers test existence
  // through the pointer.
  if (!log->exits()) return nullptr;
  return log;
}

bool LogFileManager::eventlog_shared(LogFile& log) {
  const auto eventnum = log.getEventLognum();
  if (!eventnum) return false;
  const std::string folder = getDatestringFolderPath(log.datestring());
  // The event log counts as shared if another log of the day stores the same event number or is
  // listed as started in that event log.
  const LogNums started = convert::getAllLogfileNum_inEventLog(*eventnum, folder);
  LogNums other_with_eventlog;
  for (std::int64_t other : getAllLogfiles_byDatestring(log.datestring())) {
    if (other == log.lognum()) continue;
    // Each other log is opened only to read its stored event number.
    LogFile o(log.datestring(), other, std::nullopt, root_);
    if (o.getEventLognum() == eventnum || std::find(started.begin(), started.end(), other) != started.end())
      other_with_eventlog.push_back(other);
  }
  Log(fmt::format("{}other_with_eventlog: [{}]", PREFIX, fmt::join(other_with_eventlog, ", ")));
  return !other_with_eventlog.empty();
}

bool LogFileManager::deleteLogfile(const std::string& datestring, std::int64_t lognum,
                                   std::optional<std::int64_t> subnum) {
  // Reloading first makes the lookup that eventlog_shared walks match the disk.
  Reload();
  auto log = getLogfile(datestring, lognum, subnum);
  if (!log) return false;
  // The event files are deleted only when no other log shares the event log.
  log->delete_(!eventlog_shared(*log));
  Reload();
  return true;
}

bool LogFileManager::moveLogfile(const std::string& datestring, std::int64_t lognum,
                                 const std::string& datestring_new) {
  Reload();
  auto log = getLogfile(datestring, lognum);
  if (!log) return false;
  try {
    // Whether the event log is shared is passed as copy_eventlog; a refused move throws here and
    // gives false without a reload.
    log->move(datestring_new, eventlog_shared(*log));
  } catch (const std::exception& e) {
    LogW(e.what());
    return false;
  }
  Reload();
  return true;
}

std::string LogFileManager::getContentPath(const std::string& datestring, std::optional<std::int64_t> lognum) const {
  // With a log number the content file sits in that log's subfolder; otherwise the date folder's
  // content path is used.
  if (lognum) return path_join({store::getLogfileSubfolder(datestring, *lognum, root_), store::FILENAME_CONTENT});
  return store::getLogfilefolder_content(datestring, root_);
}

std::string LogFileManager::getContentInfo(const std::string& datestring, std::optional<std::int64_t> lognum) const {
  return store::load_txt(getContentPath(datestring, lognum));
}

void LogFileManager::setContentInfo(const std::string& text, const std::string& datestring,
                                    std::optional<std::int64_t> lognum) {
  const fs::path path = getContentPath(datestring, lognum);
  std::error_code ec;
  // A missing parent folder throws instead of being created.
  if (!fs::is_directory(path.parent_path(), ec))
    throw std::runtime_error(fmt::format("{}folder {} does not exist", PREFIX, path.parent_path().string()));
  store::store_txt(text, path.string());
}

}  // namespace mv::logfiles
