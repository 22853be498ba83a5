// The inertial steps on small data sets with known answers: units and raw copies, the
// magnetometer axis rule by log date, calibration and mounting, gyroscope bias from parameters
// and from the event log, the compass gate and the attitude angles.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

#include "convert/eventlog_extract.hpp"
#include "processing/imu_agm.hpp"
#include "processing/imu_attitude.hpp"
#include "processing/imu_calib.hpp"
#include "processing/imu_compass.hpp"
#include "processing/imu_gyro_bias.hpp"
#include "processing/imu_pre.hpp"
#include "processing/magnetic_declination.hpp"
#include "unit/processing/process_fixture.hpp"

namespace mv::processing {
namespace {

using test::kDate;
using test::make_group;
using test::ramp;
// Reference for the degree-to-radian checks and the wrap of compass headings.
constexpr double kPi = std::numbers::pi;

// A sensor group of n samples at 100 Hz starting at t0, each axis constant.
Type_Group sensor(const char* prefix, double x, double y, double z, std::size_t n = 20, double t0 = 0) {
  const std::string p(prefix);
  return make_group({{"Time", ramp(n, 0.01, t0)},
                     {p + "X", std::vector<double>(n, x)},
                     {p + "Y", std::vector<double>(n, y)},
                     {p + "Z", std::vector<double>(n, z)}});
}

// Returns the trace as doubles, or throws naming the missing group or trace so the failure is
// readable.
const std::vector<double>& tr(const Type_Data& d, const char* g, const char* t) {
  const auto* grp = d.find(g);
  if (!grp || !grp->find(t)) throw std::runtime_error(std::string("missing ") + g + "." + t);
  return grp->find(t)->f64();
}

TEST(ImuPre, ConvertsLoggedUnitsAndKeepsRawCopies) {
  Type_Data d;
  d.set("Gyroscope", sensor("Gyro", 90, -180, 0));
  d.set("Accelerometer", sensor("Accel", 0, 0.5, 1));
  Type_Meta meta;
  meta.set("datestring", "2024-01-01");
  // Gyroscope values logged in deg/s become rad/s (90 to pi/2, -180 to -pi), and accelerometer
  // values in g are multiplied by 9.81. The _raw copies hold the converted numbers, and no
  // magnetometer group is created when none was logged.
  Process_AGM_Pre(d, meta);
  EXPECT_DOUBLE_EQ(tr(d, "Gyroscope", "GyroX")[3], kPi / 2);
  EXPECT_DOUBLE_EQ(tr(d, "Gyroscope", "GyroY_raw")[3], -kPi);
  EXPECT_DOUBLE_EQ(tr(d, "Accelerometer", "AccelY")[0], 0.5 * 9.81);
  EXPECT_DOUBLE_EQ(tr(d, "Accelerometer", "AccelZ_raw")[0], 9.81);
  EXPECT_FALSE(d.contains("Magnetometer"));

  // Axes logged as floats: double arrays for processing, the float array scaled as raw copy.
  Type_Data f;
  Type_Group g = sensor("Gyro", 0, 0, 0);
  // Only GyroZ is replaced by a float trace; the step must still hand back a double array, with 45
  // deg/s becoming pi/4.
  g.set("GyroZ", data::Type_Trace(std::vector<float>(20, 45.0f)));
  f.set("Gyroscope", std::move(g));
  Process_AGM_Pre(f, meta);
  EXPECT_EQ(f.find("Gyroscope")->find("GyroZ")->form(), data::TraceForm::F64);
  EXPECT_DOUBLE_EQ(tr(f, "Gyroscope", "GyroZ")[19], kPi / 4);
  const data::Type_Trace& raw = *f.find("Gyroscope")->find("GyroZ_raw");
  EXPECT_EQ(raw.size(), 20u);
  // The raw copy is compared at float precision, because it keeps the scaled value in the logged
  // float form.
  EXPECT_FLOAT_EQ(static_cast<float>(raw.number(19)), static_cast<float>(kPi / 4));
}

TEST(ImuPre, OldLogsGetTheirMagnetometerAxesFixed) {
  const struct {
    const char* datestring;
    bool fixed;
  } cases[] = {
      {"2022-03-11", true},       {"2022-03-12", false},       {"2021-12-31_track day", true},
      {"2023-07-01_demo", false}, {"2000-00-00_DUMMY", false}, {"2000-00-00_DUMMY_7", false},
      {"not a date", true},       {"2022-02-30", true},        {"", true},
  };
  // Dates up to the cutoff in the table need the fix and later ones do not; the DUMMY datestrings
  // are never fixed, while text that is no valid date, an impossible day included, is treated like
  // an old log.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.datestring);
    EXPECT_EQ(imu_mag_needs_axis_fix(c.datestring), c.fixed);
    Type_Data d;
    d.set("Magnetometer", sensor("Mag", 0.1, 0.2, 0.3));
    Type_Meta meta;
    meta.set("datestring", c.datestring);
    Process_AGM_Pre(d, meta);
    const double x = tr(d, "Magnetometer", "MagX")[0], y = tr(d, "Magnetometer", "MagY")[0];
    const double z = tr(d, "Magnetometer", "MagZ")[0];
    // The fix swaps X and Y and negates Z, so (0.1, 0.2, 0.3) becomes (0.2, 0.1, -0.3).
    if (c.fixed) EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0.2, 0.1, -0.3}));
    else EXPECT_EQ(std::vector<double>({x, y, z}), std::vector<double>({0.1, 0.2, 0.3}));
    EXPECT_EQ(tr(d, "Magnetometer", "MagX_raw")[0], x) << "raw copies are taken after the fix";
  }
}

