#include "processing/nav_reference.hpp"

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include "data/channel_groups.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "geo/constants.hpp"
#include "geo/signal.hpp"
#include "geo/smoothing.hpp"
#include "processing/gps_heading.hpp"
#include "processing/nav_arrays.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

using data::Type_Data;

namespace {

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr std::string_view REF = data::GROUP_VDY_REF;
constexpr std::string_view DYN = data::GROUP_GPS_DYNAMICS;
constexpr std::string_view BARO = data::GROUP_BARO_ALTITUDE;
constexpr std::string_view ACC = data::GROUP_ACCEL;
constexpr std::string_view GYRO = data::GROUP_GYRO;
constexpr std::string_view MAG = data::GROUP_MAG;

// Speeds (m/s) that choose between the reference sources.
constexpr double kStandstill = 0.1;
constexpr double kCompassBelow = 1.0;
constexpr double kGpsHeadingAbove = 2.0;
constexpr double kLeanAbove = 2.0;
constexpr double kBaroPitchBelow = 100.0 / 3.6;
// The GPS heading lags in turns: it is used only while the yaw rate stays below this (rad/s).
constexpr double kGpsHeadingMaxYawRate = 0.1;
// A car is taken as driving straight (tilt from the accelerometer) below this yaw rate.
constexpr double kCarStraightYawRate = 0.04;
constexpr double kLowRollLimit = 10.0 * geo::FACTOR_deg_2_rad;
// Fixes further apart than this (s) are a GPS outage: "GPS_Dynamics" bridges it by
// interpolation, but the fusion must not take that straight line as a reference. Its smoothed
// traces (heading, yaw rate, climb) carry the gap up to a second beyond either edge.
constexpr double kGpsGapMax = 1.0;
constexpr double kGpsGapMargin = 1.0;
// Window (s) of the tilt from the accelerometer, as the IMU processing smooths it.
constexpr double kTiltSmooth = 2.0;

// Which sources a reference variant uses.
struct RefSources {
  bool baro = true;          // barometric climb, height and pitch
  bool gps_position = true;  // latitude, longitude and the plane position
  bool gps_height = true;    // GPS altitude where the barometer has none
  bool yaw = true;
  bool compass = true;  // only with "nav_enable_compass"
  bool roll_from_gnss = false;
};

// The reference group on the grid of "GPS_Dynamics"; false (no group) when it is too short.
bool create_ref_group(Type_Data& Data) {
  const std::vector<double> t = nav_trace(Data, DYN, data::DEFAULT_TIME_TRACE);
  if (t.size() < 2 || !nav_grid_span_ok(t.front(), t.back())) return false;
  data::Group_Create_Tstartend(Data, REF, NAV_DT, t.back(), t.front());
  if (data::Group_Length(Data, REF) < 2) {
    Data.erase(REF);
    return false;
  }
  return true;
}

class RefBuilder {
 public:
  RefBuilder(Type_Data& Data, const store::Type_Meta& meta)
      : Data_(Data), t_(nav_trace(Data, REF, data::DEFAULT_TIME_TRACE)) {
    is_moto_ = store::META_ENABLED(meta, "vehicle_type_is_motorcycle");
    sideslip_ = store::META_ENABLED(meta, "nav_enable_sideslip");
    compass_on_ = store::META_ENABLED(meta, "nav_enable_compass");
    mark_gps_gaps();
  }

  // Traces of "GPS_Dynamics" are invalid inside GPS outages.
  std::vector<double> at(std::string_view group, std::string_view trace, double order = 1) const {
    std::vector<double> v = nav_sample(Data_, group, trace, t_, order);
    if (group == DYN)
      for (std::size_t i = 0; i < v.size(); ++i)
        if (gps_gap_[i]) v[i] = kNaN;
    return v;
  }
  void put(std::string_view trace, std::vector<double> v) { nav_store(Data_, REF, trace, std::move(v)); }
  std::size_t n() const { return t_.size(); }
  const std::vector<double>& t() const { return t_; }

