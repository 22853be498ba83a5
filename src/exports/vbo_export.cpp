/*
 * Exports one log as a fixed-layout VBO text file. Convert_to_VBO resolves a negative log number
 * and then calls VBO_Prepare_Data. That loads the converted data set, runs the named preparation
 * steps, rebuilds the timestamp group, adds the event-log satellite count, runs
 * Process_GPS_Pre_Minimal and ends with Process_StandStill_StartEnd. VBO_Resample_Columns then
 * puts each TRACE_SELECTION column on the 0.1 s grid of the "TimeStamp" time and applies its value
 * rule. VBO_Format_File writes the head blocks and one text line per row through
 * VBO_Append_Number. Failures end as log or console lines and an empty result, never as exceptions
 * out of Convert_to_VBO.
 */
#include "exports/vbo_export.hpp"

#include <algorithm>
#include <bit>
#include <charconv>
#include <cmath>
#include <exception>
#include <filesystem>
#include <limits>

#include <fmt/format.h>
#include <fmt/ranges.h>

#include "core/file_io.hpp"
#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "data/trace_access.hpp"
#include "data/trace_smooth.hpp"
#include "geo/constants.hpp"
#include "geo/interpolation.hpp"
#include "geo/signal.hpp"
#include "processing/gps_cleanup.hpp"
#include "processing/gps_geo_ops.hpp"
#include "processing/gps_timestamp.hpp"
#include "processing/process_basic.hpp"
#include "processing/process_eventlog.hpp"
#include "processing/process_step.hpp"
#include "store/datafile.hpp"
#include "store/logfile_layout.hpp"
#include "store/process_param.hpp"

