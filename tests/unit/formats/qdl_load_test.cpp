// Direct loading of QDL v6 logs into data sets: groups, traces, post-processing, drops.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "formats/qdl_encode.hpp"
#include "formats/qdl_load.hpp"
#include "qdl_test_util.hpp"
#include "unit/data/log_capture.hpp"

using namespace mv::formats;
using mv::data::TraceForm;
using mv::data::Type_Data;

namespace {

// Appends the encoded records in the order given, so each test builds one log buffer the way a
// logger would write records back to back.
QdlBytes join(std::initializer_list<QdlBytes> recs) {
  QdlBytes out;
  for (const auto& r : recs) out.insert(out.end(), r.begin(), r.end());
  return out;
}

// Three of the four '@' records carry an id and a value; the single-value uint8 record is dropped,
// so the group keeps three rows taken from the records at 10, 20 and 40 ms.
TEST(QdlLoad, MetaValuesMixNumbersAndTextAndShortRecordsAreLeftOut) {
  const auto buf = join({
      logformat_encode_int32_id('@', 3, 4711, 10),
      logformat_encode_string_id('@', 9, "Demo Car", 20),
      logformat_encode_uint8('@', 1, 30),  // one value only: does not fit ("ID", "Value")
      logformat_encode_float_id('@', 17, 0.5, 40),
  });
  const Type_Data d = qdl_build_data(buf);
  ASSERT_EQ(d.keys(), (std::vector<std::string>{"Meta"}));
  const auto& g = *d.find("Meta");
  EXPECT_EQ(g.keys(), (std::vector<std::string>{"Time", "ID", "Value"}));
  // Record times are milliseconds scaled by 0.001, so 10 ms becomes 0.01 s; the dropped record at
  // 30 ms leaves no gap or row.
  EXPECT_EQ(g.find("Time")->f64(), (std::vector<double>{10 * 0.001, 20 * 0.001, 40 * 0.001}));
  EXPECT_EQ(g.find("ID")->form(), TraceForm::I64);
  // Row 2 is the float record, because the dropped uint8 record does not take a row index.
  EXPECT_EQ(g.find("ID")->value(2), mv::Value(17));
  const auto& v = *g.find("Value");
  // Integer, text and real values in one column make the trace Mixed, while each value keeps its
  // own kind.
  EXPECT_EQ(v.form(), TraceForm::Mixed);
  EXPECT_EQ(v.value(0), mv::Value(4711));
  EXPECT_EQ(v.value(1), mv::Value("Demo Car"));
  EXPECT_EQ(v.value(2), mv::Value(0.5));
}

TEST(QdlLoad, OnlyUngroupedTagsGiveAnEmptyDataSet) {
  // The same two-byte payload serves both the binary record and the CAN record.
  const std::vector<std::uint8_t> payload = {1, 2};
  const auto buf = join({
      logformat_encode_uint8('U', 6, 0),
      logformat_encode_uint8('-', 'S', 1),
      logformat_encode_string_id('l', 0, "text", 2),
      logformat_encode_binary_id('n', 1, payload, 3),
      logformat_encode_can_msg('c', 0x100, payload, 4),
      logformat_encode_float('?', 1.0, 5),
  });
  // None of these tags maps to a group, so the result is empty, and an empty buffer gives the same
  // empty result.
  EXPECT_TRUE(qdl_build_data(buf).empty());
  EXPECT_TRUE(qdl_build_data({}).empty());
}

TEST(QdlLoad, GpsTimeDateAndScaledChannelsArePostProcessed) {
  // All seven records share one time stamp, and the order of the expected group names below
  // follows their order here.
  const auto buf = join({
      logformat_encode_uint32('T', 12345678, 100),
      logformat_encode_uint32('D', 10624, 100),  // 010624
      logformat_encode_uint16('V', 123, 100),
      logformat_encode_uint16('H', 3599, 100),
      logformat_encode_int32('E', -55, 100),
      logformat_encode_int32('B', 4321, 100),
      logformat_encode_double_x2('P', {48.1, 11.5}, 100),
  });
  const Type_Data d = qdl_build_data(buf);
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"GPS_Time", "GPS_Date", "GPS_Speed", "GPS_Heading", "GPS_Altitude",
                                                "Baro_Altitude", "GPS_Position"}));
  // Reads the first sample of one trace, and it expects both the group and the trace to exist.
  auto at = [&](const char* g, const char* t) { return d.find(g)->find(t)->value(0); };
  // 12345678 splits as hours 12, minutes 34, seconds 56 and the last two digits 78, which come out
  // as 780 milliseconds, while HHMMSS is 12345678 / 100 = 123456.
  EXPECT_EQ(at("GPS_Time", "Hour"), mv::Value(12));
  EXPECT_EQ(at("GPS_Time", "Minutes"), mv::Value(34));
  EXPECT_EQ(at("GPS_Time", "Seconds"), mv::Value(56));
  EXPECT_EQ(at("GPS_Time", "Milliseconds"), mv::Value(780));
  EXPECT_EQ(at("GPS_Time", "HHMMSS"), mv::Value(123456));
  // The date 10624 is read as DDMMYY with its leading zero lost, giving day 1, month 6 and year
  // 24.
  EXPECT_EQ(at("GPS_Date", "Day"), mv::Value(1));
  EXPECT_EQ(at("GPS_Date", "Month"), mv::Value(6));
  EXPECT_EQ(at("GPS_Date", "Year"), mv::Value(24));
  EXPECT_EQ(at("GPS_Date", "DDMMYY"), mv::Value(10624));
  // Speed, heading and both altitudes are scaled by 0.1, for example 123 becomes 12.3 and -55
  // becomes -5.5.
  EXPECT_EQ(at("GPS_Speed", "Velocity"), mv::Value(123 * 0.1));
  EXPECT_EQ(at("GPS_Heading", "Heading"), mv::Value(3599 * 0.1));
  EXPECT_EQ(at("GPS_Altitude", "Altitude"), mv::Value(-55 * 0.1));
  EXPECT_EQ(at("Baro_Altitude", "Altitude"), mv::Value(4321 * 0.1));
  // The second double of the 'P' record becomes Lon.
  EXPECT_EQ(at("GPS_Position", "Lon"), mv::Value(11.5));
}

