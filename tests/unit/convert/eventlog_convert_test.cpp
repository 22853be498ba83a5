// Event-log conversion, lookup of the logs an event log covers, and cutting per log.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "convert/eventlog_convert.hpp"
#include "convert/eventlog_extract.hpp"
#include "convert/eventlog_lookup.hpp"
#include "data/type_data.hpp"
#include "store/datafile.hpp"
#include "store/logfile_layout.hpp"
#include "unit/data/log_capture.hpp"

using namespace mv;
using namespace mv::convert;
namespace fs = std::filesystem;

namespace {

// Builds a per-process temporary root with a day folder named by date, the layout the date-based
// calls look up under a root. The destructor removes the whole root, so each test starts empty
// even though all of them use the same path.
struct Day {
  fs::path root = fs::temp_directory_path() / ("mv_evl_" + std::to_string(::getpid()));
  fs::path folder = root / "2024-05-01";
  Day() { fs::create_directories(folder); }
  ~Day() { fs::remove_all(root); }
  // Written in binary mode so the line endings reach the file exactly as given.
  void write(const std::string& name, const std::string& text) {
    std::ofstream(folder / name, std::ios::binary) << text;
  }
};

TEST(EventLogLookup, LogNumbersInLines) {
  // Numbers are read from "LOG" followed by digits, with leading zeros dropped, and one line can
  // hold several. The "file.dlog.name" line yields nothing even though it names LOG07.qdl, and
  // "LOG" without digits yields nothing.
  EXPECT_EQ(eventlog_line_lognums("[5000] storage.logfile.new: LOG07.qdl"), std::vector<std::int64_t>{7});
  EXPECT_EQ(eventlog_line_lognums("[5] New Logfile Started LOG3.TXT and LOG12_qdl"),
            (std::vector<std::int64_t>{3, 12}));
  EXPECT_EQ(eventlog_line_lognums("[5] storage.dlog: new LOG123.qdl"), std::vector<std::int64_t>{123});
  EXPECT_TRUE(eventlog_line_lognums("[5] file.dlog.name: LOG07.qdl").empty());
  EXPECT_TRUE(eventlog_line_lognums("[5] storage.logfile.new: LOG.qdl").empty());
}

TEST(EventLogLookup, WhichEventLogsCoverWhichLogs) {
  Day day;
  day.write(
      "EventLog01.qel",
      "[100] storage.logfile.new: LOG01.qdl\nstorage.logfile.new: LOG09.qdl\n[200] storage.logfile.new: LOG02.qdl\n");
  day.write("EventLog02.TXT", "[100] New Logfile Started: LOG03.TXT\n");
  const std::string f = day.folder.string();
  // The unstamped middle line, which names LOG09, is skipped, so only logs 1 and 2 are found.
  EXPECT_EQ(getAllLogfileNum_inEventLog(1, f), (std::vector<std::int64_t>{1, 2}));  // line without stamp ignored
  // A ".TXT" event log is found by its number just like a ".qel" one.
  EXPECT_EQ(getAllLogfileNum_inEventLog(2, f), (std::vector<std::int64_t>{3}));
  EXPECT_EQ(getEventLogNum_byLognum({3}, f), (std::vector<std::int64_t>{2}));
  EXPECT_EQ(getEventLogNum_byLognum({1, 3}, f), (std::vector<std::int64_t>{2, 1}));
  // Log 9 appears only on the unstamped line, so no event log covers it.
  EXPECT_TRUE(getEventLogNum_byLognum({9}, f).empty());
  OutputCapture cap;
  // A missing event log gives an empty result and an error line in the log.
  EXPECT_TRUE(getAllLogfileNum_inEventLog(5, f).empty());
  cap.finish();
  EXPECT_NE(cap.log.find("ERROR: Could not find"), std::string::npos);
  const auto lines = LoadEventLogRawLines(1, f);
  ASSERT_EQ(lines.size(), 2u);
  // Stamps in milliseconds become seconds (200 → 0.2), and the text after the stamp is kept
  // without the bracket.
  EXPECT_DOUBLE_EQ(lines[1].first, 0.2);
  EXPECT_EQ(lines[1].second, "storage.logfile.new: LOG02.qdl");
}

TEST(EventLogConvert, ByPathByDateAndCutPerLog) {
  Day day;
  day.write("EventLog01.qel",
            "[1000] cfg.name: Car\n[1500] storage.logfile.new: LOG01.qdl\n[2000] bat.volt: 3.9\n"
            "[4000] bat.volt: 3.8\n[9000] bat.volt: 3.7\n[9500] lap.time: 80.5\n");
  const std::string raw = (day.folder / "EventLog01.qel").string();
  const std::string out = (day.folder / "EventLog01.mat").string();
  ASSERT_TRUE(ConvertEventLog_byPath(raw));
  // The first call wrote EventLog01.mat beside the raw file; with override off, the existing
  // output makes the second call refuse.
  EXPECT_FALSE(ConvertEventLog_byPath(raw, false));  // exists, no override
  data::Type_Data ev = store::load_mat(out);
  std::vector<std::string> names;
  for (const auto& [n, g] : ev) names.push_back(n);
  // One group for each event key, in alphabetical order.
  EXPECT_EQ(names, (std::vector<std::string>{"bat.volt", "cfg.name", "lap.time", "storage.logfile.new"}));
  fs::remove(out);
  // EventLog02 does not exist yet, so "latest" selects event log 1, and the conversion rebuilds
  // the removed mat.
  EXPECT_TRUE(ConvertEventLog_byDateNum("2024-05-01", EventNums::latest(), day.root.string()));
  EXPECT_TRUE(fs::exists(out));
  day.write("EventLog02.qel", "no events\n");
  // A file without stamped event lines fails to convert.
  EXPECT_FALSE(ConvertEventLog_byDateNum("2024-05-01", EventNums{{{2}}}, day.root.string()));

  // A converted log spanning 1.8 s .. 5 s gets the events of that span.
  data::Type_Data log;
  // The log spans 1.8 s to 5.0 s, so of the bat.volt events at 2, 4 and 9 s only 2 and 4 fall
  // inside, and lap.time at 9.5 s falls outside.
  log["GPS"].set("Time", data::Type_Trace{std::vector<double>{1.8, 3.0, 5.0}});
  log["GPS"].set("Speed", data::Type_Trace{std::vector<double>{1, 2, 3}});
  store::store_mat(log, store::getLogfilepath_Converted("2024-05-01", std::int64_t{1}, {}, day.root.string()));
  ASSERT_TRUE(ExtractEventlog_forLog("2024-05-01", {1}, std::nullopt, day.root.string()));
  const data::Type_Data cut =
      store::load_mat(store::getEventLogOut_Path("2024-05-01", std::int64_t{1}, 1, day.root.string()));
  ASSERT_TRUE(cut.contains("bat.volt"));
  EXPECT_EQ(cut.find("bat.volt")->find("Time")->to_doubles(), (std::vector<double>{2.0, 4.0}));
  EXPECT_FALSE(cut.contains("lap.time"));
  OutputCapture cap;
  // No event log names log 4, so extraction fails with an error line.
  EXPECT_FALSE(ExtractEventlog_forLog("2024-05-01", {4}, std::nullopt, day.root.string()));
  cap.finish();
  EXPECT_NE(cap.log.find("ExtractEventlog_forLog: Error Eventlog not found"), std::string::npos);
}

// "COM" text files and "output_" logs are converted, while notes.txt is not. SYS1.log is a
// candidate, but its existing 4-byte "keep" mat must survive.
TEST(EventLogConvert, SerialLogsOfAFolder) {
  Day day;
  day.write("COM3.txt", "[10] a: 1\n");
  day.write("output_1.log", "[10] b: 2\n");
  day.write("notes.txt", "[10] c: 3\n");
  day.write("SYS1.log", "[10] d: 4\n");
  day.write("SYS1.mat", "keep");
  OutputCapture cap;
  ConvertCOMLog_Path(day.folder.string());
  cap.finish();
  EXPECT_TRUE(fs::exists(day.folder / "COM3.mat"));
  EXPECT_TRUE(fs::exists(day.folder / "output_1.mat"));
  EXPECT_FALSE(fs::exists(day.folder / "notes.mat"));
  EXPECT_EQ(fs::file_size(day.folder / "SYS1.mat"), 4u);  // kept without override
  EXPECT_NE(cap.out.find("Starting with"), std::string::npos);
}

}  // namespace
