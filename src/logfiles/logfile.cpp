/*
 * Implements LogFile, which finds one log's raw, converted, processed, event and CAN files under
 * the logfiles root, loads them into shared data sets, describes them and works on them. Paths are
 * worked out again on each call. The event-log paths depend on the event number held in the
 * parameter file, which the constructor loads. The load_* methods fill five cached slots through
 * load_into, and the description methods read those slots, so get_info loads the converted and
 * event sets first. process, convert, extract_eventlog and delete_ work on files directly and
 * leave the slots as they are.
 */
#include "logfiles/logfile.hpp"

#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <stdexcept>

#include <fmt/format.h>

#include "convert/eventlog_extract.hpp"
#include "convert/logfile_reader.hpp"
#include "core/json.hpp"
#include "core/num_cast.hpp"
#include "core/paths.hpp"
#include "core/syslog.hpp"
#include "data/data_join.hpp"
#include "data/data_queries.hpp"
#include "processing/process_driver.hpp"
#include "store/datafile.hpp"
#include "store/file_help.hpp"
#include "store/logdata_fix.hpp"
#include "store/logfile_layout.hpp"
#include "store/logfile_names.hpp"
#include "store/process_param.hpp"

namespace mv::logfiles {

namespace fs = std::filesystem;

namespace {

// An empty path counts as missing, so the empty strings the event-path getters return without an
// event number read as absent files; filesystem errors also read as missing.
bool file_exists(const std::string& path) {
  std::error_code ec;
  return !path.empty() && fs::is_regular_file(path, ec);
}

// The file, or the old-format one beside it when only that exists.
std::string with_old_fallback(std::string path, const std::string& old_path) {
  // The new path is returned whenever it exists, and also when neither exists, so callers still
  // get the current name to report or create.
  if (!file_exists(path) && file_exists(old_path)) return old_path;
  return path;
}

// A null data pointer or a missing group gives nullptr rather than an error.
const data::Type_Trace* find_trace(const DataPtr& d, std::string_view group, std::string_view trace) {
  if (!d) return nullptr;
  const data::Type_Group* g = d->find(group);
  return g ? g->find(trace) : nullptr;
}

// Sample `index` (0 = first, -1 = last) of each trace of the group as numbers; nullopt when the
// group, a trace or the sample is missing.
std::optional<std::vector<double>> group_sample(const DataPtr& d, std::string_view group,
                                                std::initializer_list<std::string_view> traces, int index) {
  std::vector<double> out;
  for (std::string_view name : traces) {
    const data::Type_Trace* t = find_trace(d, group, name);
    if (!t || t->empty()) return std::nullopt;
    // Any negative index selects the last sample, size()-1; a non-negative one is used as given.
    out.push_back(t->number(index < 0 ? t->size() - 1 : static_cast<std::size_t>(index)));
  }
  return out;
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d) {
  // Moving January and February into the previous year puts the leap day at the end of the counted
  // year. Example for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080, and
  // 4*146097+135080-719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const unsigned yoe = static_cast<unsigned>(y - era * 400);
  // doy counts days from 1 March: month 3 gives 0, while month 1 is mapped to 10 and gives
  // (153*10+2)/5 = 306.
  const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

// Milliseconds since 1970 (UTC) of GPS date and time fields; null for an impossible date.
Value gps_fields_to_ms(const std::vector<double>& date, const std::vector<double>& time) {
  for (double v : date)
    if (!std::isfinite(v)) return {};
  for (double v : time)
    if (!std::isfinite(v)) return {};
  const double day = date[0], month = date[1];
  double year = date[2];
  // Two-digit GPS years are read as 20xx, so 23 becomes 2023, while 1999 stays as it is.
  if (year < 1900) year += 2000;
  // A fractional date field rejects the sample instead of being rounded.
  if (day != std::floor(day) || month != std::floor(month) || year != std::floor(year)) return {};
  if (month < 1 || month > 12 || day < 1 || day > 31 || year < 1 || year > 9999) return {};
  const auto ymd = std::chrono::year_month_day(std::chrono::year(static_cast<int>(year)),
                                               std::chrono::month(static_cast<unsigned>(month)),
                                               std::chrono::day(static_cast<unsigned>(day)));
  // ok() catches days too large for their month, such as 31 April or 29 February in a non-leap
  // year, which the range test above lets through.
  if (!ymd.ok()) return {};
  const double hour = time[0], minute = time[1], second = time[2];
  // Seconds are allowed up to just below 61, which leaves room for a leap second.
  if (hour < 0 || hour >= 24 || minute < 0 || minute >= 60 || second < 0 || second >= 61) return {};
  const double days = static_cast<double>(
      days_from_civil(static_cast<std::int64_t>(year), static_cast<unsigned>(month), static_cast<unsigned>(day)));
  // Hours and minutes are floored but seconds keep their fraction. Example: 15.06.23 12:30:05.5
  // gives days 19523 and ((19523*24+12)*60+30)*60000+5500 ms, rounded to the nearest millisecond.
  const double ms = ((days * 24 + std::floor(hour)) * 60 + std::floor(minute)) * 60000 + second * 1000;
  return static_cast<std::int64_t>(std::llround(ms));
}

// Truncates toward zero before padding, so 7.9 gives "07".
std::string two_digits(double v) { return fmt::format("{:02}", static_cast<long long>(std::trunc(v))); }

// The hour, minute and second at index as HH:MM:SS; null when GPS_Time or one of its traces is
// missing or a field is not a whole number.
Value clock_text(const DataPtr& d, int index) {
  auto t = group_sample(d, "GPS_Time", {"Hour", "Minutes", "Seconds"}, index);
  if (!t) return {};
  for (double v : *t)
    if (!checked_int<long long>(v)) return {};  // not a clock field
  return fmt::format("{}:{}:{}", two_digits((*t)[0]), two_digits((*t)[1]), two_digits((*t)[2]));
}

}  // namespace

std::string duration_string(double seconds) {
  // Non-finite, zero or negative input gives 00:00:00. Example: 3725.9 s truncates to 3725 and
  // prints 01:02:05, and 90061 s prints 25:01:01.
  const auto total = static_cast<long long>(std::isfinite(seconds) && seconds > 0 ? std::trunc(seconds) : 0);
  return fmt::format("{:02}:{:02}:{:02}", total / 3600, total / 60 % 60, total % 60);
}

LogFile::LogFile(std::string datestring, std::int64_t lognum, std::optional<std::int64_t> subnum,
                 const std::string& path_logfiles)
    : datestring_(std::move(datestring)),
      lognum_(lognum),
      subnum_(subnum),
      root_(store::logfiles_root(path_logfiles)),
      process_param_(datestring_, lognum_, subnum_, root_) {
  // The date string is checked as a path component before the parameter file is read.
  store::checked_component(datestring_, "date string");
  try {
    process_param_.load();
  } catch (const std::exception& e) {  // a damaged parameter file must not hide the log
    LogW(fmt::format("{}{}", prefix(), e.what()));
  }
}

std::string LogFile::prefix() const { return fmt::format("[Logfile {} #{}] ", datestring_, lognum_); }

// ---- file locations ----

std::string LogFile::getFilepathRAW() const {
  const std::string folder = store::getLogfilefolder(datestring_, root_);
  // The current raw name is preferred; the old raw name in the same date folder is used only when
  // it alone exists.
  return with_old_fallback(store::getLogRAW_Path(datestring_, lognum_, root_),
                           path_join({folder, fmt::format(store::FILEFORMAT_LOGFILE_RAW_OLD, lognum_)}));
}
std::string LogFile::getFilepath() const { return store::getLogfilepath_Converted(datestring_, lognum_, {}, root_); }
std::string LogFile::getFilepathOut() const {
  return store::getLogfilepath_Processed(datestring_, lognum_, "mat", "out", false, root_);
}
std::string LogFile::getFolderOut() const { return store::getLogfileSubfolder(datestring_, lognum_, root_); }

std::optional<std::int64_t> LogFile::getEventLognum() {
  Value v;
  try {
    v = process_param_.get_event_num();
  } catch (const std::exception& e) {
    LogW(fmt::format("{}{}", prefix(), e.what()));
  }
  if (v.is_int()) return v.as_int();
  if (v.is_double() && std::isfinite(v.as_double()) && v.as_double() == std::trunc(v.as_double()) &&
      std::fabs(v.as_double()) < 1e15)
    return static_cast<std::int64_t>(v.as_double());
  return std::nullopt;
}

std::string LogFile::getFilepathEventRaw() {
  const auto e = getEventLognum();
  // Without an event number all three event paths are empty strings, which file_exists treats as
  // missing.
  if (!e) return {};
  const std::string folder = store::getLogfilefolder(datestring_, root_);
  return with_old_fallback(store::getEventLogRaw_Path(datestring_, *e, root_),
                           path_join({folder, fmt::format(store::FILEFORMAT_EVENTLOG_RAW_OLD, *e)}));
}
std::string LogFile::getFilepathEvent() {
  const auto e = getEventLognum();
  return e ? store::getEventLog_Path(datestring_, *e, root_) : std::string{};
}
std::string LogFile::getFilepathEventOut() {
  const auto e = getEventLognum();
  return e ? store::getEventLogOut_Path(datestring_, lognum_, *e, root_) : std::string{};
}
std::string LogFile::getFilepathCanRaw() const {
  return path_join(
      {store::getLogfilefolder(datestring_, root_), fmt::format(store::FILEFORMAT_LOGFILE_RAW_CAN, lognum_)});
}
std::string LogFile::getFilepathCan() const {
  return path_join({store::getLogfilefolder(datestring_, root_), fmt::format(store::FILEFORMAT_LOGFILE_CAN, lognum_)});
}

// Only the raw, converted and processed files count; a log with nothing but CAN or event files
// reads as absent.
bool LogFile::exits() const {
  return file_exists(getFilepathRAW()) || file_exists(getFilepath()) || file_exists(getFilepathOut());
}

std::uint64_t LogFile::get_filesize_raw() const {
  std::error_code ec;
  const auto size = fs::file_size(getFilepathRAW(), ec);
  // A missing raw file gives size 0 rather than an error.
  return ec ? 0 : size;
}

// ---- loading ----

bool LogFile::load_into(DataPtr& slot, const std::string& path, bool reload, std::optional<bool> repair_processed) {
  // A held, non-empty set is kept unless reload is set; an empty held set is always loaded again.
  if (!reload && slot && !slot->empty()) return true;
  if (!file_exists(path)) return false;
  try {
    data::Type_Data d = store::load_mat(path);
    // repair_processed picks the LogData_Fix mode: false for the converted set, true for the
    // processed one. nullopt skips the repair, as for the event and CAN sets.
    if (repair_processed) store::LogData_Fix(d, *repair_processed);
    slot = std::make_shared<data::Type_Data>(std::move(d));
  } catch (const std::exception& e) {  // damaged or foreign file: report and hold nothing
    LogW(fmt::format("{}cannot load {}: {}", prefix(), path, e.what()));
    // On a failed load the slot keeps whatever it held before.
    return false;
  }
  // A file that loads as an empty set is held but reported as false.
  return !slot->empty();
}

bool LogFile::load_data(bool reload) { return load_into(data_, getFilepath(), reload, false); }
bool LogFile::load_data_out(bool reload) { return load_into(data_out_, getFilepathOut(), reload, true); }
bool LogFile::load_data_event(bool reload) { return load_into(data_event_, getFilepathEvent(), reload, std::nullopt); }
bool LogFile::load_data_event_out(bool reload) {
  return load_into(data_event_out_, getFilepathEventOut(), reload, std::nullopt);
}
bool LogFile::load_data_can(bool reload) { return load_into(data_can_, getFilepathCan(), reload, std::nullopt); }

// The CAN set is not part of load; only load_data_can fills it.
void LogFile::load(bool reload) {
  load_data(reload);
  load_data_out(reload);
  load_data_event(reload);
  load_data_event_out(reload);
}

// ---- description ----

std::optional<double> LogFile::get_duration() const {
  // The converted set is preferred; the processed one is used only when the converted one is
  // missing or empty.
  if (data_ && !data_->empty()) return data::Data_getTotalDuration(*data_);
  if (data_out_ && !data_out_->empty()) return data::Data_getTotalDuration(*data_out_);
  return std::nullopt;
}

// Each key is used as both the group name and the trace name. Without an event set the result is
// an empty string; a loaded set that lacks both traces gives null.
Value LogFile::event_value(const char* key_1, const char* key_2) {
  if (!data_event_) return std::string{};
  for (const char* key : {key_1, key_2}) {
    const data::Type_Trace* t = find_trace(data_event_, key, key);
    if (t && !t->empty()) return t->value(0);
  }
  return {};
}

Dict LogFile::stored_params() {
  try {
    return process_param_.get_meta(false);
  } catch (const std::exception& e) {  // damaged parameter file: described as having none
    LogW(fmt::format("{}{}", prefix(), e.what()));
    return {};
  }
}

Value LogFile::get_device_name() {
  const Dict params = stored_params();
  // A non-null stored value takes precedence over the event log.
  if (const Value* v = params.find("device_name"); v && !v->is_null()) return *v;
  return event_value("cfg.name", "device.name");
}

Value LogFile::get_device_id() {
  const Dict params = stored_params();
  if (const Value* v = params.find("device_id"); v && !v->is_null()) return *v;
  Value v = event_value("cfg.id", "device.id");
  // An empty string, such as event_value returns when no event set is loaded, becomes null.
  return v.is_string() && v.as_string().empty() ? Value{} : v;
}

std::pair<Value, Value> LogFile::get_timestamp_start_end() const {
  if (const data::Type_Trace* t = find_trace(data_out_, "TimeStamp", "UNIX_Timestamp"); t && !t->empty())
    return {t->number(0), t->number(t->size() - 1)};
  const auto at = [&](int index) -> Value {
    auto date = group_sample(data_, "GPS_Date", {"Day", "Month", "Year"}, index);
    auto time = group_sample(data_, "GPS_Time", {"Hour", "Minutes", "Seconds"}, index);
    if (!date || !time) return {};
    return gps_fields_to_ms(*date, *time);
  };
  // Both GPS groups must exist in the converted set; either end can still be null on its own when
  // its sample is missing or invalid.
  if (data_ && data_->contains("GPS_Date") && data_->contains("GPS_Time")) return {at(0), at(-1)};
  return {Value{}, Value{}};
}

Value LogFile::get_date() const {
  // Falls back to the processed set only when the converted pointer is null, not when that set is
  // empty.
  const DataPtr& d = data_ ? data_ : data_out_;
  auto date = group_sample(d, "GPS_Date", {"Day", "Month", "Year"}, 0);
  if (!date) return {};
  for (double v : *date)
    if (!checked_int<long long>(v)) return {};  // not a date field
  // Only the last two year digits are kept and printed after "20", so year 2023 and year 23 both
  // give "15.06.2023".
  const auto year = static_cast<long long>(std::trunc((*date)[2])) % 100;
  return fmt::format("{}.{}.20{:02}", two_digits((*date)[0]), two_digits((*date)[1]), year);
}

Value LogFile::get_time_start() const { return clock_text(data_ ? data_ : data_out_, 0); }
Value LogFile::get_time_end() const { return clock_text(data_ ? data_ : data_out_, -1); }

Dict LogFile::get_info() {
  // Only sets not yet held are loaded; if a load fails, the fields below fall back to null, zero
  // or empty values.
  if (!data_) load_data();
  if (!data_event_) load_data_event();
  const std::uint64_t size = get_filesize_raw();
  const double duration = get_duration().value_or(0.0);
  auto [ts_start, ts_end] = get_timestamp_start_end();
  Dict info;
  info.set("datestring", datestring_);
  info.set("lognum", lognum_);
  info.set("device_name", get_device_name());
  info.set("device_id", get_device_id());
  info.set("size", static_cast<std::int64_t>(size));
  info.set("size_string", store::file_get_filesize_human(size));
  // A non-finite duration is stored as 0, and duration_string maps it to 00:00:00.
  info.set("duration", std::isfinite(duration) ? duration : 0.0);
  info.set("duration_string", duration_string(duration));
  info.set("is_converted", file_exists(getFilepath()));
  info.set("is_processed", file_exists(getFilepathOut()));
  info.set("has_can", file_exists(getFilepathCan()));
  info.set("process_param", stored_params());
  info.set("timestamp_start", std::move(ts_start));
  info.set("timestamp_end", std::move(ts_end));
  info.set("date", get_date());
  info.set("time_start", get_time_start());
  info.set("time_end", get_time_end());
  return info;
}

// ---- work on the log ----

bool LogFile::convert(const FractionProgress& callback_progress) {
  const std::string raw = getFilepathRAW();
  if (!file_exists(raw)) return false;
  // Success means only that ReadLogfile returned a value; the converted file is not loaded into
  // data_.
  return convert::ReadLogfile(raw, callback_progress).has_value();
}

DataPtr LogFile::process(const std::optional<processing::StepList>& steps, const Dict& meta_in,
                         const StepProgress& callback_progress) {
  const std::string path = getFilepath();
  if (!file_exists(path)) return nullptr;
  console_line(fmt::format("{}processing", prefix()));
  store::CreateLogFileSubfolder(datestring_, lognum_, root_);

  // Load errors are logged and leave Data empty, and the check below turns that into nullptr.
  auto Data = std::make_shared<data::Type_Data>();
  try {
    *Data = store::load_mat(path);
  } catch (const std::exception& e) {
    LogW(fmt::format("{}cannot load {}: {}", prefix(), path, e.what()));
  }
  if (Data->empty()) {
    console_line("file load failed");
    return nullptr;
  }
  // Old group names are repaired here too, so the steps find "Gyroscope" in early logs.
  store::LogData_Fix(*Data, false);

  // The stored parameters are the base, and each key of meta_in overrides them; the merged set is
  // saved back only after the output file is written.
  store::Type_Meta meta = process_param_.get_meta(true);
  for (const auto& [key, value] : meta_in) meta.set(key, value);
  store::ProcessParam_Print(meta);

  processing::Process_RunSteps_Tolerant(*Data, meta, steps ? *steps : processing::PROCESS_CFG_DEFAULT,
                                        callback_progress);
  processing::ProcessSortGroupTraces(*Data);
  // The scratch group "tmp" is dropped before storing, so it never reaches the output file.
  Data->erase("tmp");

  store::StoreToPathOptions store_opt;
  store_opt.logfile_order = true;
  store::StoreData_toPath(*Data, getFilepathOut(), store_opt);
  // Process_Log.json in the output folder is overwritten with an empty object on each run.
  json_store_file(fs::path(getFolderOut()) / "Process_Log.json", Value(Dict{}));
  process_param_.set(std::move(meta));
  return Data;
}

bool LogFile::extract_eventlog(std::optional<std::int64_t> eventnum) {
  // A negative event number is treated like none.
  if (eventnum && *eventnum < 0) eventnum.reset();
  data::TimeRange span;
  // The time span comes from the converted set only when it is already held; otherwise span stays
  // default-constructed.
  if (data_ && !data_->empty()) span = data::Data_getTimeStartEnd(*data_);
  return convert::ExtractEventlog_forLog(datestring_, lognum_, eventnum, root_, span, prefix());
}

void LogFile::delete_(bool delete_eventlog) {
  // The event log is added only on request, since other logs of the day may use it; the event
  // output file is never listed here.
  std::vector<std::string> files = {getFilepathRAW(), getFilepath(), getFilepathCanRaw(), getFilepathCan()};
  if (delete_eventlog) {
    files.push_back(getFilepathEventRaw());
    files.push_back(getFilepathEvent());
  }
  for (const std::string& f : files)
    if (file_exists(f)) {
      store::file_delete(f);
      Log(fmt::format("{}deleted {}", prefix(), f));
    }
  std::error_code ec;
  // The whole output folder is removed when it exists.
  if (fs::is_directory(getFolderOut(), ec)) store::folder_delete(getFolderOut());
}

std::optional<store::LogFileData> LogFile::getLogData(bool processed, bool include_eventlog, bool deep_copy) {
  // Uses the held set when it is non-empty, and otherwise loads it.
  const bool held = processed ? load_data_out() : load_data();
  if (!held) return std::nullopt;
  const DataPtr& d = processed ? data_out_ : data_;
  const std::string name = fmt::format("{} #{}", datestring_, lognum_);
  // With the event log, the result is a newly joined set and deep_copy is ignored; when the event
  // output cannot be loaded, the plain set is returned.
  if (include_eventlog && load_data_event_out()) return store::LogFileData(data::Data_Join(*d, *data_event_out_), name);
  return store::LogFileData(d, deep_copy, name);
}

}  // namespace mv::logfiles