  void velocity(const RefSources& src) {
    v_ = at(DYN, "Velocity");
    put("Vel_X_hor", v_);
    put("Vel_X_nav", at(DYN, "Velocity_North"));
    put("Vel_Y_nav", at(DYN, "Velocity_West"));
    if (!sideslip_) put("Vel_Y_hor", std::vector<double>(n(), 0.0));
    std::vector<double> vz = at(DYN, "Velocity_Altitude");
    if (src.baro) vz = nav_valid_or(at(BARO, "Velocity_Altitude"), src.gps_height ? vz : std::vector<double>{});
    put("Vel_Z_nav", vz);
    put("Vel_Z_hor", std::move(vz));
  }

  void accelerations() {
    put("Accel_longitudinal", at(DYN, "Accel_longitudinal"));
    put("Accel_lateral", at(DYN, "Accel_Centrifugal"));
    put("Accel_vertical", at(DYN, "Accel_Altitude"));
  }

  void position(const RefSources& src) {
    if (src.gps_position) {
      put("Posi_lat_geo", at(DYN, "Posi_lat"));
      put("Posi_lon_geo", at(DYN, "Posi_lon"));
      put("Posi_alt_geo", at(DYN, "Altitude"));
      put("Posi_X_nav", nav_minus_first(at(DYN, "Posi_North")));
      put("Posi_Y_nav", nav_minus_first(at(DYN, "Posi_West")));
    }
    std::vector<double> z = src.gps_height ? nav_minus_first(at(DYN, "Altitude")) : std::vector<double>(n(), kNaN);
    if (src.baro) z = nav_valid_or(nav_minus_first(at(BARO, "Altitude")), z);
    put("Posi_Z_nav", std::move(z));
  }

  void yaw(const RefSources& src) {
    const std::vector<double> rate = at(DYN, "Yaw_Rate", 0.5);
    put("Yaw_Rate", rate);
    std::vector<double> gps = at(DYN, "Heading", 0);
    for (std::size_t i = 0; i < n(); ++i)
      if (std::abs(rate[i]) > kGpsHeadingMaxYawRate) gps[i] = kNaN;
    put("Yaw_Angle_GPS", gps);
    put("Yaw_Angle_GPS_Continuous", heading_to_continuous(gps, false));
    std::vector<double> compass(n(), kNaN);
    if (src.compass && compass_on_ && nav_has(Data_, MAG, "Heading")) {
      compass = at(MAG, "Heading", 0);
      put("Yaw_Angle_Compass", compass);
      put("Yaw_Angle_Compass_Continuous", heading_to_continuous(compass, false));
    }
    // With side slip the course over ground is not the heading, so the compass leads; without
    // a compass the GPS course still serves where it is trusted (near straight driving, where
    // the slip angle is small), else the heading would have no reference at all.
    std::vector<double> yaw(n(), kNaN);
    for (std::size_t i = 0; i < n(); ++i) {
      if (sideslip_ && std::isfinite(compass[i]))
        yaw[i] = compass[i];  // NOLINT(bugprone-branch-clone): the cases in order
      else if (sideslip_) yaw[i] = v_[i] > kGpsHeadingAbove ? gps[i] : kNaN;
      else if (v_[i] < kCompassBelow && std::isfinite(compass[i])) yaw[i] = compass[i];
      else if (v_[i] > kGpsHeadingAbove) yaw[i] = gps[i];
    }
    put("Yaw_Angle_Continuous", heading_to_continuous(yaw, false));
    put("Yaw_Angle", std::move(yaw));
  }

  void pitch(const RefSources& src) {
    const std::vector<double> gps = at(DYN, "Pitch_Angle", 0.5);
    const std::vector<double> acc = at(ACC, "Pitch_Angle", 0.5);
    const std::vector<double> baro = src.baro ? at(BARO, "Pitch_Angle", 0.5) : std::vector<double>(n(), kNaN);
    std::vector<double> pitch(n(), kNaN);
    for (std::size_t i = 0; i < n(); ++i) {
      if (v_[i] < kStandstill && std::isfinite(acc[i])) pitch[i] = acc[i];
      else if (v_[i] < kBaroPitchBelow && std::isfinite(baro[i])) pitch[i] = baro[i];
      else if (std::isfinite(gps[i])) pitch[i] = gps[i];
    }
    put("Pitch_Angle_GPS", gps);
    put("Pitch_Angle_Accel", acc);
    if (src.baro) put("Pitch_Angle_Baro", baro);
    put("Pitch_Angle", std::move(pitch));
  }

