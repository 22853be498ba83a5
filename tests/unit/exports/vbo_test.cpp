// VBO export: column values and text formats byte for byte, the file layout, resampling of
// angles and the time of day, the export's GPS preparation, whole exports of hand-made and
// generated logs (the generated one checked line by line against an independent Python writer,
// vbo_reference.py beside this file), and the failure paths that write nothing.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "convert/logfile_reader.hpp"
#include "data/type_data.hpp"
#include "exports/vbo_export.hpp"
#include "samplegen.hpp"
#include "store/datafile.hpp"
#include "store/logfile_layout.hpp"
#include "store/process_param.hpp"
#include "unit/core/test_util.hpp"
#include "unit/store/store_fixture.hpp"

namespace mv::exports {
namespace {

namespace fs = std::filesystem;
using data::Type_Data;
using data::Type_Group;
using data::Type_Trace;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kDeg = 0.017453292519943295;  // rad per degree
const std::string kDate = "2024-06-01";

const VboColumn& column(std::string_view name) {
  for (const auto& c : TRACE_SELECTION)
    if (c.name == name) return c;
  throw std::runtime_error(fmt::format("no column {}", name));
}

// The text of one source sample in a column.
std::string cell(std::string_view name, double source) {
  const VboColumn& c = column(name);
  return VBO_Format_Number(c.format, VBO_Apply_ValueRule(c.rule, source));
}

std::string read_text(const fs::path& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream ss;
  ss << f.rdbuf();
  return ss.str();
}

// The rows of the [data] block, split into their fields.
std::vector<std::vector<std::string>> data_rows(const std::string& file) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(file);
  std::string line;
  bool in_data = false;
  while (std::getline(in, line)) {
    if (in_data) {
      std::vector<std::string> fields;
      std::istringstream ls(line);
      for (std::string f; ls >> f;) fields.push_back(f);
      rows.push_back(std::move(fields));
    }
    if (line == "[data]") in_data = true;
  }
  return rows;
}

std::size_t index_of(std::string_view name) {
  for (std::size_t i = 0; i < TRACE_SELECTION.size(); ++i)
    if (TRACE_SELECTION[i].name == name) return i;
  throw std::runtime_error("no column");
}

// Day seconds of a written time field (hhmmss.sss).
double clock_seconds(const std::string& text) {
  const double v = std::stod(text);
  const auto whole = static_cast<long long>(v);
  return static_cast<double>(whole / 10000 * 3600 + whole / 100 % 100 * 60 + whole % 100) +
         (v - static_cast<double>(whole));
}

Type_Group group(std::vector<std::pair<std::string, std::vector<double>>> cols) {
  Type_Group g;
  for (auto& [name, v] : cols) g.set(name, Type_Trace(std::move(v)));
  return g;
}

// JSON of the source groups of the export, every numeric trace, NaN kept as NaN.
std::string dump_groups(const Type_Data& d) {
  auto num = [](double v) {
    if (std::isnan(v)) return std::string("NaN");
    if (std::isinf(v)) return std::string(v > 0 ? "Infinity" : "-Infinity");
    return fmt::format("{}", v);
  };
  std::string out = "{\"groups\": {";
  bool first_group = true;
  for (const char* name : {"TimeStamp", "GPS_Position", "GPS_Speed", "GPS_Heading", "gps.sat", "Nav"}) {
    const Type_Group* g = d.find(name);
    if (!g) continue;
    out += fmt::format("{}\"{}\": {{", first_group ? "" : ", ", name);
    first_group = false;
    bool first_trace = true;
    for (const auto& [tname, t] : *g) {
      if (!t.is_numeric() && t.form() != data::TraceForm::Mixed) continue;
      out += fmt::format("{}\"{}\": [", first_trace ? "" : ", ", tname);
      first_trace = false;
      const std::vector<double> v = t.to_doubles();
      for (std::size_t i = 0; i < v.size(); ++i) out += (i ? ", " : "") + num(v[i]);
      out += "]";
    }
    out += "}";
  }
  return out + "}}";
}

// Runs the independent writer on the dumped groups against the written file.
int run_reference(const Type_Data& prepared, const fs::path& vbo, const fs::path& scratch) {
  const fs::path dump = scratch / "vbo_dump.json";
  std::ofstream(dump) << dump_groups(prepared);
  const fs::path script = fs::path(MV_TESTS_DIR) / "unit/exports/vbo_reference.py";
  const std::string cmd = fmt::format("/usr/bin/python3 '{}' '{}' '{}'", script.string(), dump.string(), vbo.string());
  std::fflush(stdout);
  const int rc = std::system(cmd.c_str());
  return rc == -1 ? -1 : WEXITSTATUS(rc);
}

// ---- formats -------------------------------------------------------------------------------

TEST(VboFormat, ColumnValuesByteForByte) {
  struct Case {
    const char* column;
    double source;
    const char* text;
  };
  const Case cases[] = {
      {"lat", 50.05, "+3003.00000000"},  // north
      {"lat", -33.5, "-2010.00000000"},  // south
      {"lat", 0.0, "+0000.00000000"},
      {"long", 9.0, "-0540.00000000"},     // east
      {"long", -70.25, "+4215.00000000"},  // west
      {"long", -0.1, "+0006.00000000"},
      {"lat", kNaN, "+0000000000nan"},
      {"sats", 31, "024"},    // capped
      {"sats", 11.7, "011"},  // whole part
      {"sats", 0, "000"},
      {"sats", kNaN, "nan"},
      {"heading", -45 * kDeg, "-45.000"},  // compass 45 (north-east)
      {"heading", 45 * kDeg, "045.000"},   // compass 315 (north-west)
      {"heading", 12.5 * kDeg, "012.500"},
      {"heading", 181 * kDeg, "-179.000"},  // wrapped into -180 ... +180
      {"heading", kNaN, "0000nan"},
      {"time", 9 * 3600 + 30 * 60 + 1.12, "93001.120"},
      {"time", 12 * 3600 + 30 * 60 + 1.12, "123001.120"},
      {"time", 1.5, "01.500"},             // at least 6 characters
      {"time", 59.9996, "100.000"},        // rounded to whole ms first: never second 60
      {"time", 86399.9996, "00.000"},      // rounds into the next day
      {"time", 86400 + 61.25, "101.250"},  // a continued day wraps
      {"time", kNaN, "000nan"},
      {"velocity", 45.5, "045.500"},
      {"velocity", 136.25, "136.250"},
      {"RollAngle", 5.25 * kDeg, "05.25"},
      {"RollAngle", -5.5 * kDeg, "-5.50"},
      {"RollAngle", -0.001 * kDeg, "-0.00"},
      {"RollAngle", kNaN, "00nan"},
      {"a_hor_x", 9.81, "01.00"},
      {"a_hor_y", -4.905, "-0.50"},
      {"g_hor_z", -30 * kDeg, "-30.00"},
      {"r_z", 190 * kDeg, "-170.00"},
      {"height", 0, "+00000.00"},
      {"vert-vel", 0, "+0000.00"},
      {"Tsample", kNaN, "0.100"},  // always the sample time
  };
  for (const auto& c : cases) EXPECT_EQ(cell(c.column, c.source), c.text) << c.column << " " << c.source;
  // A missing source is a plain 0 in the column's format.
  EXPECT_EQ(VBO_Format_Number(column("sats").format, 0.0), "000");
  EXPECT_EQ(VBO_Format_Number(column("RollAngle").format, 0.0), "00.00");
  EXPECT_EQ(VBO_Format_Number(column("long").format, 0.0), "+0000.00000000");
}

TEST(VboFormat, FileLayoutOfTwoRows) {
  VBO_Samples s;
  s.time = {0.0, 0.1};
  const std::array<double, 14> row0{12, 93001.12, 3003, -540, 45.5, -45, 0, 0, 0.1, 5.25, 0.5, -0.25, 3, -170};
  const std::array<double, 14> row1{24, 93001.22, -2010, 4215, 0, 12.5, 0, 0, 0.1, -5.5, 0, 0, 0, kNaN};
  for (std::size_t c = 0; c < 14; ++c) s.columns[c] = {row0[c], row1[c]};
  const std::string expected =
      "File created on 28/04/2020 @ 09:43:42\n\n\n"
      "[header]\nsatellites\ntime\nlatitude\nlongitude\nvelocity kmh\nheading\nheight\nvertical velocity m/s\n"
      "sampleperiod\nRoll Angle\nAccel Long\nAccel Lateral\nYaw Rate\nYaw Angle\n\n"
      "[channel units]\ns\ndeg\ng\ng\ndeg/s\ndeg\n\n"
      "[comments]\n(c) Racelogic\n<Unit Info>\nType   : VBVDHD2-V5 2cam\nSerial : 004505\n"
      "Firmware : 01.03.76.00 18/01/19 11:18:21\n<GNSS>\nEngine   : uBlox fw:3.010 hw:80000.000 protocol:18.000\n"
      "<SYNC>\nsys ts 20330 at tod 11:38:47.000\n\n\n"
      "[column names]\nsats time lat long velocity heading height vert-vel Tsample RollAngle a_hor_x a_hor_y g_hor_z "
      "r_z\n\n"
      "[data]\n"
      "012 93001.120 +3003.00000000 -0540.00000000 045.500 -45.000 +00000.00 +0000.00 0.100 05.25 00.50 -0.25 03.00 "
      "-170.00\n"
      "024 93001.220 -2010.00000000 +4215.00000000 000.000 012.500 +00000.00 +0000.00 0.100 -5.50 00.00 00.00 00.00 "
      "00nan\n";
  EXPECT_EQ(VBO_Format_File(s), expected);
}

// ---- resampling ----------------------------------------------------------------------------

// 10 Hz GPS samples half a sample off the 10 Hz grid, driving due south (compass 180 +- 2
// degrees) across midnight UTC, with a "Nav" group and a satellite count above the cap.
Type_Data south_across_midnight() {
  const std::size_t n = 40;
  std::vector<double> t(n), ds(n), lat(n), lon(n, 8.5), kmh(n, 50), head(n), nav_t(n), r_x(n), a_x(n), a_y(n), g_z(n),
      r_z(n);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = 0.05 + 0.1 * static_cast<double>(i);
    ds[i] = std::fmod(86398.05 + 0.1 * static_cast<double>(i), 86400.0);
    lat[i] = 49.0 - 1e-5 * static_cast<double>(i);
    const double compass = 180 + (i % 2 ? 2.0 : -2.0);            // alternates across south
    head[i] = (compass > 180 ? 360 - compass : -compass) * kDeg;  // system yaw, wrapped
    nav_t[i] = t[i];
    r_x[i] = 0.1 * std::sin(0.3 * static_cast<double>(i));
    a_x[i] = 1.5;
    a_y[i] = -2.0 + 0.1 * static_cast<double>(i);
    g_z[i] = 0.2;
    r_z[i] = head[i];
  }
  Type_Data d;
  d.set("TimeStamp", group({{"Time", t}, {"DaySeconds", ds}}));
  d.set("GPS_Position", group({{"Time", t}, {"Lat", lat}, {"Lon", lon}}));
  d.set("GPS_Speed", group({{"Time", t}, {"Velocity_kmh", kmh}}));
  d.set("GPS_Heading", group({{"Time", t}, {"Heading", head}}));
  d.set("gps.sat", group({{"Time", {0.0, 2.0, 4.0}}, {"gps.sat", {31, 31, 12}}}));
  d.set("Nav",
        group({{"Time", nav_t}, {"r_x", r_x}, {"a_hor_x", a_x}, {"a_hor_y", a_y}, {"g_hor_z", g_z}, {"r_z", r_z}}));
  return d;
}

