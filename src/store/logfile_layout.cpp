/*
 * Builds the paths of a logs tree laid out as root / date folder / files, with an optional sub
 * folder per log, and lists what those folders hold. Every builder that takes a date string starts
 * from getLogfilefolder, and log texts go through checked_component, so a bad name throws
 * PathError before any path is returned. The listings read entries through file_names, keep the
 * names that the recognisers in logfile_names accept, and return their numbers sorted. A missing
 * folder gives an empty list, not an error. Only CreateLogFileSubfolder, and
 * getLogfilepath_Processed with make_folder, write to disk.
 */
#include "store/logfile_layout.hpp"

#include <algorithm>
#include <charconv>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "core/paths.hpp"
#include "core/syslog.hpp"
#include "store/logfile_names.hpp"

namespace mv::store {
namespace fs = std::filesystem;

// Returns the same view it was given, so the result lives no longer than name. "LOG05" passes,
// while "", "..", "a/b" and "a\\b" throw; the NUL test catches zero bytes that a string_view can
// carry inside it.
std::string_view checked_component(std::string_view name, const char* what) {
  if (name.empty() || name == "." || name == ".." || name.find_first_of("/\\") != std::string_view::npos ||
      name.find('\0') != std::string_view::npos)
    throw PathError(fmt::format("invalid {}: '{}'", what, name));
  return name;
}

namespace {

// Removes only one leading dot, so ".mat" and "mat" both give "mat" and callers may pass either
// form.
std::string drop_dot(std::string_view ext) { return std::string(ext.starts_with('.') ? ext.substr(1) : ext); }

// The format is picked at run time from the FILEFORMAT_ constants, so a format whose fields don't
// fit one integer shows up as fmt::format_error when called, not at compile time.
std::string fmt_num(const char* format, std::int64_t n) { return fmt::format(fmt::runtime(format), n); }

// Plain file names of a folder; nullopt (with a console note) when the folder is missing.
std::optional<std::vector<std::string>> file_names(const std::string& folder) {
  std::error_code ec;
  fs::directory_iterator it(path_normalize(folder), ec);
  // Any error opening the folder ends here, not only absence, and each gives nullopt with the same
  // note.
  if (ec) {
    cprint(fmt::format("Folder not found: {}", folder));
    return std::nullopt;
  }
  std::vector<std::string> names;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    // An error while stepping stops the listing and returns the names gathered so far, not
    // nullopt.
    if (ec) break;
    std::error_code ec2;
    // Sub folders, and entries whose status can't be read (ec2 set), are skipped.
    if (it->is_regular_file(ec2)) names.push_back(it->path().filename().string());
  }
  return names;
}

// A name must pass accept, and then number must yield a value, or it is dropped. The result is
// ascending and keeps duplicates: LOG3.qdl and LOG03.TXT both add 3.
template <typename Pred, typename Num>
std::vector<std::int64_t> numbers_of(const std::string& folder, Pred accept, Num number) {
  std::vector<std::int64_t> out;
  auto names = file_names(folder);
  if (!names) return out;
  for (const auto& n : *names)
    if (accept(n))
      if (auto v = number(n)) out.push_back(*v);
  std::sort(out.begin(), out.end());
  return out;
}

}  // namespace

std::string logfiles_root(const std::string& path_logfiles) {
  return path_logfiles.empty() ? PATH().DIR_LOGFILES : path_logfiles;
}

// With root R and date string D this gives R/D; a D that holds a separator throws PathError.
std::string getLogfilefolder(std::string_view datestring, const std::string& path_logfiles) {
  return path_join({logfiles_root(path_logfiles), checked_component(datestring, "date string")});
}

// 5 gives LOG05 and 123 gives LOG123; the width is a minimum and never cuts digits.
std::string getLogfileSubfolderName(std::int64_t lognum) { return fmt_num(FOLDERFORMAT_LOGFILE, lognum); }

// A number becomes an LOG05-style name; a text is used as the folder name itself once it passes
// the component check.
std::string getLogfileSubfolder(std::string_view datestring, const LogNum& lognum, const std::string& path_logfiles) {
  std::string sub = std::holds_alternative<std::int64_t>(lognum)
                        ? getLogfileSubfolderName(std::get<std::int64_t>(lognum))
                        : std::string(checked_component(std::get<std::string>(lognum), "log name"));
  return path_join({getLogfilefolder(datestring, path_logfiles), sub});
}

std::string CreateLogFileSubfolder(std::string_view datestring, const LogNum& lognum,
                                   const std::string& path_logfiles) {
  std::string folder = getLogfileSubfolder(datestring, lognum, path_logfiles);
  // Folders that already exist are not an error; a failure to create throws
  // std::filesystem::filesystem_error.
  fs::create_directories(folder);
  return folder;
}

