/*
 * GPS preparation steps that work on single groups: a per-logger time shift, splitting the speed
 * into north and west parts, and heading from positions. Also here are a barometric altitude
 * correction fitted against the GPS altitude and a higher sample count for slow position logs. The
 * barometric part has three layers. Evaluate scores one offset and speed-factor pair, Optimizer
 * searches the pair with nelder_mead through Evaluate, and RunParam writes the corrected trace.
 */
#include "processing/gps_extra.hpp"

#include <cmath>
#include <limits>
#include <span>

#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/data_time.hpp"
#include "data/resample.hpp"
#include "data/trace_smooth.hpp"
#include "geo/interpolation.hpp"
#include "geo/signal.hpp"
#include "processing/gps_arrays.hpp"
#include "processing/gps_geo_ops.hpp"
#include "processing/gps_heading.hpp"
#include "processing/gps_nelder_mead.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

using data::Type_Data;
using data::Type_Group;

namespace {

constexpr std::string_view GROUP_BARO = "Altitude";
constexpr std::string_view TRACE_BARO_CORRECTED = "Altitude_BARO_corrected";
constexpr double kMultisampleMaxDt = 0.5;
constexpr std::size_t kMultisampleFactor = 5;

// Replaces the group by `traces` linearly resampled onto n evenly spaced times over its span.
void resample_even(Type_Group& g, std::initializer_list<std::string_view> traces, std::size_t n) {
  // The group is replaced by one holding only Time and TRACES, so its other traces are lost. Time
  // must hold at least one sample.
  const std::vector<double> t = g.find(data::TRACE_TIME)->to_doubles();
  std::vector<double> t_new(n);
  const double t0 = t.front(), t1 = t.back();
  // For example, times 0 … 10 with n = 6 give 0, 2, 4, 6, 8, 10.
  for (std::size_t i = 0; i < n; ++i)
    t_new[i] = n > 1 ? t0 + (t1 - t0) * static_cast<double>(i) / static_cast<double>(n - 1) : t0;
  Type_Group out;
  out.set(data::TRACE_TIME, data::Type_Trace(t_new));
  for (std::string_view name : traces)
    out.set(name, data::Type_Trace(geo::interp_linear(t, g.find(name)->to_doubles(), t_new)));
  g = std::move(out);
}

}  // namespace

// Fixed shift in seconds per logger type; unknown types get 0, which leaves the data unchanged.
double gps_time_shift_of_logger(std::string_view logger_type) {
  if (logger_type == store::TYPE_LOGGER_SIM7000) return -1.25;
  if (logger_type == "VandrelGen1") return -0.75;
  if (logger_type == "Vandrel" || logger_type == "Vandrel2") return -0.325;
  if (logger_type == "Vandrel3" || logger_type == store::TYPE_LOGGER_PRO) return -0.1;
  return 0.0;
}

void Process_GPS_ShiftTime(Type_Data& Data, store::Type_Meta& meta) {
  const Value type = store::META_GET(meta, "logger_type");
  const double shift = type.is_string() ? gps_time_shift_of_logger(type.as_string()) : 0.0;
  if (shift == 0.0) return;
  // "GPS_Heading" comes from the same receiver as the speed and moves with it.
  for (std::string_view group :
       {data::GROUP_GPS_SPEED, data::GROUP_GPS_POSI, std::string_view("Heading"), data::GROUP_GPS_HEADING,
        data::GROUP_GPS_ALTITUDE, data::GROUP_GPS_TIME, data::GROUP_GPS_DATE}) {
    Type_Group* g = Data.find(group);
    if (!g || !g->contains(data::TRACE_TIME)) continue;
    // Every listed group present with a Time trace moves by the same amount, so the groups stay
    // aligned with one another (-0.1 turns 10.0 into 9.9). Each call adds the shift again, so it
    // must run only once per log.
    for (double& t : gps_f64(*g, data::TRACE_TIME)) t += shift;
  }
}

bool Process_GPS_Split_Speed(Type_Data& Data) {
  if (!gps_has_traces(Data.find(data::GROUP_GPS_SPEED), {data::TRACE_TIME, data::TRACE_VELOCITY}) ||
      !gps_has_traces(Data.find(data::GROUP_GPS_HEADING), {data::TRACE_TIME, data::TRACE_HEADING_CONTINUOUS}))
    return false;
  // Heading is resampled onto the speed rows, so time, speed and heading below share one index.
  if (!data::Trace_Resample(Data, data::GROUP_GPS_HEADING, data::TRACE_HEADING_CONTINUOUS, data::GROUP_GPS_SPEED))
    return false;
  Type_Group& g = *Data.find(data::GROUP_GPS_SPEED);
  const std::vector<double> t = gps_copy(g, data::TRACE_TIME);
  const std::vector<double> v = gps_copy(g, data::TRACE_VELOCITY);
  const std::vector<double> h = gps_copy(g, data::TRACE_HEADING_CONTINUOUS);
  std::vector<double> vn(v.size()), vw(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) {
    // The north part comes from the cosine and the west part from the sine. Their derivatives
    // become ACCEL_Y/ACCEL_X and their integrals POSI_Y/POSI_X, with Y from north and X from west;
    // the parts themselves are stored last because they are moved.
    vn[i] = v[i] * std::cos(h[i]);
    vw[i] = v[i] * std::sin(h[i]);
  }
  data::store_trace(g, data::TRACE_ACCEL_Y, geo::derivative(t, vn));
  data::store_trace(g, data::TRACE_ACCEL_X, geo::derivative(t, vw));
  data::store_trace(g, data::TRACE_POSI_Y, geo::integrate(t, vn));
  data::store_trace(g, data::TRACE_POSI_X, geo::integrate(t, vw));
  data::store_trace(g, data::TRACE_VEL_N, std::move(vn));
  data::store_trace(g, data::TRACE_VEL_W, std::move(vw));
  return true;
}

