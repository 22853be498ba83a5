// Cutting the event log of a data log's time span into the log's sub folder.
#include "convert/eventlog_extract.hpp"

#include <filesystem>

#include <fmt/format.h>

#include "convert/eventlog_convert.hpp"
#include "convert/eventlog_lookup.hpp"
#include "core/syslog.hpp"
#include "data/crop_split.hpp"
#include "data/data_queries.hpp"
#include "store/datafile.hpp"
#include "store/logfile_layout.hpp"

namespace mv::convert {

namespace fs = std::filesystem;

namespace {
// The steps run in this order: create the sub folder, pick the event log, make sure its ".mat"
// exists, get the time span, cut, and store. Exceptions are left to the public overloads.
bool extract_one(std::string_view datestring, std::int64_t lognum, std::optional<std::int64_t> eventnum,
                 const std::string& root, data::TimeRange span = {},
                 std::string_view prefix = "ExtractEventlog_forLog: ") {
  // The sub folder is created before any check, so it exists even when the extraction later fails.
  store::CreateLogFileSubfolder(datestring, lognum, root);
  const std::string folder = store::getLogfilefolder(datestring, root);
  if (!eventnum) {
    const std::vector<std::int64_t> found = getEventLogNum_byLognum({lognum}, folder);
    // Without an explicit number, exactly one event log must name the data log. None, or more than
    // one, counts as failure.
    if (found.size() != 1) {
      LogW(fmt::format("{}Error Eventlog not found", prefix));
      return false;
    }
    eventnum = found.front();
  }
  const std::string converted = store::getEventLog_Path(datestring, *eventnum, root);
  std::error_code ec;
  // An existing converted ".mat" is reused as it is. Only when it is missing is the raw file
  // located and converted.
  if (!fs::exists(converted, ec)) {
    const std::string raw = eventlog_raw_path_existing(folder, *eventnum);
    if (raw.empty() || !ConvertEventLog_byPath(raw)) {
      LogW(fmt::format("{}Eventlog could not be converted: {}", prefix,
                       raw.empty() ? store::getEventLogRaw_Path(datestring, *eventnum, root) : raw));
      return false;
    }
  }
  const data::Type_Data events = store::load_mat(converted);
  // If either end of the span is missing, the whole span is replaced by the start and end of the
  // log's own loaded data, so a half-given span from the caller is discarded.
  if (!span.first || !span.second) span = data::Data_getTimeStartEnd(store::LoadData(datestring, lognum, true, root));
  const auto [t_start, t_end] = span;
  // Both ends must be known and must differ. A log whose data starts and ends at 12.5 s is
  // rejected rather than cut to nothing.
  if (!t_start || !t_end || *t_start == *t_end) {
    LogW(fmt::format("{}log {} has no time span", prefix, lognum));
    return false;
  }
  LogD(fmt::format("{}Split(t_start={}, t_end={})", prefix, *t_start, *t_end));
  data::DataSplit split = data::Data_Split(events, *t_start, *t_end, false, true);
  store::StoreToPathOptions so;
  so.alphabetic = true;
  // Only the after part of the split is stored, under the log's event-log output path.
  store::StoreData_toPath(split.after, store::getEventLogOut_Path(datestring, lognum, *eventnum, root), so);
  Log(fmt::format("{}Eventlog extracted", prefix));
  return true;
}
}  // namespace

bool ExtractEventlog_forLog(std::string_view datestring, const std::vector<std::int64_t>& lognums,
                            std::optional<std::int64_t> eventnum, const std::string& path_logfiles) {
  bool ok = true;
  for (std::int64_t lognum : lognums) {
    try {
      // Each log has its own try block, so an exception for one log is logged and the remaining
      // logs are still processed.
      ok = extract_one(datestring, lognum, eventnum, path_logfiles) && ok;
    } catch (const std::exception& e) {  // unreadable data set, bad date string, full disk
      LogE(fmt::format("ExtractEventlog_forLog: log {}: {}", lognum, e.what()));
      ok = false;
    }
  }
  return ok;
}

bool ExtractEventlog_forLog(std::string_view datestring, std::int64_t lognum, std::optional<std::int64_t> eventnum,
                            const std::string& path_logfiles, const data::TimeRange& time_span,
                            std::string_view log_prefix) {
  try {
    // The caller's span and prefix go through unchanged, and any exception becomes a logged false.
    return extract_one(datestring, lognum, eventnum, path_logfiles, time_span, log_prefix);
  } catch (const std::exception& e) {
    LogE(fmt::format("{}log {}: {}", log_prefix, lognum, e.what()));
    return false;
  }
}

}  // namespace mv::convert