// The raw log sits directly in the date folder, not in the log's sub folder: 5 gives D/LOG05.qdl.
std::string getLogRAW_Path(std::string_view datestring, std::int64_t lognum, const std::string& path_logfiles) {
  return path_join({getLogfilefolder(datestring, path_logfiles), fmt_num(FILEFORMAT_LOGFILE_RAW, lognum)});
}

std::string getLogfilepath_Converted(std::string_view datestring, const LogNum& lognum, std::string_view postfix,
                                     const std::string& path_logfiles) {
  std::string name;
  // There are three cases. A text is the whole file name, with no .mat added. A number without
  // postfix gives LOG05.mat. With postfix "out" it gives LOG05_out.mat, and the postfix is checked
  // on its own.
  if (auto* text = std::get_if<std::string>(&lognum)) name = checked_component(*text, "log name");
  else if (postfix.empty()) name = fmt_num(FILEFORMAT_LOGFILE, std::get<std::int64_t>(lognum));
  else
    name = fmt::format(fmt::runtime(FILEFORMAT_LOGFILE_POSTFIX), std::get<std::int64_t>(lognum),
                       checked_component(postfix, "postfix"));
  return path_join({getLogfilefolder(datestring, path_logfiles), name});
}

std::string getLogfilepath(std::string_view datestring, std::int64_t lognum, std::string_view extension,
                           const std::string& path_logfiles) {
  // ".vbo" and "vbo" both give LOG07.vbo. Checking the whole name rejects separators that could
  // arrive through the extension.
  std::string name = fmt::format(fmt::runtime(FILEFORMAT_LOGFILE_EXT), lognum, drop_dot(extension));
  return path_join({getLogfilefolder(datestring, path_logfiles), checked_component(name, "file name")});
}

std::string getLogfilepath_Processed(std::string_view datestring, const LogNum& lognum, std::string_view extension,
                                     std::string_view postfix, bool make_folder, const std::string& path_logfiles) {
  // With make_folder the sub folder is created before the file name is checked, so a PathError
  // from the name still leaves the folder on disk.
  std::string folder = make_folder ? CreateLogFileSubfolder(datestring, lognum, path_logfiles)
                                   : getLogfileSubfolder(datestring, lognum, path_logfiles);
  std::string ext = drop_dot(extension);
  // Number 5 with the defaults gives LOG05/LOG05_out.mat. Text "run" gives run/out.mat, with the
  // postfix standing alone as the base name.
  std::string name =
      std::holds_alternative<std::int64_t>(lognum)
          ? fmt::format(fmt::runtime(FILEFORMAT_LOGFILE_POSTFIX_EXT), std::get<std::int64_t>(lognum), postfix, ext)
          : fmt::format("{}.{}", postfix, ext);
  return path_join({folder, checked_component(name, "file name")});
}

std::string getEventLogRaw_Path(std::string_view datestring, std::int64_t eventnum, const std::string& path_logfiles) {
  return path_join({getLogfilefolder(datestring, path_logfiles), fmt_num(FILEFORMAT_EVENTLOG_RAW, eventnum)});
}

std::string getEventLog_Path(std::string_view datestring, std::int64_t eventnum, const std::string& path_logfiles) {
  return path_join({getLogfilefolder(datestring, path_logfiles), fmt_num(FILEFORMAT_EVENTLOG, eventnum)});
}

// Same EventLog03.mat name as getEventLog_Path, but inside the log's sub folder instead of the
// date folder.
std::string getEventLogOut_Path(std::string_view datestring, const LogNum& lognum, std::int64_t eventnum,
                                const std::string& path_logfiles) {
  return path_join({getLogfileSubfolder(datestring, lognum, path_logfiles), fmt_num(FILEFORMAT_EVENTLOG, eventnum)});
}

std::string getLogfilefolder_content(std::string_view datestring, const std::string& path_logfiles) {
  return path_join({getLogfilefolder(datestring, path_logfiles), FILENAME_CONTENT});
}

std::string getFilename_DataLap(std::string_view datestring, const LogNum& lognum, std::int64_t lapnum,
                                const std::string& path_logfiles) {
  // A text log name is not checked here, but getLogfileSubfolder below checks it and the date
  // string before a path is returned. Date D, log 5 and lap 3 give LOG05/LapDataD_05_03.mat.
  std::string num = std::holds_alternative<std::int64_t>(lognum) ? fmt::format("{:02}", std::get<std::int64_t>(lognum))
                                                                 : std::get<std::string>(lognum);
  std::string name = fmt::format("LapData{}_{}_{:02}.mat", datestring, num, lapnum);
  return path_join({getLogfileSubfolder(datestring, lognum, path_logfiles), name});
}

// Takes only the immediate parent's name: for a file inside a log sub folder this is LOG05, not
// the date string.
std::string getDateString_byPath(std::string_view filepath) {
  return fs::path(path_normalize(filepath)).parent_path().filename().string();
}

