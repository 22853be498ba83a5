/*
 * Process_GPS_Pre runs the first GPS pass in a fixed order. It first builds the time of day and
 * the timestamp group, and fills in "GPS_Speed" and "GPS_Heading" from the positions when the log
 * lacks them. It then runs four per-group steps, each of which returns quietly when its group
 * lacks the needed traces. The filled-in groups hold speed in km/h and heading in compass degrees,
 * the same units the per-group steps convert from. Each step writes its derived traces back into
 * its own group and looks the group up again after each call that goes through Data.
 */
#include "processing/gps_pre.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "data/channel_traces.hpp"
#include "data/scratch_name.hpp"
#include "data/trace_smooth.hpp"
#include "geo/constants.hpp"
#include "geo/signal.hpp"
#include "processing/gps_arrays.hpp"
#include "processing/gps_geo_ops.hpp"
#include "processing/gps_heading.hpp"
#include "processing/gps_timestamp.hpp"

namespace mv::processing {

using data::Type_Data;
using data::Type_Group;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
// Logged speeds above this are receiver glitches (m/s).
constexpr double kMaxPlausibleSpeed = 100.0;
// Below this position speed (m/s) the bearing between fixes is noise.
constexpr double kMinHeadingSpeed = 3.0;

void speed_group(Type_Data& Data) {
  const std::string_view G = data::GROUP_GPS_SPEED;
  if (!gps_has_traces(Data.find(G), {data::TRACE_TIME, data::TRACE_VELOCITY})) return;
  {
    Type_Group& g = *Data.find(G);
    // Logged speed in km/h becomes m/s; Velocity_raw keeps this m/s copy from before the glitch
    // clamp.
    std::vector<double> v = gps_copy(g, data::TRACE_VELOCITY);
    for (double& x : v) x *= geo::FACTOR_kmh_2_mps;
    data::store_trace(g, "Velocity_raw", v);
    // Glitches are zeroed before the distance is integrated, so they do not add phantom metres.
    for (double& x : v)
      if (x > kMaxPlausibleSpeed) x = 0.0;
    // Distance in metres is integrated from the clamped but unsmoothed speed.
    std::vector<double> dist = geo::integrate(gps_f64(g, data::TRACE_TIME), v);
    data::store_trace(g, data::TRACE_VELOCITY, std::move(v));
    data::store_trace(g, data::TRACE_DISTANCE, std::move(dist));
  }
  // Velocity is smoothed in place after the distance was taken, and the acceleration is then
  // derived from the smoothed speed and median-filtered over 3 samples.
  data::Trace_Smooth(Data, G, data::TRACE_VELOCITY, {}, gps_window_t(0.25, true));
  {
    Type_Group& g = *Data.find(G);
    std::vector<double> a = geo::derivative(gps_f64(g, data::TRACE_TIME), gps_f64(g, data::TRACE_VELOCITY));
    data::store_trace(g, data::TRACE_ACCEL_LONGITUDINAL, std::move(a));
  }
  data::Trace_Smooth_Median(Data, G, data::TRACE_ACCEL_LONGITUDINAL, {}, gps_window_i(3, false));
  Type_Group& g = *Data.find(G);
  // The km/h copy comes from the smoothed m/s speed.
  std::vector<double> kmh = gps_copy(g, data::TRACE_VELOCITY);
  for (double& x : kmh) x *= geo::FACTOR_mps_2_kmh;
  data::store_trace(g, data::TRACE_VELOCITY_KMH, std::move(kmh));
}

void position_group(Type_Data& Data) {
  const std::string_view G = data::GROUP_GPS_POSI;
  if (!gps_has_traces(Data.find(G), {data::TRACE_TIME, data::TRACE_LAT, data::TRACE_LON})) return;
  // Overwrites the position group's Velocity with speed in m/s derived from the positions.
  Group_GeoLocation_CreateSpeedTrace(Data, G, data::TRACE_LAT, data::TRACE_LON, data::TRACE_VELOCITY, data::TRACE_TIME);
  // The smoothed copy goes to Velocity_smooth; the heading gate below uses the unsmoothed
  // Velocity.
  data::Trace_Smooth(Data, G, data::TRACE_VELOCITY, "Velocity_smooth", gps_window_t(2.0, true, 2));
  {
    Type_Group& g = *Data.find(G);
    const std::vector<double> compass =
        geo_heading_from_positions(gps_f64(g, data::TRACE_LAT), gps_f64(g, data::TRACE_LON));
    std::vector<double> yaw = heading_compass_to_yaw(compass);
    const auto& v = gps_f64(g, data::TRACE_VELOCITY);
    for (std::size_t i = 0; i < yaw.size() && i < v.size(); ++i)
      if (v[i] < kMinHeadingSpeed) yaw[i] = kNaN;
    // The continuous form is stored before yaw is moved into Heading on the next line; swapping
    // the two lines would unwrap an empty vector.
    data::store_trace(g, data::TRACE_HEADING_CONTINUOUS, heading_to_continuous(yaw, false));
    data::store_trace(g, data::TRACE_HEADING, std::move(yaw));
  }
  data::Trace_Smooth(Data, G, data::TRACE_HEADING_CONTINUOUS, {}, gps_window_t(0.5, false));
  // Heading is overwritten with the smoothed continuous heading wrapped to -pi ... +pi radians.
  Trace_Heading_RevertContinuous(Data, G, data::TRACE_HEADING_CONTINUOUS, data::TRACE_HEADING, false, true);
}

void heading_group(Type_Data& Data) {
  const std::string_view G = data::GROUP_GPS_HEADING;
  if (!gps_has_traces(Data.find(G), {data::TRACE_TIME, data::TRACE_HEADING})) return;
  {
    Type_Group& g = *Data.find(G);
    std::vector<double> deg = gps_copy(g, data::TRACE_HEADING);
    data::store_trace(g, "Heading_raw", deg);
    for (double& h : deg) h = std::clamp(h, 0.0, 360.0);  // NaN stays NaN
    std::vector<double> yaw = heading_compass_to_yaw(deg);
    std::vector<double> cont = heading_to_continuous(yaw, false);
    // Degree copies of both the continuous and the wrapped yaw; Heading itself becomes radians,
    // and Heading_raw keeps the logged compass values.
    std::vector<double> cont_deg(cont), yaw_deg(yaw);
    for (double& x : cont_deg) x *= geo::FACTOR_rad_2_deg;
    for (double& x : yaw_deg) x *= geo::FACTOR_rad_2_deg;
    data::store_trace(g, data::TRACE_HEADING, std::move(yaw));
    data::store_trace(g, data::TRACE_HEADING_CONTINUOUS, std::move(cont));
    data::store_trace(g, data::TRACE_HEADING_CONTINUOUS_DEG, std::move(cont_deg));
    data::store_trace(g, data::TRACE_HEADING_DEG, std::move(yaw_deg));
  }
  Type_Group& g = *Data.find(G);
  const data::ScratchTrace smoothed(g);
  // The smoothed continuous heading goes to a scratch trace, so Heading_Continuous stays
  // unsmoothed.
  data::Trace_Smooth(Data, G, data::TRACE_HEADING_CONTINUOUS, smoothed.name(), gps_window_t(0.5, false, 2));
  // Yaw rate is taken from the unwrapped heading, so a wrap between -pi and +pi does not create a
  // spike of one full circle.
  std::vector<double> rate = geo::derivative(gps_f64(g, data::TRACE_TIME), gps_f64(g, smoothed));
  data::store_trace(g, data::TRACE_YAW_RATE, std::move(rate));
}

void altitude_group(Type_Data& Data) {
  const std::string_view G = data::GROUP_GPS_ALTITUDE;
  if (!gps_has_traces(Data.find(G), {data::TRACE_TIME, data::TRACE_ALTITUDE})) return;
  // Altitude is smoothed in place over 3 samples; the relative altitude and vertical speed below
  // use this smoothed trace.
  data::Trace_Smooth(Data, G, data::TRACE_ALTITUDE, {}, gps_window_i(3, false));
  {
    Type_Group& g = *Data.find(G);
    std::vector<double> rel = gps_copy(g, data::TRACE_ALTITUDE);
    // Relative to the first sample; an empty trace stays empty.
    const double first = rel.empty() ? 0.0 : rel.front();
    for (double& x : rel) x -= first;
    data::store_trace(g, data::TRACE_ALTITUDE_RELATIVE, std::move(rel));
  }
  {
    Type_Group& g = *Data.find(G);
    const data::ScratchTrace smoothed(g);
    // A further 0.5 s smoothing, into a scratch trace used only for the derivative; the vertical
    // speed is then smoothed again over 0.5 s.
    data::Trace_Smooth(Data, G, data::TRACE_ALTITUDE, smoothed.name(), gps_window_t(0.5, false));
    std::vector<double> vv = geo::derivative(gps_f64(g, data::TRACE_TIME), gps_f64(g, smoothed));
    data::store_trace(g, data::TRACE_VELOCITY_VERTICAL, std::move(vv));
  }
  data::Trace_Smooth(Data, G, data::TRACE_VELOCITY_VERTICAL, {}, gps_window_t(0.5, true));
}

}  // namespace

void Process_GPS_Pre(Type_Data& Data, store::Type_Meta& meta) {
  // Without a position group nothing runs, not even the speed, heading or altitude steps.
  if (!Data.contains(data::GROUP_GPS_POSI)) return;
  console_line("Process_GPS_Pre");
  // 1. Time of day and the UTC timestamp group.
  if (Data.contains(data::GROUP_GPS_TIME)) {
    Trace_Create_GPS_Time_DaySeconds(Data, data::GROUP_GPS_TIME);
    // The timestamp group is built only when a date group exists and no timestamp group does yet.
    if (Data.contains(data::GROUP_GPS_DATE) && !Data.contains(data::GROUP_TIMESTAMP))
      Create_Timestamp_Group(Data, meta);
  }
  // 2. Speed (km/h) and heading (compass degrees) from positions when the log has none.
  if (!Data.contains(data::GROUP_GPS_SPEED)) Group_GPS_Speed_Create_fromGPSPosi(Data);
  if (!Data.contains(data::GROUP_GPS_HEADING)) Group_GPS_Heading_Create_fromGPSPosi(Data);
  // 3. - 6.
  speed_group(Data);
  position_group(Data);
  heading_group(Data);
  altitude_group(Data);
}

}  // namespace mv::processing
