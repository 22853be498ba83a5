/*
 * Checks repairs on loaded log data: old group names renamed to current ones, date-dependent
 * renaming for old logfiles, and a clock fix for a time-of-day trace with tenfold samples. Each
 * repair returns whether it changed anything, and the tests compare that flag with the change
 * actually seen in the keys.
 */
#include "store/logdata_fix.hpp"

#include <gtest/gtest.h>

namespace mv::store {
namespace {

using data::Type_Data;
using data::Type_Trace;
using Names = std::vector<std::string>;

Type_Trace nums(std::vector<double> v) { return Type_Trace(std::move(v)); }

TEST(LogDataFix, OldGroupReplacesNewInPlace) {
  Type_Data d;
  d["Gyroskop"].set("x", nums({1}));
  d["Gyroscope"].set("x", nums({2}));
  d["Other"];
  d["Gyroskop_RAW"].set("x", nums({3}));
  // Gyroskop at position 0 and Gyroscope at position 1 collapse into one Gyroscope at position 0
  // holding x = 1, so the old group's data and place win; Gyroskop_RAW is renamed the same way.
  EXPECT_TRUE(LogData_Fix(d, true));
  EXPECT_EQ(d.keys(), (Names{"Gyroscope", "Other", "Gyroscope_RAW"}));
  EXPECT_EQ(d.find("Gyroscope")->find("x")->f64(), std::vector<double>{1});
  // The second pass finds no old names left and reports no change.
  EXPECT_FALSE(LogData_Fix(d, true));
}

TEST(LogDataFix, OldLogfileRepairsByDate) {
  struct Case {
    const char* date;
    Names expect;
  };
  // Groups: Altitude, Altitude_Baro, TimeStamp, Sim_Realtime, Temperature.
  const Case cases[] = {
      {"2019-06-01", {"Baro_Altitude", "GPS_Time", "GPS_Altitude", "Baro_Temperature"}},
      {"2020-06-01_x", {"Baro_Altitude", "GPS_Time", "Baro_Temperature"}},  // Altitude replaces Baro_Altitude
      {"2019-12-01", {"Baro_Altitude", "GPS_Time", "GPS_Altitude", "Baro_Temperature"}},
      {"2022-06-01", {"Altitude", "TimeStamp", "Sim_Realtime", "Temperature", "Baro_Altitude"}},
      {"2023-01-01", {"Altitude", "Altitude_Baro", "TimeStamp", "Sim_Realtime", "Temperature"}},
      {"2000-01-01", {"Altitude", "Altitude_Baro", "TimeStamp", "Sim_Realtime", "Temperature"}},
      {"2020-13-45", {"Altitude", "Altitude_Baro", "TimeStamp", "Sim_Realtime", "Temperature"}},  // no date
  };
  // Only group names and order are compared: 2019 and early 2020 dates switch to Baro_ and GPS_
  // names and drop Sim_Realtime, 2022 keeps the names and appends Baro_Altitude, and 2023, 2000
  // and month 13 leave everything as it was; a suffix after the date still counts.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.date);
    Type_Data d;
    for (const char* g : {"Altitude", "Altitude_Baro", "TimeStamp", "Sim_Realtime", "Temperature"})
      d[g].set("v", nums({1}));
    d.find("Altitude")->set("which", nums({7}));
    bool changed = LogData_Fix_OldLogfiles(d, c.date);
    EXPECT_EQ(d.keys(), c.expect);
    EXPECT_EQ(changed, d.keys() != (Names{"Altitude", "Altitude_Baro", "TimeStamp", "Sim_Realtime", "Temperature"}));
  }
}

TEST(LogDataFix, ClockRepairUndoesTenfoldSamples) {
  // 12:00:00 .. 12:00:11 at 1 Hz, samples 4..7 stored ten times too large.
  std::vector<double> t, hhmmss;
  for (int i = 0; i < 12; ++i) {
    t.push_back(i);
    hhmmss.push_back(120000 + i);
  }
  // For example, sample 5 becomes 1200050 instead of 120005.
  for (int i = 4; i < 8; ++i) hhmmss[i] *= 10;
  auto make = [&] {
    Type_Data d;
    d["TimeStamp"].set("Time", nums(t));
    d["TimeStamp"].set("HHMMSS", nums(hhmmss));
    return d;
  };
  Type_Data d = make();
  // The January date falls in the repaired range, so TimeStamp becomes GPS_Time, samples 4 to 7
  // return to 120004 to 120007, and Seconds, Minutes and Hour are split out of HHMMSS.
  EXPECT_TRUE(LogData_Fix_OldLogfiles(d, "2020-01-15"));
  const auto& g = *d.find("GPS_Time");
  EXPECT_EQ(g.keys(), (Names{"Time", "HHMMSS", "Seconds", "Minutes", "Hour"}));
  // The lower median of the cut window at the end takes the sample before the last.
  EXPECT_EQ(g.find("HHMMSS")->number(11), 120010);
  for (int i = 0; i < 11; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(g.find("HHMMSS")->number(i), 120000 + i);
    EXPECT_EQ(g.find("Seconds")->number(i), i);
    EXPECT_EQ(g.find("Minutes")->number(i), 0);
    EXPECT_EQ(g.find("Hour")->number(i), 12);
  }
  // Outside the affected dates the clock stays as it is.
  Type_Data other = make();
  // The group is still renamed to GPS_Time here; only the clock values and the split traces are
  // left out.
  LogData_Fix_OldLogfiles(other, "2020-02-15");
  EXPECT_EQ(other.find("GPS_Time")->find("HHMMSS")->number(5), 1200050);
  EXPECT_FALSE(other.find("GPS_Time")->contains("Seconds"));
}

}  // namespace
}  // namespace mv::store