bool Process_GPS_CreateHeadingGroupFromPosi(Type_Data& Data) {
  if (!gps_has_traces(Data.find(data::GROUP_GPS_POSI), {data::TRACE_TIME, data::TRACE_LAT, data::TRACE_LON}))
    return false;
  const std::string_view G = data::GROUP_GPS_POSI;
  Trace_Heading_Create_fromLatLon(Data, G, data::TRACE_HEADING);
  Type_Group& g = *Data.find(G);
  // A copy of the heading computed from the positions is kept before the heading is made
  // continuous and smoothed in place.
  g.set("Heading_RAW", *g.find(data::TRACE_HEADING));
  Trace_Heading_toContinuous(Data, G, data::TRACE_HEADING, {}, true);
  data::Trace_Smooth(Data, G, data::TRACE_HEADING, {}, gps_window_t(1.0, false));
  return true;
}

bool Process_BaroCorrection_RunParam(Type_Data& Data, double offset, double k_speed) {
  Type_Group* g = Data.find(GROUP_BARO);
  if (!gps_has_traces(g, {data::TRACE_ALTITUDE_BARO, data::TRACE_VELOCITY})) return false;
  std::vector<double> corr = gps_copy(*g, data::TRACE_ALTITUDE_BARO);
  const auto& v = gps_f64(*g, data::TRACE_VELOCITY);
  // Corrected = baro + OFFSET - K_SPEED·v; offset 3 and factor 0.1 at 20 m/s add 1 m.
  for (std::size_t i = 0; i < corr.size() && i < v.size(); ++i) corr[i] += offset - k_speed * v[i];
  data::store_trace(*g, TRACE_BARO_CORRECTED, std::move(corr));
  return true;
}

std::optional<double> Process_BaroCorrection_Evaluate(Type_Data& Data, double offset, double k_speed) {
  Type_Group* g = Data.find(GROUP_BARO);
  if (!gps_has_traces(g, {data::TRACE_TIME, data::TRACE_ALTITUDE_BARO, data::TRACE_VELOCITY, data::TRACE_ALTITUDE_GPS}))
    return std::nullopt;
  const auto& t = gps_f64(*g, data::TRACE_TIME);
  const auto& baro = gps_f64(*g, data::TRACE_ALTITUDE_BARO);
  const auto& v = gps_f64(*g, data::TRACE_VELOCITY);
  const auto& gps = gps_f64(*g, data::TRACE_ALTITUDE_GPS);
  if (t.empty()) return std::nullopt;
  const double span = t.back() - t.front();
  // Only the middle 80 % of the time span is scored, for example 10 … 90 s of a 0 … 100 s log. NaN
  // times fail the range test and are skipped.
  const double lo = t.front() + 0.1 * span, hi = t.back() - 0.1 * span;
  double sum = 0.0;
  std::size_t count = 0;
  const std::size_t n = std::min({t.size(), baro.size(), v.size(), gps.size()});
  for (std::size_t i = 0; i < n; ++i) {
    if (!(t[i] >= lo && t[i] <= hi)) continue;
    const double e = gps[i] - (baro[i] + offset - k_speed * v[i]);
    sum += e * e;
    ++count;
  }
  if (count == 0) return std::nullopt;
  // Mean of the squared differences to the GPS altitude.
  return sum / static_cast<double>(count);
}

std::optional<std::pair<double, double>> Process_BaroCorrection_Optimizer(Type_Data& Data) {
  // Returns early when even the start point cannot be scored. Inside the search, a failed
  // evaluation becomes NaN.
  if (!Process_BaroCorrection_Evaluate(Data, 0.0, 0.0)) return std::nullopt;
  auto loss = [&](std::span<const double> p) {
    return Process_BaroCorrection_Evaluate(Data, p[0], p[1]).value_or(std::numeric_limits<double>::quiet_NaN());
  };
  const NelderMeadResult r = nelder_mead(loss, {0.0, 0.0});
  // The corrected trace is written with the found pair before the pair is returned.
  Process_BaroCorrection_RunParam(Data, r.x[0], r.x[1]);
  return std::make_pair(r.x[0], r.x[1]);
}

bool multisampleGPS(Type_Data& Data) {
  Type_Group* pos = Data.find(data::GROUP_GPS_POSI);
  Type_Group* spd = Data.find(data::GROUP_GPS_SPEED);
  if (!gps_has_traces(pos, {data::TRACE_TIME, data::TRACE_LAT, data::TRACE_LON}) ||
      !gps_has_traces(spd, {data::TRACE_TIME, data::TRACE_VELOCITY}))
    return false;
  const auto dt = data::getAVG_TimeDelta(*pos);
  // Only logs whose average position step exceeds 0.5 s are resampled; a missing or NaN average
  // also returns false.
  if (!dt || !(*dt > kMultisampleMaxDt)) return false;
  const std::size_t np = pos->find(data::TRACE_TIME)->size(), ns = spd->find(data::TRACE_TIME)->size();
  if (np < 2 || ns < 2) return false;
  // Each group gets five times its own row count over its own span, so 100 rows over 99 s become
  // 500 rows about 0.198 s apart.
  resample_even(*pos, {data::TRACE_LAT, data::TRACE_LON}, np * kMultisampleFactor);
  resample_even(*spd, {data::TRACE_VELOCITY}, ns * kMultisampleFactor);
  return true;
}

}  // namespace mv::processing
