// qStateVec (the rover: time, position, heading, orientation) and qGeoGate, a geographic gate
// with its live crossing detector. A gate counts one crossing per pass: the rover must
// approach it within the capture radius (and with the gate's heading and altitude, when the
// gate has them); the crossing completes when the rover has passed the gate or turns away
// after its closest approach, and its time and position are interpolated between the two
// rover states around the closest point.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "geo/vec3.hpp"
#include "geo/vec3_geo.hpp"
#include "tracks/timed_signal.hpp"

namespace mv::tracks {

inline constexpr double qGEOGATE_DEFAULT_TOLERANCE_DISTANCE = 10.0;            // metres
inline constexpr double qGEOGATE_DEFAULT_TOLERANCE_HEAD = 0.5235987755982988;  // 30 degrees in radians
inline constexpr double qGEOGATE_DEFAULT_TOLERANCE_ALT = 5.0;                  // metres

class qStateVec : public geo::qVec3Geo {
 public:
  std::int64_t t_ms = 0;
  double head = geo::NaN;                      // yaw in radians, 0 = north, positive west
  geo::qVec3 r{geo::NaN, geo::NaN, geo::NaN};  // roll, pitch, yaw

  qStateVec() = default;
  qStateVec(std::int64_t time_ms, double lat_, double lon_, double alt_ = geo::NaN, double head_ = geo::NaN)
      : geo::qVec3Geo(lat_, lon_, alt_), t_ms(time_ms), head(head_) {}
  qStateVec(std::int64_t time_ms, const geo::qVec3Geo& posi, const geo::qVec3& orientation)
      : geo::qVec3Geo(posi.lat, posi.lon, posi.alt), t_ms(time_ms), head(orientation.z), r(orientation) {}
};

enum class GATE_STATE { OUTSIDE = 1, INSIDE = 2, LEAVING = 3 };

class qGeoGate : public geo::qVec3Geo {
 public:
  std::optional<double> head;            // required crossing heading (yaw radians)
  std::optional<double> tolerance_dist;  // capture radius in metres
  std::optional<double> tolerance_head;  // radians
  std::optional<double> tolerance_alt;   // metres
  std::optional<std::string> name;

  qGeoGate(double lat_ = geo::NaN, double lon_ = geo::NaN, double alt_ = geo::NaN);

  std::string getName() const { return name.value_or(""); }
  double radius() const { return tolerance_dist.value_or(qGEOGATE_DEFAULT_TOLERANCE_DISTANCE); }
  double head_tolerance() const { return tolerance_head.value_or(qGEOGATE_DEFAULT_TOLERANCE_HEAD); }
  double alt_tolerance() const { return tolerance_alt.value_or(qGEOGATE_DEFAULT_TOLERANCE_ALT); }

  // Feeds the next rover state; true when this update completed a crossing. A rover without a
  // valid position, or with the time of the previous update, is ignored.
  bool update(const qStateVec& rover);

  GATE_STATE state() const { return state_; }
  double rel_dir() const { return rel_dir_; }
  double get_last_crossing_timestamp() const { return last_crossing_timestamp_; }
  std::int64_t get_last_crossing_number() const { return last_crossing_number_; }
  const geo::qVec3Geo& get_last_crossing_position() const { return last_crossing_posi_; }
  const qSignal& distance() const { return DISTANCE; }
  const qSignal& distance_min() const { return DISTANCE_MIN; }

 private:
  bool accepts_entry(const qStateVec& rover) const;
  void complete_crossing(const qStateVec& rover);

  GATE_STATE state_ = GATE_STATE::OUTSIDE;
  double last_crossing_timestamp_ = 0.0;
  geo::qVec3Geo last_crossing_posi_;
  std::int64_t last_crossing_number_ = -1;
  qSignal DISTANCE;
  qSignal DISTANCE_MIN;
  std::optional<qStateVec> rover_prev_;
  double rel_dir_ = geo::NaN;
};

}  // namespace mv::tracks