std::vector<std::string> getAllDatestrings(const std::string& path_logfiles) {
  std::vector<std::string> out;
  std::error_code ec;
  fs::directory_iterator it(path_normalize(logfiles_root(path_logfiles)), ec);
  // Unlike file_names, a missing root gives an empty list without a console note.
  if (ec) return out;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::error_code ec2;
    std::string name = it->path().filename().string();
    // Plain files, and folders whose names fail isValidDatestring, are skipped. The order is the
    // directory's own, unsorted.
    if (it->is_directory(ec2) && isValidDatestring(name)) out.push_back(name);
  }
  return out;
}

std::vector<std::int64_t> getAllLogNumRaw_byPath(const std::string& folder) {
  // getLogfileNum reads .qdl, .TXT and .mat numbers alike, so the accept predicate alone decides
  // which form is listed.
  return numbers_of(
      folder, [](const std::string& n) { return isDataLogfileRAW(n); },
      [](const std::string& n) { return getLogfileNum(n); });
}

std::vector<std::int64_t> getAllLogRAWNum(std::string_view datestring, const std::string& path_logfiles) {
  return getAllLogNumRaw_byPath(getLogfilefolder(datestring, path_logfiles));
}

std::vector<std::int64_t> getAllLogfileNum_byPath(const std::string& folder) {
  return numbers_of(
      folder, [](const std::string& n) { return isDataLogfile(n); },
      [](const std::string& n) { return getLogfileNum(n); });
}

std::vector<std::int64_t> getAllLogfileNum(std::string_view datestring, const std::string& path_logfiles) {
  return getAllLogfileNum_byPath(getLogfilefolder(datestring, path_logfiles));
}

std::vector<std::int64_t> getAllEventLogNum_byPath(const std::string& folder, bool raw) {
  // raw picks .qel/.TXT, otherwise .mat; getEventfileNum accepts all three, so accept alone
  // decides.
  auto accept = [raw](const std::string& n) { return raw ? isEventlogfileRAW(n) : isEventLogfile(n); };
  return numbers_of(folder, accept, [](const std::string& n) { return getEventfileNum(n); });
}

std::vector<std::int64_t> getAllEventfileNum(std::string_view datestring, bool raw, const std::string& path_logfiles) {
  return getAllEventLogNum_byPath(getLogfilefolder(datestring, path_logfiles), raw);
}

std::vector<std::int64_t> getAllProcessSubParam(std::string_view datestring, const LogNum& lognum,
                                                const std::string& path_logfiles) {
  auto sub_number = [](const std::string& n) -> std::optional<std::int64_t> {
    constexpr std::string_view pre = "process_param_", post = ".json";
    // The length test keeps k non-empty, so process_param_.json and the plain process_param.json
    // are both left out.
    if (!n.starts_with(pre) || !n.ends_with(post) || n.size() <= pre.size() + post.size()) return std::nullopt;
    std::string_view k(n.data() + pre.size(), n.size() - pre.size() - post.size());
    std::int64_t v = 0;
    // from_chars accepts a leading minus, so process_param_-1.json yields -1. It must also consume
    // all of k, so process_param_2a.json is dropped.
    auto [p, ec] = std::from_chars(k.data(), k.data() + k.size(), v);
    if (ec != std::errc() || p != k.data() + k.size()) return std::nullopt;
    return v;
  };
  // The accept lambda parses each name once, and sub_number parses it again to take the value.
  return numbers_of(
      getLogfileSubfolder(datestring, lognum, path_logfiles),
      [&](const std::string& n) { return sub_number(n).has_value(); }, sub_number);
}

std::optional<std::int64_t> getLatestLogfileNum(std::string_view datestring, const std::string& path_logfiles) {
  // Only raw numbers count: a date folder holding only converted LOGnn.mat files gives nullopt.
  auto nums = getAllLogRAWNum(datestring, path_logfiles);
  if (nums.empty()) return std::nullopt;
  return nums.back();
}

bool Logfile_exists(std::string_view datestring, std::int64_t lognum, bool require_raw, bool require_converted,
                    const std::string& path_logfiles) {
  // exists reports false on error and ec is never read, so unreadable paths count as absent.
  std::error_code ec;
  bool raw = fs::exists(getLogRAW_Path(datestring, lognum, path_logfiles), ec);
  // The empty postfix selects the plain LOG05.mat.
  bool conv = fs::exists(getLogfilepath_Converted(datestring, lognum, {}, path_logfiles), ec);
  // Example: with only the raw file present, no requirements give true and require_converted gives
  // false. With neither file present the result is false whatever the flags.
  if ((require_raw && !raw) || (require_converted && !conv)) return false;
  return raw || conv;
}

}  // namespace mv::store
