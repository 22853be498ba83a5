/*
 * Turns a log's GPS groups into GPX track points and reads GPX files back into a data set. For
 * export, gps_utc_seconds joins each "GPS_Time" sample with its nearest "GPS_Date" sample into UTC
 * seconds, drop_clock_glitches removes samples whose offset to the log clock strays from the
 * median, and whole_seconds places each whole UTC second on the log clock. Latitude, longitude and
 * altitude are then sampled at those log times and passed to formats::gpx_write_file. For import,
 * GPX_LoadData builds a GPX data group plus the GPS position, speed, altitude, time and date
 * groups from the points. Import_GPXFile copies the file into the log folder, notes it, and may
 * then convert and process it.
 */
#include "exports/gpx_export.hpp"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>

#include <fmt/format.h>

#include "core/num_cast.hpp"
#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/data_queries.hpp"
#include "data/resample.hpp"
#include "formats/mat5_reader.hpp"
#include "geo/interpolation.hpp"
#include "processing/gps_geo_ops.hpp"
#include "processing/process_driver.hpp"
#include "store/datafile.hpp"
#include "store/file_help.hpp"
#include "store/logfile_layout.hpp"
#include "store/logfile_names.hpp"
#include "store/notes.hpp"
#include "store/process_param.hpp"

namespace mv::exports {

namespace fs = std::filesystem;
using data::Type_Data;
using data::Type_Group;
using data::Type_Trace;
using formats::GpxPoint;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// A GPS time sample whose offset to the log clock differs this much (s) from the log's median
// offset is a receiver glitch and does not place seconds on the log clock.
constexpr double kMaxClockOffsetDeviation = 60.0;

// False for a null group; otherwise true only when the group contains every listed name.
bool has_traces(const Type_Group* g, std::initializer_list<std::string_view> names) {
  if (!g) return false;
  for (auto n : names)
    if (!g->contains(n)) return false;
  return true;
}

// True for infinities too (floor of infinity is infinity) and false for NaN, so callers check
// finiteness or range separately.
bool whole(double x) { return std::floor(x) == x; }

// Days since 1970 of a date; NaN unless it is a valid date. Years below 1000 are two-digit years
// of this century. The last date is remembered: consecutive samples mostly share it.
class CivilDays {
 public:
  // The cached inputs are the raw ones, before the two-digit year is widened; a NaN input never
  // matches the cache because NaN compares unequal, so it is recomputed each time.
  double operator()(double day, double month, double year) {
    if (day == day_ && month == month_ && year == year_) return days_;
    day_ = day, month_ = month, year_ = year;
    days_ = kNaN;
    // A zero day or month, or a year of zero or below, counts as no date.
    if (!std::isfinite(day) || !std::isfinite(month) || !std::isfinite(year) || day == 0 || month == 0 || year <= 0)
      return days_;
    // For example 24 becomes 2024 and 999 becomes 2999.
    if (year < 1000) year += 2000;
    // The whole-number and range checks keep the casts to int and unsigned below within range.
    if (!whole(day) || !whole(month) || !whole(year) || year < 1000 || year > 9999 || month < 1 || month > 12 ||
        day < 1 || day > 31)
      return days_;
    using namespace std::chrono;
    const year_month_day ymd{std::chrono::year{static_cast<int>(year)},
                             std::chrono::month{static_cast<unsigned>(month)},
                             std::chrono::day{static_cast<unsigned>(day)}};
    // ok() rejects dates such as 31 February; the count is days since 1970-01-01, so 2024-01-01
    // gives 19723.
    if (ymd.ok()) days_ = static_cast<double>(sys_days{ymd}.time_since_epoch().count());
    return days_;
  }

