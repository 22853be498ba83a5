/*
 * Turns logged time-of-day numbers (hhmmss with a fraction) and date numbers (ddmmyy) into seconds
 * of the day and Unix time. split_stamp breaks both numbers into fields, unix_of checks them and
 * counts days with days_from_civil, and splittable rejects numbers that are not positive or are
 * too large to split. Create_Timestamp_Group copies the time rows that have a time of day and
 * gives each row the date of the nearest date sample. It then computes each row's Unix time,
 * logging dates that do not validate, and keeps only rows with a Unix time that differs from the
 * previous row's.
 */
#include "processing/gps_timestamp.hpp"

#include <cmath>
#include <cstdint>
#include <limits>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/trace_interpolate.hpp"
#include "processing/gps_arrays.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

using data::Type_Data;
using data::Type_Group;

namespace {

struct SplitStamp {
  std::int64_t yy = 0, mo = 0, dd = 0, hh = 0, mi = 0, ss = 0, ms = 0;
};

SplitStamp split_stamp(double hhmmss, double ddmmyy) {
  SplitStamp s;
  // Example: 93015.5 gives hh 9, mi 30, ss 15 and ms 500.
  const auto t = static_cast<std::int64_t>(hhmmss);
  s.hh = t / 10000;
  s.mi = (t / 100) % 100;
  s.ss = t % 100;
  // Truncated to whole milliseconds; the small guard keeps 120000.2 (stored as 120000.19999...)
  // at 200 ms instead of 199.
  s.ms = static_cast<std::int64_t>((hhmmss - static_cast<double>(t)) * 1000.0 + 1e-6);
  const auto d = static_cast<std::int64_t>(ddmmyy);
  // Example: 250312 gives dd 25, mo 3 and yy 12, which unix_of reads as 2012.
  s.dd = d / 10000;
  s.mo = (d / 100) % 100;
  s.yy = d % 100;
  return s;
}

bool is_leap(std::int64_t y) { return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0; }

std::int64_t days_in_month(std::int64_t y, std::int64_t m) {
  static constexpr std::int64_t kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  // m must be 1 ... 12; unix_of checks the month before calling this.
  return m == 2 && is_leap(y) ? 29 : kDays[m - 1];
}

// Days since 1970-01-01 of a proleptic Gregorian date.
std::int64_t days_from_civil(std::int64_t y, std::int64_t m, std::int64_t d) {
  // Counts years from March so that the leap day ends the year. Trace for 1970-01-01: y = 1969,
  // era 4, yoe 369, doy 306, doe 135080, and 584388 + 135080 - 719468 = 0.
  y -= m <= 2;
  const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
  const std::int64_t yoe = y - era * 400;
  const std::int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const std::int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

std::optional<double> unix_of(const SplitStamp& s) {
  // Two-digit years always map to 2000 ... 2099.
  const std::int64_t year = 2000 + s.yy;
  if (s.mo < 1 || s.mo > 12 || s.dd < 1 || s.dd > days_in_month(year, s.mo)) return std::nullopt;
  // A second value of 60 is rejected too; negative fields cannot occur because splittable requires
  // positive numbers.
  if (s.hh > 23 || s.mi > 59 || s.ss > 59) return std::nullopt;
  // The whole seconds are summed in 64-bit integers before the conversion to double.
  const double secs = static_cast<double>(days_from_civil(year, s.mo, s.dd) * 86400 + s.hh * 3600 + s.mi * 60 + s.ss);
  return secs + static_cast<double>(s.ms) / 1000.0;
}

// Both numbers must be above 0 and small enough to split (anything else is no timestamp).
bool splittable(double hhmmss, double ddmmyy) { return hhmmss > 0 && ddmmyy > 0 && hhmmss < 1e9 && ddmmyy < 1e9; }

}  // namespace

bool Trace_Create_GPS_Time_DaySeconds(Type_Data& Data, std::string_view GROUP) {
  Type_Group* g = Data.find(GROUP);
  if (!g || !g->contains(data::TRACE_TIME_HOUR) || !g->contains(data::TRACE_TIME_MINUTES) ||
      !g->contains(data::TRACE_TIME_SECONDS))
    return false;
  const auto& h = gps_f64(*g, data::TRACE_TIME_HOUR);
  const auto& m = gps_f64(*g, data::TRACE_TIME_MINUTES);
  const auto& s = gps_f64(*g, data::TRACE_TIME_SECONDS);
  // Milliseconds are optional; rows beyond the millisecond trace, or every row without it, count
  // 0.
  const std::span<const double> ms =
      g->contains(data::TRACE_TIME_MILLISECONDS) ? gps_f64(*g, data::TRACE_TIME_MILLISECONDS) : std::span<double>();
  const std::size_t n = std::min({h.size(), m.size(), s.size()});
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) {
    const double milli = i < ms.size() ? ms[i] : 0.0;
    // Example: 12 h, 34 min, 56 s and 250 ms give 45296.25.
    out[i] = h[i] * 3600.0 + m[i] * 60.0 + s[i] + milli / 1000.0;
  }
  data::store_trace(*g, data::TRACE_TIME_DAYSECONDS, std::move(out));
  return true;
}

std::optional<double> gps_unix_timestamp(double hhmmss, double ddmmyy) {
  if (!splittable(hhmmss, ddmmyy)) return std::nullopt;
  return unix_of(split_stamp(hhmmss, ddmmyy));
}