TEST(VboResample, HeadingSouthAndTimeAcrossMidnightStayContinuous) {
  const auto s = VBO_Resample_Columns(south_across_midnight());
  ASSERT_TRUE(s.has_value());
  // Grid from the first to the last time stamp: floor(3.9 / 0.1) samples, both ends included.
  ASSERT_EQ(s->time.size(), 39u);
  EXPECT_DOUBLE_EQ(s->time.front(), 0.05);
  EXPECT_DOUBLE_EQ(s->time.back(), 3.95);
  const auto& heading = s->columns[index_of("heading")];
  const auto& yaw = s->columns[index_of("r_z")];
  const auto& clock = s->columns[index_of("time")];
  for (std::size_t i = 0; i < s->time.size(); ++i) {
    // Plain interpolation between +178 and -178 degrees would point north (about 0).
    EXPECT_GT(std::abs(heading[i]), 177.9) << i;
    EXPECT_GT(std::abs(yaw[i]), 177.9) << i;
    // hh:mm:ss 23:59:58.05 ... 00:00:01.95; nothing in between (plain interpolation of the
    // day seconds would pass through noon).
    EXPECT_TRUE(clock[i] >= 235958.0 || clock[i] < 2.0) << clock[i];
  }
  EXPECT_EQ(VBO_Format_Number(column("time").format, clock.front()), "235958.050");
  EXPECT_EQ(VBO_Format_Number(column("time").format, clock.back()), "01.950");
  const auto& sats = s->columns[index_of("sats")];
  EXPECT_DOUBLE_EQ(sats.front(), 24.0);
  EXPECT_NEAR(sats.back(), 31 - (31 - 12) * 1.95 / 2.0, 1e-12);  // below the cap: interpolated as is
  EXPECT_NEAR(s->columns[index_of("a_hor_x")].front(), 1.5 / 9.81, 1e-15);
  EXPECT_NEAR(s->columns[index_of("g_hor_z")].front(), 0.2 * 57.29577951308232, 1e-12);
  for (double v : s->columns[index_of("height")]) EXPECT_EQ(v, 0.0);
  for (double v : s->columns[index_of("Tsample")]) EXPECT_EQ(v, SAMPLE_TIME);
}

