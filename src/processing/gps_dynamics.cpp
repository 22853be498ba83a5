/*
 * Builds the GPS_Dynamics group on an even time grid from the GPS position, speed, heading and
 * altitude groups, then derives vehicle quantities in numbered steps. Each step reads the traces
 * it needs as copies, computes a new array and stores it back, so the order matters. Yaw rate
 * needs the smoothed heading, and curvature and lean angle need the yaw rate. Pitch needs the
 * vertical speed, and the plane position needs the resampled latitude and longitude. Below fixed
 * speeds, yaw rate, centrifugal acceleration and pitch become NaN instead of dividing noise by
 * small speeds.
 */
#include "processing/gps_dynamics.hpp"

#include <cmath>
#include <limits>
#include <optional>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/data_edit.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "data/resample.hpp"
#include "data/scratch_name.hpp"
#include "data/trace_smooth.hpp"
#include "geo/constants.hpp"
#include "geo/geodesy.hpp"
#include "geo/signal.hpp"
#include "processing/gps_arrays.hpp"
#include "processing/gps_heading.hpp"
#include "processing/gps_timestamp.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

using data::Type_Data;
using data::Type_Group;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view DYN = data::GROUP_GPS_DYNAMICS;
// Yaw rate is meaningless below this speed (m/s); curvature below the second one.
constexpr double kMinYawSpeed = 2.0;
constexpr double kMinCurvatureSpeed = 5.0;
constexpr double kMinPitchSpeed = 5.0;
// Lean angle of a motorcycle from the steady-turn balance, scaled for tyre width.
constexpr double kRollGain = 1.115;

struct Origin {
  double lat, lon, alt;
};

// The meta entry may be a list of numbers or a numeric array. Anything but exactly three finite
// values, including a non-numeric list element, gives no origin.
std::optional<Origin> origin_from_meta(const store::Type_Meta& meta) {
  const Value v = store::META_GET(meta, "nav_frame_origin");
  std::vector<double> xyz;
  if (v.is_list()) {
    for (const Value& e : v.as_list()) {
      if (!e.is_number()) return std::nullopt;
      xyz.push_back(e.as_double());
    }
  } else if (v.is_array()) {
    xyz = v.as_array().to_doubles();
  }
  if (xyz.size() != 3) return std::nullopt;
  for (double x : xyz)
    if (!std::isfinite(x)) return std::nullopt;
  return Origin{xyz[0], xyz[1], xyz[2]};
}

// Dynamics group accessors (looked up anew: storing traces may move the group's entries).
Type_Group& dyn(Type_Data& Data) { return *Data.find(DYN); }
// Returns a copy, so the vector stays usable after later stores into the group.
std::vector<double> copy_of(Type_Data& Data, std::string_view trace) { return gps_copy(dyn(Data), trace); }
void store(Type_Data& Data, std::string_view trace, std::vector<double> v) {
  data::store_trace(dyn(Data), trace, std::move(v));
}
// Derivative of TRACE over the dynamics group's Time trace.
std::vector<double> derive(Type_Data& Data, std::string_view trace) {
  Type_Group& g = dyn(Data);
  return geo::derivative(gps_f64(g, data::TRACE_TIME), gps_f64(g, trace));
}
void smooth(Type_Data& Data, std::string_view trace, std::string_view res, const data::SmoothWindow& w) {
  data::Trace_Smooth(Data, DYN, trace, res.empty() ? data::NameList{} : data::NameList(res), w);
}