TEST(ImuCalib, OffsetAndScaleOnlyWhenTheCalibrationIsSet) {
  for (bool set : {false, true}) {
    Type_Data d;
    d.set("Accelerometer", sensor("Accel", 1, 2, 3));
    d.set("Magnetometer", sensor("Mag", 1, 2, 3));
    Type_Meta meta;
    meta.set("calib_accel_set", set);
    meta.set("calib_accel_y_offset", 0.5);
    meta.set("calib_accel_y_scale", 2.0);
    meta.set("calib_mag_set", set);
    meta.set("calib_mag_z_offset", 1.0);
    Process_AGM_AccelCalibCorrection(d, meta);
    Process_AGM_CompassCalibCorrection(d, meta);
    // With the set flag true, the offset is subtracted before scaling: (2 - 0.5) * 2 = 3 for
    // AccelY and 3 - 1 = 2 for MagZ; axes without parameters keep their value, and with the flag
    // false nothing changes.
    EXPECT_EQ(tr(d, "Accelerometer", "AccelY")[5], set ? 3.0 : 2.0);
    EXPECT_EQ(tr(d, "Accelerometer", "AccelX")[5], 1.0);
    EXPECT_EQ(tr(d, "Magnetometer", "MagZ")[5], set ? 2.0 : 3.0);
  }
}

