// Generated logs with known motion, converted and processed with the default configuration,
// agree with their ground truth: speed, distance, UTC time stamps, the 40 Hz dynamics group and,
// for a motorcycle, the direction of lean.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "convert/logfile_reader.hpp"
#include "processing/process_configs.hpp"
#include "processing/process_driver.hpp"
#include "samplegen.hpp"
#include "store/datafile.hpp"
#include "truth_helpers.hpp"

namespace mv::processing {
namespace {

namespace fs = std::filesystem;
using truth::at;
using truth::trace;

struct ProcessedLog {
  nlohmann::json truth;  // the log's entry of truth.json
  data::Type_Data data;  // LOG01_out.mat
};

ProcessedLog generate_and_process(const std::string& vehicle) {
  const fs::path base = fs::temp_directory_path() / fmt::format("mv_truth_{}_{}", vehicle, ::getpid());
  fs::remove_all(base);
  samplegen::Options o;
  o.out = base / "logfiles";
  o.date = "2024-06-01";
  o.logs = 1;
  o.minutes = 4;
  o.rate_imu = 100;
  o.seed = 11;
  o.vehicle = vehicle;
  const auto truth = samplegen::generate_day(o);

  convert::ReadLogfileOptions ro;
  ro.dbc_folder = (base / "dbc").string();
  EXPECT_TRUE(convert::ReadLogfile(o.out / o.date / "LOG01.qdl", {}, ro).has_value());
  const auto out = Process_DateNum(o.date, 1, PROCESS_CFG_DEFAULT, {}, o.out.string());
  EXPECT_TRUE(out.has_value());
  ProcessedLog r{truth["logs"][0], out ? store::load_mat(*out) : data::Type_Data{}};
  fs::remove_all(base);
  return r;
}

TEST(ProcessingAgainstTruth, CarSpeedDistanceTimeStampsAndDynamics) {
  const ProcessedLog p = generate_and_process("car");
  const auto& d = p.data;
  const auto& tt = p.truth["truth_1hz"]["time"];
  const auto& tv = p.truth["truth_1hz"]["speed_mps"];

  const auto& t = trace(d, "GPS_Speed", "Time");
  const auto& v = trace(d, "GPS_Speed", "Velocity");
  double sq = 0;
  int n = 0;
  for (std::size_t k = 0; k < tt.size(); ++k) {
    const double x = at(t, v, tt[k].get<double>());
    if (std::isnan(x)) continue;
    sq += (x - tv[k].get<double>()) * (x - tv[k].get<double>());
    ++n;
  }
  ASSERT_GT(n, 200);
  EXPECT_LT(std::sqrt(sq / n), 0.5) << "speed RMS error (m/s)";

  const double distance = trace(d, "GPS_Speed", "Distance").back();
  const double true_distance = p.truth["distance_m"].get<double>();
  EXPECT_NEAR(distance, true_distance, 0.01 * true_distance);

  // UNIX_Timestamp = true UTC at the log start + logger time since the start.
  const auto& ts_t = trace(d, "TimeStamp", "Time");
  const auto& ts_u = trace(d, "TimeStamp", "UNIX_Timestamp");
  ASSERT_GT(ts_t.size(), 100u);
  const double utc0 = p.truth["utc_start_ms"].get<double>() * 0.001, t0 = p.truth["t_start"].get<double>();
  double worst = 0;
  for (std::size_t i = 0; i < ts_t.size(); ++i) worst = std::max(worst, std::abs(ts_u[i] - (utc0 + ts_t[i] - t0)));
  EXPECT_LT(worst, 0.1) << "largest time-stamp error (s)";

  const auto& dyn_t = trace(d, "GPS_Dynamics", "Time");
  ASSERT_GT(dyn_t.size(), 1000u);
  // A uniform grid of N = (t_end - t_start) / dt samples spans both ends, so its spacing is a
  // hair above 25 ms.
  for (std::size_t i = 1; i < dyn_t.size(); i += 997) EXPECT_NEAR(dyn_t[i] - dyn_t[i - 1], 0.025, 1e-5);
  EXPECT_EQ(d.find("GPS_Dynamics")->find("Roll_Angle"), nullptr) << "a car gets no lean angle";
}

TEST(ProcessingAgainstTruth, MotorcycleLeansIntoTheTurns) {
  const ProcessedLog p = generate_and_process("motorcycle");
  const auto& tt = p.truth["truth_1hz"]["time"];
  const auto& roll = p.truth["truth_1hz"]["roll_rad"];
  const auto& t = trace(p.data, "GPS_Dynamics", "Time");
  const auto& r = trace(p.data, "GPS_Dynamics", "Roll_Angle");
  int curves = 0, same_sign = 0;
  for (std::size_t k = 0; k < tt.size(); ++k) {
    const double truth = roll[k].get<double>();
    const double x = at(t, r, tt[k].get<double>());
    if (std::abs(truth) < 0.1 || std::isnan(x)) continue;  // straights and the stand still
    ++curves;
    same_sign += (x < 0) == (truth < 0);
  }
  ASSERT_GT(curves, 30);
  EXPECT_GE(same_sign, curves * 95 / 100) << same_sign << " of " << curves << " curve samples";
}

}  // namespace
}  // namespace mv::processing