 private:
  double day_ = kNaN, month_ = kNaN, year_ = kNaN, days_ = kNaN;
};

// UTC seconds since 1970 of every "GPS_Time" sample, its date taken from "GPS_Date" by nearest
// value; NaN where the sample holds no valid date and time.
std::vector<double> gps_utc_seconds(const Type_Group& tg, const Type_Group& dg, std::span<const double> t) {
  // Each doubles() call may return a view into its scratch vector, so these vectors must stay
  // alive as long as the spans are used.
  std::vector<double> sh, sm, ss, sms, sdt, sd, smo, sy;  // scratch, used only for traces not held as doubles
  // The caller's has_traces checks guarantee these traces exist; only milliseconds is optional.
  const auto hour = tg.find(data::TRACE_TIME_HOUR)->doubles(sh);
  const auto minute = tg.find(data::TRACE_TIME_MINUTES)->doubles(sm);
  const auto second = tg.find(data::TRACE_TIME_SECONDS)->doubles(ss);
  const Type_Trace* ms_trace = tg.find(data::TRACE_TIME_MILLISECONDS);
  const auto ms = ms_trace ? ms_trace->doubles(sms) : std::span<const double>{};
  const auto day = dg.find(data::TRACE_DAY)->doubles(sd);
  const auto month = dg.find(data::TRACE_MONTH)->doubles(smo);
  const auto year = dg.find(data::TRACE_YEAR)->doubles(sy);
  const auto dt = dg.find(data::TRACE_TIME)->doubles(sdt);
  // The date sample nearest to each time sample, found while walking (no index array).
  geo::NearestIndexWalk date_at(dt.first(std::min({dt.size(), day.size(), month.size(), year.size()})));
  // Samples past the shortest time field stay NaN in the result.
  std::size_t n = std::min({t.size(), hour.size(), minute.size(), second.size()});
  if (ms_trace) n = std::min(n, ms.size());
  std::vector<double> utc(t.size(), kNaN);
  CivilDays civil;
  for (std::size_t i = 0; i < n; ++i) {
    const std::int64_t date_index = date_at(t[i]);
    if (date_index < 0 || !std::isfinite(t[i])) continue;
    const auto j = static_cast<std::size_t>(date_index);
    const double h = hour[i], m = minute[i];
    double sec = second[i];
    // A millisecond value outside 0..999, or NaN, makes sec NaN so the range check rejects the
    // sample; second 12 with 250 ms gives 12.25.
    if (ms_trace) sec = ms[i] >= 0 && ms[i] < 1000 ? sec + ms[i] * 1e-3 : kNaN;
    // sec may reach 60.x to allow a leap second; NaN fails every comparison and is skipped.
    if (!(h >= 0 && h <= 23 && whole(h) && m >= 0 && m <= 59 && whole(m) && sec >= 0 && sec < 61)) continue;
    // An invalid date makes civil return NaN, which carries into utc[i]; 2024-01-01 12:00:30 gives
    // 19723 * 86400 + 43230 = 1704110430.
    utc[i] = civil(day[j], month[j], year[j]) * 86400.0 + h * 3600.0 + m * 60.0 + sec;
  }
  return utc;
}

// Marks samples whose clock offset (UTC - log time) is far from the median offset as invalid.
// The median is taken over at most about 4096 evenly spread samples.
void drop_clock_glitches(std::vector<double>& utc, std::span<const double> t) {
  // With 10000 samples the stride is 3, so about 3334 offsets are collected; below 4096 samples
  // every one is used.
  const std::size_t stride = utc.size() / 4096 + 1;
  std::vector<double> off;
  for (std::size_t i = 0; i < utc.size(); i += stride)
    if (std::isfinite(utc[i])) off.push_back(utc[i] - t[i]);
  if (off.empty()) return;
  // With an even count this picks the upper middle value, e.g. index 2 of 4 offsets.
  auto mid = off.begin() + static_cast<std::ptrdiff_t>(off.size() / 2);
  std::nth_element(off.begin(), mid, off.end());
  const double median = *mid;
  // Every sample is tested, not only the ones used for the median; an offset 90 s from the median
  // becomes NaN.
  for (std::size_t i = 0; i < utc.size(); ++i)
    if (std::isfinite(utc[i]) && std::abs(utc[i] - t[i] - median) > kMaxClockOffsetDeviation) utc[i] = kNaN;
}

// Whole UTC seconds and their log times. The log clock is placed on UTC by linear interpolation
// between consecutive valid samples in which both clocks advance; a second is taken when it lies
// within the positions' time span and the GPS time sample nearest to it is valid.
struct SecondsOnLog {
  std::vector<std::int64_t> utc_s;
  std::vector<double> t;
};

SecondsOnLog whole_seconds(std::span<const double> t, const std::vector<double>& utc, double pos_t0, double pos_t1) {
  SecondsOnLog r;
  auto take = [&](std::int64_t s, double ts) {
    // With NaN bounds both comparisons are false and every second is kept.
    if (ts < pos_t0 || ts > pos_t1) return;
    r.utc_s.push_back(s);
    r.t.push_back(ts);
  };
  std::optional<std::size_t> prev;
  for (std::size_t b = 0; b < utc.size(); ++b) {
    if (!checked_int<std::int64_t>(std::floor(utc[b]))) continue;  // NaN, infinite or no whole second
    // The first valid sample only anchors the walk; it yields a second only when it falls exactly
    // on one.
    if (!prev) {
      prev = b;
      if (whole(utc[b])) take(static_cast<std::int64_t>(utc[b]), t[b]);
      continue;
    }
    const std::size_t a = *prev;
    // A sample with a repeated UTC time or a log time that did not grow is skipped and does not
    // become the anchor.
    if (!(utc[b] > utc[a] && t[b] > t[a])) continue;  // valid, but neither clock placed by it
    prev = b;
    const auto last = static_cast<std::int64_t>(std::floor(utc[b]));
    for (auto s = static_cast<std::int64_t>(std::floor(utc[a])) + 1; s <= last; ++s) {
      const auto S = static_cast<double>(s);
      // An exact hit uses the sample's own log time rather than the interpolated one.
      if (S == utc[b]) {
        take(s, t[b]);
        continue;
      }
      const double ts = t[a] + (S - utc[a]) * (t[b] - t[a]) / (utc[b] - utc[a]);
      // Adjacent samples have nothing between them to check. Otherwise the lower bound needs t
      // ascending from a to b, and the nearer neighbour is chosen, the earlier one on a tie.
      if (b != a + 1) {
        // Samples between a and b are invalid or did not advance: the nearest one must be valid.
        const auto lo = t.begin() + static_cast<std::ptrdiff_t>(a), hi = t.begin() + static_cast<std::ptrdiff_t>(b) + 1;
        auto j = std::lower_bound(lo, hi, ts);
        if (j == hi || (j != lo && ts - *(j - 1) <= *j - ts)) --j;
        if (!std::isfinite(utc[static_cast<std::size_t>(j - t.begin())])) continue;
      }
      take(s, ts);
    }
  }
  return r;
}

// Bounds are inclusive, so a latitude of exactly 90 or longitude of exactly 180 is valid.
bool valid_position(double lat, double lon) {
  return std::isfinite(lat) && std::isfinite(lon) && std::abs(lat) <= 90.0 && std::abs(lon) <= 180.0;
}

// Time of day and date fields of a UTC time in milliseconds.
struct UtcFields {
  double year, month, day, hour, minute, second;
};

// Flooring to days puts times before 1970 on the previous day with a positive time of day.
// 1704110430250 ms gives 2024-01-01, hour 12, minute 0, second 30.25.
UtcFields utc_fields(std::int64_t ms) {
  using namespace std::chrono;
  const sys_time<milliseconds> tp{milliseconds{ms}};
  const sys_days d = floor<days>(tp);
  const year_month_day ymd{d};
  const auto in_day = (tp - d).count();  // ms since midnight
  return {static_cast<double>(static_cast<int>(ymd.year())), static_cast<double>(static_cast<unsigned>(ymd.month())),
          // NOLINTNEXTLINE(bugprone-integer-division): whole hours and minutes of the day
          static_cast<double>(static_cast<unsigned>(ymd.day())), static_cast<double>(in_day / 3'600'000),
          static_cast<double>(in_day / 60'000 % 60), static_cast<double>(in_day % 60'000) * 1e-3};
}

// The traces of a processed log the export reads: only these are loaded from the file (a
// processed hour holds well over 100 MB of other channels). A file the direct reader declines
// is loaded whole. nullopt when the processed file is missing.
std::optional<Type_Data> load_processed_gps(std::string_view datestring, std::int64_t lognum,
                                            const std::string& path_logfiles) {
  using S = std::string;
  // Built once: each entry names a group and the traces read from it.
  static const std::vector<formats::MatGroupSelect> groups{
      {S(data::GROUP_GPS_POSI), {S(data::TRACE_TIME), S(data::TRACE_LAT), S(data::TRACE_LON)}},
      {S(data::GROUP_GPS_TIME),
       {S(data::TRACE_TIME), S(data::TRACE_TIME_HOUR), S(data::TRACE_TIME_MINUTES), S(data::TRACE_TIME_SECONDS),
        S(data::TRACE_TIME_MILLISECONDS)}},
      {S(data::GROUP_GPS_DATE), {S(data::TRACE_TIME), S(data::TRACE_DAY), S(data::TRACE_MONTH), S(data::TRACE_YEAR)}},
      {S(data::GROUP_GPS_ALTITUDE), {S(data::TRACE_TIME), S(data::TRACE_ALTITUDE)}}};
  const std::string path = store::getLogfilepath_Processed(datestring, lognum, "mat", "out", false, path_logfiles);
  std::error_code ec;
  // A filesystem error counts as a missing file; the error code keeps the check from throwing.
  if (!fs::is_regular_file(path, ec)) {
    console_line(fmt::format("LoadData: Logfile '{}' not found", path));
    return std::nullopt;
  }
  if (auto d = formats::mat5_read_direct(path, groups)) return d;
  return store::LoadData(datestring, lognum, false, path_logfiles);
}

}  // namespace

