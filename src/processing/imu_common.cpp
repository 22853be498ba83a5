/*
 * Helpers shared by the inertial steps. These are the group lookup that demands "Time" and all
 * three axes, lenient numeric parameter parsing, and the raw-copy trace name.
 */
#include "processing/imu_common.hpp"

#include <string>

#include "processing/gps_arrays.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

data::Type_Group* imu_group(data::Type_Data& Data, const ImuSensor& s) {
  data::Type_Group* g = Data.find(s.group);
  if (!gps_has_traces(g, {"Time", s.axes[0], s.axes[1], s.axes[2]})) return nullptr;
  return g;
}

double imu_meta_number(const store::Type_Meta& meta, std::string_view key, double fallback) {
  const Value v = store::META_GET(meta, key);
  if (v.is_number() || v.is_bool()) return v.as_double();
  if (v.is_string()) {
    const std::string& s = v.as_string();
    char* end = nullptr;
    const double x = std::strtod(s.c_str(), &end);
    // Accepts a string only when strtod consumed at least one character and reached the end, so
    // "1.5" gives 1.5 but "1.5x" gives fallback.
    if (end != s.c_str() && *end == '\0') return x;
  }
  return fallback;
}

std::string imu_raw_name(std::string_view axis) { return std::string(axis) + "_raw"; }

}  // namespace mv::processing
