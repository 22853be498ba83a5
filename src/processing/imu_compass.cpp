/*
 * Derives a compass heading from magnetometer X and Y for each sample, using one declination
 * chosen per log. Samples whose horizontal field lies outside the accepted band become NaN. The
 * heading is then smoothed, and degree and continuous variants are stored alongside it. The
 * declination is the parameter when set, else the value at the mean finite GPS position, else 0.
 */
#include "processing/imu_compass.hpp"

#include <cmath>
#include <limits>
#include <span>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "geo/constants.hpp"
#include "processing/gps_arrays.hpp"
#include "processing/gps_heading.hpp"
#include "processing/imu_common.hpp"
#include "processing/magnetic_declination.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// One shift suffices because -atan2 lies in -pi..pi and the declination is subtracted once; e.g.
// -3.1 - 0.1745 = -3.2745 becomes 3.0087.
double wrap_once(double h) {
  if (h > geo::PI) return h - 2 * geo::PI;
  if (h < -geo::PI) return h + 2 * geo::PI;
  return h;
}

// Mean of the valid values, nullopt when there is none.
std::optional<double> valid_mean(std::span<const double> v) {
  double sum = 0;
  std::size_t n = 0;
  for (double x : v)
    if (std::isfinite(x)) {
      sum += x;
      ++n;
    }
  if (n == 0) return std::nullopt;
  return sum / static_cast<double>(n);
}

double declination_of_log(data::Type_Data& Data, const store::Type_Meta& meta) {
  const Value set = store::META_GET(meta, "calib_mag_declination");
  // Tested for null rather than for a number, so an explicit 0 is honoured and suppresses the
  // position lookup.
  if (!set.is_null()) return imu_meta_number(meta, "calib_mag_declination");
  data::Type_Group* pos = Data.find("GPS_Position");
  if (gps_has_traces(pos, {"Lat", "Lon"})) {
    const auto lat = valid_mean(gps_f64(*pos, "Lat"));
    const auto lon = valid_mean(gps_f64(*pos, "Lon"));
    if (lat && lon) {
      const double d = get_compass_declination(*lat, *lon);
      console_line(fmt::format("Compass declination at {:.5f}, {:.5f}: {} deg", *lat, *lon, d));
      return d;
    }
  }
  return 0.0;
}

}  // namespace

double compass_getHeading(double mx, double my, std::optional<double> declination,
                          std::optional<GeoPosition> position) {
  double decl = 0.0;
  if (declination) decl = *declination;
  else if (position) decl = get_compass_declination(position->lat, position->lon);
  // Declination in degrees is converted to radians before subtracting; e.g. mx = 0, my = 1 gives
  // -pi/2 with no declination.
  return wrap_once(-std::atan2(my, mx) - decl * geo::FACTOR_deg_2_rad);
}

void Process_AGM_Compass_Heading(data::Type_Data& Data, store::Type_Meta& meta) {
  data::Type_Group* g = imu_group(Data, IMU_MAG);
  if (!g) return;
  const double decl = declination_of_log(Data, meta);
  g = Data.find(IMU_MAG.group);
  const std::span<const double> mx = gps_f64(*g, "MagX");
  const std::span<const double> my = gps_f64(*g, "MagY");
  std::vector<double> heading(mx.size()), length(mx.size());
  for (std::size_t i = 0; i < mx.size(); ++i) {
    length[i] = std::sqrt(mx[i] * mx[i] + my[i] * my[i]);
    // Lengths of 0.5 or less and 1.5 or more give NaN instead of a heading.
    heading[i] =
        length[i] > COMPASS_MIN_FIELD && length[i] < COMPASS_MAX_FIELD ? compass_getHeading(mx[i], my[i], decl) : kNaN;
  }
  data::store_trace(*g, "Heading", std::move(heading));
  data::store_trace(*g, "Vector_Length", std::move(length));
  // Smoothing happens before the copies below, so every derived heading trace comes from the
  // smoothed values.
  Trace_Heading_Smooth(Data, IMU_MAG.group, "Heading", 0.5, {}, false, true);
  g = Data.find(IMU_MAG.group);
  std::vector<double> deg = gps_copy(*g, "Heading");
  for (double& x : deg) x *= geo::FACTOR_rad_2_deg;
  // Must run before the next line, which moves deg away.
  data::store_trace(*g, "Heading_Continuous_Deg", heading_to_continuous(deg, true));
  data::store_trace(*g, "Heading_Deg", std::move(deg));
  data::store_trace(*g, "Heading_Continuous", heading_to_continuous(gps_f64(*g, "Heading"), false));
}

}  // namespace mv::processing