// Returns an empty list, after a console line, when positions, GPS time or GPS date are missing,
// or when no valid second lies within the positions.
std::vector<GpxPoint> gpx_get_dictlist_from_data(const Type_Data& Data) {
  const Type_Group* pos = Data.find(data::GROUP_GPS_POSI);
  if (!has_traces(pos, {data::TRACE_TIME, data::TRACE_LAT, data::TRACE_LON}) || pos->find(data::TRACE_TIME)->empty()) {
    console_line("GPX: no GPS positions in the data set");
    return {};
  }
  const Type_Group* tg = Data.find(data::GROUP_GPS_TIME);
  if (!has_traces(tg, {data::TRACE_TIME, data::TRACE_TIME_HOUR, data::TRACE_TIME_MINUTES, data::TRACE_TIME_SECONDS}) ||
      !has_traces(Data.find(data::GROUP_GPS_DATE),
                  {data::TRACE_TIME, data::TRACE_DAY, data::TRACE_MONTH, data::TRACE_YEAR})) {
    console_line("GPX: no GPS date and time in the data set");
    return {};
  }
  std::vector<double> scratch;
  // scratch stays alive to the end of the function because t may point into it.
  const std::span<const double> t = tg->find(data::TRACE_TIME)->doubles(scratch);
  std::vector<double> utc = gps_utc_seconds(*tg, *Data.find(data::GROUP_GPS_DATE), t);
  drop_clock_glitches(utc, t);
  // A missing start or end becomes NaN, which leaves the seconds unfiltered.
  const auto [p0, p1] = data::Group_getTimeStartEnd(Data, data::GROUP_GPS_POSI);
  const SecondsOnLog sec = whole_seconds(t, utc, p0.value_or(kNaN), p1.value_or(kNaN));
  if (sec.t.empty()) {
    console_line("GPX: no valid GPS date and time within the positions");
    return {};
  }

  const std::vector<Type_Trace> ll = data::Trace_getValues_byTimestamps(
      Data, data::GROUP_GPS_POSI, data::Names{std::string(data::TRACE_LAT), std::string(data::TRACE_LON)}, sec.t,
      data::TRACE_TIME, 1);
  // f64() throws DataError unless the sampled traces come back as double arrays.
  const std::vector<double>& lat = ll[0].f64();
  const std::vector<double>& lon = ll[1].f64();
  std::vector<double> alt;
  if (has_traces(Data.find(data::GROUP_GPS_ALTITUDE), {data::TRACE_TIME, data::TRACE_ALTITUDE}) &&
      !Data.find(data::GROUP_GPS_ALTITUDE)->find(data::TRACE_TIME)->empty())
    alt = data::Trace_getValues_byTimestamps(Data, data::GROUP_GPS_ALTITUDE, data::TRACE_ALTITUDE, sec.t,
                                             data::TRACE_TIME, 1)
              .to_doubles();

  std::vector<GpxPoint> points;
  points.reserve(sec.t.size());
  for (std::size_t i = 0; i < sec.t.size(); ++i) {
    // Points with invalid positions are left out, so there can be fewer points than seconds; index
    // i stays aligned across lat, lon, alt and utc_s.
    if (!valid_position(lat[i], lon[i])) continue;
    GpxPoint p;
    p.lat = lat[i];
    p.lon = lon[i];
    if (i < alt.size()) p.ele = alt[i];
    // Whole seconds become milliseconds; the fraction is always zero.
    p.time_ms = sec.utc_s[i] * 1000;
    points.push_back(p);
  }
  return points;
}

