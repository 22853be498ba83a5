// A generated day loads back with load_qdl and agrees with its truth.json: groups, sample
// counts, times, metadata, speeds, distance, and IMU readings consistent with the laps.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <fstream>
#include <map>
#include <numbers>
#include <set>

#include <fmt/format.h>

#include "formats/qdl_load.hpp"
#include "samplegen.hpp"

namespace sg = mv::samplegen;
using mv::data::Type_Data;

namespace {

// The process ID keeps parallel runs apart, and removing the folder first drops files left by an
// earlier run that stopped at a failed ASSERT.
std::filesystem::path temp_root(const char* name) {
  auto p = std::filesystem::temp_directory_path() / fmt::format("mv_samplegen_{}_{}", name, ::getpid());
  std::filesystem::remove_all(p);
  return p;
}

// Reads the whole file as raw bytes, so comparisons are byte-exact.
std::string slurp(const std::filesystem::path& p) {
  std::ifstream f(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(f), {}};
}

// Trapezoid integral of trace over [t0, t1] of a group.
double integrate(const mv::data::Type_Group& g, const char* trace, double t0, double t1, double offset = 0) {
  // Only intervals with both ends inside [t0, t1] count, and offset is subtracted from every
  // sample, e.g. values 10 and 12 over 0.1 s with offset 1 add 0.5 * (10 + 12 - 2) * 0.1 = 1.0.
  const auto& t = g.find("Time")->f64();
  const auto& v = g.find(trace)->f64();
  double sum = 0;
  for (std::size_t i = 1; i < t.size(); ++i)
    if (t[i - 1] >= t0 && t[i] <= t1) sum += 0.5 * (v[i] + v[i - 1] - 2 * offset) * (t[i] - t[i - 1]);
  return sum;
}

TEST(Samplegen, LogsLoadBackAndMatchTheTruth) {
  sg::Options o;
  o.out = temp_root("truth");
  o.date = "2024-06-01_demo";
  o.logs = 2;
  o.minutes = 2.5;
  o.rate_imu = 200;
  o.seed = 7;
  const auto truth = sg::generate_day(o);
  // The returned truth must equal the truth.json written to disk.
  EXPECT_EQ(nlohmann::json::parse(slurp(o.out / "truth.json")), truth);
  const auto folder = o.out / o.date;
  const std::string qel = slurp(folder / "EventLog01.qel");
  ASSERT_EQ(truth["logs"].size(), 2u);

  for (const auto& log : truth["logs"]) {
    const std::string file = log["file"];
    EXPECT_NE(qel.find(fmt::format("] storage.logfile.new: {}\n", file)), std::string::npos);
    const Type_Data d = mv::formats::load_qdl(folder / file);

    // Groups and sample counts; string and bytes logs and CAN frames are not part of a direct load.
    std::set<std::string> expected, loaded;
    // Only groups that load_qdl returns directly are expected, and each must have as many Time
    // samples as truth records.
    for (const auto& [g, n] : log["samples"].items())
      if (g != "StringLog" && g != "BytesLog" && g != "CAN_MSGs") expected.insert(g);
    for (const auto& [g, grp] : d) {
      loaded.insert(g);
      EXPECT_EQ(static_cast<std::int64_t>(grp.find("Time")->size()), log["samples"][g].get<std::int64_t>()) << g;
    }
    EXPECT_EQ(loaded, expected);
    EXPECT_EQ(d.front().first, "Meta");

    // The earliest and latest sample over all groups must equal the truth's start and end times
    // exactly.
    double t_min = 1e300, t_max = -1e300;
    for (const auto& [g, grp] : d) {
      t_min = std::min(t_min, grp.find("Time")->f64().front());
      t_max = std::max(t_max, grp.find("Time")->f64().back());
    }
    EXPECT_DOUBLE_EQ(t_min, log["t_start"].get<double>());
    EXPECT_DOUBLE_EQ(t_max, log["t_end"].get<double>());

    // Metadata: numbers and texts in one "Value" trace.
    const auto& meta = *d.find("Meta");
    // Maps each metadata ID to its value; IDs 2, 3, 9 and 15 are compared with the truth's log
    // number, device ID, device name and UTC start in milliseconds.
    std::map<std::int64_t, mv::Value> by_id;
    for (std::size_t i = 0; i < meta.find("ID")->size(); ++i)
      by_id[meta.find("ID")->value(i).as_int()] = meta.find("Value")->value(i);
    EXPECT_EQ(by_id[2], mv::Value(log["log"].get<int>()));
    EXPECT_EQ(by_id[3], mv::Value(log["device_id"].get<int>()));
    EXPECT_EQ(by_id[9], mv::Value(log["device_name"].get<std::string>()));
    EXPECT_EQ(by_id[15], mv::Value(log["utc_start_ms"].get<std::int64_t>()));

    const auto& date = *d.find("GPS_Date");
    // From the date "2024-06-01_demo": day 1, month 6 and a two-digit year 24; the text after "_"
    // does not reach the GPS date.
    EXPECT_EQ(date.find("Day")->value(0), mv::Value(1));
    EXPECT_EQ(date.find("Month")->value(0), mv::Value(6));
    EXPECT_EQ(date.find("Year")->value(0), mv::Value(24));

    // Speed and distance from the GPS channel (logged in km/h).
    auto speed = *d.find("GPS_Speed");
    auto vel = speed.find("Velocity")->f64_inplace();
    // Converts km/h to m/s, e.g. 90 km/h becomes 25 m/s; top speed must match within 0.3 m/s and
    // distance within 1 %.
    for (double& x : vel) x /= 3.6;
    EXPECT_NEAR(*std::max_element(vel.begin(), vel.end()), log["max_speed_mps"].get<double>(), 0.3);
    EXPECT_NEAR(integrate(speed, "Velocity", t_min, t_max), log["distance_m"].get<double>(),
                0.01 * log["distance_m"].get<double>());

    // Laps: the yaw rate (logged in degrees per second, minus the known gyro bias at the IMU
    // temperature of the lap) turns a full circle per lap, and the distance driven per lap is
    // the lap length.
    const auto crossings = log["line_crossings"].get<std::vector<double>>();
    ASSERT_GE(log["laps"].get<int>(), 2);
    // A log of N laps has N + 1 line crossings, since the first crossing starts lap 1.
    ASSERT_EQ(crossings.size(), log["laps"].get<std::size_t>() + 1);
    const double t0 = log["t_start"].get<double>();
    const auto& tm = log["imu_temp_model"];
    // Temperature rises from start_c towards start_c + rise_c with time constant tau_s, reaching
    // about 63 % of rise_c at t = tau_s; the z bias then grows linearly with the difference from
    // 24 degrees.
    auto bias_z = [&](double t_rel) {
      const double temp =
          tm["start_c"].get<double>() + tm["rise_c"].get<double>() * (1 - std::exp(-t_rel / tm["tau_s"].get<double>()));
      return log["gyro_bias"][2].get<double>() + log["gyro_bias_temp"][2].get<double>() * (temp - 24.0);
    };
    for (std::size_t k = 1; k < crossings.size(); ++k) {
      EXPECT_NEAR(log["lap_times"][k - 1].get<double>(), crossings[k] - crossings[k - 1], 1e-9);
      // Bias is taken at the lap's midpoint and turned into degrees per second to match GyroZ.
      const double bias_deg = bias_z(0.5 * (crossings[k - 1] + crossings[k])) * 180 / std::numbers::pi;
      const double turn = integrate(*d.find("Gyroscope"), "GyroZ", t0 + crossings[k - 1], t0 + crossings[k], bias_deg);
      // The bias-corrected yaw over one lap must come to a full turn within 0.05 rad.
      EXPECT_NEAR(turn * std::numbers::pi / 180, 2 * std::numbers::pi, 0.05) << "lap " << k;
      // The distance driven between crossings must equal the lap length within 15 m.
      EXPECT_NEAR(integrate(speed, "Velocity", t0 + crossings[k - 1], t0 + crossings[k]),
                  truth["track"]["lap_length_m"].get<double>(), 15.0);
    }
    // Standing still at the start (on the hill): the accelerometer reads gravity only, in g,
    // and the magnetometer a horizontal field of length 1.
    const auto& acc = *d.find("Accelerometer");
    double mean[3] = {0, 0, 0};
    const char* axes[3] = {"AccelX", "AccelY", "AccelZ"};
    // Averages the first 100 samples while the vehicle stands still; gravity may be split over X
    // and Z on the hill, but the lateral axis must read zero.
    for (int a = 0; a < 3; ++a)
      for (std::size_t i = 0; i < 100; ++i) mean[a] += acc.find(axes[a])->f64()[i] / 100;
    EXPECT_NEAR(std::hypot(mean[0], mean[1], mean[2]), 1.0, 0.002);
    EXPECT_NEAR(mean[1], 0.0, 0.002);
    const auto& mag = *d.find("Magnetometer");
    double mx = 0, my = 0;
    for (std::size_t i = 0; i < 50; ++i) {
      mx += mag.find("MagX")->f64()[i] / 50;
      my += mag.find("MagY")->f64()[i] / 50;
    }
    // Only the horizontal magnetometer components are checked, and their average must have length
    // 1 within 0.01.
    EXPECT_NEAR(std::hypot(mx, my), 1.0, 0.01);
    // The logger's temperature and bias estimate are in the event log.
    EXPECT_NE(qel.find("] imu.temp: "), std::string::npos);
    EXPECT_NE(qel.find("] imu.g.bias.total.z: "), std::string::npos);
  }
  // Runs only when every ASSERT passed; otherwise temp_root clears the folder on the next run.
  std::filesystem::remove_all(o.out);
}

TEST(Samplegen, DeterministicForASeed) {
  sg::Options o;
  o.minutes = 0.5;
  o.logs = 1;
  o.vehicle = "motorcycle";
  // a and b share every option; c differs only in its seed.
  auto a = o, b = o, c = o;
  a.out = temp_root("a");
  b.out = temp_root("b");
  c.out = temp_root("c");
  c.seed = 2;
  sg::generate_day(a);
  sg::generate_day(b);
  sg::generate_day(c);
  // The default date names the folder, and the single log is LOG01.qdl.
  const auto log = std::filesystem::path(o.date) / "LOG01.qdl";
  EXPECT_EQ(slurp(a.out / log), slurp(b.out / log));
  EXPECT_EQ(slurp(a.out / "truth.json"), slurp(b.out / "truth.json"));
  // A different seed must change the log's bytes.
  EXPECT_NE(slurp(a.out / log), slurp(c.out / log));
  for (const auto& p : {a.out, b.out, c.out}) std::filesystem::remove_all(p);
}

TEST(Samplegen, RejectsOptionsItCannotHonour) {
  const std::vector<std::vector<std::string>> bad = {
      {"--out", "/tmp/x", "--version", "7"},
      {"--out", "/tmp/x", "--version", "0"},
      {"--out", "/tmp/x", "--date", "2024-13-01"},
      {"--out", "/tmp/x", "--date", "24-06-01"},
      {"--out", "/tmp/x", "--rate-imu", "abc"},
      {"--out", "/tmp/x", "--vehicle", "boat"},
      {"--out", "/tmp/x", "--bogus"},
      {"--date", "2024-06-01"},
      {"--out", "/tmp/x", "--minutes"},
      {"--out", "/tmp/x", "--laps", "3", "--lap-loss", "4,1"},
      {"--out", "/tmp/x", "--laps", "3", "--lap-loss", "0,1"},
      {"--out", "/tmp/x", "--laps", "3", "--lap-loss", "2,0"},
      {"--out", "/tmp/x", "--laps", "3", "--lap-loss", "2,11"},
      {"--out", "/tmp/x", "--laps", "3", "--lap-loss", "2"},
      {"--out", "/tmp/x", "--lap-loss", "1,1"},
      {"--out", "/tmp/x", "--ev", "--version", "5"},
      {"--out", "/tmp/x", "--gps-outage", "5"},
      {"--out", "/tmp/x", "--gps-outage", "-1,5"},
      {"--out", "/tmp/x", "--gps-outage", "5,0"},
      {"--out", "/tmp/x", "--gps-outage", "5,601"},
  };
  // Printing the last word points to the failing case, e.g. "5,601" for an outage longer than
  // accepted or "1,1" for a lap loss given without --laps.
  for (const auto& args : bad) EXPECT_THROW(sg::parse_args(args), sg::SamplegenError) << args.back();
  const auto ok = sg::parse_args(
      {"--out", "/tmp/x", "--minutes", "60", "--rate-imu", "400", "--dbc-dir", "/tmp/dbc", "--version", "6"});
  EXPECT_EQ(ok.rate_imu, 400);
  EXPECT_EQ(ok.minutes, 60);
  // The lap in --lap-loss may be the last one (3 of 3), and the seconds may be fractional.
  const auto loss = sg::parse_args({"--out", "/tmp/x", "--laps", "3", "--lap-loss", "3,1.5"});
  EXPECT_EQ(loss.loss_lap, 3);
  EXPECT_EQ(loss.loss_seconds, 1.5);
  const auto outage = sg::parse_args({"--out", "/tmp/x", "--gps-outage", "30,10.5"});
  EXPECT_EQ(outage.gps_outage_start, 30);
  EXPECT_EQ(outage.gps_outage_length, 10.5);
}

TEST(Samplegen, GpsOutageLeavesOutTheFixesOnly) {
  sg::Options o;
  o.out = temp_root("outage");
  o.logs = 1;
  o.minutes = 1;
  o.gps_outage_start = 20;
  o.gps_outage_length = 5;
  // No GPS fix may fall in [20, 25) s after the log start.
  const auto truth = sg::generate_day(o);
  const auto& log = truth["logs"][0];
  EXPECT_EQ(log["gps_outage"]["length_s"], 5.0);
  // The 1 Hz truth keeps a position for every time point through the outage.
  EXPECT_EQ(log["truth_1hz"]["north_m"].size(), log["truth_1hz"]["time"].size());
  const Type_Data d = mv::formats::load_qdl(o.out / o.date / "LOG01.qdl");
  const double t0 = log["t_start"].get<double>();
  for (const char* group : {"GPS_Position", "GPS_Speed", "GPS_Heading", "GPS_Altitude"}) {
    const auto& t = d.find(group)->find("Time")->f64();
    double widest = 0;
    for (std::size_t i = 1; i < t.size(); ++i) {
      EXPECT_FALSE(t[i] - t0 >= 20 && t[i] - t0 < 25) << group << " " << t[i];
      widest = std::max(widest, t[i] - t[i - 1]);
    }
    // The widest gap is the outage plus one fix period: fixes at 19.9 s and 25.0 s give 5.1 s,
    // which implies 10 Hz fixes.
    EXPECT_NEAR(widest, 5.1, 1e-6) << group;
  }
  // The inertial sensors keep recording.
  const auto& ta = d.find("Accelerometer")->find("Time")->f64();
  // No accelerometer gap reaches 0.05 s, so the inertial data runs through the outage.
  for (std::size_t i = 1; i < ta.size(); ++i) ASSERT_LT(ta[i] - ta[i - 1], 0.05);
  std::filesystem::remove_all(o.out);
}

}  // namespace