  void roll(const RefSources& src) {
    if (src.roll_from_gnss) {
      roll_gnss();
      return;
    }
    const std::vector<double> acc = at(ACC, "Roll_Angle");
    std::vector<double> roll(n(), kNaN);
    if (is_moto_) {
      const std::vector<double> lean = at(GYRO, "Roll_Angle_lowdyn", 0.5);
      for (std::size_t i = 0; i < n(); ++i) {
        if (v_[i] < kStandstill) roll[i] = acc[i];
        else if (v_[i] > kLeanAbove) roll[i] = lean[i];
      }
      put("Roll_Rate", geo::derivative(t_, roll));
    } else {
      const std::vector<double> gz = at(GYRO, "GyroZ");
      const std::vector<double> tilt = car_tilt_roll(gz);
      for (std::size_t i = 0; i < n(); ++i) {
        if (v_[i] < kStandstill) roll[i] = acc[i];
        else if (std::abs(gz[i]) < kCarStraightYawRate) roll[i] = tilt[i];
      }
    }
    put("Roll_Angle_Accel", acc);
    put("Roll_Angle", std::move(roll));
  }

  // Roll of a moving car from the accelerometer with the centripetal part (speed x yaw rate)
  // taken out of the lateral axis: even below the straight-driving yaw rate a fast car feels
  // more than 1 m/s^2 sideways, which the plain tilt would read as several degrees of roll.
  std::vector<double> car_tilt_roll(const std::vector<double>& gz) const {
    const std::vector<double> ay = at(ACC, "AccelY"), az = at(ACC, "AccelZ");
    std::vector<double> roll(n());
    for (std::size_t i = 0; i < n(); ++i) roll[i] = std::atan((ay[i] - v_[i] * gz[i]) / az[i]);
    return geo::smooth_moving_avg(roll, std::lround(kTiltSmooth / NAV_DT), true);
  }

  // Roll of "GPS_Dynamics" for motorcycles (with its rate), 0 for cars.
  void roll_gnss() {
    if (is_moto_) {
      std::vector<double> roll = at(DYN, "Roll_Angle", 0.5);
      put("Roll_Rate", geo::derivative(t_, roll));
      put("Roll_Angle", std::move(roll));
    } else {
      put("Roll_Angle", std::vector<double>(n(), 0.0));
    }
  }

  const std::vector<double>& speed() const { return v_; }
  bool is_moto() const { return is_moto_; }

 private:
  // Grid samples between two fixes of "GPS_Position" more than kGpsGapMax apart, widened by
  // kGpsGapMargin on both sides.
  void mark_gps_gaps() {
    gps_gap_.assign(t_.size(), 0);
    const std::vector<double> fix_t = nav_trace(Data_, data::GROUP_GPS_POSI, data::DEFAULT_TIME_TRACE);
    std::size_t i = 0;
    for (std::size_t k = 1; k < fix_t.size(); ++k) {
      if (!(fix_t[k] - fix_t[k - 1] > kGpsGapMax)) continue;
      while (i < t_.size() && t_[i] <= fix_t[k - 1] - kGpsGapMargin) ++i;
      for (std::size_t j = i; j < t_.size() && t_[j] < fix_t[k] + kGpsGapMargin; ++j) gps_gap_[j] = 1;
    }
  }

  Type_Data& Data_;
  std::vector<double> t_;
  std::vector<std::uint8_t> gps_gap_;
  std::vector<double> v_;
  bool is_moto_ = false, sideslip_ = false, compass_on_ = false;
};

void build_reference(Type_Data& Data, const store::Type_Meta& meta, const RefSources& src) {
  if (!create_ref_group(Data)) return;
  RefBuilder b(Data, meta);
  b.velocity(src);
  b.accelerations();
  b.position(src);
  if (src.yaw) b.yaw(src);
  b.pitch(src);
  b.roll(src);
}

}  // namespace

void Process_Nav_Create_VDY_Ref_IMU_VelX_Heading_Posi(Type_Data& Data, store::Type_Meta& meta) {
  build_reference(Data, meta, RefSources{});
}

void Process_Nav_Create_VDY_Ref_Test(Type_Data& Data, store::Type_Meta& meta) {
  Process_Nav_Create_VDY_Ref_IMU_VelX_Heading_Posi(Data, meta);
}

