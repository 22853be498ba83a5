/*
 * Checks how load_dbdata turns an SQLite DATA_HIST table into one Data_History group. Integer
 * columns are scaled to physical units, rows are ordered by time, rows can be limited to one
 * device, and the derived traces Time, DDMMYY, HHMMSS, delta_Time, Posi_X and Posi_Y are added.
 * Each test builds its database with the sqlite3 command-line tool in the fixture's temporary
 * directory, loads it, and compares traces as doubles. Failures are checked two ways: load_dbdata
 * logs the error and returns empty data, while read_dbdata throws DbDataError. datahist_date_time
 * is also tested on its own for its calendar fields.
 */
#include "formats/datahist_db.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "core/process.hpp"
#include "expect_arrays.hpp"
#include "formats/datahist_derived.hpp"
#include "unit/core/test_util.hpp"
#include "unit/data/log_capture.hpp"

namespace mv::formats {
namespace {

namespace fs = std::filesystem;
using data::TraceForm;
using data::Type_Data;
using test::expect_same;
using test::kNan;

// timestamp is an INTEGER PRIMARY KEY, so it aliases the rowid and the table yields rows in
// timestamp order whatever the insertion order.
constexpr const char* DEVICE_EXPORT_SCHEMA =
    "CREATE TABLE DATA_HIST (timestamp INTEGER PRIMARY KEY, lat INTEGER, lon INTEGER, alt INTEGER, "
    "head INTEGER, vel INTEGER, roll INTEGER, pitch INTEGER, yaw INTEGER);";
// Several devices share one table; the composite key lets different devices hold equal timestamps.
constexpr const char* MULTI_DEVICE_SCHEMA =
    "CREATE TABLE DATA_HIST (device_id INTEGER NOT NULL, timestamp INTEGER NOT NULL, meta INTEGER, lat INTEGER, "
    "lon INTEGER, alt INTEGER, head INTEGER, vel INTEGER, roll INTEGER, pitch INTEGER, yaw INTEGER, score INTEGER, "
    "PRIMARY KEY (device_id, timestamp));"
    "CREATE INDEX idx_data_hist_device_id ON DATA_HIST (device_id);";

class DatahistDb : public ::testing::Test {
 protected:
  // A database made by the sqlite3 command line from the SQL text.
  fs::path make_db(const std::string& name, const std::string& sql) const {
    const fs::path p = tmp_.path / name;
    // The path and the whole SQL text go to the CLI as separate arguments; a nonzero exit is
    // recorded as a failure, but the path is still returned so the load can report what it finds.
    const ProcessResult r = run_process({"sqlite3", p.string(), sql}, 20000);
    EXPECT_EQ(r.exit_code, 0) << sql;
    return p;
  }
  // Dereferences without a check, so callers must already know the group exists; values does the
  // same for the trace.
  static const data::Type_Group& hist(const Type_Data& d) { return *d.find("Data_History"); }
  static std::vector<double> values(const Type_Data& d, const char* trace) { return hist(d).find(trace)->to_doubles(); }
  test::TempDir tmp_;
};

TEST_F(DatahistDb, DeviceExportScaledWithDerivedTraces) {
  // 2024-06-10 06:13:20 UTC, then 1 s, 0.5 s and 2.5 s later; a row without position; an
  // added column is carried along and scaled by its own factor.
  const fs::path db =
      make_db("device.db", std::string(DEVICE_EXPORT_SCHEMA) +
                               "ALTER TABLE DATA_HIST ADD COLUMN bat_volt INTEGER;"
                               "INSERT INTO DATA_HIST VALUES"
                               "(1718000002000, 500010000, 80000000, 12345, 9000, 2500, 10000, -5000, 0, 12500),"
                               "(1718000000000, 499990000, 80000000, 12300, 0, 2400, 0, 0, 0, 12600),"
                               "(1718000001000, 500000000, 80010000, 12300, 4500, 2450, 0, 0, 0, 12550),"
                               "(1718000001500, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL),"
                               "(1718000004000, 500000000, 79990000, 12300, 25, 0, 0, 0, 0, 0);");
  // Five rows: one is NULL in every column but its timestamp, and bat_volt is not part of the base
  // schema.
  const Type_Data d = load_dbdata(db);
  ASSERT_EQ(d.keys(), std::vector<std::string>{"Data_History"});
  // The stored columns come first in table order, the added one included, followed by the six
  // derived traces.
  EXPECT_EQ(hist(d).keys(),
            (std::vector<std::string>{"timestamp", "lat", "lon", "alt", "head", "vel", "roll", "pitch", "yaw",
                                      "bat_volt", "Time", "DDMMYY", "HHMMSS", "delta_Time", "Posi_X", "Posi_Y"}));
  // Rows come in primary-key order; the stored integers keep their form.
  EXPECT_EQ(hist(d).find("timestamp")->form(), TraceForm::I64);
  // Inserted out of order, the rows come back sorted, and the stored integers are not turned into
  // doubles.
  expect_same(values(d, "timestamp"), {1718000000000, 1718000001000, 1718000001500, 1718000002000, 1718000004000},
              "timestamp");
  // Time is the timestamp in seconds: 1718000001500 ms becomes 1718000001.5.
  expect_same(values(d, "Time"), {1718000000.0, 1718000001.0, 1718000001.5, 1718000002.0, 1718000004.0}, "Time");
  // delta_Time stays in milliseconds and starts at 0; for example 1718000001500 − 1718000001000 =
  // 500.
  expect_same(values(d, "delta_Time"), {0, 1000, 500, 500, 2000}, "delta_Time");
  // Positions are stored in units of 1e-7 degree: 499990000 gives 49.999, and NULL gives NaN.
  expect_same(values(d, "lat"), {49.999, 50.0, kNan, 50.001, 50.0}, "lat", 1e-12);
  // head is scaled by 0.04: 4500 gives 180, 9000 gives 360 and 25 gives 1.
  expect_same(values(d, "head"), {0, 180, kNan, 360, 1}, "head", 1e-12);
  // Exact comparisons, because the scaling must land on round values with no rounding error.
  EXPECT_EQ(values(d, "lat")[1], 50.0);
  EXPECT_EQ(values(d, "head")[3], 360.0);
  // alt and vel are scaled by 0.01: 12345 gives 123.45 and 2450 gives 24.5.
  expect_same(values(d, "alt"), {123.0, 123.0, kNan, 123.45, 123.0}, "alt", 1e-12);
  expect_same(values(d, "vel"), {24, 24.5, kNan, 25, 0}, "vel", 1e-12);
  // pitch is scaled by 1e-4 (-5000 gives -0.5) and bat_volt by 0.001 (12550 gives 12.55).
  expect_same(values(d, "pitch"), {0, 0, kNan, -0.5, 0}, "pitch", 1e-12);
  expect_same(values(d, "bat_volt"), {12.6, 12.55, kNan, 12.5, 0}, "bat_volt", 1e-12);
  // The row without values still has a timestamp, so its date fields are filled.
  expect_same(values(d, "DDMMYY"), {100624, 100624, 100624, 100624, 100624}, "DDMMYY", 0);
  // Fractions of a second are dropped: the row 1.5 s after the first shows the same second as the
  // row 1 s after it.
  expect_same(values(d, "HHMMSS"), {61320, 61321, 61321, 61322, 61324}, "HHMMSS", 0);

  // Origin: mean of the valid positions (50.0, 8.0). x points north, y west; one degree of
  // latitude is 6365684 m * pi / 180.
  const double m_per_deg = 6365684.0 * M_PI / 180.0;
  // The four valid latitudes 49.999, 50.0, 50.001 and 50.0 average to 50.0, and the longitudes
  // 8.0, 8.001, 8.0 and 7.999 average to 8.0.
  const std::vector<double> x = values(d, "Posi_X"), y = values(d, "Posi_Y");
  // x is the latitude offset times metres per degree, so 0.001 degree is about 111.1 m.
  expect_same(x, {-0.001 * m_per_deg, 0, kNan, 0.001 * m_per_deg, 0}, "Posi_X", 1e-6);
  // Longitudes 8.001 and 7.999 lie equally far on either side of the origin, so their y values are
  // opposite.
  EXPECT_NEAR(y[1], -y[4], 1e-9);
  EXPECT_LT(y[1], -70.0);  // east of the origin
  EXPECT_GT(y[1], -72.0);  // 0.001 deg * m_per_deg * cos(50 deg) = 71.4 m
  // A row without a position gets NaN in both coordinates.
  EXPECT_TRUE(std::isnan(y[2]));
}

TEST_F(DatahistDb, MultiDeviceSelection) {
  // Stored out of time order; a device's rows and all rows come back ascending in time.
  const fs::path db = make_db("multi.db", std::string(MULTI_DEVICE_SCHEMA) +
                                              "INSERT INTO DATA_HIST VALUES"
                                              "(2, 3000, 6, 1, 2, 3, 4, 5, 6, 7, 8, 9),"
                                              "(1, 3500, NULL, 1, 2, 3, 4, 5, 6, 7, 8, 17),"
                                              "(2, 1000, NULL, 1, 2, 3, 4, 5, 6, 7, 8, 9),"
                                              "(1, 1500, 3, 1, 2, 3, 4, 5, 6, 7, 8, 17),"
                                              "(2, 2000, 5, 1, 2, 3, 4, 5, 6, 7, 8, 9);");
  struct Case {
    std::optional<std::int64_t> device;
    std::vector<double> timestamps, device_ids, meta;
  };
  // Expected values for all rows in time order; a NULL meta reads as 0 because the trace keeps the
  // I64 form.
  const std::vector<double> all_ts{1000, 1500, 2000, 3000, 3500}, all_ids{2, 1, 2, 2, 1}, all_meta{0, 3, 5, 6, 0};
  // No device and device 0 both return every row, and device 99 has no rows and gives empty data
  // rather than an empty group.
  for (const Case& c : {Case{std::nullopt, all_ts, all_ids, all_meta}, Case{0, all_ts, all_ids, all_meta},
                        Case{2, {1000, 2000, 3000}, {2, 2, 2}, {0, 5, 6}}, Case{1, {1500, 3500}, {1, 1}, {3, 0}},
                        Case{99, {}, {}, {}}}) {
    SCOPED_TRACE(c.device ? std::to_string(*c.device) : "none");
    const Type_Data d = load_dbdata(db, c.device);
    if (c.timestamps.empty()) {
      EXPECT_TRUE(d.empty());
      continue;
    }
    ASSERT_TRUE(d.contains("Data_History"));
    expect_same(values(d, "timestamp"), c.timestamps, "timestamp", 0);
    expect_same(values(d, "device_id"), c.device_ids, "device_id", 0);
    expect_same(values(d, "meta"), c.meta, "meta", 0);
    EXPECT_EQ(hist(d).find("meta")->form(), TraceForm::I64);
    std::vector<double> score;
    // score is constant per device (17 for device 1, 9 for device 2), which shows each row kept
    // its own columns after sorting.
    for (double id : c.device_ids) score.push_back(id == 1 ? 17 : 9);
    expect_same(values(d, "score"), score, "score", 0);
    // delta_Time starts again at 0 on the first selected row.
    EXPECT_EQ(values(d, "delta_Time")[0], 0);
  }
}

TEST_F(DatahistDb, OddSchemaLoadsWhatIsThere) {
  // Values of other storage classes than the declared one, an awkward column name and a blob.
  const fs::path db = make_db("odd.db",
                              "CREATE TABLE DATA_HIST (\"we\"\"ird col\" TEXT, timestamp FLOAT(53), lat INTEGER, "
                              "lon BLOB, gps_fix BOOLEAN);"
                              "INSERT INTO DATA_HIST VALUES ('a', 1500.5, 'north', 80000000.0, 1),"
                              "(NULL, 2500.0, '500000000', x'00ff', 0);");
  const Type_Data d = load_dbdata(db);
  ASSERT_TRUE(d.contains("Data_History"));
  // The doubled quote in the SQL name becomes one literal quote in the trace name.
  EXPECT_EQ(hist(d).find("we\"ird col")->value(0).as_string(), "a");
  // Text counts as a number only if it parses: 'north' gives NaN, while '500000000' gives 50.0.
  expect_same(values(d, "lat"), {kNan, 50.0}, "lat", 0);  // text that is no number is no position
  // A REAL 80000000.0 scales like an integer to 8.0; a blob gives NaN.
  expect_same(values(d, "lon"), {8.0, kNan}, "lon", 0);
  // FLOAT timestamps keep their fraction: 1500.5 ms is 1.5005 s, and the step to 2500.0 is 999.5
  // ms.
  expect_same(values(d, "Time"), {1.5005, 2.5}, "Time", 1e-12);
  expect_same(values(d, "delta_Time"), {0, 999.5}, "delta_Time", 1e-9);
  expect_same(values(d, "gps_fix"), {1, 0}, "gps_fix", 0);
  // Each coordinate depends only on its own component: with one valid latitude and one valid
  // longitude, each origin is that single value, which gives 0 in its own row and NaN in the
  // other.
  expect_same(values(d, "Posi_X"), {kNan, 0}, "Posi_X", 0);
  expect_same(values(d, "Posi_Y"), {0, kNan}, "Posi_Y", 0);
}

TEST_F(DatahistDb, NegativeTimestampGivesZeroDateAndLogsIt) {
  const fs::path db =
      make_db("neg.db", std::string(DEVICE_EXPORT_SCHEMA) + "INSERT INTO DATA_HIST (timestamp) VALUES (-1000), (0);");
  // The capture must wrap the load, and finish() ends it before the log is searched.
  OutputCapture cap;
  const Type_Data d = load_dbdata(db);
  cap.finish();
  // A negative timestamp gives 0 in both fields; timestamp 0 gives day 01, month 01, year 70, held
  // as the number 10170 because the leading zero drops.
  expect_same(values(d, "DDMMYY"), {0, 10170}, "DDMMYY", 0);
  expect_same(values(d, "HHMMSS"), {0, 0}, "HHMMSS", 0);
  EXPECT_NE(cap.log.find("Incorrect Timestamp: -1000"), std::string::npos) << cap.log;
  EXPECT_NE(cap.log.find("Found Samples: 2"), std::string::npos) << cap.log;
}

TEST(DatahistDateTime, CalendarFieldsInUtc) {
  struct Case {
    double ms, ddmmyy, hhmmss;
  };
  // 999.9 ms still falls in second 0, and a millisecond before midnight stays at 235959 on the old
  // day. A negative value gives 0, while NaN or a value too large for a calendar gives NaN.
  for (const Case& c :
       {Case{0, 10170, 0}, Case{999.9, 10170, 0}, Case{946684800000, 10100, 0}, Case{1709251199999, 290224, 235959},
        Case{1709251200000, 10324, 0}, Case{4102444799000, 311299, 235959}, Case{-1, 0, 0}, Case{kNan, kNan, kNan},
        Case{1e300, kNan, kNan}}) {
    const DateTimeFields f = datahist_date_time(c.ms);
    expect_same({f.ddmmyy, f.hhmmss}, {c.ddmmyy, c.hhmmss}, std::to_string(c.ms), 0);
  }
}

TEST_F(DatahistDb, UnreadableFilesGiveEmptyDataWithALogLine) {
  // A device export large enough to span many pages, cut in half.
  const fs::path cut =
      make_db("cut.db", std::string(DEVICE_EXPORT_SCHEMA) +
                            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                            "INSERT INTO DATA_HIST SELECT i * 100, i, i, i, i, i, i, i, i FROM n;");
  // Halving the file cuts through its pages, so SQLite fails on the first SELECT.
  fs::resize_file(cut, fs::file_size(cut) / 2);
  const fs::path text = tmp_.path / "notes.db";
  // 4096 bytes of text do not form a database header.
  test::write_file(text, std::string(4096, 'x'));
  const fs::path empty_file = tmp_.path / "empty.db";
  // SQLite opens a zero-length file as an empty database, so the error comes from the missing
  // table.
  test::write_file(empty_file, "");

  struct Case {
    const char* what;
    fs::path path;
    const char* log;  // expected in the log; the file's name is expected with every error
    bool error;
  };
  // The view recurses without a stop, so this case can finish only if the loader refuses anything
  // that is not a table before it counts rows.
  const std::vector<Case> cases{
      {"truncated", cut, "SQL ERROR with query: 'SELECT", true},
      {"not a database", text, "SQL ERROR with query: '", true},
      {"no table", make_db("other.db", "CREATE TABLE users (name TEXT);"),
       "SQL ERROR with query: 'SELECT COUNT(*) FROM DATA_HIST'", true},
      {"no such device column",
       make_db("dev.db", std::string(DEVICE_EXPORT_SCHEMA) + "INSERT INTO DATA_HIST (timestamp) VALUES (1);"),
       "SQL ERROR with query: 'SELECT COUNT(*) FROM DATA_HIST WHERE device_id = ?1'", true},
      {"a view",
       make_db("view.db",
               "CREATE VIEW DATA_HIST AS WITH RECURSIVE n(timestamp) AS (SELECT 1 UNION ALL "
               "SELECT timestamp + 1 FROM n) SELECT timestamp FROM n;"),
       "is not a table", true},
      {"no timestamp", make_db("nots.db", "CREATE TABLE DATA_HIST (lat INTEGER); INSERT INTO DATA_HIST VALUES (1);"),
       "no such column: timestamp", true},
      {"value too large",
       make_db("big.db",
               "CREATE TABLE DATA_HIST (timestamp INTEGER, note TEXT);"
               "INSERT INTO DATA_HIST VALUES (1, zeroblob(3000000));"),
       "string or blob too big", true},
      {"empty table", make_db("none.db", DEVICE_EXPORT_SCHEMA), "Found Samples: 0", false},
      {"empty file", empty_file, "SQL ERROR with query: 'SELECT COUNT(*) FROM DATA_HIST'", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Device 7 is used only where the table has no device_id column; 0 elsewhere selects all rows,
    // so no device_id condition is queried.
    const std::optional<std::int64_t> device = std::string(c.what) == "no such device column" ? 7 : 0;
    OutputCapture cap;
    const Type_Data d = load_dbdata(c.path, device);
    cap.finish();
    // Every case gives empty data, including the empty table, which is not an error.
    EXPECT_TRUE(d.empty());
    EXPECT_NE(cap.log.find(c.log), std::string::npos) << cap.log;
    // Only errors must name the file and make read_dbdata throw.
    if (c.error) {
      EXPECT_NE(cap.log.find(c.path.string()), std::string::npos) << cap.log;
      EXPECT_THROW(read_dbdata(c.path, device), DbDataError);
    }
  }
}

TEST_F(DatahistDb, MissingPathIsNeverCreated) {
  const fs::path missing = tmp_.path / "missing.db";
  EXPECT_TRUE(load_dbdata(missing).empty());
  EXPECT_THROW(read_dbdata(missing), DbDataError);
  // Opening must not create the file, which a default SQLite open would do.
  EXPECT_FALSE(fs::exists(missing));
}

}  // namespace
}  // namespace mv::formats