// When every point is valid the input span is passed on without a copy; otherwise only the valid
// points are copied.
std::string gpx_create_fromDictList(std::span<const GpxPoint> points, const std::string& filename) {
  std::vector<GpxPoint> valid;
  const bool all_valid =
      std::all_of(points.begin(), points.end(), [](const GpxPoint& p) { return valid_position(p.lat, p.lon); });
  if (!all_valid)
    for (const GpxPoint& p : points)
      if (valid_position(p.lat, p.lon)) valid.push_back(p);
  std::string doc = formats::gpx_write_file(filename, all_valid ? points : std::span<const GpxPoint>(valid));
  // The console line, written as it is (the document is large: no copy).
  std::fputs("Created GPX: ", stdout);
  std::fwrite(doc.data(), 1, doc.size(), stdout);
  std::fflush(stdout);
  return doc;
}

// An empty track is only a warning: the writer is still called and true is returned; only an
// exception gives false.
bool GPX_Create_FromData(const Type_Data& Data, const std::string& out_path) {
  try {
    const std::vector<GpxPoint> points = gpx_get_dictlist_from_data(Data);
    if (points.empty()) LogW(fmt::format("GPX export: no track points for {}", out_path));
    gpx_create_fromDictList(points, out_path);
    return true;
  } catch (const std::exception& e) {
    LogE(fmt::format("GPX export to {} failed: {}", out_path, e.what()));
    return false;
  }
}