void Process_Nav_Create_VDY_Ref_noRef(Type_Data& Data, store::Type_Meta& /*meta*/) { create_ref_group(Data); }

void Process_Nav_Create_VDY_Ref_VelX_only(Type_Data& Data, store::Type_Meta& meta) {
  if (!create_ref_group(Data)) return;
  RefBuilder b(Data, meta);
  const std::vector<double> zero(b.n(), 0.0);
  b.put("Vel_X_hor", b.at(DYN, "Velocity"));
  b.put("Vel_Z_hor", zero);
  b.put("Vel_Z_nav", zero);
  b.put("Pitch_Angle", zero);
  if (!b.is_moto()) b.put("Roll_Angle", zero);
}

void Process_Nav_Create_VDY_Ref_IMU_VelX(Type_Data& Data, store::Type_Meta& meta) {
  RefSources src;
  src.gps_position = false;
  src.gps_height = false;
  src.yaw = false;
  build_reference(Data, meta, src);
}

void Process_Nav_Create_VDY_Ref_IMU_VelX_Heading(Type_Data& Data, store::Type_Meta& meta) {
  RefSources src;
  src.gps_position = false;
  src.gps_height = false;
  build_reference(Data, meta, src);
}

void Process_Nav_Create_VDY_Ref_IMU_GNSS(Type_Data& Data, store::Type_Meta& meta) {
  RefSources src;
  src.baro = false;
  src.compass = false;
  src.roll_from_gnss = true;
  build_reference(Data, meta, src);
}

void Process_Nav_Create_VDY_Ref_GNSS(Type_Data& Data, store::Type_Meta& meta) {
  if (!create_ref_group(Data)) return;
  RefBuilder b(Data, meta);
  b.velocity(RefSources{.baro = false});
  b.accelerations();
  b.position(RefSources{.baro = false});
  const std::vector<double>& v = b.speed();
  std::vector<double> heading = b.at(DYN, "Heading", 0);
  for (std::size_t i = 0; i < b.n(); ++i)
    if (!(v[i] >= kGpsHeadingAbove)) heading[i] = kNaN;
  b.put("Yaw_Rate", b.at(DYN, "Yaw_Rate", 0.5));
  b.put("Yaw_Angle_Continuous", heading_to_continuous(heading, false));
  b.put("Yaw_Angle", std::move(heading));
  b.put("Pitch_Angle", b.at(DYN, "Pitch_Angle", 0.5));
  b.roll_gnss();
}

void Process_Nav_Copy_VDY_Ref(Type_Data& Data, store::Type_Meta& /*meta*/, std::string_view VARIANT_GROUP) {
  const data::Type_Group* src = Data.find(VARIANT_GROUP);
  if (!src) return;
  data::Type_Group copy;
  for (std::string_view name : TRACES_VDY_REF)
    if (const data::Type_Trace* tr = src->find(name)) copy.set(name, *tr);
  Data.set(REF, std::move(copy));
}

void Process_nav_VDY_Ref_lowRollAngleOnly(Type_Data& Data, store::Type_Meta& /*meta*/) {
  if (!nav_has(Data, REF, "Roll_Angle")) return;
  std::vector<double> roll = nav_trace(Data, REF, "Roll_Angle");
  for (double& r : roll)
    if (std::abs(r) >= kLowRollLimit) r = kNaN;
  nav_store(Data, REF, "Roll_Angle", std::move(roll));
}

void Process_Nav_VDY_Ref_Modify_DisabledReference(Type_Data& Data, store::Type_Meta& /*meta*/, double t_from) {
  const std::vector<double> t = nav_trace(Data, REF, data::DEFAULT_TIME_TRACE);
  if (t.empty()) return;
  for (std::string_view name : {"Posi_X_nav", "Posi_Y_nav", "Posi_lat_geo", "Posi_lon_geo"}) {
    if (!nav_has(Data, REF, name)) continue;
    std::vector<double> v = nav_trace(Data, REF, name);
    for (std::size_t i = 0; i < v.size() && i < t.size(); ++i)
      if (t[i] >= t_from) v[i] = kNaN;
    nav_store(Data, REF, name, std::move(v));
  }
}

}  // namespace mv::processing
