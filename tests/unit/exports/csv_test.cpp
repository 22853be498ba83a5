// CSV export: the header, the time bases (a group's own samples, a uniform grid, a window),
// resampling of other groups' traces with gaps and spans left empty, quoting of odd names, the
// number text, and the refusals that write nothing.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <sstream>
#include <string>
#include <vector>

#include "exports/csv_export.hpp"

namespace mv::exports {
namespace {

using data::Type_Data;
using data::Type_Trace;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

Type_Data sample_data() {
  Type_Data d;
  d["IMU"].set("Time", Type_Trace(std::vector<double>{0, 0.5, 1.0, 1.5, 2.0}));
  d["IMU"].set("AccelX", Type_Trace(std::vector<double>{0, 1, kNaN, 3, 4}));
  d["GPS"].set("Time", Type_Trace(std::vector<double>{0.25, 1.25}));
  d["GPS"].set("Speed", Type_Trace(std::vector<double>{10, 20}));
  d["GPS"].set("Count", Type_Trace(std::vector<std::int64_t>{7, 9}));
  d["Odd,Group"].set("Time", Type_Trace(std::vector<double>{0, 2}));
  d["Odd,Group"].set("say \"hi\"", Type_Trace(std::vector<double>{0.1, 1e-7}));
  d["Notes"].set("Time", Type_Trace(std::vector<double>{0, 1}));
  d["Notes"].set("Text", Type_Trace(std::vector<std::string>{"a", "b"}));
  d["NoTime"].set("X", Type_Trace(std::vector<double>{1, 2}));
  return d;
}

std::vector<std::string> lines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  for (std::string l; std::getline(in, l);) out.push_back(l);
  return out;
}

struct Case {
  const char* name;
  CsvOptions opt;
  std::vector<std::string> expected;  // every line, header first
};

TEST(CsvExport, TimeBasesResamplingAndText) {
  const Type_Data d = sample_data();
  const std::vector<Case> cases = {
      // Full resolution on the first trace's group; the gap stays empty, GPS is interpolated
      // linearly inside its own span and empty outside it.
      {"own samples",
       {{{"IMU", "AccelX"}, {"GPS", "Speed"}}},
       {"Time,IMU/AccelX [m/s²],GPS/Speed", "0,0,", "0.5,1,12.5", "1,,17.5", "1.5,3,", "2,4,"}},
      // Another group's samples as the rows, cut to a window.
      {"time group and window",
       {{{"IMU", "AccelX"}, {"GPS", "Count"}}, std::nullopt, "GPS", 0.0, 1.0},
       {"Time,IMU/AccelX [m/s²],GPS/Count", "0.25,0.5,7"}},
      // A grid over the traces' joint span, at exact steps.
      {"grid over the span",
       {{{"GPS", "Speed"}, {"IMU", "AccelX"}}, 1.0},
       {"Time,GPS/Speed,IMU/AccelX [m/s²]", "0,,0", "1,17.5,", "2,,4"}},
      {"grid in a window",
       {{{"IMU", "AccelX"}}, 0.25, "", 1.5, 2.0},
       {"Time,IMU/AccelX [m/s²]", "1.5,3", "1.75,3.5", "2,4"}},
      // Names with a comma or quotes are quoted; small numbers keep their digits.
      {"quoting and digits",
       {{{"Odd,Group", "say \"hi\""}}},
       {"Time,\"Odd,Group/say \"\"hi\"\"\"", "0,0.1", "2,1e-07"}},
      {"empty window of samples", {{{"IMU", "AccelX"}}, std::nullopt, "", 5.0, 6.0}, {"Time,IMU/AccelX [m/s²]"}},
  };
  for (const auto& c : cases) {
    std::string error;
    const auto text = CSV_Create_FromData(d, c.opt, &error);
    ASSERT_TRUE(text) << c.name << ": " << error;
    EXPECT_EQ(lines(*text), c.expected) << c.name;
    EXPECT_EQ(text->back(), '\n') << c.name;
  }
}

TEST(CsvExport, RefusesWhatItCannotWrite) {
  const Type_Data d = sample_data();
  struct Bad {
    const char* name;
    CsvOptions opt;
    const char* reason;
  };
  const std::vector<Bad> cases = {
      {"no traces", {}, "no traces chosen"},
      {"missing trace", {{{"IMU", "Nope"}}}, "Group or Trace not found IMU::Nope"},
      {"missing group", {{{"Nope", "X"}}}, "Group or Trace not found Nope::X"},
      {"text trace", {{{"Notes", "Text"}}}, "not a numeric trace Notes::Text"},
      {"group without time", {{{"NoTime", "X"}}}, "no time trace in group 'NoTime'"},
      {"time group missing", {{{"IMU", "AccelX"}}, std::nullopt, "Nope"}, "no time trace in group 'Nope'"},
      {"zero step", {{{"IMU", "AccelX"}}, 0.0}, "the time step must be a positive number"},
      {"NaN step", {{{"IMU", "AccelX"}}, kNaN}, "the time step must be a positive number"},
      {"reversed window", {{{"IMU", "AccelX"}}, 0.1, "", 2.0, 1.0}, "empty time window"},
      {"too many rows", {{{"IMU", "AccelX"}}, 1e-9}, "more than 20000000 rows"},
  };
  for (const auto& c : cases) {
    std::string error;
    EXPECT_FALSE(CSV_Create_FromData(d, c.opt, &error)) << c.name;
    EXPECT_EQ(error.rfind(c.reason, 0), 0u) << c.name << ": " << error;
  }
}

TEST(CsvExport, ParsesTraceLists) {
  const auto ok = CSV_Parse_TraceList("GPS_Speed/Velocity,IMU/Accel/X");
  ASSERT_TRUE(ok);
  ASSERT_EQ(ok->size(), 2u);
  EXPECT_EQ((*ok)[1].group, "IMU");
  EXPECT_EQ((*ok)[1].trace, "Accel/X");
  for (const char* bad : {"", "GPS", "/T", "G/", "G/T,", "G/T,,H/U"}) EXPECT_FALSE(CSV_Parse_TraceList(bad)) << bad;
}

}  // namespace
}  // namespace mv::exports