TEST(VboResample, HandMadeSetMatchesReferenceWriter) {
  // The same data through both writers, including "Nav", the wraps and a group left empty.
  Type_Data d = south_across_midnight();
  d.set("gps.sat", group({{"Time", {}}, {"gps.sat", {}}}));
  const auto s = VBO_Resample_Columns(d);
  ASSERT_TRUE(s.has_value());
  for (double v : s->columns[index_of("sats")]) EXPECT_EQ(v, 0.0) << "an empty source counts as missing";
  test::TempDir tmp;
  const fs::path vbo = tmp.path / "hand.vbo";
  std::ofstream(vbo, std::ios::binary) << VBO_Format_File(*s);
  EXPECT_EQ(run_reference(d, vbo, tmp.path), 0);
}

TEST(VboResample, NothingWithoutTwoTimeStamps) {
  Type_Data d;
  EXPECT_FALSE(VBO_Resample_Columns(d).has_value());
  d.set("TimeStamp", group({{"Time", {5.0}}, {"DaySeconds", {100.0}}}));
  EXPECT_FALSE(VBO_Resample_Columns(d).has_value());
  d.set("TimeStamp", group({{"Time", {5.0, 5.05}}, {"DaySeconds", {100.0, 100.05}}}));
  EXPECT_FALSE(VBO_Resample_Columns(d).has_value()) << "shorter than one sample time";
}