namespace mv::exports {

using data::Type_Data;
using data::Type_Group;

namespace {

// Written for a non-finite clock input, and read for any row past the end of a shorter column,
// which then formats as "nan".
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Upper limit of the satellites column; larger counts are written as this value.
constexpr double kMaxSatellites = 24.0;
constexpr double kGravity = 9.81;             // m/s^2 per g
// Velocity samples above this are zeroed before the distance is integrated; a 120 m/s sample
// becomes 0.
constexpr double kMaxPlausibleSpeed = 100.0;  // m/s; above: receiver glitch
// Milliseconds per day, used to fold a clock time back into one day.
constexpr long long kDayMs = 86400000;

// Steps run on the converted data set before the export's own preparation.
constexpr std::array<std::string_view, 5> kPrepareSteps{"Process_Basic", "Process_Misc", "Process_GPS_Pre",
                                                        "Process_AGM_Pre", "Process_Baro_Pre"};
// Event-log tag loaded for the export; the satellites column of TRACE_SELECTION reads group and
// trace of this same name.
const std::string kSatTag = "gps.sat";

// Fixed lines of the file head; the creation line is part of the format, not the export time.
constexpr std::string_view kFileHead = "File created on 28/04/2020 @ 09:43:42\n\n\n";
// Written verbatim, one per line, into the [comments] block.
constexpr std::array<std::string_view, 9> kComments{
    "(c) Racelogic",
    "<Unit Info>",
    "Type   : VBVDHD2-V5 2cam",
    "Serial : 004505",
    "Firmware : 01.03.76.00 18/01/19 11:18:21",
    "<GNSS>",
    "Engine   : uBlox fw:3.010 hw:80000.000 protocol:18.000",
    "<SYNC>",
    "sys ts 20330 at tod 11:38:47.000",
};

// Modulo with the sign of the divisor.
double floor_mod(double x, double m) {
  // Example: floor_mod(-90, 360) gets -90 from fmod; its sign differs from the divisor, so 270 is
  // returned.
  const double r = std::fmod(x, m);
  return r != 0.0 && (r < 0) != (m < 0) ? r + m : r;
}

// hh x 10000 + mm x 100 + ss.sss of day seconds, taken to whole milliseconds first so that a
// time just below a full second never shows as second 60, and wrapped into one day.
double clock_hhmmss(double day_seconds) {
  // Non-finite day seconds give NaN, which the formatter writes as "nan".
  if (!std::isfinite(day_seconds)) return kNaN;
  const double ms_f = std::floor(day_seconds * 1000.0 + 0.5);
  // Keeps the cast to long long in range and the millisecond count exact in a double; a larger
  // value gives NaN.
  if (!(std::fabs(ms_f) < 9e15)) return kNaN;
  // Negative times wrap as well: -1 s gives -1000 ms, plus one day is 86399000 ms, written as
  // 235959.000.
  long long ms = static_cast<long long>(ms_f) % kDayMs;
  if (ms < 0) ms += kDayMs;
  // Example: 45296.9996 s rounds to 45297000 ms, giving hh 12, mm 34, ss 57, frac 0, so the result
  // is 123457.0.
  const long long hh = ms / 3600000, mm = ms / 60000 % 60, ss = ms / 1000 % 60, frac = ms % 1000;
  return static_cast<double>(hh * 10000 + mm * 100 + ss) + static_cast<double>(frac) / 1000.0;
}

// The source samples of a column (time, values), empty when the log lacks them.
struct Source {
  // Both vectors hold the same number of samples: the shorter of the two traces.
  std::vector<double> t, y;
};
// Nothing when the column has no group, the group or either trace is absent, or the traces are
// empty; VBO_Resample_Columns then fills the column with 0.
std::optional<Source> column_source(const Type_Data& Data, const VboColumn& c) {
  if (c.group.empty()) return std::nullopt;
  const Type_Group* g = Data.find(c.group);
  if (!g) return std::nullopt;
  const data::Type_Trace* t = g->find(data::DEFAULT_TIME_TRACE);
  const data::Type_Trace* y = g->find(c.trace);
  if (!t || !y) return std::nullopt;
  const std::size_t n = std::min(t->size(), y->size());
  if (n == 0) return std::nullopt;
  Source s{data::trace_vector(*t, n), data::trace_vector(*y, n)};
  return s;
}

// Warns once, listing every preparation step name that the step registry does not contain.
void log_missing_steps() {
  std::vector<std::string_view> missing;
  for (auto s : kPrepareSteps)
    if (!processing::process_steps().find(s)) missing.push_back(s);
  if (!missing.empty())
    LogW(fmt::format("Convert_to_VBO: steps not part of this build, skipped: {}", fmt::join(missing, ", ")));
}

// Runs the preparation steps by name; a failing step is logged and the next one runs.
void run_prepare_steps(Type_Data& Data, store::Type_Meta& meta) {
  log_missing_steps();
  for (auto s : kPrepareSteps) {
    const processing::ProcessStepFunc f = processing::process_steps().find(s);
    // Missing steps were already reported by log_missing_steps and are skipped here.
    if (!f) continue;
    // Each step is caught on its own, so a throwing step does not stop the ones after it.
    try {
      f(Data, meta);
    } catch (const std::exception& e) {
      LogE(fmt::format("Convert_to_VBO: step {} failed: {}", s, e.what()));
    }
  }
}

// A negative log number counts from the end of the date folder's raw logs (each number once).
std::optional<std::int64_t> resolve_lognum(std::string_view datestring, std::int64_t lognum,
                                           const std::string& path_logfiles) {
  if (lognum >= 0) return lognum;
  std::vector<std::int64_t> nums = store::getAllLogRAWNum(datestring, path_logfiles);
  // std::unique drops only adjacent repeats of a number.
  nums.erase(std::unique(nums.begin(), nums.end()), nums.end());
  const auto count = static_cast<std::int64_t>(nums.size());
  // Example with raw logs {3, 5, 7}: -1 picks index 2 (log 7) and -3 picks index 0 (log 3). -4 is
  // refused, as is any negative number when the folder has no raw logs.
  if (lognum < -count) {
    LogW(fmt::format("Convert_to_VBO: {} has {} raw logs, no log number {}", datestring, count, lognum));
    return std::nullopt;
  }
  return nums[static_cast<std::size_t>(count + lognum)];
}

}  // namespace

// ---- formatting ----------------------------------------------------------------------------

double VBO_Apply_ValueRule(VboValueRule rule, double v) {
  switch (rule) {
    case VboValueRule::Plain: return v;
    case VboValueRule::SatCount: return v > kMaxSatellites ? kMaxSatellites : v;
    case VboValueRule::Clock: return clock_hhmmss(v);
    // Example: 50.5 degrees becomes 3030 minutes.
    case VboValueRule::LatMinutes: return v * 60.0;
    // The sign is flipped, so 8 degrees east becomes -480.
    case VboValueRule::LonMinutesWest: return -(v * 60.0);
    case VboValueRule::Degrees: return v * geo::FACTOR_rad_2_deg;
    // Shifted by 180, floored modulo 360, shifted back. Example: 190 degrees gives 370, modulo 360
    // is 10, minus 180 is -170.
    case VboValueRule::HeadingDegrees: return floor_mod(v * geo::FACTOR_rad_2_deg + 180.0, 360.0) - 180.0;
    case VboValueRule::PerG: return v / kGravity;
    // The source value is ignored; the constant SAMPLE_TIME is returned.
    case VboValueRule::SampleTime: return SAMPLE_TIME;
  }
  // Reached only for a value outside the enumerators; it is passed through unchanged.
  return v;
}

void VBO_Append_Number(std::string& out, const VboNumberFormat& f, double v) {
  const bool always_signed = f.sign == VboSign::Explicit;
  if (!std::isfinite(v)) {
    if (always_signed) out.push_back('+');
    // Example: width 5 gives "00nan". No padding is added when the width is 3 or less.
    if (f.width > 3) out.append(static_cast<std::size_t>(f.width - 3), '0');
    out.append("nan");
    return;
  }
  bool negative;
  // Truncation happens before the sign test, so -0.4 becomes -0.0 and is written unsigned; 7.9
  // with width 3 becomes "007".
  if (f.integer_part) {
    v = std::trunc(v);
    negative = v < 0;
  } else {
    // A natural sign follows the sign bit as printf does ("-0.00" for -0.001).
    negative = always_signed ? v < 0 : std::signbit(v);
  }
  char buf[352];  // the widest fixed form of a double with up to 16 decimals
  // The absolute value is printed; decimals are clamped to 0...16 so the fixed form fits the
  // buffer.
  const auto r =
      std::to_chars(buf, buf + sizeof buf, std::fabs(v), std::chars_format::fixed, std::clamp(f.decimals, 0, 16));
  const auto len = static_cast<int>(r.ptr - buf);
  if (always_signed || negative) out.push_back(negative ? '-' : '+');
  // The width counts the minus of a natural sign but not the explicit "+"/"-". Example: natural,
  // width 7, -5.5 gives "5.500" padded to 6 digits, so "-05.500".
  const int digits = always_signed ? f.width : f.width - (negative ? 1 : 0);
  // Only zeros are added; a number wider than the width is written in full, never cut.
  if (len < digits) out.append(static_cast<std::size_t>(digits - len), '0');
  out.append(buf, static_cast<std::size_t>(len));
}

std::string VBO_Format_Number(const VboNumberFormat& format, double v) {
  std::string s;
  VBO_Append_Number(s, format, v);
  return s;
}

std::vector<double> VBO_Unwrap(std::vector<double> values, double period) {
  // Example with a 2 pi period: 3.1 followed by -3.1 is a step of -6.2, below -4.71, so 2 pi is
  // added and -3.1 becomes about 3.18.
  const double threshold = 0.75 * period;
  double offset = 0.0, last = 0.0;
  bool have_last = false;
  for (double& v : values) {
    if (!std::isfinite(v)) continue;
    if (have_last) {
      const double delta = v - last;
      if (delta > threshold) offset -= period;
      else if (delta < -threshold) offset += period;
    }
    // last keeps the raw sample, not the shifted one, so each step is measured between raw
    // neighbours.
    last = v;
    have_last = true;
    v += offset;
  }
  return values;
}

std::optional<VBO_Samples> VBO_Resample_Columns(const Type_Data& Data) {
  const Type_Group* ts = Data.find(data::GROUP_TIMESTAMP);
  const data::Type_Trace* ts_time = ts ? ts->find(data::DEFAULT_TIME_TRACE) : nullptr;
  // Two time stamps are the minimum for a grid; only the first and last are used for its span.
  if (!ts_time || ts_time->size() < 2) return std::nullopt;
  const double t_first = ts_time->number(0), t_last = ts_time->number(ts_time->size() - 1);
  VBO_Samples s;
  s.time = data::uniform_time_grid(SAMPLE_TIME, t_last, t_first);
  if (s.time.empty()) return std::nullopt;
  const std::size_t rows = s.time.size();
  for (std::size_t c = 0; c < TRACE_SELECTION.size(); ++c) {
    const VboColumn& col = TRACE_SELECTION[c];
    std::vector<double>& out = s.columns[c];
    // The sample-period column needs no source and holds SAMPLE_TIME on every row.
    if (col.rule == VboValueRule::SampleTime) {
      out.assign(rows, SAMPLE_TIME);
      continue;
    }
    std::optional<Source> src = column_source(Data, col);
    if (!src) {
      out.assign(rows, 0.0);
      continue;
    }
    // Unwrapping comes before interpolation. Otherwise a heading going from 3.1 to -3.1 rad would
    // pass through 0 between samples; the value rule afterwards folds the result back into range.
    if (col.unwrap_period > 0) src->y = VBO_Unwrap(std::move(src->y), col.unwrap_period);
    out = geo::interp_linear(src->t, src->y, s.time);
    // Rules are applied after interpolation, so a clock unwrapped past 86400 s is folded back into
    // the day here.
    for (double& v : out) v = VBO_Apply_ValueRule(col.rule, v);
  }
  return s;
}

std::string VBO_Format_File(const VBO_Samples& samples) {
  std::string out;
  const std::size_t rows = samples.time.size();
  // Rough size estimate only; the string grows beyond it when needed.
  out.reserve(1024 + rows * 128);
  out.append(kFileHead);
  out.append("[header]\n");
  for (const auto& c : TRACE_SELECTION) out.append(c.header).push_back('\n');
  out.append("\n[channel units]\n");
  for (const auto& c : TRACE_SELECTION)
    if (c.has_unit) out.append(c.unit.empty() ? std::string_view("(null)") : c.unit).push_back('\n');
  out.append("\n[comments]\n");
  for (auto line : kComments) out.append(line).push_back('\n');
  out.append("\n\n[column names]\n");
  for (std::size_t c = 0; c < TRACE_SELECTION.size(); ++c) {
    // Column names are separated by single spaces, with no trailing space.
    if (c) out.push_back(' ');
    out.append(TRACE_SELECTION[c].name);
  }
  out.append("\n\n[data]\n");
  // Constant columns (sample time, height, missing sources) and repeated values reuse the
  // text of the row before.
  constexpr std::size_t kCols = TRACE_SELECTION.size();
  std::array<std::string, kCols> last_text;
  std::array<std::uint64_t, kCols> last_bits{};
  std::array<bool, kCols> have_last{};
  for (std::size_t i = 0; i < rows; ++i) {
    for (std::size_t c = 0; c < kCols; ++c) {
      if (c) out.push_back(' ');
      const std::vector<double>& col = samples.columns[c];
      const double v = i < col.size() ? col[i] : kNaN;
      // Values are compared by bit pattern, so NaN matches itself. -0.0 and 0.0 are kept apart,
      // because signbit makes them format differently.
      const auto bits = std::bit_cast<std::uint64_t>(v);
      if (!have_last[c] || bits != last_bits[c]) {
        last_text[c].clear();
        VBO_Append_Number(last_text[c], TRACE_SELECTION[c].format, v);
        last_bits[c] = bits;
        have_last[c] = true;
      }
      out.append(last_text[c]);
    }
    out.push_back('\n');
  }
  return out;
}

// ---- preparation ---------------------------------------------------------------------------

void Process_GPS_Pre_Minimal(Type_Data& Data, store::Type_Meta& meta) {
  // Without positions nothing is changed, not even the speed group.
  if (!Data.contains(data::GROUP_GPS_POSI)) return;
  // 1. Position outliers; with a speed group a second pass on the cleaned data and equal lengths.
  processing::Process_GPS_FixGPSPosiChannel(Data);
  // The second outlier pass runs only when a speed group exists, and the group lengths are checked
  // after it.
  if (Data.contains(data::GROUP_GPS_SPEED)) {
    processing::Process_GPS_FixGPSPosiChannel(Data);
    processing::CheckGPS_GroupLength(Data);
  }
  // 2. Day seconds and the timestamp group.
  if (Data.contains(data::GROUP_GPS_TIME)) {
    // Day seconds are created before the timestamp group is rebuilt from them.
    processing::Trace_Create_GPS_Time_DaySeconds(Data, data::GROUP_GPS_TIME);
    processing::Create_Timestamp_Group(Data, meta);
  }
  // 3. Speed and heading from the positions when the log has none.
  if (!Data.contains(data::GROUP_GPS_SPEED)) processing::Group_GPS_Speed_Create_fromGPSPosi(Data);
  if (!Data.contains(data::GROUP_GPS_HEADING)) processing::Group_GPS_Heading_Create_fromGPSPosi(Data);
  // 4. Speed group (m/s): distance, raw copy, glitches zeroed, smoothing, acceleration, km/h.
  const std::string_view G = data::GROUP_GPS_SPEED;
  Type_Group* g = Data.find(G);
  // From here on the speed group needs both its time and velocity traces; without them the step
  // ends.
  if (!g || !g->contains(data::TRACE_TIME) || !g->contains(data::TRACE_VELOCITY)) return;
  {
    const std::size_t n = data::Group_Length(*g);
    const std::vector<double> t = data::trace_vector(*g->find(data::TRACE_TIME), n);
    std::vector<double> v = data::trace_vector(*g->find(data::TRACE_VELOCITY), n);
    // The unfiltered velocity is kept as "Velocity_RAW" before glitches are zeroed.
    data::store_trace(*g, "Velocity_RAW", v);
    // Glitches are zeroed before the distance is integrated, so they add no phantom metres.
    for (double& x : v)
      if (x > kMaxPlausibleSpeed) x = 0.0;
    data::store_trace(*g, data::TRACE_DISTANCE, geo::integrate(t, v));
    data::store_trace(*g, data::TRACE_VELOCITY, std::move(v));
  }
  data::SmoothWindow three;  // 3 samples, two passes, invalid values stay invalid
  three.i_range = 3;
  three.iterations = 2;
  three.use_fast = false;
  data::Trace_Smooth(Data, G, data::TRACE_VELOCITY, {}, three);
  // g is looked up again after each smoothing call, which works on Data by name, instead of
  // reusing the earlier pointer.
  g = Data.find(G);
  {
    const std::size_t n = data::Group_Length(*g);
    const std::vector<double> t = data::trace_vector(*g->find(data::TRACE_TIME), n);
    const std::vector<double> v = data::trace_vector(*g->find(data::TRACE_VELOCITY), n);
    // The acceleration is derived from the smoothed velocity and then smoothed itself with the
    // same window.
    data::store_trace(*g, data::TRACE_ACCEL_LONGITUDINAL, geo::derivative(t, v));
  }
  data::Trace_Smooth(Data, G, data::TRACE_ACCEL_LONGITUDINAL, {}, three);
  g = Data.find(G);
  std::vector<double> kmh = data::trace_vector(*g->find(data::TRACE_VELOCITY), data::Group_Length(*g));
  // Converted from the smoothed velocity: 10 m/s gives 36 km/h.
  for (double& x : kmh) x *= geo::FACTOR_mps_2_kmh;
  data::store_trace(*g, data::TRACE_VELOCITY_KMH, std::move(kmh));
}

std::optional<Type_Data> VBO_Prepare_Data(std::string_view datestring, std::int64_t lognum,
                                          const std::string& path_logfiles) {
  const std::string path_mat = store::getLogfilepath_Converted(datestring, lognum, {}, path_logfiles);
  // A missing converted file is reported before any load is attempted.
  if (!std::filesystem::is_regular_file(path_mat)) {
    console_line("file not found");
    return std::nullopt;
  }
  Type_Data Data;
  try {
    Data = store::LoadData(datestring, lognum, true, path_logfiles);
  } catch (const std::exception& e) {
    LogW(fmt::format("Convert_to_VBO: {} not readable: {}", path_mat, e.what()));
    // A load exception leaves Data empty and ends in the same "Data load failed" path as an empty
    // load.
    Data = {};
  }
  if (Data.empty()) {
    console_line("Data load failed");
    return std::nullopt;
  }
  console_line("Data loaded");

  store::Type_Meta meta = store::ProcessParam_AddPathData(datestring, lognum, {}, path_logfiles);
  try {
    store::ProcessParam_Update_fromPath(meta);
  } catch (const std::exception& e) {
    // Nothing is stored back, so the export goes on with the path parameters alone.
    LogW(fmt::format("Convert_to_VBO: process parameters of {} #{} not used: {}", datestring, lognum, e.what()));
  }

  run_prepare_steps(Data, meta);
  // The timestamp group is built after the preparation steps, and its presence decides whether any
  // export is possible.
  processing::Create_Timestamp_Group(Data, meta);
  if (!Data.contains(data::GROUP_TIMESTAMP)) {
    LogW(fmt::format("Convert_to_VBO: {} #{} has no GPS time and date, nothing exported", datestring, lognum));
    return std::nullopt;
  }
  // Adds the satellite count that the first column reads.
  processing::Process_LoadEventlog(Data, meta, std::vector<std::string>{kSatTag});
  Process_GPS_Pre_Minimal(Data, meta);
  // Runs last, on the fully prepared data set.
  processing::Process_StandStill_StartEnd(Data, meta);
  return Data;
}

std::optional<std::string> Convert_to_VBO(std::string_view datestring, std::int64_t lognum,
                                          const std::string& path_logfiles) {
  try {
    // The resolved number is used for every later step and for the output path.
    const std::optional<std::int64_t> num = resolve_lognum(datestring, lognum, path_logfiles);
    if (!num) return std::nullopt;
    const std::optional<Type_Data> Data = VBO_Prepare_Data(datestring, *num, path_logfiles);
    if (!Data) return std::nullopt;
    const std::optional<VBO_Samples> samples = VBO_Resample_Columns(*Data);
    if (!samples) {
      LogW(fmt::format("Convert_to_VBO: {} #{} has less than {} s of time stamps, nothing exported", datestring, *num,
                       SAMPLE_TIME));
      return std::nullopt;
    }
    const std::string path = store::getLogfilepath_Processed(datestring, *num, "vbo", "out", true, path_logfiles);
    // The whole text is built in memory first and written in one call.
    write_file_atomic(path, VBO_Format_File(*samples));
    Log(fmt::format("Convert_to_VBO: {} written ({} rows)", path, samples->time.size()));
    return path;
  } catch (const std::exception& e) {
    // The message shows the number as requested, which may be the negative one.
    LogE(fmt::format("Convert_to_VBO: {} #{} failed: {}", datestring, lognum, e.what()));
    return std::nullopt;
  }
}

std::vector<std::optional<std::string>> Convert_to_VBO(std::string_view datestring,
                                                       const std::vector<std::int64_t>& lognums,
                                                       const std::string& path_logfiles) {
  std::vector<std::optional<std::string>> out;
  out.reserve(lognums.size());
  // Logs are handled in turn; a failure gives nullopt at its position and does not stop later
  // logs.
  for (std::int64_t n : lognums) out.push_back(Convert_to_VBO(datestring, n, path_logfiles));
  return out;
}

}  // namespace mv::exports