// Without out_path the file is named from the log's processed path with the "gpx" extension.
std::optional<std::string> GPX_Convert_FromLogfile(std::string_view datestring, std::int64_t lognum,
                                                   std::optional<std::string> out_path,
                                                   const std::string& path_logfiles) {
  try {
    const std::optional<Type_Data> Data = load_processed_gps(datestring, lognum, path_logfiles);
    if (!Data) return std::nullopt;
    const std::string out =
        out_path ? *out_path : store::getLogfilepath_Processed(datestring, lognum, "gpx", "out", true, path_logfiles);
    if (!GPX_Create_FromData(*Data, out)) return std::nullopt;
    return out;
  } catch (const std::exception& e) {
    LogE(fmt::format("GPX export of {} #{} failed: {}", datestring, lognum, e.what()));
    return std::nullopt;
  }
}

// A log that fails to load is logged and skipped; points are joined in the order of logs, and
// nullopt comes only when no log loaded. A loaded log with no points still counts as loaded.
std::optional<std::string> GPX_Convert_FromMultiLogfile(const std::vector<LogRef>& logs, const std::string& out_path,
                                                        const std::string& path_logfiles) {
  try {
    std::vector<GpxPoint> points;
    bool any = false;
    for (const auto& [datestring, lognum] : logs) {
      std::optional<Type_Data> Data;
      try {
        Data = load_processed_gps(datestring, lognum, path_logfiles);
      } catch (const std::exception& e) {  // a damaged file: the other logs still go out
        LogE(fmt::format("GPX export: {} #{} left out: {}", datestring, lognum, e.what()));
      }
      if (!Data) continue;
      any = true;
      const std::vector<GpxPoint> p = gpx_get_dictlist_from_data(*Data);
      points.insert(points.end(), p.begin(), p.end());
    }
    if (!any) {
      LogE(fmt::format("GPX export to {}: none of the {} logs could be loaded", out_path, logs.size()));
      return std::nullopt;
    }
    gpx_create_fromDictList(points, out_path);
    return out_path;
  } catch (const std::exception& e) {
    LogE(fmt::format("GPX export to {} failed: {}", out_path, e.what()));
    return std::nullopt;
  }
}