TEST(VboUnwrap, StepsOverThreeQuartersOfAPeriodAreWraps) {
  const auto out = VBO_Unwrap({170, 179, -179, kNaN, -170, 175, 100}, 360);
  const std::vector<double> expected{170, 179, 181, kNaN, 190, 175, 100};
  ASSERT_EQ(out.size(), expected.size());
  for (std::size_t i = 0; i < out.size(); ++i) {
    if (std::isnan(expected[i])) EXPECT_TRUE(std::isnan(out[i]));
    else EXPECT_DOUBLE_EQ(out[i], expected[i]) << i;
  }
}

// ---- GPS preparation -----------------------------------------------------------------------

TEST(VboGpsPreMinimal, SpeedGroupGlitchRawCopyAndUnits) {
  const std::size_t n = 30;
  std::vector<double> t(n), v(n), lat(n), lon(n, 8.0);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = 0.1 * static_cast<double>(i);
    v[i] = i < 10 ? 0.0 : 10.0;  // m/s, as after the first GPS step
    lat[i] = 49.0 + 1e-5 * static_cast<double>(i);
  }
  v[20] = 150.0;  // receiver glitch
  Type_Data d;
  d.set("GPS_Position", group({{"Time", t}, {"Lat", lat}, {"Lon", lon}}));
  d.set("GPS_Speed", group({{"Time", t}, {"Velocity", v}}));
  store::Type_Meta meta;
  Process_GPS_Pre_Minimal(d, meta);
  const Type_Group& g = *d.find("GPS_Speed");
  EXPECT_EQ(g.find("Velocity_RAW")->f64()[20], 150.0);
  const auto& vel = g.find("Velocity")->f64();
  const auto& kmh = g.find("Velocity_kmh")->f64();
  EXPECT_DOUBLE_EQ(vel[2], 0.0);
  EXPECT_DOUBLE_EQ(vel[15], 10.0);
  EXPECT_LT(vel[20], 10.0) << "glitch zeroed before smoothing";
  EXPECT_GT(vel[10], 0.0);  // two passes of 3 samples spread the step over +-2 samples
  EXPECT_LT(vel[10], 10.0);
  for (std::size_t i = 0; i < n; ++i) EXPECT_DOUBLE_EQ(kmh[i], vel[i] * 3.6);
  // Distance of the zeroed speed: 1.9 s at 10 m/s, less one sample each side of the glitch.
  EXPECT_NEAR(g.find("Distance")->f64().back(), 10.0 * 1.9 - 10.0 * 0.1 + 0.5, 1e-9);
  EXPECT_EQ(g.find("Accel_longitudinal")->size(), n);
  EXPECT_TRUE(d.contains("GPS_Heading")) << "heading built from the positions";

  Type_Data none;
  none.set("GPS_Speed", group({{"Time", t}, {"Velocity", v}}));
  Process_GPS_Pre_Minimal(none, meta);
  EXPECT_EQ(none.find("GPS_Speed")->size(), 2u) << "nothing without positions";
}