TEST(ImuCalib, MountingRotatesEverySensorIntoTheVehicleFrame) {
  const struct {
    double roll, pitch, yaw;
    std::array<double, 3> in, out;
  } cases[] = {
      {0, 0, 90, {1, 0, 0}, {0, 1, 0}},   // sensor x becomes vehicle y
      {90, 0, 0, {0, 1, 0}, {0, 0, 1}},   // y becomes z
      {0, 90, 0, {0, 0, 1}, {1, 0, 0}},   // z becomes x
      {0, 0, 0, {1, 2, 3}, {1, 2, 3}},    // unmounted: unchanged
      {90, 0, 90, {0, 1, 0}, {0, 0, 1}},  // roll first, then yaw about the fixed z
  };
  // Angles are in degrees; each row feeds the same vector to all three sensors, and each sensor
  // must come out rotated the same way. The last row shows roll applied before yaw, and since the
  // inputs are constant, sample 7 stands for all of them.
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.roll << " " << c.pitch << " " << c.yaw);
    Type_Data d;
    d.set("Accelerometer", sensor("Accel", c.in[0], c.in[1], c.in[2]));
    d.set("Gyroscope", sensor("Gyro", c.in[0], c.in[1], c.in[2]));
    d.set("Magnetometer", sensor("Mag", c.in[0], c.in[1], c.in[2]));
    Type_Meta meta;
    meta.set("imu_mount_roll", c.roll);
    meta.set("imu_mount_pitch", c.pitch);
    meta.set("imu_mount_yaw", c.yaw);
    Process_AGM_MountCorrection(d, meta);
    for (const char* g : {"Accelerometer", "Gyroscope", "Magnetometer"}) {
      // The trace prefix follows from the group's first letter: Accel, Gyro or Mag.
      const std::string p = g[0] == 'A' ? "Accel" : g[0] == 'G' ? "Gyro" : "Mag";
      for (int a = 0; a < 3; ++a)
        EXPECT_NEAR(d.find(g)->find(p + "XYZ"[a])->f64()[7], c.out[a], 1e-12) << g << " axis " << a;
    }
  }
}

// Gyroscope bias with a converted log and its cut event log.
class ImuGyroBias : public test::ProcessRoot {
 protected:
  // Gyroscope at 0.1 rad/s on every axis from t = 0.5 s to 2.5 s (index 100 at 1.5 s).
  Type_Data gyro_log() {
    Type_Data d;
    // 201 samples from 0.5 s at 100 Hz, so sample 100 sits at 1.5 s and sample 200 at 2.5 s.
    d.set("Gyroscope", sensor("Gyro", 0.1, 0.1, 0.1, 201, 0.5));
    return d;
  }
  // Converted log 1 with event log 1 cut to it.
  Type_Meta with_eventlog(const Type_Data& d, const std::vector<std::string>& lines) {
    // Writes log 1 and its event log under the fixture root, cuts the event log to that log, and
    // returns the meta for log 1 with event log 1.
    write_log(1, d);
    write_eventlog(1, lines);
    EXPECT_TRUE(convert::ExtractEventlog_forLog(kDate, {1}, 1, root));
    return meta_for(1, 1);
  }
};

TEST_F(ImuGyroBias, ParametersGiveOffsetAndTemperatureSlope) {
  const struct {
    const char* name;
    Value bias;
    double temp_coefficient;
    std::optional<double> temp;  // event-log temperature, none: no event log
    double removed;
  } cases[] = {
      {"pair at 34 degC", Value(List{Value(0.01), Value(0.001)}), 0.0, 34.0, 0.02},
      {"single value has no slope", Value(List{Value(0.01)}), 0.005, 34.0, 0.01},
      {"number takes the axis coefficient", Value(0.01), 0.001, 34.0, 0.02},
      {"no event log: offset only", Value(List{Value(0.01), Value(0.001)}), 0.0, std::nullopt, 0.01},
      {"at the calibration temperature", Value(List{Value(0.01), Value(0.001)}), 0.0, 24.0, 0.01},
  };
  // The removed bias is b + m * (T - 24). A two-element list gives b and m; a bare number gives b
  // and takes the axis temp_bias as m; a one-element list gives b and ignores temp_bias. At T =
  // 34, 0.01 + 0.001 * 10 = 0.02 is removed; without an event log T is 24, only b is removed, and
  // the imu.temp trace holds 24.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Type_Data d = gyro_log();
    // Two equal temperature entries bracket the gyroscope samples, so imu.temp is constant over
    // them.
    Type_Meta meta = c.temp ? with_eventlog(d, {"[600] imu.temp: " + std::to_string(*c.temp),
                                                "[2400] imu.temp: " + std::to_string(*c.temp)})
                            : meta_for(1);
    meta.set("calib_gyro_set", true);
    for (const char* axis : {"x", "y", "z"}) {
      meta.set(std::string("calib_gyro_") + axis + "_bias", c.bias);
      meta.set(std::string("calib_gyro_") + axis + "_temp_bias", c.temp_coefficient);
    }
    Process_AGM_GyroBiasCorrection(d, meta);
    for (const char* axis : {"GyroX", "GyroY", "GyroZ"})
      EXPECT_NEAR(tr(d, "Gyroscope", axis)[100], 0.1 - c.removed, 1e-12);
    EXPECT_EQ(meta["is_calib_gyro"], Value(true));
    EXPECT_NEAR(tr(d, "Gyroscope", "imu.temp")[0], c.temp.value_or(24.0), 1e-12);
    // Removing the date directory lets the next case write log 1 and its event log afresh.
    std::filesystem::remove_all(root_ / kDate);
  }
}

