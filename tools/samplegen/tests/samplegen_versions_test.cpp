// A generated day converts in every format version: the converted data sets hold the channels
// the version can carry, with the generated sample counts, and their values agree with the
// version 6 conversion (and with truth.json) within each format's resolution.
#include <gtest/gtest.h>

#include <unistd.h>
#include <cmath>
#include <fstream>
#include <set>

#include <fmt/format.h>

#include "convert/logfile_reader.hpp"
#include "core/syslog.hpp"
#include "legacy_writer.hpp"
#include "samplegen.hpp"

namespace sg = mv::samplegen;
using mv::data::Type_Data;

namespace {

struct Converted {
  nlohmann::json truth;
  Type_Data data;
};

Converted generate_and_convert(int version) {
  sg::Options o;
  o.out = std::filesystem::temp_directory_path() / fmt::format("mv_versions_{}_{}", ::getpid(), version) / "root";
  std::filesystem::remove_all(o.out.parent_path());
  o.logs = 1;
  o.minutes = 1.0;
  o.rate_imu = 100;
  o.seed = 11;
  o.version = version;
  Converted c;
  c.truth = sg::generate_day(o);
  const auto& log = c.truth["logs"][0];
  auto d = mv::convert::ReadLogfile(o.out / o.date / log["file"].get<std::string>(), {},
                                    {(o.out.parent_path() / "dbc").string()});
  if (!d) throw std::runtime_error(fmt::format("version {} did not convert", version));
  c.data = std::move(*d);
  return c;
}

// How far a version's value may lie from the version 6 value of the same channel.
double resolution(const std::string& group, int version, double v6_value) {
  const bool text = version <= 2, binary = !text;
  if (group == "Accelerometer" || group == "Gyroscope" || group == "Magnetometer") {
    if (version == 4) return sg::legacy_axis_factor(group[0], 4) * 0.5 + 1e-9;
    return std::abs(v6_value) * 1e-12 + 1e-9;
  }
  if (group == "GPS_Position" && binary) return std::abs(v6_value) * 6e-8;  // single precision
  return std::abs(v6_value) * 1e-12 + 1e-9;
}

}  // namespace

TEST(SamplegenVersions, EveryVersionConvertsToTheSameChannels) {
  mv::syslogger().setLevel(mv::LogLevel::Error);
  const Converted v6 = generate_and_convert(6);
  for (int version = 1; version <= 5; ++version) {
    SCOPED_TRACE(fmt::format("version {}", version));
    const Converted c = generate_and_convert(version);
    const auto& samples = c.truth["logs"][0]["samples"];
    // Groups: exactly those the version's file carries (CAN frames go to side files).
    std::set<std::string> expected, got;
    for (const auto& [g, n] : samples.items())
      if (g != "CAN_MSGs") expected.insert(g);
    for (const auto& [g, group] : c.data) got.insert(g);
    EXPECT_EQ(got, expected);
    EXPECT_TRUE(got.contains("Accelerometer") && got.contains("GPS_Position") && got.contains("GPS_Time"));
    EXPECT_EQ(got.contains("Baro_Pressure"), version != 3);
    EXPECT_EQ(got.contains("Battery_Data"), version != 3 && version != 4);

    for (const auto& [gname, group] : c.data) {
      const auto* ref = v6.data.find(gname);
      ASSERT_TRUE(ref) << gname;
      for (const auto& [tname, trace] : group) {
        const auto* rt = ref->find(tname);
        ASSERT_TRUE(rt) << gname << "/" << tname;
        ASSERT_EQ(trace.size(), samples[gname].get<std::size_t>()) << gname;
        ASSERT_EQ(trace.size(), rt->size()) << gname << "/" << tname;
        std::size_t bad = 0;
        for (std::size_t i = 0; i < trace.size(); ++i)
          bad += !(std::abs(trace.number(i) - rt->number(i)) <= resolution(gname, version, rt->number(i)));
        EXPECT_EQ(bad, 0u) << gname << "/" << tname;
      }
    }
    // The text formats' CAN records become frames without payload in the CAN event log.
    const auto can_qel = std::filesystem::temp_directory_path() /
                         fmt::format("mv_versions_{}_{}", ::getpid(), version) / "root" / "2024-06-01" /
                         "LOG01_can.qel";
    if (version <= 2) {
      std::ifstream f(can_qel);
      std::size_t lines = 0, empty = 0;
      for (std::string line; std::getline(f, line); ++lines) empty += line.ends_with(", dlc=8, data=[]");
      EXPECT_EQ(lines, samples["CAN_MSGs"].get<std::size_t>());
      EXPECT_EQ(empty, lines);
    } else {
      EXPECT_FALSE(std::filesystem::exists(can_qel));
    }
    // Against the truth: start and end of the log, top speed (GPS speed is logged in km/h).
    const auto& truth = c.truth["logs"][0];
    const auto* speed = c.data.find("GPS_Speed")->find("Velocity");
    double vmax = 0;
    for (std::size_t i = 0; i < speed->size(); ++i) vmax = std::max(vmax, speed->number(i) / 3.6);
    EXPECT_NEAR(vmax, truth["max_speed_mps"].get<double>(), 0.35);
    const auto& t = c.data.find("Accelerometer")->find("Time")->f64();
    EXPECT_DOUBLE_EQ(t.front(), truth["t_start"].get<double>());
    EXPECT_NEAR(t.back(), truth["t_end"].get<double>(), 0.011);
  }
  // Version 6 also yields the string/bytes side files and the decoded CAN messages.
  const auto folder =
      std::filesystem::temp_directory_path() / fmt::format("mv_versions_{}_6", ::getpid()) / "root" / "2024-06-01";
  EXPECT_TRUE(std::filesystem::exists(folder / "LOG01bytes_0.txt"));
  EXPECT_TRUE(std::filesystem::exists(folder / "LOG01bytes_4.bin"));
  EXPECT_TRUE(std::filesystem::exists(folder / "LOG01_can.mat"));
}
