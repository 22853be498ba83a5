/*
 * Runs the live crossing detector of a gate as a three-state machine driven by update. Each call
 * records the 2D distance to the gate in DISTANCE and the rover's direction relative to the gate.
 * OUTSIDE moves to INSIDE when accepts_entry agrees, INSIDE completes a crossing once the rover
 * has passed the gate or moved away from its closest approach, and LEAVING waits until the rover
 * is clearly outside the radius. complete_crossing interpolates time and position between the
 * previous and the current rover state.
 */
#include "tracks/geo_gate.hpp"

#include <cmath>

#include "geo/geodesy.hpp"
#include "geo/help_math.hpp"

namespace mv::tracks {

qGeoGate::qGeoGate(double lat_, double lon_, double alt_)
    : geo::qVec3Geo(lat_, lon_, alt_), DISTANCE(".dist"), DISTANCE_MIN(".min") {}

bool qGeoGate::accepts_entry(const qStateVec& rover) const {
  // An absolute rel_dir_ below 45 means the last step came from farther out along the line from
  // the gate, that is, the rover is approaching. The negated comparisons also reject NaN, for
  // example on the first update or while the rover stands still.
  if (!(std::fabs(rel_dir_) < 45.0)) return false;
  if (!(DISTANCE.get_value() < radius())) return false;
  // Heading and altitude are checked only when the gate has a valid value for them, and then a
  // rover without a valid value is refused.
  if (head && geo::isValidNum(*head)) {
    if (!geo::isValidNum(rover.head)) return false;
    if (!(std::fabs(geo::angle_difference(*head, rover.head)) < head_tolerance())) return false;
  }
  if (geo::isValidNum(alt)) {
    if (!geo::isValidNum(rover.alt)) return false;
    if (!(std::fabs(alt - rover.alt) < alt_tolerance())) return false;
  }
  return true;
}

void qGeoGate::complete_crossing(const qStateVec& rover) {
  // The counter starts at -1, so the first crossing gets number 0.
  ++last_crossing_number_;
  const qStateVec& prev = *rover_prev_;
  const geo::LatLon origin{lat, lon};
  // Both states are projected into a plane centred on the gate, so the gate is the origin o and
  // foot is the point nearest to it on the line through them. factor is the foot's distance from
  // p0 as a share of the step; a foot 3 m along a 12 m step gives 0.25, a quarter of the way from
  // prev.t_ms to rover.t_ms. This function needs rover_prev_ to be set.
  const geo::PlaneXY p0 = geo::project_latlon_2_plane(prev.latlon(), origin);
  const geo::PlaneXY p1 = geo::project_latlon_2_plane(rover.latlon(), origin);
  const double a[2] = {p0.x, p0.y}, b[2] = {p1.x, p1.y}, o[2] = {0.0, 0.0};
  const std::vector<double> foot = geo::closest_point_on_line(a, b, o);
  const double len = std::hypot(p1.x - p0.x, p1.y - p0.y);
  const double factor = len > 0 ? std::hypot(foot[0] - p0.x, foot[1] - p0.y) / len : 0.0;
  last_crossing_posi_ = geo::vec3geo_interpolate(prev, rover, factor);
  last_crossing_timestamp_ = static_cast<double>(prev.t_ms) + factor * static_cast<double>(rover.t_ms - prev.t_ms);
}

bool qGeoGate::update(const qStateVec& rover) {
  // A rover with the same t_ms as the last recorded distance is ignored, so a repeated state
  // neither updates the distance nor advances the machine.
  if (!geo::isValidNum(lat) || !geo::isValidNum(lon) || !geo::isValidNum(rover.lat) || !geo::isValidNum(rover.lon) ||
      rover.t_ms == DISTANCE.get_time())
    return false;
  // The signal names are taken from the gate name while DISTANCE is not yet valid.
  if (!DISTANCE.is_valid()) {
    DISTANCE.name = getName() + ".dist";
    DISTANCE_MIN.name = getName() + ".min";
  }
  DISTANCE.update(rover.t_ms, distance2D(rover));

  // Compares the bearing back to the previous state with the bearing from the gate out to the
  // rover. The difference is near 0 while the rover approaches and near 180 once it is past, which
  // the 45 and 90 thresholds use.
  rel_dir_ = geo::NaN;
  // A rover standing still has no direction of travel.
  if (rover_prev_ && (rover_prev_->lat != rover.lat || rover_prev_->lon != rover.lon)) {
    const double back = geo::geo_bearing(rover.latlon(), rover_prev_->latlon());
    const double out = geo::geo_bearing(latlon(), rover.latlon());
    rel_dir_ = geo::angle_difference(back, out, true);
  }

  bool crossed = false;
  switch (state_) {
    case GATE_STATE::OUTSIDE:
      if (accepts_entry(rover)) {
        state_ = GATE_STATE::INSIDE;
        // The closest approach restarts from the distance at entry.
        DISTANCE_MIN.set_bySignal(DISTANCE);
      }
      break;
    case GATE_STATE::INSIDE: {
      if (DISTANCE.get_value() < DISTANCE_MIN.get_value()) DISTANCE_MIN.set_bySignal(DISTANCE);
      const bool passed = std::fabs(rel_dir_) > 90.0;
      // moving_away means 10% of the radius beyond the closest approach, which is 1 m with the
      // default 10 m radius. passed alone leads to LEAVING, which takes no new entry until the
      // rover is beyond 1.1 radii.
      const bool moving_away = DISTANCE.get_value() - DISTANCE_MIN.get_value() > 0.1 * radius();
      if ((passed || moving_away) && rover_prev_) {
        complete_crossing(rover);
        crossed = true;
        state_ = moving_away ? GATE_STATE::OUTSIDE : GATE_STATE::LEAVING;
      }
      break;
    }
    case GATE_STATE::LEAVING:
      if (DISTANCE.get_value() > 1.1 * radius()) state_ = GATE_STATE::OUTSIDE;
      break;
  }
  // The state is stored after the switch, so complete_crossing and the next rel_dir_ both see the
  // state before this one.
  rover_prev_ = rover;
  return crossed;
}

}  // namespace mv::tracks