TEST_F(ImuGyroBias, LoggerEstimateFromTheEventLogWhenNotCalibrated) {
  Type_Data d = gyro_log();
  Type_Meta meta = with_eventlog(
      d, {"[1000] imu.g.bias.total.x: 0.004", "[1000] imu.g.bias.total.y: n/a", "[1000] imu.g.bias.total.z: 0.01",
          "[2000] imu.g.bias.total.x: 0.008", "[2000] imu.g.bias.total.y: 0.02", "[2000] imu.g.bias.total.z: 0.01"});
  // Without calib_gyro_set the logger estimates are used. At 1.5 s GyroX lies halfway between
  // 0.004 and 0.008, so 0.006 is removed, and after the last estimate 0.008 holds. The y value n/a
  // counts as 0 and also holds before the first estimate, so sample 0 keeps 0.1, while sample 160
  // at 2.1 s loses 0.02. Z loses 0.01 throughout.
  Process_AGM_GyroBiasCorrection(d, meta);
  EXPECT_EQ(meta["is_calib_gyro"], Value(true));
  EXPECT_NEAR(tr(d, "Gyroscope", "GyroX")[100], 0.1 - 0.006, 1e-9) << "linear between the estimates";
  EXPECT_NEAR(tr(d, "Gyroscope", "GyroX")[200], 0.1 - 0.008, 1e-9) << "the last estimate holds";
  EXPECT_NEAR(tr(d, "Gyroscope", "GyroY")[0], 0.1, 1e-9) << "a value that is no number counts as 0";
  EXPECT_NEAR(tr(d, "Gyroscope", "GyroY")[160], 0.1 - 0.02, 1e-9);
  EXPECT_NEAR(tr(d, "Gyroscope", "GyroZ")[100], 0.09, 1e-9);
}

TEST_F(ImuGyroBias, WithoutAnyBiasTheGyroscopeStaysAsItIs) {
  // Estimates for only x and y, or an event log without gyroscope entries, leave every axis
  // untouched and set no is_calib_gyro.
  for (const std::vector<std::string>& lines :
       {std::vector<std::string>{"[1000] imu.g.bias.total.x: 0.004", "[1000] imu.g.bias.total.y: 0.004"},
        std::vector<std::string>{"[1000] bat.volt: 12.5"}}) {
    Type_Data d = gyro_log();
    Type_Meta meta = with_eventlog(d, lines);
    Process_AGM_GyroBiasCorrection(d, meta);
    EXPECT_FALSE(meta.contains("is_calib_gyro"));
    EXPECT_EQ(tr(d, "Gyroscope", "GyroX")[100], 0.1);
    std::filesystem::remove_all(root_ / kDate);
  }
}

