// Generated logs with known motion and a known inertial sensor (bias drifting with
// temperature, logger mounted at an angle), converted and processed with the default
// configuration: the corrected gyroscope, pitch, roll, compass heading and a motorcycle's
// gyroscope lean agree with the ground truth.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <numbers>

#include <fmt/format.h>

#include "convert/logfile_reader.hpp"
#include "processing/imu_attitude.hpp"
#include "processing/process_configs.hpp"
#include "processing/process_driver.hpp"
#include "samplegen.hpp"
#include "store/datafile.hpp"
#include "store/logfile_layout.hpp"
#include "truth_helpers.hpp"

namespace mv::processing {
namespace {

namespace fs = std::filesystem;
using truth::at;
using truth::trace;
constexpr double kDeg = std::numbers::pi / 180;

struct ProcessedLog {
  nlohmann::json truth;  // the log's entry of truth.json
  data::Type_Data data;  // LOG01_out.mat
  bool without_imu_processed = false;
};

// Generates one log, processes it (with the compass declination of the generated field) and,
// when asked, processes it once more after removing the inertial groups from the converted file.
ProcessedLog generate_and_process(const std::string& vehicle, std::array<double, 3> mount,
                                  bool also_without_imu = false) {
  const fs::path base = fs::temp_directory_path() / fmt::format("mv_imu_truth_{}_{}", vehicle, ::getpid());
  fs::remove_all(base);
  samplegen::Options o;
  o.out = base / "logfiles";
  o.logs = 1;
  o.minutes = 4;
  o.rate_imu = 100;
  o.seed = 5;
  o.vehicle = vehicle;
  for (int a = 0; a < 3; ++a) o.imu_mount_deg[a] = mount[static_cast<std::size_t>(a)];
  const auto truth = samplegen::generate_day(o);
  const auto& log = truth["logs"][0];

  convert::ReadLogfileOptions ro;
  ro.dbc_folder = (base / "dbc").string();
  EXPECT_TRUE(convert::ReadLogfile(o.out / o.date / "LOG01.qdl", {}, ro).has_value());
  Type_Meta meta_in;
  meta_in.set("calib_mag_declination", log["mag_declination_deg"].get<double>());
  const auto out = Process_DateNum(o.date, 1, PROCESS_CFG_DEFAULT, meta_in, o.out.string());
  EXPECT_TRUE(out.has_value());
  ProcessedLog r{log, out ? store::load_mat(*out) : data::Type_Data{}};

  if (also_without_imu) {
    const std::string converted = store::getLogfilepath_Converted(o.date, 1, {}, o.out.string());
    data::Type_Data d = store::load_mat(converted);
    for (const char* g : {"Accelerometer", "Gyroscope", "Magnetometer"}) d.erase(g);
    store::store_mat(d, converted);
    const auto again = Process_DateNum(o.date, 1, PROCESS_CFG_DEFAULT, {}, o.out.string());
    r.without_imu_processed = again.has_value() && !store::load_mat(*again).contains("Gyroscope");
  }
  fs::remove_all(base);
  return r;
}

std::vector<double> column(const nlohmann::json& truth, const char* name) {
  return truth["truth_1hz"][name].get<std::vector<double>>();
}

TEST(ImuAgainstTruth, MountedCarGyroscopePitchRollAndCompass) {
  const ProcessedLog p = generate_and_process("car", {4.0, -6.0, 90.0}, true);
  const auto& d = p.data;
  const double t0 = p.truth["t_start"].get<double>();

  // Standing still for the first 5 s: the corrected gyroscope averages to zero on every axis.
  const auto& gt = trace(d, "Gyroscope", "Time");
  for (const char* axis : {"GyroX", "GyroY", "GyroZ"}) {
    const auto& g = trace(d, "Gyroscope", axis);
    double sum = 0;
    int n = 0;
    for (std::size_t i = 0; i < gt.size() && gt[i] < t0 + 4.5; ++i, ++n) sum += g[i];
    ASSERT_GT(n, 300);
    EXPECT_LT(std::abs(sum / n), 0.002) << axis << " mean at standstill (rad/s)";
    std::printf("%s mean at standstill: %.5f rad/s\n", axis, sum / n);
  }

  // Straight level driving at steady speed: pitch and roll from the accelerometer, and the
  // compass where the field is undisturbed by roll.
  const auto tt = column(p.truth, "time"), speed = column(p.truth, "speed_mps"), roll = column(p.truth, "roll_rad");
  const auto pitch = column(p.truth, "pitch_rad"), heading = column(p.truth, "heading_rad");
  const auto yaw_rate = column(p.truth, "yaw_rate_rad_s");
  const auto& at_ = trace(d, "Accelerometer", "Time");
  const auto& pitch_c = trace(d, "Accelerometer", "Pitch_Angle_corrected");
  const auto& roll_a = trace(d, "Accelerometer", "Roll_Angle");
  const auto& mt = trace(d, "Magnetometer", "Time");
  const auto& mh = trace(d, "Magnetometer", "Heading");
  int straight = 0;
  double worst_pitch = 0, worst_roll = 0, worst_heading = 0;
  for (std::size_t k = 2; k + 2 < tt.size(); ++k) {
    bool steady = speed[k] > 5;
    for (std::size_t j = k - 2; j <= k + 2; ++j)
      steady = steady && std::abs(speed[j] - speed[k]) < 0.05 && yaw_rate[j] == 0;
    if (!steady) continue;
    ++straight;
    worst_pitch = std::max(worst_pitch, std::abs(at(at_, pitch_c, tt[k]) - pitch[k]));
    worst_roll = std::max(worst_roll, std::abs(at(at_, roll_a, tt[k]) - roll[k]));
    worst_heading =
        std::max(worst_heading, std::abs(std::remainder(at(mt, mh, tt[k]) - heading[k], 2 * std::numbers::pi)));
  }
  ASSERT_GT(straight, 30);
  std::printf("straight steady samples %d: largest error pitch %.3f deg, roll %.3f deg, compass %.3f deg\n", straight,
              worst_pitch / kDeg, worst_roll / kDeg, worst_heading / kDeg);
  EXPECT_LT(worst_pitch, 1 * kDeg) << "largest pitch error (rad)";
  EXPECT_LT(worst_roll, 1 * kDeg) << "largest roll error (rad)";
  EXPECT_LT(worst_heading, 2 * kDeg) << "largest compass heading error (rad)";
  EXPECT_FALSE(d.find("Gyroscope")->contains("Roll_Angle_lowdyn")) << "a car gets no gyroscope roll";

  EXPECT_TRUE(p.without_imu_processed) << "a log without inertial groups still processes";
}

TEST(ImuAgainstTruth, MotorcycleGyroscopeLeanFollowsTheKinematicLean) {
  const ProcessedLog p = generate_and_process("motorcycle", {0, 0, 0});
  const auto tt = column(p.truth, "time"), roll = column(p.truth, "roll_rad");
  const auto& t = trace(p.data, "Gyroscope", "Time");
  const auto& lean = trace(p.data, "Gyroscope", "Roll_Angle_lowdyn");
  double sq = 0;
  int n = 0;
  for (std::size_t k = 0; k < tt.size(); ++k) {
    const double x = at(t, lean, tt[k]) / IMU_LEAN_FACTOR;
    if (std::abs(roll[k]) < 0.1 || std::isnan(x)) continue;  // curves only
    sq += (x - roll[k]) * (x - roll[k]);
    ++n;
  }
  ASSERT_GT(n, 30);
  std::printf("lean RMS error in %d curve samples: %.3f deg\n", n, std::sqrt(sq / n) / kDeg);
  EXPECT_LT(std::sqrt(sq / n), 3 * kDeg) << "lean RMS error in curves (rad) over " << n << " samples";
}

}  // namespace
}  // namespace mv::processing