// Only the last 'T' sample can be split into a time of day, so the group holds that one row at 4
// ms, which reads as hour 1.
TEST(QdlLoad, SamplesThatCannotBeProcessedStayAndAreLeftOut) {
  const auto buf = join({
      logformat_encode_string('T', "noon", 1), logformat_encode_int32('T', -5, 2),
      logformat_encode_uint32('T', 100000000, 3),  // nine digits
      logformat_encode_uint32('T', 1000000, 4),    // 01:00:00.00
  });
  // The capture must end before cap.log is read, so that the build's log line about the text value
  // "noon" is in it.
  OutputCapture cap;
  const Type_Data d = qdl_build_data(buf);
  cap.finish();
  EXPECT_NE(cap.log.find("post_process_data_line: Error with line: tag:T, values=['noon']'"), std::string::npos)
      << cap.log;
  // The group still exists because one sample survived, and the samples that failed do not add
  // rows to Time.
  ASSERT_TRUE(d.contains("GPS_Time"));
  EXPECT_EQ(d.find("GPS_Time")->find("Time")->f64(), (std::vector<double>{4 * 0.001}));
  EXPECT_EQ(d.find("GPS_Time")->find("Hour")->value(0), mv::Value(1));
}

// Groups appear in the order their tags first occur (G, A, W, O), and the later 'G' records add
// rows to the group already made.
TEST(QdlLoad, GroupsInFirstOccurrenceOrderWithArrayTraces) {
  const auto buf = join({
      logformat_encode_float_x3('G', {0.1, 0.2, 0.3}, 5),
      logformat_encode_float_x3('A', {1, 2, 9.81}, 5),
      logformat_encode_int16_x5('W', {-1, 2, 3, 4, 5}, 6),  // type 22 reads unsigned
      logformat_encode_float_x3('G', {0.4, 0.5, 0.6}, 7),
      logformat_encode_float_x2('G', {1, 1}, 8),  // two values for three traces: left out
      logformat_encode_float_x2('O', {12.6, -1.5}, 9),
  });
  const Type_Data d = qdl_build_data(buf);
  // DEBUG_W0 is among them although its record holds -1, because its fields are read without a
  // sign.
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"Gyroscope", "Accelerometer", "DEBUG_W0", "Battery_Data"}));
  const auto& gyro = *d.find("Gyroscope");
  EXPECT_EQ(gyro.keys(), (std::vector<std::string>{"Time", "GyroX", "GyroY", "GyroZ"}));
  EXPECT_EQ(gyro.find("GyroZ")->form(), TraceForm::F64);
  // The stored values are floats widened to double, so the expectation uses float literals; 0.3
  // written as a double would not compare equal.
  EXPECT_EQ(gyro.find("GyroZ")->f64(), (std::vector<double>{0.3f, 0.6f}));
  // The bits of int16 -1 read as unsigned 16-bit give 65535, and DT_Storage is the fifth value, 5.
  EXPECT_EQ(d.find("DEBUG_W0")->find("DT_GPS")->value(0), mv::Value(65535));
  EXPECT_EQ(d.find("DEBUG_W0")->find("DT_Storage")->value(0), mv::Value(5));
  EXPECT_DOUBLE_EQ(d.find("Battery_Data")->find("Current")->number(0), -1.5);
}

