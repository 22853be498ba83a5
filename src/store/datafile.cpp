/*
 * Reads and writes data sets as MAT-files under the logfiles tree. Storing first settles the group
 * order: known channel groups first, alphabetic, or as given. StoreData_toPath also sorts each
 * group's traces and shortens trace names to 30 characters before handing the groups to the MAT
 * writer. The log-based calls derive the path from the date string and log number through the
 * logfile_names helpers. Loading checks that the file exists and gives an empty set or nothing
 * when it does not; LoadData and its Converted and Processed variants also run LogData_Fix on the
 * result.
 */
#include "store/datafile.hpp"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <fmt/format.h>

#include "core/paths.hpp"
#include "core/syslog.hpp"
#include "data/data_edit.hpp"
#include "formats/mat_dataset.hpp"
#include "store/logdata_fix.hpp"
#include "store/logfile_names.hpp"

namespace mv::store {
namespace fs = std::filesystem;
using data::Type_Data;
using data::Type_Group;

namespace {

constexpr std::size_t SHORT_TRACE_NAME = 30;

constexpr std::string_view LOGFILE_GROUP_ORDER[] = {
    "Basic_Navigation", "GPS_Position", "GPS_Speed",   "Gyroscope",  "Accelerometer", "Magnetometer", "GPS_Heading",
    "GPS_Altitude",     "GPS_Time",     "GPS_Date",    "GPS_Fix",    "GPS_Dynamics",  "INS",          "VDY",
    "VDY_Ref",          "Battery_Data", "Temperature", "DEBUG_W0",   "DEBUG_W1",      "DEBUG_X",      "DEBUG_Y",
    "DEBUG_Z",          "DMC_Motor",    "DMC_Status",  "HV_Battery", "BMS_L_Status",  "BMS_R_Status", "BMS_L_Status2",
    "BMS_R_Status2",    "BMS_L_Cell",   "BMS_R_Cell",  "BMS_Temp"};

// The extension is added only when missing, so "LOG01" and "LOG01.mat" give the same normalized
// path.
std::string with_mat(std::string name) {
  if (!name.ends_with(".mat")) name += ".mat";
  return path_normalize(name);
}

// The first n bytes of a name, not cutting a UTF-8 character.
std::string utf8_prefix(const std::string& s, std::size_t n) {
  // A UTF-8 continuation byte has the bit pattern 10xxxxxx, and stepping back while byte n is one
  // keeps a multi-byte character whole. For example, a two-byte character at bytes 29-30 is
  // dropped and 29 bytes remain.
  if (s.size() <= n) return s;
  while (n > 0 && (static_cast<unsigned char>(s[n]) & 0xC0) == 0x80) --n;
  return s.substr(0, n);
}

// Moves every trace named longer than 30 characters to its first 30 characters, at the end.
void shorten_trace_names(Type_Group& g) {
  // A trace that already holds the short name is erased first, which leaves the rename a free
  // slot; that trace is replaced.
  for (const auto& name : g.keys()) {
    if (name.size() <= SHORT_TRACE_NAME) continue;
    std::string short_name = utf8_prefix(name, SHORT_TRACE_NAME);
    g.erase(short_name);
    g.rename(name, short_name);
  }
}

void sort_all_traces(Type_Data& d) {
  for (const auto& name : d.keys()) data::Group_sortTraces(d, name);
}

bool file_exists(const std::string& p) {
  std::error_code ec;
  return fs::is_regular_file(p, ec);
}

}  // namespace

void store_mat(const Type_Data& Data, std::string filename) {
  filename = with_mat(std::move(filename));
  cprint(fmt::format("file storing: {}", filename));
  formats::mat_write_dataset(filename, Data);
}

Type_Data load_mat(std::string filename) {
  filename = with_mat(std::move(filename));
  if (!file_exists(filename)) {
    cprint(fmt::format("load_mat: file not found {}", filename));
    return {};
  }
  cprint(fmt::format("file loading: {}", filename));
  return formats::mat_read_dataset(filename);
}

Type_Data sortData_Alphabetic(const Type_Data& Data) {
  Type_Data out = Data;
  out.sort_by_name([](const std::string& a, const std::string& b) { return a < b; });
  sort_all_traces(out);
  return out;
}

// Known groups come in the order of LOGFILE_GROUP_ORDER, then every other group in the data set's
// own order. The find keeps a known group from appearing twice.
std::vector<std::string> sortData_Logfile_names(const Type_Data& Data) {
  std::vector<std::string> names;
  for (auto g : LOGFILE_GROUP_ORDER)
    if (Data.contains(g)) names.emplace_back(g);
  for (const auto& [name, group] : Data)
    if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
  return names;
}

Type_Data sortData_Logfile(Type_Data Data) {
  Type_Data out;
  // Every name comes from Data itself, so find never misses. The groups are moved out of the
  // by-value copy rather than copied again.
  for (const auto& name : sortData_Logfile_names(Data)) out.set(name, std::move(*Data.find(name)));
  return out;
}

void StoreData_toPath(Type_Data& Data, const std::string& filename, const StoreToPathOptions& opt) {
  // This sorting runs on the caller's data even when an alphabetic copy is what gets written.
  sort_all_traces(Data);  // (1) in place
  std::string path = opt.folder.empty() ? path_normalize(filename) : path_join({opt.folder, filename});
  if (opt.make_folder) {
    fs::path parent = fs::path(path).parent_path();
    if (!parent.empty()) fs::create_directories(parent);
  }
  // The alphabetic order works on copies; otherwise the caller's groups are written (and their
  // long trace names shortened) in place, only the group order being the requested one.
  Type_Data sorted;
  Type_Data* work = &Data;
  if (opt.alphabetic) {
    sorted = sortData_Alphabetic(Data);
    work = &sorted;
  }
  // Without logfile_order the groups keep the order of the working set, either alphabetic or as
  // given.
  std::vector<std::string> order = opt.logfile_order ? sortData_Logfile_names(*work) : work->keys();
  std::vector<formats::MatGroupRef> groups;
  for (const auto& name : order) {
    // The names come from work's own keys, so g is never null.
    Type_Group* g = work->find(name);
    shorten_trace_names(*g);
    groups.emplace_back(name, g);
  }
  path = with_mat(path);
  cprint(fmt::format("file storing: {}", path));
  formats::mat_write_dataset(path, groups);
}

std::string StoreData(const Type_Data& Data, std::string_view datestring, const LogNum& lognum,
                      const StoreDataOptions& opt) {
  std::string path;
  // A numeric log takes the converted file's name (with the postfix) but places it in the sub
  // folder or the date folder, as into_subfolder says.
  if (std::holds_alternative<std::int64_t>(lognum)) {
    std::string folder = opt.into_subfolder ? getLogfileSubfolder(datestring, lognum, opt.path_logfiles)
                                            : getLogfilefolder(datestring, opt.path_logfiles);
    std::string name =
        fs::path(getLogfilepath_Converted(datestring, lognum, opt.postfix, opt.path_logfiles)).filename().string();
    path = path_join({folder, name});
  } else if (opt.postfix.empty()) {
    path = getLogfilepath_Converted(datestring, lognum, {}, opt.path_logfiles);  // the text in the date folder
  } else {
    // A text log with a postfix is stored as that postfix inside the log's sub folder. The postfix
    // must be a single path component.
    path = path_join({getLogfileSubfolder(datestring, lognum, opt.path_logfiles),
                      checked_component(opt.postfix, "postfix")});  // text/postfix
  }
  fs::create_directories(fs::path(path).parent_path());
  // With neither order requested, the caller's set is written without a copy.
  if (!opt.logfile_order && !opt.alphabetic) {
    store_mat(Data, path);
  } else {
    Type_Data out = opt.logfile_order ? sortData_Logfile(Data) : Data;
    // The alphabetic sort runs after the logfile order and reorders all groups by name, so with
    // both flags set the file ends up alphabetic.
    if (opt.alphabetic) out = sortData_Alphabetic(out);
    store_mat(out, path);
  }
  return with_mat(path);
}

Type_Data LoadData_byPath(const std::string& path) { return load_mat(path); }

Type_Data LoadData(std::string_view datestring, const LogNum& lognum, bool use_unprocessed,
                   const std::string& path_logfiles) {
  std::string filename;
  // A text log reads the converted file with .mat. A numeric log reads the processed file unless
  // use_unprocessed asks for the converted one.
  if (!std::holds_alternative<std::int64_t>(lognum))
    filename = with_mat(getLogfilepath_Converted(datestring, lognum, {}, path_logfiles));
  else if (use_unprocessed) filename = getLogfilepath_Converted(datestring, lognum, {}, path_logfiles);
  else filename = getLogfilepath_Processed(datestring, lognum, "mat", "out", false, path_logfiles);
  if (!file_exists(filename)) {
    cprint(fmt::format("LoadData: Logfile '{}' not found", filename));
    return {};
  }
  Type_Data d = load_mat(filename);
  // The repair's flag is set only for processed data.
  LogData_Fix(d, !use_unprocessed);
  return d;
}

std::optional<Type_Data> LoadData_Converted(std::string_view datestring, std::int64_t lognum) {
  std::string filename = getLogfilepath_Converted(datestring, lognum);
  if (!file_exists(filename)) return std::nullopt;
  Type_Data d = load_mat(filename);
  LogData_Fix(d, false);
  return d;
}

std::optional<Type_Data> LoadData_Processed(std::string_view datestring, std::int64_t lognum) {
  std::string filename = getLogfilepath_Processed(datestring, lognum);
  if (!file_exists(filename)) return std::nullopt;
  Type_Data d = load_mat(filename);
  LogData_Fix(d, true);
  return d;
}

Type_Data LoadEventData(std::string_view datestring, std::int64_t eventnum, bool use_unprocessed,
                        std::optional<LogNum> lognum, const std::string& path_logfiles) {
  // A negative event number gives an empty set without touching the disk.
  if (eventnum < 0) return {};
  // Without a log number, the day's event log is read even when use_unprocessed is false.
  std::string filename = use_unprocessed || !lognum ? getEventLog_Path(datestring, eventnum, path_logfiles)
                                                    : getEventLogOut_Path(datestring, *lognum, eventnum, path_logfiles);
  if (!file_exists(filename)) {
    cprint(fmt::format("LoadEventData: Logfile '{}' not found", filename));
    return {};
  }
  return load_mat(filename);
}

std::optional<Type_Data> LoadLapData(std::string_view datestring, std::int64_t lognum, std::int64_t lapnum,
                                     const std::string& path_logfiles) {
  // {:02} pads to at least two digits, so log 3, lap 7 gives "LapData<datestring>_Log03_Lap07",
  // and lap 123 gives "Lap123".
  const std::string key = fmt::format("LapData{}_Log{:02}_Lap{:02}", datestring, lognum, lapnum);
  std::string folder = getLogfileSubfolder(datestring, lognum, path_logfiles);
  std::error_code ec;
  fs::directory_iterator it(folder, ec);
  // A missing or unreadable folder gives nothing, and an error while iterating ends the search the
  // same way.
  if (ec) return std::nullopt;
  for (; it != fs::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    std::string name = it->path().filename().string();
    std::size_t at = name.find(key);
    // The lap key followed, anywhere after it, by ".mat".
    if (at != std::string::npos && name.find(".mat", at + key.size()) != std::string::npos)
      return load_mat(it->path().string());
  }
  return std::nullopt;
}

}  // namespace mv::store