bool Create_Timestamp_Group(Type_Data& Data, const store::Type_Meta& meta) {
  if (!Data.contains(data::GROUP_GPS_TIME) || !Data.contains(data::GROUP_GPS_DATE)) return false;
  // Day seconds are derived when missing; the checks below still return false if any needed trace
  // is absent.
  if (!Data.find(data::GROUP_GPS_TIME)->contains(data::TRACE_TIME_DAYSECONDS))
    Trace_Create_GPS_Time_DaySeconds(Data, data::GROUP_GPS_TIME);
  Type_Group& gt = *Data.find(data::GROUP_GPS_TIME);
  const Type_Group& gd = *Data.find(data::GROUP_GPS_DATE);
  for (std::string_view name : {data::TRACE_TIME, data::TRACE_TIME_DAYSECONDS, data::TRACE_HHMMSS})
    if (!gt.contains(name)) return false;
  if (!gd.contains(data::TRACE_TIME) || !gd.contains(data::TRACE_DDMMYY)) return false;

  // 1. Rows of the time group with a time of day.
  Type_Group ts;
  for (std::string_view name : {data::TRACE_TIME, data::TRACE_TIME_DAYSECONDS, data::TRACE_HHMMSS})
    ts.set(name, data::Type_Trace(gt.find(name)->to_doubles()));
  {
    const auto& hhmmss = gps_f64(ts, data::TRACE_HHMMSS);
    std::vector<std::uint8_t> keep(hhmmss.size());
    // An hhmmss of 0 marks a row without a time of day.
    for (std::size_t i = 0; i < keep.size(); ++i) keep[i] = hhmmss[i] != 0.0;
    gps_keep_rows(ts, keep);
  }

  // 2. The date at each row, nearest sample.
  const std::vector<double> date_t = gd.find(data::TRACE_TIME)->to_doubles();
  const std::vector<double> date_v = gd.find(data::TRACE_DDMMYY)->to_doubles();
  const auto& t = gps_f64(ts, data::TRACE_TIME);
  std::vector<double> ddmmyy(t.size(), std::numeric_limits<double>::quiet_NaN());
  if (!date_t.empty() && date_t.size() == date_v.size()) {
    // If the date trace is empty, its length mismatches, or interpolation fails, every date stays
    // NaN. splittable then rejects every row and the group ends up empty.
    auto r = data::trace_interpolate(data::Type_Trace(date_v), date_t, t, 0);
    if (r) ddmmyy = r->to_doubles();
  }

  // 3. Unix time of each row; 0 for rows without a usable date and time.
  const auto& hhmmss = gps_f64(ts, data::TRACE_HHMMSS);
  std::vector<double> unix_t(hhmmss.size(), 0.0);
  const std::string datestring = [&] {
    // datestring and lognum are used only in the error message below.
    const Value v = store::META_GET(meta, "datestring", Value(""));
    return v.is_string() ? v.as_string() : repr(v);
  }();
  const Value lognum_v = store::META_GET(meta, "lognum", Value(-1));
  const std::int64_t lognum = lognum_v.is_number() ? lognum_v.as_int() : -1;
  for (std::size_t i = 0; i < unix_t.size(); ++i) {
    // Rows that fail splittable stay 0 without a log line; only rows that split but fail the
    // checks in unix_of are logged.
    if (!splittable(hhmmss[i], ddmmyy[i])) continue;
    const SplitStamp s = split_stamp(hhmmss[i], ddmmyy[i]);
    if (const auto u = unix_of(s)) {
      unix_t[i] = *u;
    } else {
      console_line(fmt::format("Error with timestamp {} #{}: YY={}, MM={}, DD={}, hh={}, mm={}, ss={}, ms={}",
                               datestring, lognum, s.yy, s.mo, s.dd, s.hh, s.mi, s.ss, s.ms));
    }
  }
  data::store_trace(ts, data::TRACE_DDMMYY, std::move(ddmmyy));
  data::store_trace(ts, data::TRACE_UNIX_TIMESTAMP, std::move(unix_t));

  // 4. Drop rows without a Unix time, then rows whose time repeats the one before (the
  // first row has no predecessor and goes too).
  {
    const auto& u = gps_f64(ts, data::TRACE_UNIX_TIMESTAMP);
    std::vector<std::uint8_t> keep(u.size());
    for (std::size_t i = 0; i < keep.size(); ++i) keep[i] = u[i] != 0.0;
    gps_keep_rows(ts, keep);
  }
  {
    const auto& u = gps_f64(ts, data::TRACE_UNIX_TIMESTAMP);
    std::vector<std::uint8_t> keep(u.size());
    // Example: Unix times 10, 11, 11, 12 give keep 0, 1, 0, 1.
    for (std::size_t i = 1; i < keep.size(); ++i) keep[i] = u[i] - u[i - 1] != 0.0;
    gps_keep_rows(ts, keep);
  }
  Data.set(data::GROUP_TIMESTAMP, std::move(ts));
  return true;
}

bool Trace_Create_HHMMSS_fromSeconds(Type_Data& Data, std::string_view GROUP, std::string_view TRACE_SECONDS,
                                     std::string_view TRACE_RES) {
  Type_Group* g = Data.find(GROUP);
  if (!g || !g->contains(TRACE_SECONDS)) return false;
  const auto& s = gps_f64(*g, TRACE_SECONDS);
  std::vector<double> out(s.size());
  for (std::size_t i = 0; i < s.size(); ++i) {
    // Inverse of the day seconds: 45296.25 gives 12 h, 34 min and 56.25 s, stored as 123456.25.
    const double hours = std::floor(s[i] / 3600.0);
    const double minutes = std::floor((s[i] - hours * 3600.0) / 60.0);
    const double seconds = s[i] - hours * 3600.0 - minutes * 60.0;
    out[i] = hours * 10000.0 + minutes * 100.0 + seconds;
  }
  data::store_trace(*g, TRACE_RES, std::move(out));
  return true;
}

}  // namespace mv::processing