// A trace that gets a whole number and then a real becomes F64 for all its rows, so 7 is stored as
// 7.0.
TEST(QdlLoad, ColumnsWidenWholeNumbersToRealsAndKeepHugeUnsigned) {
  const auto buf = join({
      logformat_encode_uint16('s', 7, 1),
      logformat_encode_float('s', 0.5, 2),
      logformat_encode_uint64('t', 9223372036854775808ULL, 3),
  });
  const Type_Data d = qdl_build_data(buf);
  EXPECT_EQ(d.find("DEBUG_S")->find("Value")->f64(), (std::vector<double>{7.0, 0.5}));
  // 9223372036854775808 is one above the largest int64, and it comes back as a double instead of a
  // negative number.
  EXPECT_EQ(d.find("DEBUG_T")->find("Value")->f64(), (std::vector<double>{9223372036854775808.0}));
}

TEST(QdlLoad, LoadsFilesAndReportsUnreadableOnes) {
  // The process id in the folder name keeps concurrent test runs from sharing a folder.
  const auto dir = std::filesystem::temp_directory_path() / ("mv_qdl_load_" + std::to_string(::getpid()));
  std::filesystem::create_directories(dir);
  const auto path = dir / "LOG01.qdl";
  {
    // The 'S' record at 1100 ms becomes the NumSat trace of GPS_Info1.
    const auto buf = join({logformat_encode_float_x3('A', {1, 2, 3}, 1000), logformat_encode_uint8('S', 9, 1100)});
    // The temporary stream is destroyed at the end of this statement, which closes the file before
    // load_qdl opens it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(buf.data()), static_cast<std::streamsize>(buf.size()));
  }
  std::vector<double> progress;
  // The callback collects every progress fraction that load_qdl reports while reading.
  const Type_Data d = load_qdl(path, [&](double f) { progress.push_back(f); });
  EXPECT_EQ(d.keys(), (std::vector<std::string>{"Accelerometer", "GPS_Info1"}));
  EXPECT_EQ(d.find("GPS_Info1")->find("NumSat")->value(0), mv::Value(9));
  // Progress must be reported at least once, must never go down and must end at exactly 1.0.
  ASSERT_FALSE(progress.empty());
  EXPECT_DOUBLE_EQ(progress.back(), 1.0);
  EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
  // Unlike load_qel, a missing path throws instead of giving an empty data set.
  EXPECT_THROW(load_qdl(dir / "missing.qdl"), QdlFileError);
  EXPECT_THROW(load_qdl(dir), QdlFileError);  // a folder cannot be read as a file
  std::filesystem::remove_all(dir);
}

}  // namespace