TEST_F(ImuGyroBias, TemperatureModelIsFittedFromRestPhases) {
  // 20 Hz for 10 minutes; the IMU warms from 20 to 40 degC; a minute of turning in the middle.
  const std::size_t n = 12000;
  const std::vector<double> t = ramp(n, 0.05, 1.0);
  std::vector<double> gx(n), gy(n), gz(n);
  std::vector<std::string> lines;
  auto temp_at = [](double s) { return 20.0 + 20.0 * (s - 1.0) / 600.0; };
  // The temperature climbs linearly from 20 to 40 degC over 600 s. The x and y biases follow b + m
  // (T - 24) and z is constant. Between 280 s and 340 s, x and z carry a 0.5 rad/s sine that the
  // fit must not take for bias.
  for (std::size_t i = 0; i < n; ++i) {
    const double T = temp_at(t[i]);
    const double turning = t[i] > 280 && t[i] < 340 ? 0.5 * std::sin(2 * t[i]) : 0.0;
    gx[i] = 0.01 + 0.001 * (T - 24) + turning;
    gy[i] = -0.02 - 0.0005 * (T - 24);
    gz[i] = 0.003 + turning;
  }
  // An imu.temp entry every 5 s, stamped (s + 1) * 1000 and holding the temperature at s + 1, so
  // the entries cover the whole run.
  for (int s = 0; s <= 620; s += 5)
    lines.push_back("[" + std::to_string(s * 1000 + 1000) + "] imu.temp: " + std::to_string(temp_at(s + 1.0)));
  Type_Data d;
  // Only _raw traces are given, so the fit works from the raw gyroscope axes.
  d.set("Gyroscope", make_group({{"Time", t}, {"GyroX_raw", gx}, {"GyroY_raw", gy}, {"GyroZ_raw", gz}}));
  Type_Meta meta = with_eventlog(d, lines);
  // The fitted b and m land in meta as two-element lists, the form the bias correction reads, and
  // a Test group gets GyroY_integrated, the corrected y axis integrated over time.
  Process_AGM_CalcGyroTempBias(d, meta);
  const struct {
    const char* key;
    double b, m;
  } want[] = {
      {"calib_gyro_x_bias", 0.01, 0.001}, {"calib_gyro_y_bias", -0.02, -0.0005}, {"calib_gyro_z_bias", 0.003, 0}};
  for (const auto& w : want) {
    SCOPED_TRACE(w.key);
    ASSERT_TRUE(meta[w.key].is_list());
    EXPECT_NEAR(meta[w.key].as_list()[0].as_double(), w.b, 2e-4);
    EXPECT_NEAR(meta[w.key].as_list()[1].as_double(), w.m, 2e-5);
  }
  ASSERT_TRUE(d.contains("Test"));
  const auto& integrated = tr(d, "Test", "GyroY_integrated");
  EXPECT_NEAR(integrated.back(), 0.0, 0.05) << "the corrected resting axis does not drift";

  // The fitted pair is what the bias correction takes.
  const GyroBiasModel m = gyro_bias_model(meta["calib_gyro_x_bias"], 0.0);
  EXPECT_NEAR(m.m * (34 - 24) + m.b, 0.02, 5e-4);
}

TEST(ImuGyroBiasFit, NeedsTwoWarmSamplesWithDifferentTemperatures) {
  const double nan = std::nan("");
  // Samples at 19 and 19.5 degC are too cold to count, and a pair with a NaN drops out; if all
  // samples share one temperature there is no slope. In the third call only (24, 1) and (34, 2)
  // remain, giving m = 0.1 per degree and b = 1 at 24 degC; the 10 degC outlier of 9 would
  // otherwise bend the line.
  EXPECT_FALSE(gyro_bias_fit(std::vector<double>{19, 19.5, 30}, std::vector<double>{0.1, 0.2, 0.3}));
  EXPECT_FALSE(gyro_bias_fit(std::vector<double>{30, 30, 30}, std::vector<double>{0.1, 0.2, 0.3}));
  const auto fit = gyro_bias_fit(std::vector<double>{10, 24, 34, nan, 44}, std::vector<double>{9, 1, 2, 5, nan});
  ASSERT_TRUE(fit);
  EXPECT_NEAR(fit->b, 1.0, 1e-12);
  EXPECT_NEAR(fit->m, 0.1, 1e-12);
}

