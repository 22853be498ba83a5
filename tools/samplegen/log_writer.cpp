#include "log_writer.hpp"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <random>

#include <fmt/format.h>

#include "ev_groups.hpp"
#include "formats/qdl_encode.hpp"
#include "formats/qdl_types.hpp"
#include "geo/geodesy.hpp"
#include "geo/help_math.hpp"
#include "samplegen.hpp"
#include "samplegen_dbc.hpp"

namespace mv::samplegen {

namespace {

using formats::MsgType;
using formats::QdlBytes;
using formats::QdlRecordWriter;
namespace tag = formats;

constexpr double kG = 9.80665;
constexpr double kPi = std::numbers::pi;
constexpr double kRad2Deg = 180.0 / kPi;

// Buffered record output; counts records per data-set group for the truth.
class RecordStream {
 public:
  explicit RecordStream(const std::filesystem::path& file) : f_(std::fopen(file.c_str(), "wb"), &std::fclose) {
    if (!f_) throw SamplegenError(fmt::format("cannot write {}", file.string()));
    buf_.reserve(kFlush + 4096);
  }
  ~RecordStream() = default;
  QdlRecordWriter begin(MsgType type, char tag, std::uint32_t t_ms, const char* group) {
    if (group) ++counts_[group];
    QdlRecordWriter w(buf_);
    w.begin(type, static_cast<std::uint8_t>(tag), t_ms);
    last_ms_ = t_ms;
    return w;
  }
  void end(QdlRecordWriter& w) {
    w.end();
    if (buf_.size() >= kFlush) flush();
  }
  void close() {
    flush();
    if (std::fclose(f_.release()) != 0) throw SamplegenError("cannot finish a log file");
  }
  // A record encoded elsewhere (CAN frames).
  void raw(const QdlBytes& rec, const char* group, std::uint32_t t_ms) {
    ++counts_[group];
    buf_.insert(buf_.end(), rec.begin(), rec.end());
    last_ms_ = t_ms;
    if (buf_.size() >= kFlush) flush();
  }
  const std::map<std::string, std::int64_t>& counts() const { return counts_; }
  std::uint32_t last_ms() const { return last_ms_; }