// A missing file gives an empty data set without throwing; a file without track points throws
// GpxError.
Type_Data GPX_LoadData(const std::string& path) {
  std::error_code ec;
  if (!fs::exists(path, ec)) {
    console_line(fmt::format("GPX_LoadData: file not found {}", path));
    return {};
  }
  const std::vector<GpxPoint> points = formats::gpx_read_file(path);
  if (points.empty()) throw formats::GpxError(fmt::format("GPX: {} holds no track points", path));
  const std::size_t n = points.size();
  const std::int64_t t0 = *points.front().time_ms;

  std::vector<double> time(n), lat(n), lon(n), alt(n), hhmmss(n), ddmmyy(n), day(n), month(n), year(n), hour(n),
      minute(n), second(n);
  for (std::size_t i = 0; i < n; ++i) {
    const GpxPoint& p = points[i];
    const std::int64_t ms = *p.time_ms;
    // Times must not decrease; equal times are accepted.
    if (i > 0 && ms < *points[i - 1].time_ms)
      throw formats::GpxError(fmt::format("GPX: track point {} ({}) is earlier than the point before ({})", i + 1,
                                          formats::gpx_format_time(ms),
                                          formats::gpx_format_time(*points[i - 1].time_ms)));
    const UtcFields f = utc_fields(ms);
    // Seconds after the first point, e.g. 1500 ms later gives 1.5.
    time[i] = static_cast<double>(ms - t0) * 1e-3;
    lat[i] = p.lat;
    lon[i] = p.lon;
    alt[i] = p.ele;  // NaN when the point has no elevation
    day[i] = f.day;
    month[i] = f.month;
    year[i] = f.year;
    hour[i] = f.hour;
    minute[i] = f.minute;
    second[i] = f.second;
    // Packed time of day: 12:00:30.25 gives 120030.25.
    hhmmss[i] = f.hour * 10000 + f.minute * 100 + f.second;
    // Packed date with a two-digit year: 1 January 2024 gives 10124.
    ddmmyy[i] = f.day * 10000 + f.month * 100 + std::fmod(f.year, 100.0);
  }

  Type_Data Data;
  Type_Group& g = Data[data::GROUP_GPX_DATA];
  g.set(data::TRACE_TIME, Type_Trace(std::move(time)));
  g.set(data::TRACE_LAT, Type_Trace(std::move(lat)));
  g.set(data::TRACE_LON, Type_Trace(std::move(lon)));
  g.set(data::TRACE_ALTITUDE, Type_Trace(std::move(alt)));
  g.set(data::TRACE_HHMMSS, Type_Trace(std::move(hhmmss)));
  g.set(data::TRACE_DDMMYY, Type_Trace(std::move(ddmmyy)));
  g.set(data::TRACE_DAY, Type_Trace(std::move(day)));
  g.set(data::TRACE_MONTH, Type_Trace(std::move(month)));
  g.set(data::TRACE_YEAR, Type_Trace(std::move(year)));
  g.set(data::TRACE_TIME_HOUR, Type_Trace(std::move(hour)));
  g.set(data::TRACE_TIME_MINUTES, Type_Trace(std::move(minute)));
  g.set(data::TRACE_TIME_SECONDS, Type_Trace(std::move(second)));

  // Builds a new group from the named traces of the GPX data group and stores it under name.
  auto copy_group = [&Data](std::string_view name, std::initializer_list<std::string_view> traces) {
    Type_Group out;
    const Type_Group& src = *Data.find(data::GROUP_GPX_DATA);
    for (auto tr : traces) out.set(tr, *src.find(tr));
    Data.set(name, std::move(out));
  };
  copy_group(data::GROUP_GPS_POSI, {data::TRACE_TIME, data::TRACE_LAT, data::TRACE_LON});
  // Needs the position group just made, so it must come after it.
  processing::Group_GPS_Speed_Create_fromGPSPosi(Data, data::GROUP_GPS_POSI, data::TRACE_LAT, data::TRACE_LON);
  copy_group(data::GROUP_GPS_ALTITUDE, {data::TRACE_TIME, data::TRACE_ALTITUDE});
  copy_group(data::GROUP_GPS_TIME, {data::TRACE_TIME, data::TRACE_HHMMSS, data::TRACE_TIME_HOUR,
                                    data::TRACE_TIME_MINUTES, data::TRACE_TIME_SECONDS});
  copy_group(data::GROUP_GPS_DATE,
             {data::TRACE_TIME, data::TRACE_DDMMYY, data::TRACE_DAY, data::TRACE_MONTH, data::TRACE_YEAR});
  return Data;
}

