// Laps and sectors found in a generated, processed circuit drive agree with its ground truth:
// the true lap count, and every lap and sector time within 0.05 s at 10 Hz GPS.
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
#include "tracks/course_laps.hpp"
#include "tracks/lap_finder.hpp"

namespace mv::tracks {
namespace {

namespace fs = std::filesystem;

// The ground truth of the first generated log, next to the data loaded from the processed output.
struct ProcessedDrive {
  nlohmann::json truth;
  data::Type_Data data;
};

// Generated once for the whole suite: converting and processing take a few seconds.
const ProcessedDrive& drive() {
  // The lambda runs only at the first call of drive(). Each test copies data before using it, so
  // traces a finder adds (such as RelDistance) stay out of the shared copy.
  static const ProcessedDrive d = [] {
    // The process id in the folder name keeps parallel test processes apart, and remove_all clears
    // a leftover from an earlier run.
    const fs::path base = fs::temp_directory_path() / fmt::format("mv_laps_truth_{}", ::getpid());
    fs::remove_all(base);
    samplegen::Options o;
    o.out = base / "logfiles";
    o.logs = 1;
    o.minutes = 1;
    o.laps = 6;
    o.lap_variation = 0.15;
    // A fixed seed gives the same drive and truth on every run, and the tests below count on six
    // laps.
    o.seed = 5;
    const auto truth = samplegen::generate_day(o);
    convert::ReadLogfileOptions ro;
    ro.dbc_folder = (base / "dbc").string();
    // These are EXPECT rather than ASSERT because ASSERT_* only works in functions returning void.
    // A failure here is recorded, and the tests then fail on their own checks.
    EXPECT_TRUE(convert::ReadLogfile(o.out / o.date / "LOG01.qdl", {}, ro).has_value());
    const auto out = processing::Process_DateNum(o.date, 1, processing::PROCESS_CFG_DEFAULT, {}, o.out.string());
    EXPECT_TRUE(out.has_value());
    // If processing failed, empty data is kept instead of dereferencing the empty result.
    ProcessedDrive r{truth["logs"][0], out ? store::load_mat(*out) : data::Type_Data{}};
    // Only the in-memory truth and data outlive the temporary files.
    fs::remove_all(base);
    return r;
  }();
  return d;
}

geo::LatLon gate(const nlohmann::json& g) { return {g["latitude"].get<double>(), g["longitude"].get<double>()}; }

// True start times on the log's Time axis.
std::vector<double> true_times(const nlohmann::json& truth, const char* key) {
  std::vector<double> out;
  // Truth times are offsets from the log start. For example, t_start 12.0 and an offset of 30.5
  // give 42.5 on the Time axis.
  for (const auto& t : truth[key]) out.push_back(truth["t_start"].get<double>() + t.get<double>());
  return out;
}

TEST(LapsAgainstTruth, ClosedCourseLapsMatchCountAndTimes) {
  data::Type_Data d = drive().data;
  const auto& truth = drive().truth;
  const auto line = true_times(truth, "line_crossings");
  const auto laps = getSegments_RoundCourse(d, gate(truth["gate_a"]));
  // The count is checked against both the truth and the fixed six, so a generator that produced
  // another lap count also fails.
  ASSERT_EQ(laps.size(), truth["laps"].get<std::size_t>());
  ASSERT_EQ(laps.size(), 6u);
  for (std::size_t k = 0; k < laps.size(); ++k) {
    EXPECT_NEAR(laps[k].first, line[k], 0.05) << "lap " << k + 1;
    EXPECT_NEAR(laps[k].second - laps[k].first, truth["lap_times"][k].get<double>(), 0.05) << "lap " << k + 1;
  }
}

TEST(LapsAgainstTruth, RefinementBeatsTheSampleGrid) {
  data::Type_Data d = drive().data;
  const auto& truth = drive().truth;
  const auto line = true_times(truth, "line_crossings");
  const geo::LatLon a = gate(truth["gate_a"]);
  const auto refined = find_refined_crossings(d, a, {}, "RelDistance");
  // The coarse crossings come from the raw GPS samples, which are 0.1 s apart at 10 Hz.
  const auto coarse = FindLocationCrossings(d, "GPS_Position");
  ASSERT_EQ(refined.size(), line.size());
  ASSERT_EQ(coarse.size(), line.size());
  // Mean and largest error: the 1 ms grid must clearly beat the 100 ms sample grid.
  double max_refined = 0, sum_refined = 0, sum_coarse = 0;
  for (std::size_t k = 0; k < line.size(); ++k) {
    max_refined = std::max(max_refined, std::fabs(refined[k] - line[k]));
    sum_refined += std::fabs(refined[k] - line[k]);
    sum_coarse += std::fabs(coarse[k] - line[k]);
  }
  // 0.04 s is under half the sample spacing. The sum check needs the refined total error to be
  // below half of the coarse total.
  EXPECT_LT(max_refined, 0.04);
  EXPECT_LT(sum_refined, sum_coarse / 2);
}

TEST(LapsAgainstTruth, CourseFromAToBGivesTheSectorTimes) {
  data::Type_Data d = drive().data;
  const auto& truth = drive().truth;
  const auto segments = getSegments_CourseAB(d, gate(truth["gate_a"]), gate(truth["gate_b"]));
  const auto& sectors = truth["sector_times"];
  ASSERT_EQ(segments.size(), sectors.size());
  for (std::size_t k = 0; k < segments.size(); ++k)
    EXPECT_NEAR(segments[k].second - segments[k].first, sectors[k].get<double>(), 0.05) << "segment " << k + 1;
}

TEST(LapsAgainstTruth, TrapSplitsALapIntoSectors) {
  data::Type_Data d = drive().data;
  const auto& truth = drive().truth;
  // Gate A is given as the start, and gate B as the single entry of the list, which splits each
  // lap into two sectors.
  Course c{gate(truth["gate_a"]), std::nullopt, {gate(truth["gate_b"])}};
  const auto laps = find_course_laps(d, c);
  ASSERT_EQ(laps.size(), 6u);
  for (std::size_t k = 0; k < laps.size(); ++k) {
    ASSERT_EQ(laps[k].sectors.size(), 2u);
    EXPECT_NEAR(laps[k].sectors[0], truth["sector_times"][k].get<double>(), 0.05);
    // The two sectors together must equal the lap's duration, to within rounding.
    EXPECT_NEAR(laps[k].sectors[0] + laps[k].sectors[1], laps[k].t_end - laps[k].t_start, 1e-9);
  }
}

}  // namespace
}  // namespace mv::tracks
