/*
 * Builds the "VDY" group from the "INS" group, and shifts position and heading traces so that they
 * start at zero. Process_Nav_Create_GroupVDY_fromINS reads the INS time trace and creates VDY on a
 * NAV_DT grid over the same span. It resamples each mapped INS trace onto that grid under its VDY
 * name, then derives a wrapped yaw and a roll in degrees from the resampled traces.
 * Process_Nav_Zero_StartValues edits the INS references, the GPS dynamics and every present
 * reference group in place. The two functions share nothing but the data set passed to them.
 */
#include "processing/nav_vdy.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include "data/channel_groups.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "geo/constants.hpp"
#include "geo/geodesy.hpp"
#include "processing/gps_heading.hpp"
#include "processing/nav_arrays.hpp"
#include "processing/nav_reference.hpp"

namespace mv::processing {

using data::Type_Data;

namespace {

constexpr std::string_view INS = data::GROUP_INS;
constexpr std::string_view VDY = data::GROUP_VDY;

// "INS" trace -> "VDY" trace.
constexpr std::pair<std::string_view, std::string_view> kVdyMap[] = {
    {"AccelX_bod", "AccelX_bod"},
    {"AccelY_bod", "AccelY_bod"},
    {"AccelZ_bod", "AccelZ_bod"},
    {"GyroX_bod", "GyroX_bod"},
    {"GyroY_bod", "GyroY_bod"},
    {"GyroZ_bod", "GyroZ_bod"},
    {"GyroX_hor", "Roll_Rate"},
    {"GyroY_hor", "Pitch_Rate"},
    {"GyroZ_hor", "Yaw_Rate"},
    {"AccelX_hor", "Accel_longitudinal"},
    {"AccelY_hor", "Accel_lateral"},
    {"AccelZ_hor", "Accel_vertical"},
    {"Vel_X_hor", "Vel_X_hor"},
    {"Vel_Y_hor", "Vel_Y_hor"},
    {"Vel_Z_hor", "Vel_Z_hor"},
    {"Vel_X_nav", "Vel_X_nav"},
    {"Vel_Y_nav", "Vel_Y_nav"},
    {"Vel_Z_nav", "Vel_Z_nav"},
    {"Posi_X_nav", "Posi_X_nav"},
    {"Posi_Y_nav", "Posi_Y_nav"},
    {"Posi_Z_nav", "Posi_Z_nav"},
    {"Posi_lat_geo", "Posi_lat_geo"},
    {"Posi_lon_geo", "Posi_lon_geo"},
    {"Posi_alt_geo", "Posi_alt_geo"},
    {"Orientation_X_hor", "Roll_Angle"},
    {"Orientation_Y_hor", "Pitch_Angle"},
    {"Orientation_Z_nav", "Yaw_Angle_Continuous"},
};

// Subtracts the first sample from the whole trace through nav_minus_first, so the trace starts at
// 0. A trace that is absent is skipped, not created.
void zero_trace(Type_Data& Data, std::string_view group, std::string_view trace) {
  if (nav_has(Data, group, trace)) nav_store(Data, group, trace, nav_minus_first(nav_trace(Data, group, trace)));
}

// Headings are not shifted by plain subtraction: the continuous trace goes to
// Trace_HeadingContinuous_RemoveStartOffset instead. An absent trace is skipped.
void zero_heading(Type_Data& Data, std::string_view group, std::string_view trace) {
  if (nav_has(Data, group, trace)) Trace_HeadingContinuous_RemoveStartOffset(Data, group, trace, {}, false, true);
}

}  // namespace

void Process_Nav_Create_GroupVDY_fromINS(Type_Data& Data, store::Type_Meta& /*meta*/) {
  const std::vector<double> t = nav_trace(Data, INS, data::DEFAULT_TIME_TRACE);
  // Fewer than two time samples give no span, and a span that nav_grid_span_ok rejects also stops
  // here. In both cases VDY is not created, so the later nav_has checks on VDY find nothing.
  if (t.size() < 2 || !nav_grid_span_ok(t.front(), t.back())) return;
  // The time trace is read back right after creation, so every resample below targets exactly the
  // times of the created grid.
  data::Group_Create_Tstartend(Data, VDY, NAV_DT, t.back(), t.front());
  const std::vector<double> grid = nav_trace(Data, VDY, data::DEFAULT_TIME_TRACE);
  // Each mapped INS trace that is present is sampled at the VDY times with order 0.5 and stored
  // under its VDY name. INS traces that are absent are skipped, so VDY can lack some of the names.
  for (const auto& [from, to] : kVdyMap)
    if (nav_has(Data, INS, from)) nav_store(Data, VDY, to, nav_sample(Data, INS, from, grid, 0.5));
  // Yaw_Angle comes from the already resampled continuous yaw rather than from a second resample
  // of INS.
  if (nav_has(Data, VDY, "Yaw_Angle_Continuous"))
    nav_store(Data, VDY, "Yaw_Angle",
              heading_revert_continuous(nav_trace(Data, VDY, "Yaw_Angle_Continuous"), false, true));
  // Roll_Angle stays in radians, and a degree copy is added beside it. For example, 0.1 rad
  // becomes about 5.73 deg.
  if (nav_has(Data, VDY, "Roll_Angle")) {
    std::vector<double> deg = nav_trace(Data, VDY, "Roll_Angle");
    for (double& x : deg) x *= geo::FACTOR_rad_2_deg;
    nav_store(Data, VDY, "Roll_Angle_Deg", std::move(deg));
  }
}

// Reference positions of INS first; the navigation yaw reference then gets the heading treatment
// rather than a subtraction.
void Process_Nav_Zero_StartValues(Type_Data& Data, store::Type_Meta& /*meta*/) {
  for (std::string_view trace : {"Posi_X_nav_ref", "Posi_Y_nav_ref", "Posi_Z_nav_ref"}) zero_trace(Data, INS, trace);
  zero_heading(Data, INS, "Orientation_Z_nav_ref");
  // The GPS dynamics positions are zeroed with the same subtraction, so they share a start point
  // with the INS references.
  for (std::string_view trace : {"Posi_North", "Posi_West", "Posi_Up"})
    zero_trace(Data, data::GROUP_GPS_DYNAMICS, trace);
  // Every reference group in GROUPS_VDY_REF that exists in the data set gets the same position and
  // heading zeroing; absent groups are skipped.
  for (std::string_view group : GROUPS_VDY_REF) {
    if (!Data.contains(group)) continue;
    for (std::string_view trace : {"Posi_X_nav", "Posi_Y_nav", "Posi_Z_nav"}) zero_trace(Data, group, trace);
    zero_heading(Data, group, "Yaw_Angle_Continuous");
  }
}

}  // namespace mv::processing
