// A generated electric-vehicle log, converted and processed with the default configuration:
// the battery current's overflow is undone, the charge drawn matches the drive, the motor map
// and controller limit bits are built, and the battery-management channels decoded from the
// log's CAN frames get their out-of-range cell reading clamped and its fault bit flagged.
#include <gtest/gtest.h>

#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <filesystem>

#include <fmt/format.h>

#include "convert/can_step.hpp"
#include "convert/logfile_reader.hpp"
#include "processing/process_configs.hpp"
#include "processing/process_driver.hpp"
#include "samplegen.hpp"
#include "store/datafile.hpp"
#include "store/logfile_layout.hpp"

namespace mv::processing {
namespace {

namespace fs = std::filesystem;

const std::vector<double>& trace(const data::Type_Data& d, std::string_view group, std::string_view name) {
  const auto* g = d.find(group);
  if (!g || !g->find(name)) throw std::runtime_error(fmt::format("missing {}.{}", group, name));
  return g->find(name)->f64();
}

std::size_t index_at(const std::vector<double>& t, double x) {
  return static_cast<std::size_t>(
      std::min_element(t.begin(), t.end(), [x](double a, double b) { return std::fabs(a - x) < std::fabs(b - x); }) -
      t.begin());
}

TEST(ProcessingAgainstTruth, ElectricDriveWithBatteryManagement) {
  const fs::path base = fs::temp_directory_path() / fmt::format("mv_truth_ev_{}", ::getpid());
  fs::remove_all(base);
  samplegen::Options o;
  o.out = base / "logfiles";
  o.logs = 1;
  o.minutes = 3;
  o.rate_imu = 50;
  o.seed = 5;
  o.ev = true;
  const auto truth = samplegen::generate_day(o)["logs"][0]["ev"];

  convert::ReadLogfileOptions ro;
  ro.dbc_folder = (base / "dbc").string();
  const fs::path raw = o.out / o.date / "LOG01.qdl";
  ASSERT_TRUE(convert::ReadLogfile(raw, {}, ro).has_value());
  // The battery-management system talks on the CAN bus; its decoded groups join the log.
  const std::string converted = store::getLogfilepath_Converted(o.date, 1, {}, o.out.string());
  data::Type_Data in = store::load_mat(converted);
  const data::Type_Data can = store::load_mat(convert::can_side_path_mat(raw.string()));
  for (const char* g : {"BMS_L_Status", "BMS_R_Status", "BMS_L_Cell", "BMS_R_Cell", "BMS_Temp"}) {
    ASSERT_TRUE(can.contains(g)) << g;
    in.set(g, *can.find(g));
  }
  store::store_mat(in, converted);

  const auto out = Process_DateNum(o.date, 1, PROCESS_CFG_DEFAULT, {}, o.out.string());
  ASSERT_TRUE(out.has_value());
  const data::Type_Data d = store::load_mat(*out);
  fs::remove_all(base);

  // The one overflowing sample is back at its true value; no current is left below -200 A.
  const auto& bt = trace(d, "HV_Battery", "Time");
  const auto& current = trace(d, "HV_Battery", "Current");
  const std::size_t k = index_at(bt, truth["current_overflow"]["time"].get<double>());
  EXPECT_NEAR(current[k], truth["current_overflow"]["current"].get<double>(), 1e-3);
  EXPECT_GT(*std::min_element(current.begin(), current.end()), -200.0);
  EXPECT_NEAR(trace(d, "HV_Battery", "Capacity").back(), truth["charge_as"].get<double>(), 0.5);
  EXPECT_NEAR(trace(d, "HV_Battery", "Capacity_mAh").back(), truth["charge_as"].get<double>() / 3.6, 0.2);

  // Controller bits: the power limit as often as the drive hit it, the over-current flag once.
  const auto& ppos = trace(d, "DMC_Status", "DMC_LIMIT_PPOS");
  EXPECT_EQ(std::count(ppos.begin(), ppos.end(), 1.0), truth["power_limited_samples"].get<std::int64_t>());
  EXPECT_GT(truth["power_limited_samples"].get<std::int64_t>(), 0);
  const auto& overcurr = trace(d, "DMC_Status", "DMC_STAT_OVERCURR");
  EXPECT_EQ(std::count(overcurr.begin(), overcurr.end(), 1.0), 1);

  // Motor map: ascending 250 rpm bins from standstill up.
  const auto& bins = trace(d, "DMC_MAP_Motor", "Motor_Speed_rpm");
  ASSERT_GT(bins.size(), 10u);
  EXPECT_EQ(bins.front(), 125.0);
  for (std::size_t i = 1; i < bins.size(); ++i) EXPECT_EQ(std::fmod(bins[i] - 125.0, 250.0), 0.0) << i;
  EXPECT_TRUE(std::is_sorted(bins.begin(), bins.end()));

  // The out-of-range cell reading is clamped to 5 V at its time and flagged as over-voltage.
  const auto& ct = trace(d, "BMS_L_Cell", "Time");
  const double t_fault = truth["cell_fault"]["time"].get<double>();
  const auto& cell3 = trace(d, "BMS_L_Cell", "Voltage_Cell03");
  EXPECT_EQ(cell3[index_at(ct, t_fault)], 5.0);
  EXPECT_EQ(std::count(cell3.begin(), cell3.end(), 5.0), 1);
  EXPECT_LT(trace(d, "BMS_L_Cell", "Voltage_Cell01")[index_at(ct, t_fault)], 5.0);
  const auto& ovt = trace(d, "BMS_L_Status", "StatusBits_FaultOvervolt");
  EXPECT_EQ(ovt[index_at(trace(d, "BMS_L_Status", "Time"), t_fault)], 1.0);
  EXPECT_EQ(std::count(ovt.begin(), ovt.end(), 1.0), 1);
  for (const char* g : {"BMS_DieTemp_L", "BMS_NTC_R_2"}) EXPECT_TRUE(d.contains(g)) << g;
}

}  // namespace
}  // namespace mv::processing