TEST(ImuCompass, HeadingFromTheHorizontalField) {
  const double d2r = kPi / 180;
  const struct {
    double mx, my, decl, heading;
  } cases[] = {
      {1, 0, 0, 0},          {0, 1, 0, -kPi / 2},                            // field to the left: driving east
      {0, -1, 0, kPi / 2},                                                   // driving west
      {1, 0, 10, -10 * d2r}, {-1, -0.01, -10, -kPi + 10 * d2r - 0.0099997},  // wrapped once past +pi
  };
  // compass_getHeading returns -atan2(my, mx) minus the declination in radians, wrapped into
  // -pi..pi. In the last row, -atan2(-0.01, -1) = pi - 0.0099997; adding 10 degrees passes pi, so
  // 2 pi is subtracted.
  for (const auto& c : cases)
    EXPECT_NEAR(compass_getHeading(c.mx, c.my, c.decl), c.heading, 1e-6) << c.mx << "," << c.my;

  // The step: only horizontal field lengths strictly between 0.5 and 1.5 give a heading.
  const struct {
    double mx, my;
    bool valid;
  } gate[] = {{0.4, 0, false},  {1.6, 0, false},   {0.3, 0.4, false},
              {0.6, 0.8, true}, {1.2, 0.9, false}, {1.0, 0.2, true}};
  // Horizontal lengths of 0.5 and 1.5 are rejected, so both bounds are exclusive, and Z = -2 plays
  // no part. Vector_Length is written for every sample, and outside the gate Heading is not
  // finite.
  for (const auto& c : gate) {
    Type_Data d;
    d.set("Magnetometer", sensor("Mag", c.mx, c.my, -2.0));
    Type_Meta meta;
    meta.set("calib_mag_declination", 0.0);
    Process_AGM_Compass_Heading(d, meta);
    const double h = tr(d, "Magnetometer", "Heading")[10];
    EXPECT_EQ(std::isfinite(h), c.valid) << c.mx << "," << c.my;
    EXPECT_NEAR(tr(d, "Magnetometer", "Vector_Length")[10], std::hypot(c.mx, c.my), 1e-12);
    if (c.valid) {
      EXPECT_NEAR(h, -std::atan2(c.my, c.mx), 1e-9);
      EXPECT_NEAR(tr(d, "Magnetometer", "Heading_Deg")[10], h * 180 / kPi, 1e-9);
      EXPECT_TRUE(d.find("Magnetometer")->contains("Heading_Continuous"));
      EXPECT_TRUE(d.find("Magnetometer")->contains("Heading_Continuous_Deg"));
    }
  }
}