bool Import_GPXFile(const std::string& gpx_path, std::string_view datestring, std::int64_t lognum,
                    const std::string& path_logfiles, bool do_convert, bool do_process,
                    std::optional<std::string> comment) {
  std::error_code ec;
  if (!fs::is_regular_file(gpx_path, ec)) {
    console_line(fmt::format("Import_GPXFile: file not found {}", gpx_path));
    return false;
  }
  try {
    // A negative log number is rejected before any folder or file is touched.
    if (lognum < 0) throw std::invalid_argument(fmt::format("log number {} is negative", lognum));
    const std::string folder = store::getLogfilefolder(datestring, path_logfiles);
    fs::create_directories(folder);
    const std::string name = fmt::format(fmt::runtime(store::FILEFORMAT_LOGFILE_EXT), lognum, "gpx");
    const fs::path target = fs::path(folder) / name;
    // Importing the log's own copy again must not copy the file onto itself.
    const bool own_copy = fs::exists(target, ec) && fs::equivalent(gpx_path, target, ec);
    if (!own_copy && !store::file_copy(gpx_path, folder, true, name)) return false;

    const std::string text = comment && !comment->empty()
                                 ? *comment
                                 : fmt::format("imported from gpx file '{}'", fs::path(gpx_path).filename().string());
    // Log number 3 gives a note starting "Log03: ".
    store::AppendContent(fmt::format("Log{:02d}: {}", lognum, text), datestring, path_logfiles);
    // Without conversion, the copy and the note are the whole import.
    if (!do_convert) return true;

    // Converts the copy in the log folder, not the source file.
    Type_Data Data = GPX_LoadData(target.string());
    store::StoreDataOptions so;
    so.into_subfolder = false;
    so.path_logfiles = path_logfiles;
    store::StoreData(Data, datestring, lognum, so);
    store::Type_Meta meta;
    meta.set("comment", Value(text));
    store::ProcessParam_Store(meta, std::string(datestring), store::LogNum{lognum}, std::nullopt, path_logfiles);
    if (!do_process) return true;

    // A processing failure returns false, but the copied file, note and stored data stay in place.
    if (!processing::Process_DateNum(datestring, lognum, std::nullopt, {}, path_logfiles)) {
      LogE(fmt::format("Import_GPXFile: processing of {} #{} failed", datestring, lognum));
      return false;
    }
    return true;
  } catch (const std::exception& e) {
    LogE(fmt::format("Import_GPXFile: import of {} as {} #{} failed: {}", gpx_path, datestring, lognum, e.what()));
    return false;
  }
}

}  // namespace mv::exports
