/*
 * Lists, moves and renumbers a log's files inside the date folders of a logfiles root. rest_for
 * decides whether a file name belongs to a log number and returns what follows the number.
 * Logfile_getFileNames uses it to gather a log's names, and Logfiles_MoveLog uses both to rebuild
 * each name behind the new log's prefix. Each refusal logs a warning and returns false before
 * anything on disk changes.
 */
#include "store/log_folder_ops.hpp"

#include <charconv>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "store/logfile_layout.hpp"
#include "store/logfile_names.hpp"

namespace mv::store {
namespace fs = std::filesystem;
namespace {

// The rest of the name after "LOG" + number when the name belongs to lognum.
std::optional<std::string> rest_for(const std::string& name, std::int64_t lognum) {
  // A name without the data-log prefix, or with no digit right after it, belongs to no log.
  if (!name.starts_with(DATALOGFILE_START)) return std::nullopt;
  std::size_t end = DATALOGFILE_START.size();
  while (end < name.size() && name[end] >= '0' && name[end] <= '9') ++end;
  if (end == DATALOGFILE_START.size()) return std::nullopt;
  std::int64_t n = 0;
  // The whole digit run is parsed, so LOG12.qdl yields 12 and is refused for lognum 1 instead of
  // giving "2.qdl". Leading zeros are accepted, so LOG007_out.mat matches 7 with rest "_out.mat".
  // A run too long for int64 fails in from_chars and gives nullopt.
  auto [p, ec] = std::from_chars(name.data() + DATALOGFILE_START.size(), name.data() + end, n);
  if (ec != std::errc() || p != name.data() + end || n != lognum) return std::nullopt;
  return name.substr(end);
}

}  // namespace

std::vector<std::string> Logfile_getFileNames(std::string_view datestring, std::int64_t lognum,
                                              const std::string& path_logfiles) {
  std::vector<std::string> out;
  std::error_code ec;
  // A missing or unreadable date folder gives an empty list rather than an exception. An error
  // while stepping ends the scan with the names found so far.
  fs::directory_iterator it(getLogfilefolder(datestring, path_logfiles), ec);
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    if (rest_for(name, lognum)) out.push_back(name);
  }
  return out;
}

bool Logfiles_RenameDatefolder(std::string_view datestring, std::string_view new_datestring,
                               const std::string& path_logfiles) {
  if (!isValidDatestring(new_datestring)) {
    LogW(fmt::format("Rename of date folder {} refused: '{}' is not a valid date string", datestring, new_datestring));
    return false;
  }
  const std::string from = getLogfilefolder(datestring, path_logfiles);
  const std::string to = getLogfilefolder(new_datestring, path_logfiles);
  std::error_code ec;
  // is_directory reports false on an error, so an inaccessible source is refused too.
  if (!fs::is_directory(from, ec) || fs::exists(to, ec)) {
    LogW(fmt::format("Rename of date folder {} to {} refused: source missing or target exists", datestring,
                     new_datestring));
    return false;
  }
  // This call takes no error_code, so a failing rename throws std::filesystem::filesystem_error
  // instead of returning false.
  fs::rename(from, to);
  return true;
}

bool Logfiles_MoveLog(std::string_view datestring, std::int64_t lognum, std::string_view new_datestring,
                      std::int64_t new_lognum, const std::string& path_logfiles) {
  // Moving a log onto itself succeeds without touching any file.
  if (datestring == new_datestring && lognum == new_lognum) return true;
  const auto names = Logfile_getFileNames(datestring, lognum, path_logfiles);
  if (names.empty()) {
    LogW(fmt::format("Move of log {}#{} refused: it has no files", datestring, lognum));
    return false;
  }
  // Refusing whenever the target log has any file means the renames below never land on another
  // log's data.
  if (!Logfile_getFileNames(new_datestring, new_lognum, path_logfiles).empty()) {
    LogW(fmt::format("Move of log {}#{} refused: log {}#{} already has files", datestring, lognum, new_datestring,
                     new_lognum));
    return false;
  }
  const std::string from_dir = getLogfilefolder(datestring, path_logfiles);
  const std::string to_dir = getLogfilefolder(new_datestring, path_logfiles);
  fs::create_directories(to_dir);
  const std::string prefix = getLogfileSubfolderName(new_lognum);
  for (const auto& name : names) {
    const std::string target = prefix + *rest_for(name, lognum);
    std::error_code ec;
    // A target that appears between the check above and this rename aborts the move with an
    // exception.
    if (fs::exists(fs::path(to_dir) / target, ec)) throw std::runtime_error("log move target appeared: " + target);
    fs::rename(fs::path(from_dir) / name, fs::path(to_dir) / target);
  }
  // Files inside the sub folder carry the number too (LOGnn_out.mat, LOGnn_out.gpx).
  const fs::path sub = fs::path(to_dir) / prefix;
  std::error_code ec;
  // The sub folder is itself one of the names, with an empty rest, so after the loop it already
  // sits at to_dir/prefix. Only the files inside it still carry the old number, and they are
  // renamed by the same rule.
  if (fs::is_directory(sub, ec))
    for (const auto& e : fs::directory_iterator(sub))
      if (auto rest = rest_for(e.path().filename().string(), lognum)) fs::rename(e.path(), sub / (prefix + *rest));
  return true;
}

}  // namespace mv::store
