/*
 * Holds the development evaluations, each gated by presence checks in Process_Develop. The first
 * part median-smooths the motor-controller and battery channels. The second makes the navigation
 * height relative to the base barometer. The side-slip study resamples the GPS dynamics and the
 * side-slip angle onto NAV time. From acceleration ratios it derives slip angles, smooths them,
 * and writes corrected heading and yaw plus the accelerations turned into the vehicle axes.
 */
#include "processing/develop.hpp"

#include <cmath>
#include <limits>
#include <vector>

#include "core/syslog.hpp"
#include "data/channel_groups.hpp"
#include "data/channel_nav_traces.hpp"
#include "data/channel_traces.hpp"
#include "data/data_edit.hpp"
#include "data/data_queries.hpp"
#include "data/resample.hpp"
#include "data/trace_access.hpp"
#include "data/trace_arith.hpp"
#include "data/trace_rotate.hpp"
#include "data/trace_smooth.hpp"
#include "geo/geodesy.hpp"

namespace mv::processing {

namespace {

using data::Type_Data;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view GROUP_BARO_ALTITUDE_BASE = "Baro_Altitude_base";
constexpr std::string_view NAV = data::GROUP_NAV;
// Below this acceleration (m/s2) the side-slip ratios are meaningless.
constexpr double kMinSideSlipAccel = 1.0;
// Time window, in seconds, used each time a side-slip trace is smoothed.
constexpr double kSideSlipSmooth_s = 0.25;

// The group holds the traces and at least two samples: resampling from an empty group would
// fill the target with NaN.
bool has_traces(const Type_Data& Data, std::string_view group, std::initializer_list<std::string_view> traces) {
  const data::Type_Group* g = Data.find(group);
  if (!g || data::Group_Length(*g) < 2) return false;
  for (std::string_view t : traces)
    if (!g->contains(t)) return false;
  return true;
}

// Callers must already have checked that NAV and the trace exist, because both find results are
// dereferenced without a check.
std::vector<double> nav_values(Type_Data& Data, std::string_view trace) {
  const data::Type_Group& g = *Data.find(NAV);
  return data::trace_vector(*g.find(trace), data::Group_Length(g));
}
void nav_store(Type_Data& Data, std::string_view trace, std::vector<double> v) {
  data::store_trace(*Data.find(NAV), trace, std::move(v));
}
void nav_smooth(Type_Data& Data, std::string_view trace) {
  data::SmoothWindow w;
  w.t_range = kSideSlipSmooth_s;
  data::Trace_Smooth(Data, NAV, trace, {}, w);
}

void smooth_motor_channels(Type_Data& Data) {
  data::SmoothWindow w;
  // Median over a window of 5 samples.
  w.i_range = 5;
  for (std::string_view t : {data::TRACE_PHASE_CURRENT, data::TRACE_MOTOR_POWER, data::TRACE_MOTOR_SPEED})
    data::Trace_Smooth_Median(Data, data::GROUP_DMC_MOTOR, t, {}, w);
  // The caller has already checked for DMC_Motor; the battery channels are smoothed only when the
  // battery group exists as well.
  if (!Data.contains(data::GROUP_HV_BAT)) return;
  for (std::string_view t : {data::TRACE_CURRENT, data::TRACE_VOLTAGE})
    data::Trace_Smooth_Median(Data, data::GROUP_HV_BAT, t, {}, w);
  if (Data.find(data::GROUP_DMC_MOTOR)->contains(data::TRACE_SOC_PERCENT))
    data::Trace_Smooth_Median(Data, data::GROUP_HV_BAT, data::TRACE_SOC_PERCENT, {}, w);
}

void nav_height_over_base(Type_Data& Data) {
  // A resample that cannot run (empty or unordered time) stores nothing: then nothing changes.
  if (!data::Trace_Resample(Data, GROUP_BARO_ALTITUDE_BASE, data::TRACE_ALTITUDE, NAV, "Altitude_base") ||
      !Data.find(NAV)->contains("Altitude_base"))
    return;
  // The unshifted z is kept as "p_nav_z_org" before the base altitude is subtracted. Example: z
  // 420 m over a base of 400 m becomes 20 m.
  data::Trace_Copy(Data, NAV, data::TRACE_NAV_P_NAV_Z, "p_nav_z_org");
  data::Trace_Sub(Data, NAV, data::TRACE_NAV_P_NAV_Z, "Altitude_base");
}

// atan(num / den) where |den| >= the threshold, else NaN; sign flips the result.
std::vector<double> ratio_angle(const std::vector<double>& num, const std::vector<double>& den, double sign) {
  // Both inputs come from nav_values of the same group, so den is as long as num.
  std::vector<double> r(num.size());
  for (std::size_t i = 0; i < r.size(); ++i)
    r[i] = std::fabs(den[i]) < kMinSideSlipAccel || std::isnan(den[i]) ? kNaN : sign * std::atan(num[i] / den[i]);
  return r;
}

void side_slip_study(Type_Data& Data) {
  const std::string_view dyn = data::GROUP_GPS_DYNAMICS;
  data::Trace_Resample(
      Data, dyn, data::NameList{data::TRACE_ACCEL_CENTRIFUGAL, data::TRACE_ACCEL_LONGITUDINAL, data::TRACE_HEADING},
      NAV);
  data::Trace_Resample(Data, data::GROUP_NAV_SIDESLIPANGLE, data::TRACE_VALUE, NAV, "SideSlipAngle");
  // The resamples above may store nothing, so this checks that the traces actually arrived in NAV
  // with at least two samples.
  if (!has_traces(
          Data, NAV,
          {data::TRACE_ACCEL_CENTRIFUGAL, data::TRACE_ACCEL_LONGITUDINAL, data::TRACE_HEADING, "SideSlipAngle"}))
    return;

  // Error angle from the longitudinal over the centrifugal GPS acceleration.
  nav_store(Data, "SideSlipAngle_error",
            ratio_angle(nav_values(Data, data::TRACE_ACCEL_LONGITUDINAL),
                        nav_values(Data, data::TRACE_ACCEL_CENTRIFUGAL), 1.0));
  nav_smooth(Data, "SideSlipAngle_error");
  // Angle from the NAV horizontal accelerations, x over y, with its sign flipped.
  nav_store(Data, "SideSlipAngle_centri",
            ratio_angle(nav_values(Data, data::TRACE_NAV_A_HOR_X), nav_values(Data, data::TRACE_NAV_A_HOR_Y), -1.0));
  nav_smooth(Data, "SideSlipAngle_centri");
  // centri2 is built from the once-smoothed centri plus the error angle. The next line then
  // smooths centri a second time, which does not change centri2.
  data::Trace_Add(Data, NAV, "SideSlipAngle_centri", "SideSlipAngle_error", "SideSlipAngle_centri2");
  nav_smooth(Data, "SideSlipAngle_centri");
  nav_smooth(Data, "SideSlipAngle_centri2");

  const std::vector<double> slip = nav_values(Data, "SideSlipAngle_centri2");
  std::vector<double> heading = nav_values(Data, data::TRACE_NAV_R_Z);
  std::vector<double> yaw = nav_values(Data, data::TRACE_HEADING);
  // All traces come from NAV, so their lengths match. The heading gains the slip, and the yaw
  // loses it and is brought back through geo::correct_yaw.
  for (std::size_t i = 0; i < slip.size(); ++i) {
    heading[i] += slip[i];
    yaw[i] = geo::correct_yaw(yaw[i] - slip[i]);
  }
  nav_store(Data, "Heading_centri", std::move(heading));
  nav_store(Data, "Yaw_Angle_centri", std::move(yaw));

  // Horizontal acceleration turned from the vehicle's course into its longitudinal axis.
  const std::string tmp = data::Trace_getTmpTraceName(Data.find(NAV));
  data::Trace_Scale(Data, NAV, "SideSlipAngle", -1.0, 0.0, tmp);
  data::Trace_Rotate2D(Data, NAV, data::TRACE_NAV_A_HOR_X, data::TRACE_NAV_A_HOR_Y, tmp, "Accel_longitudinal_accel",
                       "Accel_lateral_accel");
  Data.find(NAV)->erase(tmp);
}

}  // namespace

void Process_Develop(Type_Data& Data, store::Type_Meta&) {
  console_line("Process_Develop");
  if (Data.contains(data::GROUP_DMC_MOTOR)) smooth_motor_channels(Data);
  // has_traces also demands at least two samples in each group, so short or empty groups skip a
  // part entirely.
  if (has_traces(Data, GROUP_BARO_ALTITUDE_BASE, {data::TRACE_TIME, data::TRACE_ALTITUDE}) &&
      has_traces(Data, NAV, {data::TRACE_TIME, data::TRACE_NAV_P_NAV_Z}))
    nav_height_over_base(Data);
  if (has_traces(Data, NAV,
                 {data::TRACE_TIME, data::TRACE_NAV_A_HOR_X, data::TRACE_NAV_A_HOR_Y, data::TRACE_NAV_R_Z}) &&
      has_traces(
          Data, data::GROUP_GPS_DYNAMICS,
          {data::TRACE_TIME, data::TRACE_ACCEL_CENTRIFUGAL, data::TRACE_ACCEL_LONGITUDINAL, data::TRACE_HEADING}) &&
      has_traces(Data, data::GROUP_NAV_SIDESLIPANGLE, {data::TRACE_TIME, data::TRACE_VALUE}))
    side_slip_study(Data);
}

}  // namespace mv::processing