// ---- whole exports -------------------------------------------------------------------------

// A converted log at 10 Hz: standing, driving at kmh between t_go and t_stop, standing.
struct Drive {
  double lat, lon, compass, t_total, t_go, t_stop, kmh;
};
Type_Data drive_log(const Drive& d) {
  const auto n = static_cast<std::size_t>(std::lround(d.t_total * 10)) + 1;
  std::vector<double> t(n), lat(n, d.lat), lon(n, d.lon), v(n), head(n, d.compass), hh(n), mi(n), ss(n), ms(n),
      hhmmss(n), ddmmyy(n, 10624);
  for (std::size_t i = 0; i < n; ++i) {
    t[i] = static_cast<double>(i) * 0.1;
    v[i] = t[i] >= d.t_go && t[i] < d.t_stop ? d.kmh : 0.0;
    const long long day_ms = 34200000 + static_cast<long long>(i) * 100;  // from 09:30:00.000 UTC
    hh[i] = static_cast<double>(day_ms / 3600000);
    mi[i] = static_cast<double>(day_ms / 60000 % 60);
    ss[i] = static_cast<double>(day_ms / 1000 % 60);
    ms[i] = static_cast<double>(day_ms % 1000);
    hhmmss[i] = hh[i] * 10000 + mi[i] * 100 + ss[i] + ms[i] / 1000;
  }
  Type_Data data;
  data.set("GPS_Position", group({{"Time", t}, {"Lat", lat}, {"Lon", lon}}));
  data.set("GPS_Speed", group({{"Time", t}, {"Velocity", v}}));
  data.set("GPS_Heading", group({{"Time", t}, {"Heading", head}}));
  data.set(
      "GPS_Time",
      group({{"Time", t}, {"Hour", hh}, {"Minutes", mi}, {"Seconds", ss}, {"Milliseconds", ms}, {"HHMMSS", hhmmss}}));
  data.set("GPS_Date", group({{"Time", t}, {"DDMMYY", ddmmyy}}));
  return data;
}

