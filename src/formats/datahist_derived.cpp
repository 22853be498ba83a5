/*
 * Turns the raw integer columns of the "Data_History" group into physical values and adds traces
 * derived from them. Every column with a factor in the vocabulary is scaled, but "timestamp" keeps
 * its milliseconds, because the date and time fields and the deltas are computed from it after
 * scaling. Time of day and calendar date come from whole seconds and a day count turned into a
 * Gregorian date by integer arithmetic. Positions are projected around the mean of the valid
 * latitudes and longitudes, which are already scaled to degrees at that point.
 */
#include "formats/datahist_derived.hpp"

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/data_queries.hpp"
#include "data/trace_access.hpp"
#include "data/trace_arith.hpp"
#include "formats/datahist_vocabulary.hpp"
#include "geo/geodesy.hpp"

namespace mv::formats {

namespace {

using data::Type_Data;
using data::Type_Group;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
// 9999-12-31 23:59:59.999 UTC; later times have no two-digit-year calendar form.
constexpr double MAX_TIMESTAMP_MS = 253402300799999.0;
// Lines written for bad timestamps of one load before the rest are only counted.
constexpr std::size_t MAX_TIMESTAMP_LINES = 5;

// A calendar date; the year is 64-bit because day counts are not bounded here.
struct Civil {
  std::int64_t year;
  int month, day;
};

// Proleptic Gregorian date of a day count since 1970-01-01 (days >= 0).
Civil civil_from_days(std::int64_t days) {
  // Worked example: days = 0 becomes 719468, era 4, doe 135080, yoe 369, doy 306, mp 10, which
  // gives day 1, month 1 and year 369 + 1600 + 1 = 1970.
  days += 719468;
  const std::int64_t era = days / 146097;
  const std::int64_t doe = days - era * 146097;
  const std::int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const std::int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const std::int64_t mp = (5 * doy + 2) / 153;
  const int day = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  const int month = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  return {yoe + era * 400 + (month <= 2 ? 1 : 0), month, day};
}

// Mean of the valid numbers; 0 when there is none.
double mean_valid(const std::vector<double>& v) {
  // NaN and infinite values are skipped; when none is valid the mean is 0.
  double sum = 0.0;
  std::size_t n = 0;
  for (double x : v)
    if (std::isfinite(x)) {
      sum += x;
      ++n;
    }
  return n ? sum / static_cast<double>(n) : 0.0;
}

void add_date_time(Type_Group& g, const data::Type_Trace& timestamp) {
  const std::size_t n = data::Group_Length(g);
  std::vector<double> ddmmyy(n), hhmmss(n);
  std::size_t bad = 0;
  for (std::size_t i = 0; i < n; ++i) {
    // Every row gets its fields, including bad ones, so the new traces keep the group length.
    const double ts = timestamp.number(i);
    const DateTimeFields f = datahist_date_time(ts);
    ddmmyy[i] = f.ddmmyy;
    hhmmss[i] = f.hhmmss;
    // A NaN timestamp fails both comparisons and is not logged, though its fields are NaN.
    if (ts < 0 || ts > MAX_TIMESTAMP_MS) {
      if (bad < MAX_TIMESTAMP_LINES) LogE(fmt::format("Incorrect Timestamp: {}", ts));
      ++bad;
    }
  }
  // With 8 bad timestamps, 5 are logged one by one and this line reports "3 more".
  if (bad > MAX_TIMESTAMP_LINES) LogE(fmt::format("Incorrect Timestamp: {} more", bad - MAX_TIMESTAMP_LINES));
  data::store_trace(g, data::TRACE_DDMMYY, std::move(ddmmyy));
  data::store_trace(g, data::TRACE_HHMMSS, std::move(hhmmss));
}

void add_positions(Type_Group& g) {
  const std::size_t n = data::Group_Length(g);
  // Both traces are dereferenced without a check; datahist_add_derived calls this only after
  // finding "lat" and "lon".
  const std::vector<double> lat = data::trace_vector(*g.find(SQL_COL_LAT), n);
  const std::vector<double> lon = data::trace_vector(*g.find(SQL_COL_LON), n);
  // Missing positions stay out of the origin, so one gap does not blank the whole track.
  const geo::LatLon origin{mean_valid(lat), mean_valid(lon)};
  std::vector<double> x(n), y(n);
  for (std::size_t i = 0; i < n; ++i) {
    const geo::PlaneXY p = geo::project_latlon_2_plane({lat[i], lon[i]}, origin);
    x[i] = p.x;
    y[i] = p.y;
  }
  data::store_trace(g, data::TRACE_POSI_X, std::move(x));
  data::store_trace(g, data::TRACE_POSI_Y, std::move(y));
}

}  // namespace

DateTimeFields datahist_date_time(double timestamp_ms) {
  if (!std::isfinite(timestamp_ms) || timestamp_ms > MAX_TIMESTAMP_MS) return {NaN, NaN};
  if (timestamp_ms < 0) return {0.0, 0.0};
  // The earlier return of (0, 0) for negative values keeps secs non-negative, so % and / below
  // never produce negative parts, and civil_from_days gets days >= 0.
  const auto secs = static_cast<std::int64_t>(std::floor(timestamp_ms / 1000.0));
  const std::int64_t sod = secs % 86400;
  const Civil c = civil_from_days(secs / 86400);
  // Example: 86399999 ms gives secs 86399 on day 0, so the fields are 10170 (1 Jan 1970, leading
  // zero lost as a number) and 235959. Milliseconds are dropped by the floor.
  return {static_cast<double>(c.day * 10000 + c.month * 100 + c.year % 100),
          // NOLINTNEXTLINE(bugprone-integer-division): whole hours, minutes and seconds as HHMMSS
          static_cast<double>((sod / 3600) * 10000 + (sod / 60 % 60) * 100 + sod % 60)};
}

void datahist_add_derived(Type_Data& Data) {
  const std::string_view G = data::GROUP_DATA_HIST;
  // The group is dereferenced unchecked; read_rows adds it before calling this.
  Type_Group& g = *Data.find(G);
  for (const std::string& name : data::Group_getTraceNames(g)) {
    // The timestamp stays in milliseconds, because the date, time and delta traces below read it.
    if (name == SQL_COL_TIMESTAMP) continue;
    // Columns without a factor, and any column not in the vocabulary, are left as stored.
    if (const auto inv = sql_col_scaler_inv(name)) data::Trace_Scale(Data, G, name, *inv);
  }
  data::Trace_Scale(Data, G, SQL_COL_TIMESTAMP, 0.001, 0.0, data::TRACE_TIME);
  // Reads the still unscaled timestamp, as datahist_date_time expects milliseconds.
  add_date_time(g, *g.find(SQL_COL_TIMESTAMP));
  data::Trace_Delta(Data, G, SQL_COL_TIMESTAMP, data::TRACE_DELTA_TIME);
  // Runs after the scaling loop, so the projection gets degrees and not stored integers.
  if (g.contains(SQL_COL_LAT) && g.contains(SQL_COL_LON)) add_positions(g);
}

}  // namespace mv::formats