 private:
  void flush() {
    if (!buf_.empty() && std::fwrite(buf_.data(), 1, buf_.size(), f_.get()) != buf_.size())
      throw SamplegenError("cannot write a log file (disk full?)");
    buf_.clear();
  }
  static constexpr std::size_t kFlush = std::size_t{1} << 20;
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f_;
  QdlBytes buf_;
  std::map<std::string, std::int64_t> counts_;
  std::uint32_t last_ms_ = 0;
};

// Small record helpers on the stream.
struct Out {
  RecordStream& rs;
  void f32x3(char t, std::uint32_t ms, const char* g, double a, double b, double c) {
    auto w = rs.begin(MsgType::MSG_ID_FLOAT_X3, t, ms, g);
    w.put(static_cast<float>(a));
    w.put(static_cast<float>(b));
    w.put(static_cast<float>(c));
    rs.end(w);
  }
  void f32x2(char t, std::uint32_t ms, const char* g, double a, double b) {
    auto w = rs.begin(MsgType::MSG_ID_FLOAT_X2, t, ms, g);
    w.put(static_cast<float>(a));
    w.put(static_cast<float>(b));
    rs.end(w);
  }
  void f64x2(char t, std::uint32_t ms, const char* g, double a, double b) {
    auto w = rs.begin(MsgType::MSG_ID_DOUBLE_X2, t, ms, g);
    w.put(a);
    w.put(b);
    rs.end(w);
  }
  void u8(char t, std::uint32_t ms, const char* g, std::uint8_t v) {
    auto w = rs.begin(MsgType::MSG_ID_BYTE, t, ms, g);
    w.put(v);
    rs.end(w);
  }
  void u16(char t, std::uint32_t ms, const char* g, std::uint16_t v) {
    auto w = rs.begin(MsgType::MSG_ID_UINT16, t, ms, g);
    w.put(v);
    rs.end(w);
  }
  void u32(char t, std::uint32_t ms, const char* g, std::uint32_t v) {
    auto w = rs.begin(MsgType::MSG_ID_UINT32, t, ms, g);
    w.put(v);
    rs.end(w);
  }
  void i32(char t, std::uint32_t ms, const char* g, std::int32_t v) {
    auto w = rs.begin(MsgType::MSG_ID_INT32, t, ms, g);
    w.put(v);
    rs.end(w);
  }
  void id_i32(char t, std::uint32_t ms, const char* g, std::uint16_t id, std::int32_t v) {
    auto w = rs.begin(MsgType::MSG_ID_ID_INT32, t, ms, g);
    w.put(id);
    w.put(v);
    rs.end(w);
  }
  void id_f32(char t, std::uint32_t ms, const char* g, std::uint16_t id, double v) {
    auto w = rs.begin(MsgType::MSG_ID_ID_FLOAT, t, ms, g);
    w.put(id);
    w.put(static_cast<float>(v));
    rs.end(w);
  }
  void id_u64(char t, std::uint32_t ms, const char* g, std::uint16_t id, std::uint64_t v) {
    auto w = rs.begin(MsgType::MSG_ID_ID_UINT64, t, ms, g);
    w.put(id);
    w.put(v);
    rs.end(w);
  }
  // Types 28 / 29: text or bytes with an id.
  void id_var(MsgType type, char t, std::uint32_t ms, const char* g, std::uint16_t id, std::string_view s) {
    auto w = rs.begin(type, t, ms, g);
    w.put(static_cast<std::uint16_t>(s.size()));
    w.put(id);
    w.put_bytes({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
    rs.end(w);
  }
};

// Rotates (y, z) by the roll angle: level frame -> vehicle frame about the x axis.
void roll_yz(double phi, double& y, double& z) {
  const double c = std::cos(phi), s = std::sin(phi);
  const double y2 = y * c - z * s, z2 = y * s + z * c;
  y = y2;
  z = z2;
}

// Vehicle-frame vector into the logger's frame: the transpose of the mounting rotation.
void to_sensor(const geo::Mat3& R, double& x, double& y, double& z) {
  const double a = x, b = y, c = z;
  x = R[0][0] * a + R[1][0] * b + R[2][0] * c;
  y = R[0][1] * a + R[1][1] * b + R[2][1] * c;
  z = R[0][2] * a + R[1][2] * b + R[2][2] * c;
}

std::string hhmmss(std::int64_t day_ms) {
  const std::int64_t s = day_ms / 1000;
  return fmt::format("{:02}{:02}{:02}.{:02}", s / 3600 % 24, s / 60 % 60, s % 60, day_ms % 1000 / 10);
}

}  // namespace

LogOutcome write_log(const std::filesystem::path& file, const LogPlan& sp, const Circuit& circuit) {
  RecordStream rs(file);
  Out out{rs};
  LogOutcome res;
  std::mt19937_64 rng(sp.seed * 1000003ULL + static_cast<std::uint64_t>(sp.lognum));
  std::normal_distribution<double> nd(0.0, 1.0);
  auto noise = [&](double sigma) { return sigma * nd(rng); };

  const VehicleLimits lim = sp.motorcycle ? VehicleLimits{45, 10, 5, 9} : VehicleLimits{38, 9, 3.5, 8};
  // Gyroscope bias at 24 degC and its temperature slope; the IMU warms up over the log.
  const double gyro_bias[3] = {0.012, -0.007, 0.004};                  // rad/s
  const double gyro_bias_temp[3] = {0.0004, -0.0003, 0.0002};          // rad/s per degC
  const double temp_start = 25.0, temp_rise = 12.0, temp_tau = 600.0;  // degC, degC, s
  auto imu_temp = [&](double t) { return temp_start + temp_rise * (1.0 - std::exp(-t / temp_tau)); };
  // The logger's running bias estimate is off by a small constant per axis.
  const double bias_estimate_error[3] = {0.0002, -0.0001, 0.00015};  // rad/s
  const double sigma_acc = 0.04, sigma_gyro = 0.003;
  // The logger writes the magnetometer normalised to a horizontal field of 1 (earth field
  // 20.5 north, -1.2 west, -43.8 up, microtesla): the compass reads 3.35 degrees east of north.
  const double mag_h = std::hypot(20.5, 1.2);
  const double mag_nwu[3] = {20.5 / mag_h, -1.2 / mag_h, -43.8 / mag_h};
  const double sigma_mag = 0.3 / mag_h;
  const double declination_deg = std::atan2(-mag_nwu[1], mag_nwu[0]) * kRad2Deg;
  const geo::Mat3 mount = geo::getRotMat(sp.mount_deg[0], sp.mount_deg[1], sp.mount_deg[2], true);

  const double dt = 1.0 / sp.rate_imu;
  const auto n_steps = static_cast<std::int64_t>(std::floor(sp.minutes * 60.0 * sp.rate_imu));
  const double t_total = static_cast<double>(n_steps) * dt;
  const double t_stand = 5.0, a_stop = 3.0;
  const std::int64_t utc_day_ms = ((sp.utc_start_ms % 86400000) + 86400000) % 86400000;
  const geo::LatLon origin{sp.origin_lat, sp.origin_lon};
  const std::uint32_t t0 = sp.t0_ms;

  // Metadata and the format version at the start of the log.
  const char* meta = "Meta";
  const int nav_flags = sp.motorcycle ? (1 << 2) : (1 << 1) | (1 << 3);
  out.u8(tag::TAG_VERSION, t0, nullptr, 6);
  out.id_i32(tag::TAG_META, t0, meta, 2, sp.lognum);
  out.id_i32(tag::TAG_META, t0, meta, 1, sp.eventlog_num);
  out.id_i32(tag::TAG_META, t0, meta, 3, sp.device_id);
  const std::pair<std::uint16_t, std::string> texts[] = {
      {4, "logger-fw"},           {5, "release"},      {6, "main"},   {7, "6.2.1"},
      {8, "2024-05-20 10:12:00"}, {9, sp.device_name}, {10, "MV-L6"}, {11, "esp32s3"}};
  for (const auto& [id, text] : texts) out.id_var(MsgType::MSG_ID_ID_STRING, tag::TAG_META, t0, meta, id, text);
  out.id_u64(tag::TAG_META, t0, meta, 15, static_cast<std::uint64_t>(sp.utc_start_ms));
  out.id_i32(tag::TAG_META, t0, meta, 16, nav_flags);
  // Mounting roll, pitch and yaw in radians.
  for (std::uint16_t id : {17, 18, 19}) out.id_f32(tag::TAG_META, t0, meta, id, sp.mount_deg[id - 17] / kRad2Deg);
  out.id_var(MsgType::MSG_ID_ID_STRING, tag::TAG_STRING_LOG, t0, "StringLog", 0,
             fmt::format("log {} started", sp.lognum));

  double s = -30.0, v = 0.0, prev_theta = 0.0, prev_phi = 0.0, course_deg = 0.0, max_v = 0.0;
  bool braking = false;
  std::vector<double> crossings, crossings_b;  // start/finish line (s = 0) and half-lap line
  const double s_half = circuit.length() / 2;
  // Per-lap speed factors from their own generator, so the other noise stays as without them.
  std::mt19937_64 lap_rng(sp.seed * 7919ULL + static_cast<std::uint64_t>(sp.lognum));
  std::vector<double> lap_factor;
  auto factor_of_lap = [&](double s_now) {
    if (sp.lap_variation <= 0) return 1.0;
    const auto k = static_cast<std::size_t>(std::max(0.0, std::floor(s_now / circuit.length())));
    while (lap_factor.size() <= k)
      lap_factor.push_back(1.0 - sp.lap_variation * std::uniform_real_distribution<double>(0.0, 1.0)(lap_rng));
    return lap_factor[k];
  };
  // A known time loss in the first corner of one lap: the corner's speed limit scaled so that
  // the corner takes loss_seconds longer at its own pace; the re-acceleration after it adds a
  // little more, which the lap times show.
  const double corner_start = Circuit::kStraight, corner_end = Circuit::kStraight + Circuit::kCorner;
  double loss_factor = 1.0, recovered_at = -1.0;
  if (sp.loss_lap > 0 && sp.loss_seconds > 0) {
    double t_corner = 0.0;
    for (double x = corner_start; x < corner_end; x += 0.5) t_corner += 0.5 / circuit.at(x).v_profile;
    loss_factor = t_corner / (t_corner + sp.loss_seconds);
  }
  const double loss_lap_start = (sp.loss_lap - 1) * circuit.length();
  auto factor_of_loss = [&](double s_now) {
    const double x = s_now - loss_lap_start;
    return x >= corner_start && x < corner_end ? loss_factor : 1.0;
  };
  double stopped_since = -1.0;
  // Once per second: the true speed and roll (right-hand rule about the forward axis of a
  // forward/left/up frame, so leaning into a left turn is negative), for checks of processing.
  std::vector<double> truth_t, truth_speed, truth_roll, truth_pitch, truth_heading, truth_temp, truth_yaw_rate;
  std::vector<double> truth_north, truth_west;  // metres from the origin
  std::int64_t next_gps = 0, next_baro = 0, next_mag = 0, next_1hz = 0, next_can = 0, next_imu_ev = 0;  // ms since t0
  std::uint32_t sentences = 0;
  int ticks_1hz = 0;
  const double s_start = s;
  std::optional<EvGroups> ev;
  if (sp.ev) ev.emplace(t_total, sp.seed * 1000003ULL + static_cast<std::uint64_t>(sp.lognum));

  for (std::int64_t k = 0; k < n_steps; ++k) {
    const double t = static_cast<double>(k) * dt;
    const auto rel_ms = static_cast<std::int64_t>(std::llround(t * 1000.0));
    const std::uint32_t ms = t0 + static_cast<std::uint32_t>(rel_ms);
    const TrackPoint tp = circuit.at(s);

    // Longitudinal motion: stand, follow the speed profile, brake to a stop before the end.
    if (!braking && t > t_stand && v / a_stop + 3.0 >= t_total - t) braking = true;
    if (!braking && sp.laps > 0 && crossings.size() > static_cast<std::size_t>(sp.laps)) braking = true;
    if (braking && sp.laps > 0 && v == 0.0) {
      if (stopped_since < 0) stopped_since = t;
      if (t - stopped_since >= 3.0) break;  // the requested laps are done
    }
    const double v_limit = tp.v_profile * factor_of_lap(s) * factor_of_loss(s);
    if (loss_factor < 1.0 && recovered_at < 0 && s - loss_lap_start >= corner_end && v >= v_limit - 1e-9)
      recovered_at = s - loss_lap_start;
    double v_new = t < t_stand ? 0.0
                   : braking   ? std::max(0.0, v - a_stop * dt)
                               : std::min(v_limit, v + lim.a_accel * dt);
    // A slower next lap brakes down to its pace instead of dropping speed in one step.
    if (sp.lap_variation > 0 && !braking && t >= t_stand) v_new = std::max(v_new, v - lim.a_brake * dt);
    const double a_long = (v_new - v) / dt;
    v = v_new;
    max_v = std::max(max_v, v);
    const double s_new = s + v * dt;
    if (std::floor(s_new / circuit.length()) > std::floor(s / circuit.length()))
      crossings.push_back(t + dt * (std::floor(s_new / circuit.length()) * circuit.length() - s) / (s_new - s));
    if (std::floor((s_new - s_half) / circuit.length()) > std::floor((s - s_half) / circuit.length()))
      crossings_b.push_back(t + dt * (std::floor((s_new - s_half) / circuit.length()) * circuit.length() + s_half - s) /
                                    (s_new - s));

    // Attitude: pitch follows the slope; a motorcycle leans into turns, a car rolls slightly out.
    const double a_lat = tp.curvature * v * v, yaw_rate = tp.curvature * v;
    const double theta = std::atan(tp.slope);
    const double phi = sp.motorcycle ? std::atan2(a_lat, kG) : -0.008 * a_lat;
    const double theta_rate = k ? (theta - prev_theta) / dt : 0.0, phi_rate = k ? (phi - prev_phi) / dt : 0.0;
    prev_theta = theta;
    prev_phi = phi;

    // IMU in the vehicle frame (x forward, y left, z up): specific force and turn rates.
    double fx = a_long + kG * std::sin(theta), fy = a_lat, fz = kG * std::cos(theta);
    roll_yz(phi, fy, fz);
    // Turn rates: the yaw about the vertical seen from the pitched body, the pitch rate, and
    // the roll rate by the right-hand rule (phi is positive leaning left, the roll -phi).
    double gx = std::sin(theta) * yaw_rate - phi_rate, gy = -theta_rate, gz = std::cos(theta) * yaw_rate;
    roll_yz(phi, gy, gz);
    // Logged in the logger's frame and units: g and degrees per second, with the bias.
    to_sensor(mount, fx, fy, fz);
    to_sensor(mount, gx, gy, gz);
    const double temp = imu_temp(t);
    double bias[3];
    for (int a = 0; a < 3; ++a) bias[a] = gyro_bias[a] + gyro_bias_temp[a] * (temp - 24.0);
    out.f32x3(tag::TAG_ACCEL, ms, "Accelerometer", (fx + noise(sigma_acc)) / kG, (fy + noise(sigma_acc)) / kG,
              (fz + noise(sigma_acc)) / kG);
    out.f32x3(tag::TAG_GYRO, ms, "Gyroscope", (gx + bias[0] + noise(sigma_gyro)) * kRad2Deg,
              (gy + bias[1] + noise(sigma_gyro)) * kRad2Deg, (gz + bias[2] + noise(sigma_gyro)) * kRad2Deg);
    if (rel_ms >= next_imu_ev) {  // the logger's temperature and bias estimate, every 2 s
      next_imu_ev += 2000;
      res.events.emplace_back(ms, fmt::format("imu.temp: {:.2f}", temp));
      for (int a = 0; a < 3; ++a)
        res.events.emplace_back(ms,
                                fmt::format("imu.g.bias.total.{}: {:.6f}", "xyz"[a], bias[a] + bias_estimate_error[a]));
    }

    if (rel_ms >= next_mag) {  // 50 Hz
      next_mag += 20;
      const double c = std::cos(tp.heading), sn = std::sin(tp.heading);
      double mx = mag_nwu[0] * c + mag_nwu[1] * sn, my = -mag_nwu[0] * sn + mag_nwu[1] * c, mz = mag_nwu[2];
      roll_yz(phi, my, mz);
      to_sensor(mount, mx, my, mz);
      out.f32x3(tag::TAG_MAG, ms, "Magnetometer", mx + noise(sigma_mag), my + noise(sigma_mag), mz + noise(sigma_mag));
    }
    if (rel_ms >= next_baro) {  // 25 Hz
      next_baro += 40;
      const double h = sp.origin_alt + tp.altitude;
      out.i32(tag::TAG_BARO_ALTITUDE, ms, "Baro_Altitude",
              static_cast<std::int32_t>(std::lround((h + noise(0.15)) * 10)));
      const double p = 101325.0 * std::pow(1.0 - 2.25577e-5 * h, 5.25588);
      out.f32x2(tag::TAG_BARO_PRESSURE, ms, "Baro_Pressure", p + noise(2.0), 24.0 + 0.5 * std::sin(t / 300.0));
    }
    const bool gps_out = t >= sp.gps_outage_start && t < sp.gps_outage_start + sp.gps_outage_length;
    if (rel_ms >= next_gps && gps_out) next_gps += 100;  // no fix: the receiver sends nothing
    if (rel_ms >= next_gps) {                            // 10 Hz
      next_gps += 100;
      const geo::LatLon ll = geo::project_plane_2_latlon({tp.north + noise(0.3), tp.west + noise(0.3)}, origin);
      out.f64x2(tag::TAG_GPS_POSITION, ms, "GPS_Position", ll.lat, ll.lon);
      // The logger reports speed over ground in units of 0.1 km/h.
      out.u16(tag::TAG_GPS_VELOCITY, ms, "GPS_Speed",
              static_cast<std::uint16_t>(std::lround(std::max(0.0, v + noise(0.05)) * 36)));
      if (v > 0.5) course_deg = std::fmod(360.0 - std::fmod(tp.heading * kRad2Deg, 360.0), 360.0);
      out.u16(tag::TAG_GPS_HEADING, ms, "GPS_Heading", static_cast<std::uint16_t>(std::lround(course_deg * 10) % 3600));
      out.i32(tag::TAG_GPS_ALTITUDE, ms, "GPS_Altitude",
              static_cast<std::int32_t>(std::lround((sp.origin_alt + tp.altitude + noise(0.5)) * 10)));
      const std::int64_t day_ms = (utc_day_ms + rel_ms) % 86400000;
      const std::int64_t sec = day_ms / 1000;
      out.u32(tag::TAG_GPS_TIME, ms, "GPS_Time",
              static_cast<std::uint32_t>((sec / 3600) * 1000000 + (sec / 60 % 60) * 10000 + (sec % 60) * 100 +
                                         day_ms % 1000 / 10));
      sentences += 3;
    }
    if (rel_ms >= next_1hz) {  // 1 Hz
      next_1hz += 1000;
      truth_t.push_back(ms * 0.001);
      truth_speed.push_back(std::round(v * 1000.0) * 0.001);
      truth_roll.push_back(std::round(-phi * 1e5) * 1e-5);
      truth_north.push_back(std::round(tp.north * 1000.0) * 0.001);
      truth_west.push_back(std::round(tp.west * 1000.0) * 0.001);
      // Pitch about the left axis (nose up is negative), heading 0 north positive west.
      truth_pitch.push_back(std::round(-theta * 1e5) * 1e-5);
      truth_heading.push_back(std::round(std::remainder(tp.heading, 2 * kPi) * 1e5) * 1e-5);
      truth_temp.push_back(std::round(imu_temp(t) * 1e3) * 1e-3);
      truth_yaw_rate.push_back(std::round(yaw_rate * 1e5) * 1e-5);
      out.u32(tag::TAG_GPS_DATE, ms, "GPS_Date",
              static_cast<std::uint32_t>(sp.day * 10000 + sp.month * 100 + sp.year % 100));
      const int sats = 11 + static_cast<int>(rng() % 4);
      out.u8(tag::TAG_GPS_SATCOUNT, ms, "GPS_Info1", static_cast<std::uint8_t>(sats));
      out.u8(tag::TAG_GPS_FIX, ms, "GPS_Fix", 3);
      out.u32(tag::TAG_GPS_SENTCOUNT, ms, "GPS_Info2", sentences);
      out.u32(tag::TAG_GPS_FAILED_SC, ms, "GPS_Info3", 0);
      const double volt = 12.6 - 0.4 * t / std::max(t_total, 1.0);
      out.f32x2(tag::TAG_BATTERY_DATA, ms, "Battery_Data", volt + noise(0.01), 0.35 + noise(0.02));
      const std::string nmea = fmt::format("$GPRMC,{},A,,,,,{:.1f},{:.1f},,,*00\r\n",
                                           hhmmss((utc_day_ms + rel_ms) % 86400000), v * 1.943844, course_deg);
      out.id_var(MsgType::MSG_ID_ID_BINARY, tag::TAG_BYTES_LOG, ms, "BytesLog", 4, nmea);
      if (ticks_1hz++ % 30 == 0) {
        res.events.emplace_back(ms, fmt::format("bat.volt: {:.2f}", volt));
        res.events.emplace_back(ms, fmt::format("gps.sat: {}", sats));
      }
    }
    if (rel_ms >= next_can) {  // 10 Hz vehicle frame, 1 Hz battery frame (see samplegen_dbc.cpp)
      next_can += 100;
      const auto f = can_vehicle_frame(v, a_long, static_cast<unsigned>(rel_ms / 100));
      rs.raw(formats::logformat_encode_can_msg(tag::TAG_CAN_MSG, CAN_ID_VEHICLE, f, ms), "CAN_MSGs", ms);
      if (rel_ms % 1000 == 0) {
        const auto b = can_battery_frame(12.6 - 0.4 * t / std::max(t_total, 1.0), 0.35);
        rs.raw(formats::logformat_encode_can_msg(tag::TAG_CAN_MSG, CAN_ID_BATTERY, b, ms), "CAN_MSGs", ms);
      }
    }
    if (ev) ev->step(t, ms, v, a_long, [&](const QdlBytes& rec, const char* g) { rs.raw(rec, g, ms); });
    if (crossings.size() >= 2 && t <= crossings.back() && crossings.back() < t + dt) {
      const double lap = crossings.back() - crossings[crossings.size() - 2];
      out.id_var(MsgType::MSG_ID_ID_STRING, tag::TAG_STRING_LOG, ms, "StringLog", 0,
                 fmt::format("lap {}: {:.3f} s", crossings.size() - 1, lap));
      res.events.emplace_back(ms, fmt::format("lap.time.sec: {:.3f}", lap));
    }
    s = s_new;
  }
  rs.close();

  std::vector<double> lap_times;
  for (std::size_t i = 1; i < crossings.size(); ++i) lap_times.push_back(crossings[i] - crossings[i - 1]);
  const geo::LatLon start = geo::project_plane_2_latlon({circuit.at(s_start).north, circuit.at(s_start).west}, origin);
  // Lap times are measured at gate A (the start/finish line); sector times run from each A
  // crossing to the next crossing of gate B at half a lap.
  const geo::LatLon gate_a = geo::project_plane_2_latlon({circuit.at(0).north, circuit.at(0).west}, origin);
  const geo::LatLon gate_b = geo::project_plane_2_latlon({circuit.at(s_half).north, circuit.at(s_half).west}, origin);
  std::vector<double> sector_times;
  for (double ta : crossings) {
    auto it = std::upper_bound(crossings_b.begin(), crossings_b.end(), ta);
    if (it != crossings_b.end()) sector_times.push_back(*it - ta);
  }
  res.truth = {
      {"log", sp.lognum},
      {"file", fmt::format("LOG{:02}.qdl", sp.lognum)},
      {"t_start", t0 * 0.001},
      {"t_end", rs.last_ms() * 0.001},
      {"utc_start_ms", sp.utc_start_ms},
      {"samples", rs.counts()},
      {"laps", lap_times.size()},
      {"lap_times", lap_times},
      {"line_crossings", crossings},
      {"gate_a", {{"latitude", gate_a.lat}, {"longitude", gate_a.lon}}},
      {"gate_b", {{"latitude", gate_b.lat}, {"longitude", gate_b.lon}}},
      {"gate_b_crossings", crossings_b},
      {"sector_times", sector_times},
      {"distance_m", s - s_start},
      {"max_speed_mps", max_v},
      {"start_position", {{"lat", start.lat}, {"lon", start.lon}}},
      {"device_id", sp.device_id},
      {"device_name", sp.device_name},
      {"nav_flags", nav_flags},
      {"gyro_bias", {gyro_bias[0], gyro_bias[1], gyro_bias[2]}},
      {"gyro_bias_temp", {gyro_bias_temp[0], gyro_bias_temp[1], gyro_bias_temp[2]}},
      {"gyro_bias_estimate_error", {bias_estimate_error[0], bias_estimate_error[1], bias_estimate_error[2]}},
      {"imu_temp_model", {{"start_c", temp_start}, {"rise_c", temp_rise}, {"tau_s", temp_tau}}},
      {"imu_mount_deg", {{"roll", sp.mount_deg[0]}, {"pitch", sp.mount_deg[1]}, {"yaw", sp.mount_deg[2]}}},
      {"mag_declination_deg", declination_deg},
      {"truth_1hz",
       {{"time", truth_t},
        {"speed_mps", truth_speed},
        {"roll_rad", truth_roll},
        {"pitch_rad", truth_pitch},
        {"heading_rad", truth_heading},
        {"yaw_rate_rad_s", truth_yaw_rate},
        {"imu_temp_c", truth_temp},
        {"north_m", truth_north},
        {"west_m", truth_west}}},
  };
  if (sp.gps_outage_length > 0)  // seconds after the log's start
    res.truth["gps_outage"] = {{"start_s", sp.gps_outage_start}, {"length_s", sp.gps_outage_length}};
  if (loss_factor < 1.0)  // where along the lap, in metres from gate A
    res.truth["lap_loss"] = {{"lap", sp.loss_lap},
                             {"seconds", sp.loss_seconds},
                             {"corner_start_m", corner_start},
                             {"corner_end_m", corner_end},
                             {"recovered_m", recovered_at}};
  if (ev) res.truth["ev"] = ev->truth();
  return res;
}

}  // namespace mv::samplegen