// A missing timestamp group is built from the GPS time and date groups only for this resampling,
// then erased; an existing one is left in place. The Unix timestamp is resampled only when it has
// samples and the group has a Time trace.
void resample_timestamp(Type_Data& Data, const store::Type_Meta& meta) {
  bool built = false;
  if (!Data.contains(data::GROUP_TIMESTAMP)) {
    if (!Data.contains(data::GROUP_GPS_TIME) || !Data.contains(data::GROUP_GPS_DATE)) return;
    built = Create_Timestamp_Group(Data, meta);
    if (!built) return;
  }
  const Type_Group& ts = *Data.find(data::GROUP_TIMESTAMP);
  const data::Type_Trace* u = ts.find(data::TRACE_UNIX_TIMESTAMP);
  if (u && !u->empty() && ts.contains(data::TRACE_TIME))
    data::Trace_Resample(Data, data::GROUP_TIMESTAMP, data::TRACE_UNIX_TIMESTAMP, DYN, {}, data::TRACE_TIME, 1);
  if (built) Data.erase(data::GROUP_TIMESTAMP);
}

}  // namespace

void Process_GPS_Create_Group_Dynamics(Type_Data& Data, store::Type_Meta& meta) {
  const bool is_moto = store::META_ENABLED(meta, "vehicle_type_is_motorcycle");
  const bool is_car = store::META_ENABLED(meta, "vehicle_type_is_car");
  if (!is_moto && !is_car) return;
  const Type_Group* pos = Data.find(data::GROUP_GPS_POSI);
  if (!Data.contains(data::GROUP_GPS_HEADING) ||
      !gps_has_traces(pos, {data::TRACE_TIME, data::TRACE_LAT, data::TRACE_LON, data::TRACE_HEADING_CONTINUOUS}) ||
      !gps_has_traces(Data.find(data::GROUP_GPS_SPEED), {data::TRACE_TIME, data::TRACE_VELOCITY}))
    return;
  const std::vector<double> pos_t = pos->find(data::TRACE_TIME)->to_doubles();
  // Laying out the grid needs at least two position times with finite ends.
  if (pos_t.size() < 2 || !std::isfinite(pos_t.front()) || !std::isfinite(pos_t.back())) return;
  console_line("Process GPS Dynamics");

  // 1. - 2. The grid and the resampled GPS traces.
  data::Group_Create_Tstartend(Data, DYN, GPS_DYNAMICS_DT, pos_t.back(), pos_t.front());
  // A grid of fewer than two rows cannot be differentiated, so the group is dropped again.
  if (data::Group_Length(Data, DYN) < 2) {
    Data.erase(DYN);
    return;
  }
  data::Trace_Resample(Data, data::GROUP_GPS_POSI, data::NameList{data::TRACE_LAT, data::TRACE_LON}, DYN,
                       data::NameList{data::TRACE_POSI_LAT, data::TRACE_POSI_LON}, data::TRACE_TIME, 1);
  data::Trace_Resample(Data, data::GROUP_GPS_SPEED, data::TRACE_VELOCITY, DYN, {}, data::TRACE_TIME, 1);
  data::Trace_Resample(Data, data::GROUP_GPS_POSI, data::TRACE_HEADING_CONTINUOUS, DYN, {}, data::TRACE_TIME, 0.5);
  const Type_Group* alt = Data.find(data::GROUP_GPS_ALTITUDE);
  // Without a usable altitude group the altitude becomes all zeros, so the vertical steps and the
  // Up position still get input of the group's length.
  if (gps_has_traces(alt, {data::TRACE_TIME, data::TRACE_ALTITUDE}) && !alt->find(data::TRACE_TIME)->empty())
    data::Trace_Resample(Data, data::GROUP_GPS_ALTITUDE, data::TRACE_ALTITUDE, DYN, {}, data::TRACE_TIME, 1);
  else store(Data, data::TRACE_ALTITUDE, std::vector<double>(data::Group_Length(Data, DYN), 0.0));

  // 3. - 4.
  store(Data, data::TRACE_HEADING,
        heading_revert_continuous(copy_of(Data, data::TRACE_HEADING_CONTINUOUS), false, true));
  resample_timestamp(Data, meta);

  // 5. Longitudinal acceleration and distance.
  {
    // The smoothed speed exists only in a scratch trace whose scope ends with this block. The
    // distance below integrates the unsmoothed velocity.
    const data::ScratchTrace smoothed(dyn(Data));
    smooth(Data, data::TRACE_VELOCITY, smoothed, gps_window_t(0.5, true));
    store(Data, data::TRACE_ACCEL_LONGITUDINAL, derive(Data, smoothed));
  }
  {
    Type_Group& g = dyn(Data);
    store(Data, data::TRACE_DISTANCE, geo::integrate(gps_f64(g, data::TRACE_TIME), gps_f64(g, data::TRACE_VELOCITY)));
  }

  // 6. - 7. Yaw rate from the smoothed heading, invalid when too slow.
  smooth(Data, data::TRACE_HEADING_CONTINUOUS, "Heading_Continuous_smooth", gps_window_t(1.0, true));
  store(Data, data::TRACE_YAW_RATE, derive(Data, "Heading_Continuous_smooth"));
  smooth(Data, data::TRACE_YAW_RATE, {}, gps_window_t(0.75, true));
  smooth(Data, data::TRACE_VELOCITY, "Velocity_smooth", gps_window_t(1.0, true));
  // V is the unsmoothed velocity, used for the speed limits, curvature, pitch and plane velocity;
  // the lean angle uses Velocity_smooth instead.
  const std::vector<double> v = copy_of(Data, data::TRACE_VELOCITY);
  std::vector<double> yaw = copy_of(Data, data::TRACE_YAW_RATE);
  const std::size_t n = std::min(v.size(), yaw.size());
  for (std::size_t i = 0; i < n; ++i)
    if (v[i] < kMinYawSpeed) yaw[i] = kNaN;

  // 8. - 9. Curvature, radius and centrifugal acceleration.
  std::vector<double> k(n), radius(n), a_c(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Below 5 m/s the curvature is 0, so the radius is 0 and a_c is NaN; the NaN yaw rates set
    // below 2 m/s therefore never reach these traces. For example, v = 10 m/s and yaw = 0.2 rad/s
    // give k = 0.02 1/m, radius 50 m and a_c = 10·10·0.02 = 2 m/s².
    k[i] = v[i] < kMinCurvatureSpeed ? 0.0 : yaw[i] / v[i];
    radius[i] = k[i] == 0.0 ? 0.0 : 1.0 / k[i];
    a_c[i] = v[i] == 0.0 || k[i] == 0.0 ? kNaN : v[i] * v[i] * k[i];
  }
  store(Data, data::TRACE_YAW_RATE, yaw);
  store(Data, data::TRACE_COURSE_CURVATURE, std::move(k));
  store(Data, data::TRACE_COURSE_RADIUS, std::move(radius));
  store(Data, data::TRACE_ACCEL_CENTRIFUGAL, std::move(a_c));

  // 10. Lean angle of a motorcycle in a steady turn (negative = leaning left).
  if (is_moto) {
    const std::vector<double> vs = copy_of(Data, "Velocity_smooth");
    std::vector<double> roll(n), roll_deg(n), roll_valid(n);
    for (std::size_t i = 0; i < n; ++i) {
      // A zero yaw rate, and the NaN yaw rates of slow rows, give a NaN roll. roll_valid turns
      // every non-finite roll into 0, so the roll rate is not spoiled by NaN.
      roll[i] = yaw[i] == 0.0 ? kNaN : -std::atan(vs[i] * yaw[i] / geo::FACTOR_g_2_mpss) * kRollGain;
      roll_deg[i] = roll[i] * geo::FACTOR_rad_2_deg;
      roll_valid[i] = std::isfinite(roll[i]) ? roll[i] : 0.0;
    }
    const std::vector<double> rate = geo::derivative(copy_of(Data, data::TRACE_TIME), roll_valid);
    store(Data, data::TRACE_ROLL_ANGLE, std::move(roll));
    store(Data, data::TRACE_ROLL_ANGLE_DEG, std::move(roll_deg));
    store(Data, data::TRACE_ROLL_RATE, rate);
  }

  // 11. - 12. Vertical speed and acceleration, pitch from the climb.
  smooth(Data, data::TRACE_ALTITUDE, "Altitude_smooth", gps_window_t(1.0, true));
  store(Data, data::TRACE_VELOCITY_ALTITUDE, derive(Data, "Altitude_smooth"));
  smooth(Data, data::TRACE_VELOCITY_ALTITUDE, {}, gps_window_i(3, true, 2));
  store(Data, data::TRACE_ACCEL_ALTITUDE, derive(Data, data::TRACE_VELOCITY_ALTITUDE));
  smooth(Data, data::TRACE_ACCEL_ALTITUDE, {}, gps_window_i(3, true));
  {
    const std::vector<double> vz = copy_of(Data, data::TRACE_VELOCITY_ALTITUDE);
    std::vector<double> pitch(n);
    // Pitch is the negated climb angle: v = 10 m/s and 1 m/s upward give -atan(0.1) ≈ -0.0997 rad.
    // At or below 5 m/s the pitch is NaN.
    for (std::size_t i = 0; i < n; ++i) pitch[i] = v[i] > kMinPitchSpeed ? -std::atan(vz[i] / v[i]) : kNaN;
    store(Data, data::TRACE_PITCH_ANGLE, std::move(pitch));
  }
  data::SmoothWindow pitch_window;
  pitch_window.t_range = 3.0;
  // The 3 s median runs on the radian trace before the degree copy is made, so both traces hold
  // the filtered values.
  data::Trace_Smooth_Median(Data, DYN, data::TRACE_PITCH_ANGLE, {}, pitch_window);
  {
    std::vector<double> deg = copy_of(Data, data::TRACE_PITCH_ANGLE);
    for (double& x : deg) x *= geo::FACTOR_rad_2_deg;
    store(Data, data::TRACE_PITCH_ANGLE_DEG, std::move(deg));
  }

  // 13. - 14. Local plane position around the navigation origin.
  const std::vector<double> lat = copy_of(Data, data::TRACE_POSI_LAT);
  const std::vector<double> lon = copy_of(Data, data::TRACE_POSI_LON);
  const std::vector<double> altitude = copy_of(Data, data::TRACE_ALTITUDE);
  // The origin from the meta entry takes precedence; otherwise the first resampled sample is used,
  // and the Up trace then starts at 0.
  const Origin o = origin_from_meta(meta).value_or(Origin{lat.front(), lon.front(), altitude.front()});
  console_line(fmt::format("GPS Dynamics Nav Origin: [{}, {}, {}]", o.lat, o.lon, o.alt));
  std::vector<double> north(n), west(n), up(n);
  for (std::size_t i = 0; i < n; ++i) {
    // The projection's x is stored as north and its y as west.
    const geo::PlaneXY p = geo::project_latlon_2_plane({lat[i], lon[i]}, {o.lat, o.lon});
    north[i] = p.x;
    west[i] = p.y;
    up[i] = altitude[i] - o.alt;
  }
  store(Data, data::TRACE_POSI_N, std::move(north));
  store(Data, data::TRACE_POSI_W, std::move(west));
  store(Data, data::TRACE_POSI_U, std::move(up));

  // 15. Velocity and acceleration in the plane.
  const std::vector<double> h = copy_of(Data, data::TRACE_HEADING_CONTINUOUS);
  std::vector<double> vn(n), vw(n);
  for (std::size_t i = 0; i < n; ++i) {
    // Components come from the unsmoothed speed and the resampled continuous heading; their
    // derivatives are smoothed over 0.25 s below.
    vn[i] = v[i] * std::cos(h[i]);
    vw[i] = v[i] * std::sin(h[i]);
  }
  store(Data, data::TRACE_VEL_N, std::move(vn));
  store(Data, data::TRACE_VEL_W, std::move(vw));
  store(Data, data::TRACE_ACCEL_N, derive(Data, data::TRACE_VEL_N));
  store(Data, data::TRACE_ACCEL_W, derive(Data, data::TRACE_VEL_W));
  smooth(Data, data::TRACE_ACCEL_N, {}, gps_window_t(0.25, true));
  smooth(Data, data::TRACE_ACCEL_W, {}, gps_window_t(0.25, true));
}

}  // namespace mv::processing