class VboExport : public StoreRoot {
 protected:
  void write_log(std::int64_t lognum, const Type_Data& d) {
    fs::create_directories(store::getLogfilefolder(kDate, root));
    store::store_mat(d, store::getLogfilepath_Converted(kDate, lognum, {}, root));
  }
  // Log 1: 40 s of driving north-east at 50.05 N, 9.0 E, without an event log.
  void write_short_drive() { write_log(1, drive_log({50.05, 9.0, 45, 80, 10, 50, 72})); }
  // Log 2: 90 s of driving north-west at 33.5 S, 70.25 W, with its event-log cut holding
  // satellite counts of 31 every 5 s.
  void write_long_drive() {
    write_log(2, drive_log({-33.5, -70.25, 315, 130, 20, 110, 72}));
    const std::string sub = store::CreateLogFileSubfolder(kDate, 2, root);
    std::vector<double> et, sats;
    for (double x = 0; x <= 130; x += 5) {
      et.push_back(x);
      sats.push_back(31);
    }
    Type_Data events;
    events.set("gps.sat", group({{"Time", et}, {"gps.sat", sats}}));
    store::store_mat(events, (fs::path(sub) / "EventLog01.mat").string());
    store::Type_Meta meta;
    meta.set("eventnum", 1);
    store::ProcessParam_Store_toPath(meta, sub);
  }
  std::string vbo_path(std::int64_t lognum) const {
    return store::getLogfilepath_Processed(kDate, lognum, "vbo", "out", false, root);
  }
};

TEST_F(VboExport, ShortDriveIsExportedWholeWithItsTimeBase) {
  write_short_drive();
  const auto path = Convert_to_VBO(kDate, 1, root);
  ASSERT_TRUE(path.has_value());
  EXPECT_EQ(fs::path(*path).filename(), "LOG01_out.vbo");
  EXPECT_EQ(fs::path(*path).parent_path().filename(), "LOG01");
  const auto rows = data_rows(read_text(*path));
  // The time stamps run from the second GPS row (09:30:00.100) to the last (09:31:20.000).
  ASSERT_EQ(rows.size(), static_cast<std::size_t>((80.0 - 0.1) / 0.1));
  EXPECT_EQ(rows.front()[index_of("time")], "93000.100");
  EXPECT_EQ(rows.back()[index_of("time")], "93120.000");
  for (const auto& r : rows) {
    ASSERT_EQ(r.size(), 14u);
    EXPECT_EQ(r[index_of("sats")], "000") << "no event log";
    EXPECT_EQ(r[index_of("lat")], "+3003.00000000");
    EXPECT_EQ(r[index_of("long")], "-0540.00000000");
    EXPECT_EQ(r[index_of("heading")], "-45.000");
    EXPECT_EQ(r[index_of("height")], "+00000.00");
    EXPECT_EQ(r[index_of("vert-vel")], "+0000.00");
    EXPECT_EQ(r[index_of("Tsample")], "0.100");
    for (const char* nav : {"RollAngle", "a_hor_x", "a_hor_y", "g_hor_z", "r_z"}) EXPECT_EQ(r[index_of(nav)], "00.00");
  }
  EXPECT_EQ(rows[49][index_of("velocity")], "000.000");   // 5 s, standing
  EXPECT_EQ(rows[299][index_of("velocity")], "072.000");  // 30 s, driving
}

TEST_F(VboExport, LongDriveIsCroppedToTheMotionWindow) {
  write_long_drive();
  const auto path = Convert_to_VBO(kDate, 2, root);
  ASSERT_TRUE(path.has_value());
  const auto rows = data_rows(read_text(*path));
  // Motion from 20 s to 110 s: cut from 10 s to 120 s (5 s margin, then 5 s more).
  EXPECT_NEAR(static_cast<double>(rows.size()), 1100.0, 6.0);
  EXPECT_NEAR(clock_seconds(rows.front()[index_of("time")]) - 34200.0, 10.0, 0.35);
  EXPECT_NEAR(clock_seconds(rows.back()[index_of("time")]) - 34200.0, 120.0, 0.35);
  for (const auto& r : rows) {
    EXPECT_EQ(r[index_of("sats")], "024");
    EXPECT_EQ(r[index_of("lat")], "-2010.00000000");
    EXPECT_EQ(r[index_of("long")], "+4215.00000000") << "west of Greenwich";
    EXPECT_EQ(r[index_of("heading")], "045.000");
  }
}

