// A generated car log with a 10 s GPS outage, converted and processed with the "drive"
// configuration (gyroscope bias from the event log), against its ground truth: the fused
// position and heading over a lap, and the position error through the outage.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "convert/logfile_reader.hpp"
#include "geo/geodesy.hpp"
#include "geo/help_math.hpp"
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

constexpr double kOutageStart = 100.0, kOutageLength = 10.0;  // seconds after the log's start

struct Fused {
  nlohmann::json truth;  // the log's entry of truth.json
  geo::LatLon origin;    // of the truth's north/west plane
  data::Type_Data data;
};

Fused drive_car_with_outage() {
  const fs::path base = fs::temp_directory_path() / fmt::format("mv_nav_truth_{}", ::getpid());
  fs::remove_all(base);
  samplegen::Options o;
  o.out = base / "logfiles";
  o.logs = 1;
  o.minutes = 4;
  o.rate_imu = 100;
  o.seed = 11;
  o.gps_outage_start = kOutageStart;
  o.gps_outage_length = kOutageLength;
  const auto truth = samplegen::generate_day(o);
  convert::ReadLogfileOptions ro;
  ro.dbc_folder = (base / "dbc").string();
  EXPECT_TRUE(convert::ReadLogfile(o.out / o.date / "LOG01.qdl", {}, ro).has_value());
  const auto out = Process_DateNum(o.date, 1, PROCESS_CFG_DRIVE, {}, o.out.string());
  EXPECT_TRUE(out.has_value());
  Fused f{truth["logs"][0],
          {truth["track"]["origin"]["lat"].get<double>(), truth["track"]["origin"]["lon"].get<double>()},
          out ? store::load_mat(*out) : data::Type_Data{}};
  fs::remove_all(base);
  return f;
}

TEST(NavigationAgainstTruth, CarLapAndGpsOutage) {
  const Fused f = drive_car_with_outage();
  const auto& d = f.data;
  ASSERT_TRUE(d.contains("INS"));
  ASSERT_TRUE(d.contains("VDY"));
  const auto& t = trace(d, "INS", "Time");
  const auto& lat = trace(d, "INS", "Posi_lat_geo");
  const auto& lon = trace(d, "INS", "Posi_lon_geo");
  const auto& yaw = trace(d, "INS", "Orientation_Z_nav");
  const auto& tt = f.truth["truth_1hz"]["time"];
  auto position_error = [&](std::size_t k) {
    const double x = tt[k].get<double>();
    const geo::PlaneXY p = geo::project_latlon_2_plane({at(t, lat, x), at(t, lon, x)}, f.origin);
    return std::hypot(p.x - f.truth["truth_1hz"]["north_m"][k].get<double>(),
                      p.y - f.truth["truth_1hz"]["west_m"][k].get<double>());
  };

  // The second lap (the first begins while the heading is still being picked up).
  const auto& laps = f.truth["line_crossings"];
  ASSERT_GE(laps.size(), 3u);
  const double lap_from = laps[1].get<double>(), lap_to = laps[2].get<double>();
  double sq_pos = 0, sq_yaw = 0;
  int n = 0;
  for (std::size_t k = 0; k < tt.size(); ++k) {
    const double x = tt[k].get<double>();
    if (x < lap_from || x > lap_to) continue;
    sq_pos += std::pow(position_error(k), 2);
    sq_yaw += std::pow(geo::angle_difference(at(t, yaw, x), f.truth["truth_1hz"]["heading_rad"][k].get<double>()), 2);
    ++n;
  }
  ASSERT_GT(n, 30);
  const double rms_pos = std::sqrt(sq_pos / n), rms_yaw_deg = std::sqrt(sq_yaw / n) * geo::FACTOR_rad_2_deg;
  RecordProperty("lap_position_rms_m", fmt::format("{:.2f}", rms_pos));
  RecordProperty("lap_heading_rms_deg", fmt::format("{:.2f}", rms_yaw_deg));
  EXPECT_LT(rms_pos, 2.0) << "position RMS error over a lap (m)";
  EXPECT_LT(rms_yaw_deg, 2.0) << "heading RMS error over a lap (degrees)";

  // Through the outage the sensors alone carry the position.
  const double t0 = f.truth["t_start"].get<double>();
  double at_end = NAN, worst = 0;
  for (std::size_t k = 0; k < tt.size(); ++k) {
    const double x = tt[k].get<double>() - t0;
    if (x < kOutageStart || x > kOutageStart + kOutageLength) continue;
    worst = std::max(worst, position_error(k));
    at_end = position_error(k);
  }
  RecordProperty("outage_end_error_m", fmt::format("{:.2f}", at_end));
  std::printf("position error at the end of a %.0f s GPS outage: %.2f m (largest %.2f m)\n", kOutageLength, at_end,
              worst);
  EXPECT_LT(at_end, 10.0);
  EXPECT_LT(worst, 10.0);
}

}  // namespace
}  // namespace mv::processing
