#include "processing/imu_pre.hpp"

#include <chrono>
#include <cstdio>
#include <string>
#include <tuple>
#include <variant>

#include "core/syslog.hpp"
#include "geo/constants.hpp"
#include "processing/gps_arrays.hpp"
#include "processing/imu_common.hpp"

namespace mv::processing {

namespace {

// Scales the three axes into double arrays and stores their raw copies. Axes logged as
// single-precision floats keep that array (scaled in place) as the raw copy, so an hour of
// 400 Hz data does not need a second set of double arrays.
void scale_and_copy(data::Type_Data& Data, const ImuSensor& s, double factor) {
  data::Type_Group* g = imu_group(Data, s);
  if (!g) return;
  for (std::string_view axis : s.axes) {
    const data::Type_Trace& t = *g->find(axis);
    if (const auto* f = std::get_if<std::vector<float>>(&t.storage())) {
      std::vector<double> v(f->size());
      for (std::size_t i = 0; i < v.size(); ++i) v[i] = static_cast<double>((*f)[i]) * factor;
      // The float array leaves the group free, so it can be scaled in place.
      data::Type_Trace raw = std::move(*g->exchange(axis, data::Type_Trace(std::move(v))));
      auto& rf = std::get<std::vector<float>>(raw.mutable_storage());
      for (float& x : rf) x = static_cast<float>(static_cast<double>(x) * factor);
      g->set(imu_raw_name(axis), std::move(raw));
      continue;
    }
    const std::span<double> v = gps_f64(*g, axis);
    if (factor != 1.0)
      for (double& x : v) x *= factor;
    data::store_trace(*g, imu_raw_name(axis), std::vector<double>(v.begin(), v.end()));
  }
}

}  // namespace

bool imu_mag_needs_axis_fix(std::string_view datestring) {
  if (datestring.starts_with("2000-00-00_DUMMY")) return false;
  const std::string head(datestring.substr(0, datestring.find('_')));
  int y = 0, m = 0, d = 0;
  char tail = 0;
  if (std::sscanf(head.c_str(), "%d-%d-%d%c", &y, &m, &d, &tail) != 3) return true;
  const std::chrono::year_month_day ymd{std::chrono::year{y}, std::chrono::month{static_cast<unsigned>(m)},
                                        std::chrono::day{static_cast<unsigned>(d)}};
  if (!ymd.ok()) return true;
  return std::tie(y, m, d) < std::make_tuple(2022, 3, 12);
}

void Process_AGM_Pre(data::Type_Data& Data, store::Type_Meta& meta) {
  scale_and_copy(Data, IMU_GYRO, geo::FACTOR_deg_2_rad);
  scale_and_copy(Data, IMU_ACCEL, geo::FACTOR_g_2_mpss);

  data::Type_Group* mag = imu_group(Data, IMU_MAG);
  if (!mag) return;
  const Value* ds = meta.find("datestring");
  const std::string datestring = ds && ds->is_string() ? ds->as_string() : std::string();
  if (imu_mag_needs_axis_fix(datestring)) {
    console_line("Mag Axis Orientation Correction for Old Logfiles");
    std::vector<double> x = gps_copy(*mag, "MagX");
    std::vector<double> y = gps_copy(*mag, "MagY");
    const std::span<double> z = gps_f64(*mag, "MagZ");
    for (double& v : z) v = -v;
    data::store_trace(*mag, "MagX", std::move(y));
    data::store_trace(*mag, "MagY", std::move(x));
  }
  scale_and_copy(Data, IMU_MAG, 1.0);
}

}  // namespace mv::processing