TEST_F(VboExport, FailuresWriteNothingAndNegativeNumbersCountFromTheEnd) {
  write_short_drive();
  write_long_drive();
  // Log 3 damaged, log 4 without GPS time and date, log 5 missing.
  touch(kDate + "/LOG03.mat", "not a data set");
  Type_Data no_time = drive_log({50, 9, 0, 80, 10, 50, 72});
  no_time.erase("GPS_Time");
  write_log(4, no_time);

  auto run = [&](std::int64_t lognum, std::string& out) {
    testing::internal::CaptureStdout();
    auto p = Convert_to_VBO(kDate, lognum, root);
    out = testing::internal::GetCapturedStdout();
    return p;
  };
  std::string out;
  EXPECT_FALSE(run(5, out).has_value());
  EXPECT_NE(out.find("file not found\n"), std::string::npos);
  EXPECT_FALSE(run(3, out).has_value());
  EXPECT_NE(out.find("Data load failed\n"), std::string::npos);
  EXPECT_FALSE(run(4, out).has_value());
  EXPECT_NE(out.find("Data loaded\n"), std::string::npos);
  for (int n : {3, 4, 5}) EXPECT_FALSE(fs::exists(vbo_path(n))) << n;

  // Raw logs 1 and 2, log 2 in both raw forms: -1 is log 2, -2 log 1, -3 none.
  touch(kDate + "/LOG01.qdl");
  touch(kDate + "/LOG02.qdl");
  touch(kDate + "/LOG02.TXT");
  EXPECT_EQ(Convert_to_VBO(kDate, -1, root), vbo_path(2));
  EXPECT_EQ(Convert_to_VBO(kDate, -2, root), vbo_path(1));
  EXPECT_FALSE(Convert_to_VBO(kDate, -3, root).has_value());
  EXPECT_FALSE(Convert_to_VBO(kDate, std::numeric_limits<std::int64_t>::min(), root).has_value());
  const auto list = Convert_to_VBO(kDate, std::vector<std::int64_t>{1, 5, -1}, root);
  ASSERT_EQ(list.size(), 3u);
  EXPECT_EQ(list[0], vbo_path(1));
  EXPECT_FALSE(list[1].has_value());
  EXPECT_EQ(list[2], vbo_path(2));
  // A date string that would leave the logfiles root is refused, not followed.
  EXPECT_FALSE(Convert_to_VBO("../x", 1, root).has_value());
}

TEST_F(VboExport, GeneratedCarLogMatchesReferenceWriter) {
  samplegen::Options o;
  o.out = root_ / "logfiles";
  o.date = kDate;
  o.logs = 1;
  o.minutes = 3;
  o.rate_imu = 50;
  o.seed = 7;
  o.vehicle = "car";
  o.dbc_dir = root_ / "dbc";
  samplegen::generate_day(o);
  convert::ReadLogfileOptions ro;
  ro.dbc_folder = (root_ / "dbc").string();
  ASSERT_TRUE(convert::ReadLogfile(o.out / o.date / "LOG01.qdl", {}, ro).has_value());

  const std::string logroot = o.out.string();
  const auto path = Convert_to_VBO(kDate, 1, logroot);
  ASSERT_TRUE(path.has_value());
  const auto prepared = VBO_Prepare_Data(kDate, 1, logroot);
  ASSERT_TRUE(prepared.has_value());
  EXPECT_EQ(run_reference(*prepared, *path, root_), 0);

  const auto rows = data_rows(read_text(*path));
  ASSERT_GT(rows.size(), 1200u);
  double top_kmh = 0;
  for (const auto& r : rows) {
    const std::string& sats = r[index_of("sats")];
    EXPECT_TRUE(sats >= "011" && sats <= "014") << sats;  // the generator's 11 ... 14 satellites
    top_kmh = std::max(top_kmh, std::stod(r[index_of("velocity")]));
  }
  EXPECT_GT(top_kmh, 80.0);
  EXPECT_LT(top_kmh, 140.0);
}

}  // namespace
}  // namespace mv::exports
