/*
 * Checks how GPS time and date groups become day seconds, UNIX timestamps and a TimeStamp group.
 * time_and_date builds a GPS_Time group with rows 0.1 s apart and a separate GPS_Date group. Each
 * test runs one processing function on such data and compares the resulting traces, the captured
 * log text or the optional result. The Hour/Minutes/Seconds traces that the builder fills are
 * independent of the HHMMSS values passed in, so day seconds and UNIX time can be checked
 * separately.
 */
#include <gtest/gtest.h>

#include "expect_arrays.hpp"
#include "processing/gps_timestamp.hpp"
#include "unit/data/log_capture.hpp"

namespace mv::processing {
namespace {

using mv::test::expect_same;

// Expected UNIX seconds for HHMMSS 120000 on DDMMYY 141226; UnixTimeOfDateAndTime checks this
// value, and the timestamp group test adds the fractional HHMMSS seconds on top of it.
constexpr double kNoon = 1797249600.0;  // 2026-12-14 12:00:00 UTC

// Row i sits at 0.1*i s with Hour 12, Minutes 0 and Seconds i, so DaySeconds comes out as 43200 +
// i whatever HHMMSS holds; the hhmmss vector sets the row count, and the date traces are stored as
// given.
data::Type_Data time_and_date(std::vector<double> hhmmss, std::vector<double> date_t, std::vector<double> ddmmyy) {
  data::Type_Data d;
  std::vector<double> t, h, m, s;
  for (std::size_t i = 0; i < hhmmss.size(); ++i) {
    t.push_back(0.1 * static_cast<double>(i));
    h.push_back(12);
    m.push_back(0);
    s.push_back(static_cast<double>(i));
  }
  auto& gt = d["GPS_Time"];
  gt.set("Time", data::Type_Trace(t));
  gt.set("Hour", data::Type_Trace(h));
  gt.set("Minutes", data::Type_Trace(m));
  gt.set("Seconds", data::Type_Trace(s));
  gt.set("HHMMSS", data::Type_Trace(hhmmss));
  d["GPS_Date"].set("Time", data::Type_Trace(date_t));
  d["GPS_Date"].set("DDMMYY", data::Type_Trace(ddmmyy));
  return d;
}

TEST(GpsTimestamp, DaySecondsWithAndWithoutMilliseconds) {
  // Hour*3600 + Minutes*60 + Seconds gives 43200 and 43201; an integer Milliseconds trace then
  // adds 0.25 and 0.5 s, and without a GPS_Time group the function returns false.
  data::Type_Data d = time_and_date({120000, 120001}, {0}, {141226});
  ASSERT_TRUE(Trace_Create_GPS_Time_DaySeconds(d));
  expect_same(d.find("GPS_Time")->find("DaySeconds")->f64(), {43200, 43201}, "no milliseconds");
  d["GPS_Time"].set("Milliseconds", data::Type_Trace(std::vector<std::int64_t>{250, 500}));
  ASSERT_TRUE(Trace_Create_GPS_Time_DaySeconds(d));
  expect_same(d.find("GPS_Time")->find("DaySeconds")->f64(), {43200.25, 43201.5}, "milliseconds");
  d.erase("GPS_Time");
  EXPECT_FALSE(Trace_Create_GPS_Time_DaySeconds(d));
}

TEST(GpsTimestamp, GroupDropsFirstRowRepeatsZerosAndInvalidDates) {
  // Rows at 0.0 .. 0.6 s; the date changes to an impossible one (month 13) at 1.0 s, which
  // is the nearest date sample only for the last row.
  data::Type_Data d =
      time_and_date({0, 120000.0, 120000.0, 120000.2, 120000.4, 120000.6, 120000.8}, {0.0, 1.0}, {141226, 301326});
  store::Type_Meta meta;
  meta.set("datestring", Value("2026-12-14"));
  meta.set("lognum", Value(3));
  // OutputCapture collects both the log and standard output; finish() must run before cap.log and
  // cap.out are read.
  OutputCapture cap;
  // The row at 0.6 s is nearer the 1.0 s date sample, whose month is 13; the step logs an error
  // naming the meta datestring and lognum, leaves that row out, and still returns true.
  ASSERT_TRUE(Create_Timestamp_Group(d, meta));
  cap.finish();
  EXPECT_NE(
      (cap.log + cap.out).find("Error with timestamp 2026-12-14 #3: YY=26, MM=13, DD=30, hh=12, mm=0, ss=0, ms=800"),
      std::string::npos)
      << cap.log << cap.out;

  const data::Type_Group& ts = *d.find("TimeStamp");
  // The row at 0.1 s is the first one with a time (dropped), 0.2 s repeats it.
  expect_same(ts.find("Time")->f64(), {0.3, 0.4, 0.5}, "Time");
  // UNIX_Timestamp follows the fractional HHMMSS seconds (0.2, 0.4, 0.6 past noon), while
  // DaySeconds below comes from the Seconds trace (3, 4, 5 for rows 3 to 5), so the two need not
  // agree.
  expect_same(ts.find("UNIX_Timestamp")->f64(), {kNoon + 0.2, kNoon + 0.4, kNoon + 0.6}, "UNIX_Timestamp", 1e-6);
  expect_same(ts.find("HHMMSS")->f64(), {120000.2, 120000.4, 120000.6}, "HHMMSS");
  expect_same(ts.find("DDMMYY")->f64(), {141226, 141226, 141226}, "DDMMYY");
  expect_same(ts.find("DaySeconds")->f64(), {43203, 43204, 43205}, "DaySeconds");
  EXPECT_FALSE(ts.contains("tmp"));
}

TEST(GpsTimestamp, UnixTimeOfDateAndTime) {
  // gps_unix_timestamp returns an empty optional for an impossible date, a minute of 60, an HHMMSS
  // of 0, a NaN date or a time far out of range.
  EXPECT_NEAR(*gps_unix_timestamp(120000.0, 141226), kNoon, 1e-6);
  EXPECT_NEAR(*gps_unix_timestamp(235959.999, 290228), 1835481599.999, 1e-6);  // leap day 2028
  EXPECT_FALSE(gps_unix_timestamp(120000, 290227));                            // 2027 is no leap year
  EXPECT_FALSE(gps_unix_timestamp(126000, 141226));                            // minute 60
  EXPECT_FALSE(gps_unix_timestamp(0, 141226));
  EXPECT_FALSE(gps_unix_timestamp(120000, std::nan("")));
  EXPECT_FALSE(gps_unix_timestamp(1e300, 141226));
}

TEST(GpsTimestamp, MissingGroupsLeaveDataUnchanged) {
  data::Type_Data d = time_and_date({120000}, {0}, {141226});
  d.erase("GPS_Date");
  // The meta argument is left to its default; a missing GPS_Date makes the call return false and
  // add no TimeStamp group.
  EXPECT_FALSE(Create_Timestamp_Group(d));
  EXPECT_FALSE(d.contains("TimeStamp"));
}

TEST(GpsTimestamp, HhmmssFromDaySeconds) {
  data::Type_Data d;
  // 45296.5 s is 12 h 34 min 56.5 s, written as 123456.5; 86399 s is the last second of the day,
  // 235959.
  d["G"].set("DaySeconds", data::Type_Trace(std::vector<double>{45296.5, 0, 86399}));
  ASSERT_TRUE(Trace_Create_HHMMSS_fromSeconds(d, "G"));
  expect_same(d.find("G")->find("HHMMSS")->f64(), {123456.5, 0, 235959}, "HHMMSS");
}

}  // namespace
}  // namespace mv::processing
