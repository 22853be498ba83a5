/*
 * Tests the pure naming rules of the store: which date folder names are valid, which file names
 * count as raw or converted data logs and event logs and what number each carries, and the format
 * strings that build names.
 */
#include "store/logfile_names.hpp"

#include <gtest/gtest.h>

#include <fmt/format.h>

namespace mv::store {
namespace {

TEST(LogfileNames, DateStrings) {
  // The digits are not checked as a calendar date, so month 13 passes, and an empty suffix after
  // the underscore is allowed.
  for (const char* ok : {"2021-07-17", "2020-3-5", "2023-04-21_track1", "2020-13-45", "2021-05-09_E1", "1-2-3_"})
    EXPECT_TRUE(isValidDatestring(ok)) << ok;
  for (const char* bad :
       {"2021-07", "2021-07-17-b", "2021-07-x", "2021-07-17/x", "2021-07-17\\x", "2021-05-09-E1", "2021-07-17_a-b", "",
        "--", "a-07-17", "2021--17", "2021-07-_x", "2021-07-17 ", "../2021-07-17", "x2021-07-17"})
    EXPECT_FALSE(isValidDatestring(bad)) << bad;
  EXPECT_TRUE(isValidDatestring(getDateString()));
  // Today's date comes out zero-padded to ten characters.
  EXPECT_EQ(getDateString().size(), 10u);
}

TEST(LogfileNames, Recognition) {
  struct Case {
    const char* name;
    bool raw, conv, ev_raw, ev_conv;
    std::optional<long long> lognum, evnum;
  };
  // Raw takes .qdl or .TXT, converted only .mat with no postfix; prefix and extension are
  // case-sensitive, the number may be unpadded, and a number too large for long long makes the
  // name unrecognized everywhere.
  const Case cases[] = {
      {"LOG07.qdl", true, false, false, false, 7, std::nullopt},
      {"LOG7.qdl", true, false, false, false, 7, std::nullopt},
      {"LOG123.TXT", true, false, false, false, 123, std::nullopt},
      {"LOG05.mat", false, true, false, false, 5, std::nullopt},
      {"LOG05_can.mat", false, false, false, false, std::nullopt, std::nullopt},
      {"LOG05_out.mat", false, false, false, false, std::nullopt, std::nullopt},
      {"LOG5a.qdl", false, false, false, false, std::nullopt, std::nullopt},
      {"LOG.qdl", false, false, false, false, std::nullopt, std::nullopt},
      {"log05.qdl", false, false, false, false, std::nullopt, std::nullopt},
      {"LOG05.QDL", false, false, false, false, std::nullopt, std::nullopt},
      {"LOG-5.qdl", false, false, false, false, std::nullopt, std::nullopt},
      {"EventLog03.qel", false, false, true, false, std::nullopt, 3},
      {"EventLog3.TXT", false, false, true, false, std::nullopt, 3},
      {"EventLog03.mat", false, false, false, true, std::nullopt, 3},
      {"EventLog03_x.qel", false, false, false, false, std::nullopt, std::nullopt},
      {"LOG99999999999999999999999.qdl", false, false, false, false, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(isDataLogfileRAW(c.name), c.raw);
    EXPECT_EQ(isDataLogfile(c.name), c.conv);
    EXPECT_EQ(isEventlogfileRAW(c.name), c.ev_raw);
    EXPECT_EQ(isEventLogfile(c.name), c.ev_conv);
    // A log number comes only from names recognized as raw or converted, so LOG05_can.mat yields
    // none.
    EXPECT_EQ(getLogfileNum(c.name), c.lognum);
    EXPECT_EQ(getEventfileNum(c.name), c.evnum);
  }
}

TEST(LogfileNames, Formats) {
  EXPECT_EQ(fmt::format(fmt::runtime(FILEFORMAT_LOGFILE_RAW), 7), "LOG07.qdl");
  // Two digits is a minimum width, not a cut: 123 prints in full.
  EXPECT_EQ(fmt::format(fmt::runtime(FILEFORMAT_LOGFILE_RAW), 123), "LOG123.qdl");
  EXPECT_EQ(fmt::format(fmt::runtime(FILEFORMAT_DATA_LAPDATA_POSTFIX), "X", 3, 12, "_a"), "LapDataX_Log03_Lap12_a.mat");
  EXPECT_EQ(fmt::format(fmt::runtime(FILEFORMAT_COMLOG_RAW), 4), "COM04.qel");
  EXPECT_EQ(fmt::format(fmt::runtime(FILEFORMAT_LOGFILE_POSTFIX_EXT), 2, "out", "gpx"), "LOG02_out.gpx");
}

}  // namespace
}  // namespace mv::store