TEST(ImuCompass, DeclinationFromTheParameterElseAtTheMeanGpsPosition) {
  // get_compass_declination gives degrees; a declination passed in, even 0, overrides the one
  // looked up for the position.
  const double decl = get_compass_declination(48.0, 11.0);
  ASSERT_GT(std::abs(decl), 1.0) << "the test needs a place with a noticeable declination";
  EXPECT_NEAR(compass_getHeading(1, 0, std::nullopt, GeoPosition{48.0, 11.0}), -decl * kPi / 180, 1e-12);
  EXPECT_NEAR(compass_getHeading(1, 0, 0.0, GeoPosition{48.0, 11.0}), 0.0, 1e-12) << "a given declination wins";

  const struct {
    const char* name;
    std::optional<double> param;
    bool with_gps;
    double expected_deg;
  } cases[] = {{"parameter", 5.0, true, -5.0},
               {"mean GPS position", std::nullopt, true, -decl},
               {"neither", std::nullopt, false, 0.0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Type_Data d;
    d.set("Magnetometer", sensor("Mag", 1, 0, -2));
    // Two fixes around 48.0 / 11.0 and one invalid one that does not count.
    if (c.with_gps)
      d.set("GPS_Position", make_group({{"Time", ramp(3, 0.1)},
                                        {"Lat", std::vector<double>{47.9, std::nan(""), 48.1}},
                                        {"Lon", std::vector<double>{10.9, 11.1, 11.1}}}));
    Type_Meta meta;
    if (c.param) meta.set("calib_mag_declination", *c.param);
    Process_AGM_Compass_Heading(d, meta);
    const double lon_mean = c.with_gps ? (10.9 + 11.1 + 11.1) / 3 : 0;
    // With the parameter the heading is -5 degrees; with neither parameter nor GPS the declination
    // is 0, so the field along x gives heading 0.
    const double want = c.param || !c.with_gps ? c.expected_deg : -get_compass_declination(48.0, lon_mean);
    EXPECT_NEAR(tr(d, "Magnetometer", "Heading_Deg")[10], want, 1e-9);
  }
}

TEST(ImuAttitude, PitchAndRollFromGravity) {
  Type_Data d;
  const double g = 9.81, pitch = 0.1, roll = -0.2;  // nose down about the left axis, leaning right
  // Gravity seen by a sensor pitched and rolled: x = g sin(pitch), y = -g cos(pitch) sin(roll)... in
  // the form the step inverts: pitch = -atan(x / z), roll = atan(y / z).
  d.set("Accelerometer", sensor("Accel", -g * std::tan(pitch), g * std::tan(roll), g, 400));
  d.set("GPS_Speed", make_group({{"Time", ramp(5, 1.0)}, {"Accel_longitudinal", std::vector<double>(5, -g * 0.05)}}));
  Type_Meta meta;
  // With x = -g tan(pitch), y = g tan(roll) and z = g, pitch = -atan(x/z) and roll = atan(y/z)
  // give back exactly 0.1 and -0.2 rad.
  Process_AGM_AccelPitchRoll(d, meta);
  EXPECT_NEAR(tr(d, "Accelerometer", "Pitch_Angle")[200], pitch, 1e-9);
  EXPECT_NEAR(tr(d, "Accelerometer", "Roll_Angle")[200], roll, 1e-9);
  EXPECT_NEAR(tr(d, "Accelerometer", "Roll_Angle_Deg")[200], roll * 180 / kPi, 1e-7);
  // Braking at 0.05 g adds to the measured pitch; the corrected pitch removes it.
  EXPECT_NEAR(tr(d, "Accelerometer", "AccelX_corrected")[200], -g * std::tan(pitch) + g * 0.05, 1e-9);
  // AccelX_corrected subtracts the GPS longitudinal acceleration: -g tan(pitch) - (-0.05 g). The
  // corrected pitch is -atan of that value divided by g.
  EXPECT_NEAR(tr(d, "Accelerometer", "Pitch_Angle_corrected")[200], -std::atan(-std::tan(pitch) + 0.05), 1e-9);
}

// A motorcycle in a steady left turn: 20 m/s, yaw rate 0.4 rad/s, leaning at the kinematic
// angle; the gyroscope sees the yaw rate split between its y and z axes.
Type_Data steady_turn(bool with_dynamics) {
  // The kinematic lean is atan(v w / g) = atan(8 / 9.81); the gyro y and z parts together have
  // length w, so their combined rate is the 0.4 rad/s yaw rate.
  const double v = 20, w = 0.4, lean = std::atan(v * w / 9.81);
  Type_Data d;
  d.set("Gyroscope", sensor("Gyro", 0, -w * std::sin(lean), w * std::cos(lean), 1000));
  d.set("Accelerometer", sensor("Accel", 0, 0, 9.81, 1000));
  if (with_dynamics)
    d.set("GPS_Dynamics", make_group({{"Time", ramp(11, 1.0)}, {"Velocity", std::vector<double>(11, v)}}));
  return d;
}

TEST(ImuAttitude, GyroscopeRollAnglesOnlyForMotorcycles) {
  const double lean = std::atan(20 * 0.4 / 9.81);
  const struct {
    const char* name;
    bool motorcycle, dynamics, highdyn, lowdyn;
  } cases[] = {
      {"car", false, true, false, false},
      {"motorcycle without GPS dynamics", true, false, true, false},
      {"motorcycle", true, true, true, true},
  };
  // Gyroscope roll angles appear only for motorcycles. The high-dynamics angle needs just the
  // gyroscope, while the low-dynamics one also needs the GPS_Dynamics speed. Process_AGM runs the
  // whole chain, with datestring set for its preprocessing.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    Type_Data d = steady_turn(c.dynamics);
    Type_Meta meta;
    meta.set("vehicle_type_is_motorcycle", c.motorcycle);
    meta.set("datestring", "2024-06-01");
    Process_AGM(d, meta);
    const auto& gyro = *d.find("Gyroscope");
    EXPECT_EQ(gyro.contains("Roll_Angle_highdyn"), c.highdyn);
    EXPECT_EQ(gyro.contains("Roll_Angle_lowdyn"), c.lowdyn);
    if (c.highdyn) {
      // Here the high-dynamics roll equals minus the kinematic lean, and the yaw rate is the
      // length of the y and z gyro parts.
      EXPECT_NEAR(tr(d, "Gyroscope", "Roll_Angle_highdyn")[500], -lean, 1e-9);
      EXPECT_NEAR(tr(d, "Gyroscope", "Yaw_Rate")[500], 0.4, 1e-9);
      EXPECT_NEAR(tr(d, "Gyroscope", "Pitch_Rate")[500], 0.0, 1e-9);
    }
    if (c.lowdyn) {
      // The low-dynamics angle is IMU_LEAN_FACTOR times the lean and is checked only to within
      // 0.01; the helper trace _GyroY_smooth is removed afterwards.
      EXPECT_NEAR(tr(d, "Gyroscope", "Roll_Angle_lowdyn")[500] / IMU_LEAN_FACTOR, -lean, 0.01);
      EXPECT_NEAR(tr(d, "Gyroscope", "Yaw_Rate_lowdyn")[500], 0.4, 0.01);
      EXPECT_FALSE(gyro.contains("_GyroY_smooth"));
    }
  }
  // Below the threshold yaw rate there is no high-dynamics angle.
  Type_Data slow;
  // A yaw rate of hypot(0.05, 0.15), about 0.16 rad/s, is below the threshold, so both traces hold
  // NaN; lean_from_turn also gives NaN at zero yaw rate.
  slow.set("Gyroscope", sensor("Gyro", 0, 0.05, 0.15, 200));
  Type_Meta meta;
  Process_AGM_GyroRollAngle(slow, meta);
  EXPECT_TRUE(std::isnan(tr(slow, "Gyroscope", "Roll_Angle_highdyn")[100]));
  EXPECT_TRUE(std::isnan(tr(slow, "Gyroscope", "Yaw_Rate")[100]));
  EXPECT_TRUE(std::isnan(lean_from_turn(10, 0)));
}

TEST(ImuSteps, LogWithoutInertialGroupsIsLeftAlone) {
  Type_Data d;
  d.set("GPS_Speed", make_group({{"Time", ramp(5, 1.0)}, {"Velocity", std::vector<double>(5, 3.0)}}));
  d.set("Gyroscope", make_group({{"Time", ramp(5, 1.0)}, {"GyroX", std::vector<double>(5, 3.0)}}));  // incomplete
  const Type_Data before = d;
  Type_Meta meta;
  meta.set("vehicle_type_is_motorcycle", true);
  // A Gyroscope group with only GyroX and no accelerometer counts as incomplete. Neither step adds
  // or changes groups or traces, or sets is_calib_gyro, even with the motorcycle flag on.
  Process_AGM_Pre(d, meta);
  Process_AGM(d, meta);
  EXPECT_EQ(d.keys(), before.keys());
  EXPECT_EQ(d.find("Gyroscope")->keys(), before.find("Gyroscope")->keys());
  EXPECT_EQ(tr(d, "Gyroscope", "GyroX"), tr(before, "Gyroscope", "GyroX"));
  EXPECT_FALSE(meta.contains("is_calib_gyro"));
  for (const char* step : {"Process_AGM_Pre", "Process_AGM"}) EXPECT_NE(process_steps().find(step), nullptr) << step;
}

}  // namespace
}  // namespace mv::processing
