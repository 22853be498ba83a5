// LogFile and LogFileManager on temporary logfiles roots: file locations and states, info
// records, the repair of old group names on load, shared event logs on delete and move,
// imports that never replace files, logger storage listings and date-folder operations.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <fstream>

#include <fmt/format.h>

#include "core/json.hpp"
#include "logfiles/logfile.hpp"
#include "logfiles/logfile_manager.hpp"
#include "samplegen.hpp"
#include "store/datafile.hpp"
#include "store/file_help.hpp"

namespace mv::logfiles {
namespace {

namespace fs = std::filesystem;
using data::Type_Data;
using data::Type_Group;
using data::Type_Trace;

// Each test gets base = temp/mv_logfiles_<pid>_<test>. Its root subfolder is the logfiles root,
// and the sd and dbc folders sit beside it outside that root.
class LogfilesRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    base = fs::temp_directory_path() / fmt::format("mv_logfiles_{}_{}", ::getpid(), info->name());
    fs::remove_all(base);
    fs::create_directories(base / "root");
    root = (base / "root").string();
  }
  void TearDown() override { fs::remove_all(base); }

  // Returns the date folder under root; the default date is the one most tests use.
  fs::path day(const std::string& date = "2024-06-01") { return fs::path(root) / date; }
  // Parent folders are created first, and the default content "x" is enough for tests that only
  // need the file to exist.
  void write(const fs::path& p, const std::string& content = "x") {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << content;
  }
  // A log's process parameters naming its event log.
  void set_eventnum(const std::string& date, int lognum, int eventnum) {
    // Lognum 3 gives folder LOG03; its process_param.json {"eventnum": n} is the link the manager
    // follows to EventLog<n> files.
    fs::create_directories(day(date) / fmt::format("LOG{:02}", lognum));
    json_store_file(day(date) / fmt::format("LOG{:02}", lognum) / "process_param.json",
                    Value(Dict{{"eventnum", eventnum}}));
  }
  // Sorted because directory_iterator order is unspecified, which lets the tests compare against
  // fixed lists.
  std::vector<std::string> names(const fs::path& folder) {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(folder)) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }

  fs::path base;
  std::string root;
};

// Two GPS samples 100 s apart on day 5, month 3 of the given year; the second sample's hour of 27
// is deliberately impossible.
Type_Data gps_log(double year) {
  Type_Data d;
  Type_Group& date = d["GPS_Date"];
  date.set("Time", Type_Trace(std::vector<double>{0, 100}));
  date.set("Day", Type_Trace(std::vector<double>{5, 5}));
  date.set("Month", Type_Trace(std::vector<double>{3, 3}));
  date.set("Year", Type_Trace(std::vector<double>{year, year}));
  Type_Group& time = d["GPS_Time"];
  time.set("Time", Type_Trace(std::vector<double>{0, 100}));
  time.set("Hour", Type_Trace(std::vector<double>{9, 27}));
  time.set("Minutes", Type_Trace(std::vector<double>{30, 5}));
  time.set("Seconds", Type_Trace(std::vector<double>{1.25, 7}));
  return d;
}

TEST_F(LogfilesRoot, FileFormsAndStatesFollowTheFilesPresent) {
  write(day() / "LOG03.TXT");
  store::store_mat(gps_log(23), (day() / "LOG03.mat").string());
  fs::create_directories(day() / "LOG04");
  store::store_mat(gps_log(23), (day() / "LOG04" / "LOG04_out.mat").string());
  write(day() / "LOG07.qdl", std::string(1234, 'q'));

  LogFileManager manager(root);
  // LOG07.qdl counts as a raw form on its own, next to LOG03.TXT with its .mat.
  EXPECT_EQ(manager.getAllLogfiles_byDatestring("2024-06-01"), (LogNums{3, 7}));  // 4 has neither raw nor .mat

  LogFile log3("2024-06-01", 3, std::nullopt, root);
  EXPECT_EQ(fs::path(log3.getFilepathRAW()).filename(), "LOG03.TXT");
  EXPECT_EQ(log3.getFilepathEventRaw(), "");  // no event-log number known

  LogFile log4("2024-06-01", 4, std::nullopt, root);
  // exits() is true with only processed output present, although the date listing above leaves log
  // 4 out.
  EXPECT_TRUE(log4.exits());
  const Dict info4 = log4.get_info();
  EXPECT_FALSE(info4.at("is_converted").as_bool());
  EXPECT_TRUE(info4.at("is_processed").as_bool());
  // Size counts the raw file, and log 4 has none, so it is 0.
  EXPECT_EQ(info4.at("size").as_int(), 0);
  EXPECT_EQ(info4.at("duration_string").as_string(), "00:00:00");

  LogFile log7("2024-06-01", 7, std::nullopt, root);
  const Dict info7 = log7.get_info();
  // The raw .qdl size in bytes is reported as it is.
  EXPECT_EQ(info7.at("size").as_int(), 1234);
  EXPECT_FALSE(info7.at("is_converted").as_bool());
  EXPECT_TRUE(info7.at("device_name").is_string());  // no event log held: empty text
  EXPECT_TRUE(info7.at("timestamp_start").is_null());

  EXPECT_FALSE(LogFile("2024-06-01", 9, std::nullopt, root).exits());
  // An unknown number gives nullptr instead of throwing.
  EXPECT_EQ(manager.getLogfile("2024-06-01", 9), nullptr);
}

TEST_F(LogfilesRoot, DateAndTimesComeFromTheGpsGroups) {
  fs::create_directories(day());
  store::store_mat(gps_log(23), (day() / "LOG01.mat").string());
  LogFile log("2024-06-01", 1, std::nullopt, root);
  const Dict info = log.get_info();
  // The date is day.month.year of the first sample, and the year 23 is written as 2023.
  EXPECT_EQ(info.at("date").as_string(), "05.03.2023");
  EXPECT_EQ(info.at("time_start").as_string(), "09:30:01");
  // Duration is the time span 0 to 100 s; 100 s is written as 00:01:40.
  EXPECT_EQ(info.at("time_end").as_string(), "27:05:07");  // not a clock check, just the fields
  EXPECT_EQ(info.at("duration").as_double(), 100.0);
  EXPECT_EQ(info.at("duration_string").as_string(), "00:01:40");
  // 2023-03-05 09:30:01.25 UTC; the last sample has hour 27, an impossible time: null.
  EXPECT_EQ(info.at("timestamp_start").as_int(), 1678008601250);
  EXPECT_TRUE(info.at("timestamp_end").is_null());

  store::store_mat(gps_log(2023), (day() / "LOG02.mat").string());
  LogFile log2("2024-06-01", 2, std::nullopt, root);
  log2.load_data();
  // Year 2023 gives the same timestamp as year 23 did above, so both year forms end up on the same
  // date.
  EXPECT_EQ(log2.get_timestamp_start_end().first.as_int(), 1678008601250);  // four-digit year as is
  EXPECT_EQ(log2.get_date().as_string(), "05.03.2023");

  // Fractional seconds are cut off (59.99 becomes 00:00:59), and hours are neither wrapped at 24
  // nor limited to two digits.
  for (const auto& [seconds, text] : std::vector<std::pair<double, std::string>>{
           {0, "00:00:00"}, {59.99, "00:00:59"}, {3600, "01:00:00"}, {90061, "25:01:01"}, {360000, "100:00:00"}})
    EXPECT_EQ(duration_string(seconds), text) << seconds;
}

TEST_F(LogfilesRoot, LoadingRepairsOldGroupNamesAndProcessingDoesToo) {
  Type_Data old;
  Type_Group& g = old["Gyroskop"];
  g.set("Time", Type_Trace(std::vector<double>{0, 1, 2}));
  g.set("x", Type_Trace(std::vector<double>{1, 2, 3}));
  fs::create_directories(day());
  store::store_mat(old, (day() / "LOG01.mat").string());

  LogFile log("2024-06-01", 1, std::nullopt, root);
  // Loading renames the old group "Gyroskop" to "Gyroscope" in the held data.
  ASSERT_TRUE(log.load_data());
  EXPECT_TRUE(log.data()->contains("Gyroscope"));
  EXPECT_FALSE(log.data()->contains("Gyroskop"));

  std::vector<std::pair<double, std::string>> progress;
  // The callback receives the fraction of steps done before each step, so two steps report 0.0 and
  // 0.5.
  const DataPtr out = log.process(processing::StepList{"Process_Misc", "Process_Cleanup"}, {},
                                  [&](double f, const std::string& s) { progress.emplace_back(f, s); });
  ASSERT_NE(out, nullptr);
  EXPECT_TRUE(out->contains("Gyroscope"));
  // The renamed group also reaches the output file on disk, not just the returned data.
  EXPECT_TRUE(store::load_mat(log.getFilepathOut()).contains("Gyroscope"));
  EXPECT_EQ(progress, (std::vector<std::pair<double, std::string>>{{0.0, "Process_Misc"}, {0.5, "Process_Cleanup"}}));
  // Processing writes a process log and the parameters into the log's own folder.
  EXPECT_TRUE(fs::exists(day() / "LOG01" / "Process_Log.json"));
  EXPECT_TRUE(fs::exists(day() / "LOG01" / "process_param.json"));
  // The held data sets are not refreshed by processing.
  EXPECT_EQ(log.data_out(), nullptr);
}

TEST_F(LogfilesRoot, DamagedFilesGiveNothingInsteadOfAnError) {
  write(day() / "LOG01.mat", "MATLAB 5.0 but not really");
  // Truncated JSON, together with the fake .mat above, makes every reader fail.
  write(day() / "LOG01" / "process_param.json", "[1, 2");
  LogFile log("2024-06-01", 1, std::nullopt, root);
  EXPECT_FALSE(log.load_data());
  EXPECT_EQ(log.process(), nullptr);
  EXPECT_FALSE(log.getLogData().has_value());
  // get_info must still build a record from damaged files without throwing.
  EXPECT_NO_THROW(log.get_info());
}

TEST_F(LogfilesRoot, SharedEventLogStaysUntilItsLastLogIsDeleted) {
  for (int n : {2, 3}) {
    write(day() / fmt::format("LOG{:02}.qdl", n));
    set_eventnum("2024-06-01", n, 1);
  }
  write(day() / "EventLog01.qel");
  write(day() / "EventLog01.mat");
  LogFileManager manager(root);

  EXPECT_TRUE(manager.deleteLogfile("2024-06-01", 2));
  // Log 2's raw file and folder are gone, but both EventLog01 files stay because log 3's
  // parameters still name event log 1.
  EXPECT_EQ(names(day()), (std::vector<std::string>{"EventLog01.mat", "EventLog01.qel", "LOG03", "LOG03.qdl"}));
  EXPECT_TRUE(manager.deleteLogfile("2024-06-01", 3));
  // Deleting the last log that names event log 1 removes both EventLog01 files and the LOG03
  // folder as well.
  EXPECT_TRUE(names(day()).empty());
  // Deleting again finds nothing and returns false.
  EXPECT_FALSE(manager.deleteLogfile("2024-06-01", 3));
}

TEST_F(LogfilesRoot, EventLogThatStartedAnotherLogCountsAsSharedBeforeProcessing) {
  // Log 3 was never processed, so only the event log itself says that it recorded log 3.
  write(day() / "LOG02.qdl");
  write(day() / "LOG03.qdl");
  set_eventnum("2024-06-01", 2, 1);
  // The "storage.logfile.new" lines are what mark LOG03 as recorded by this event log, since log 3
  // has no parameters file.
  write(day() / "EventLog01.qel", "[1000] storage.logfile.new: LOG02.qdl\n[2000] storage.logfile.new: LOG03.qdl\n");
  LogFileManager manager(root);
  EXPECT_TRUE(manager.deleteLogfile("2024-06-01", 2));
  EXPECT_TRUE(fs::exists(day() / "EventLog01.qel"));
}

TEST_F(LogfilesRoot, MoveCopiesSharedEventLogsAndNeverReplacesAnotherLog) {
  for (int n : {2, 3}) {
    write(day() / fmt::format("LOG{:02}.qdl", n), fmt::format("raw {}", n));
    set_eventnum("2024-06-01", n, 1);
  }
  write(day() / "LOG02_can.qel", "can");
  write(day() / "EventLog01.qel", "events");
  fs::create_directories(day("2024-06-02"));
  write(day("2024-06-03") / "LOG02.mat", "another day's log 2");
  write(day("2024-06-04") / "EventLog01.qel", "another day's events");
  LogFileManager manager(root);

  EXPECT_FALSE(manager.moveLogfile("2024-06-01", 2, "2024-06-09"));  // no such folder
  EXPECT_FALSE(manager.moveLogfile("2024-06-01", 2, "2024-06-03"));  // log 2 exists there
  EXPECT_FALSE(manager.moveLogfile("2024-06-01", 2, "2024-06-04"));  // another EventLog01 there
  EXPECT_EQ(names(day("2024-06-04")), (std::vector<std::string>{"EventLog01.qel"}));
  // The six entries are LOG02.qdl, LOG03.qdl, the LOG02 and LOG03 folders, LOG02_can.qel and
  // EventLog01.qel.
  EXPECT_EQ(names(day()).size(), 6u);  // nothing moved by the refusals

  EXPECT_TRUE(manager.moveLogfile("2024-06-01", 2, "2024-06-02"));
  // The log's extra LOG02_can.qel file and a copy of the shared event log move with it.
  EXPECT_EQ(names(day("2024-06-02")),
            (std::vector<std::string>{"EventLog01.qel", "LOG02", "LOG02.qdl", "LOG02_can.qel"}));
  EXPECT_TRUE(fs::exists(day() / "EventLog01.qel"));  // still recorded by log 3
  // The last log of the event log takes it along; the identical copy at the target is fine.
  EXPECT_TRUE(manager.moveLogfile("2024-06-01", 3, "2024-06-02"));
  EXPECT_TRUE(names(day()).empty());
  // The content is unchanged after the second move onto the identical copy.
  EXPECT_EQ(store::load_txt((day("2024-06-02") / "EventLog01.qel").string()), "events");
  EXPECT_EQ(manager.getAllLogfiles_byDatestring("2024-06-02"), (LogNums{2, 3}));
}

TEST_F(LogfilesRoot, ImportCopiesLogsWithTheirEventLogsAndNeverReplaces) {
  const fs::path sd = base / "sd";
  write(sd / "LOG04.qdl", std::string(200000, 'a'));  // several 64 KiB chunks
  write(sd / "LOG05.qdl", "new log 5");
  write(sd / "LOG06.TXT", "old format");
  write(sd / "EventLog02.qel", "[1000] storage.logfile.new: LOG04.qdl\n[1500] storage.logfile.new: LOG06.TXT\n");
  write(day() / "LOG05.qdl", "existing log 5");
  LogFileManager manager(root);

  std::vector<std::pair<double, std::string>> progress;
  // Log 8 is not on the card, and log 5 already exists at the target, so only 4 and 6 are copied.
  // EventLog02 comes along because it records both.
  const ImportResult r = manager.ImportLogfile(sd.string(), {4, 5, 6, 8}, "2024-06-01",
                                               [&](double f, const std::string& t) { progress.emplace_back(f, t); });
  EXPECT_EQ(r.lognums, (LogNums{4, 6}));
  EXPECT_EQ(r.eventnums, (LogNums{2}));
  EXPECT_EQ(store::load_txt((day() / "LOG05.qdl").string()), "existing log 5");
  EXPECT_EQ(names(day()), (std::vector<std::string>{"EventLog02.qel", "LOG04.qdl", "LOG05.qdl", "LOG06.TXT"}));
  EXPECT_EQ(fs::file_size(day() / "LOG04.qdl"), 200000u);
  ASSERT_GE(progress.size(), 6u);
  EXPECT_EQ(progress.front(), (std::pair<double, std::string>{0.0, "Log4"}));
  // Progress labels read "Log<n>" for logs and "Eventlog<n>" for event logs, and the event log
  // comes last.
  EXPECT_EQ(progress.back().second, "Eventlog2");
  // getAllLogfiles maps each date folder to its log numbers.
  EXPECT_EQ(manager.getAllLogfiles(false).at("2024-06-01"), (LogNums{4, 5, 6}));

  // Importing again copies nothing.
  const ImportResult again = manager.ImportLogfile(sd.string(), {4, 5, 6}, "2024-06-01");
  EXPECT_TRUE(again.lognums.empty());
  EXPECT_TRUE(again.eventnums.empty());
  // A date that climbs out of the root is rejected with invalid_argument.
  EXPECT_THROW(manager.ImportLogfile(sd.string(), {4}, "../outside"), std::invalid_argument);
}

TEST_F(LogfilesRoot, LoggerStorageListsRawLogsWithClockTimes) {
  const fs::path sd = base / "sd";
  write(sd / "LOG01.qdl", "12345");
  write(sd / "LOG02.TXT", "1");
  write(sd / "EventLog01.qel", "events");
  const auto set_mtime = [](const fs::path& p, std::int64_t t) {
    // Both the access time and the modification time are set to t.
    const struct timespec times[2] = {{t, 0}, {t, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, p.c_str(), times, 0), 0);
  };
  set_mtime(sd / "LOG01.qdl", 1700000000);  // 2023-11-14
  set_mtime(sd / "LOG02.TXT", 1500000000);  // 2017: a logger without a clock
  const SdListing l = LogFileManager(root).getAllLogfilesSD(sd.string());
  EXPECT_EQ(l.path, sd.string());
  ASSERT_EQ(l.logs.size(), 2u);
  // Logs are keyed by their number, and size is the byte count of the raw file.
  EXPECT_EQ(l.logs.at(1).at("size").as_int(), 5);
  EXPECT_EQ(l.logs.at(1).at("timestamp_modified").as_int(), sd_timestamp(1700000000).as_int());
  EXPECT_TRUE(l.logs.at(2).at("timestamp_modified").is_null());
  // These two calls fix the cutoff: 1514764800 + 86400 still gives null, and one second later
  // gives a number; 1500000000 lies below it, so log 2 gets null.
  EXPECT_TRUE(sd_timestamp(1514764800 + 86400).is_null());
  EXPECT_FALSE(sd_timestamp(1514764800 + 86401).is_null());
}

TEST_F(LogfilesRoot, DateFoldersAndNotes) {
  LogFileManager manager(root);
  // "June" is refused, while a date with a suffix is accepted; a second create of the same name
  // fails.
  EXPECT_FALSE(manager.createDatestring("June"));
  EXPECT_TRUE(manager.createDatestring("2024-06-01_track"));
  EXPECT_FALSE(manager.createDatestring("2024-06-01_track"));
  EXPECT_TRUE(manager.createDatestring("2024-06-02"));
  EXPECT_FALSE(manager.renameDatestring("2024-06-01_track", "2024-06-02"));  // exists
  EXPECT_FALSE(manager.renameDatestring("2024-06-01_track", "notes"));       // would vanish from the lists
  EXPECT_TRUE(manager.renameDatestring("2024-06-01_track", "2024-06-03"));
  // After the rename there are two date folders, 2024-06-02 and 2024-06-03.
  EXPECT_EQ(manager.getAllLogfiles(false).size(), 2u);

  manager.setContentInfo("a day at the track", "2024-06-03");
  // The stored note gets a trailing newline, and a folder without a note reads back as "".
  EXPECT_EQ(manager.getContentInfo("2024-06-03"), "a day at the track\n");
  EXPECT_EQ(manager.getContentInfo("2024-06-02"), "");
  EXPECT_THROW(manager.setContentInfo("x", "2024-06-03", 4), std::runtime_error);  // no sub folder
  // Deleting a date folder succeeds once; after that it is gone from hasDatestring as well.
  EXPECT_TRUE(manager.deleteDatestring("2024-06-03"));
  EXPECT_FALSE(manager.deleteDatestring("2024-06-03"));
  EXPECT_FALSE(manager.hasDatestring("2024-06-03"));
}

// A generated day through the whole life of a log: convert, cut the event log, process,
// describe and read back, with the event log's device name in the info record.
TEST_F(LogfilesRoot, GeneratedLogConvertsProcessesAndDescribesItself) {
  samplegen::Options o;
  o.out = root;
  o.logs = 2;
  o.minutes = 1;
  o.seed = 5;
  o.dbc_dir = base / "dbc";
  samplegen::generate_day(o);

  LogFileManager manager(root);
  std::vector<double> fractions;
  // Log 9 was not generated, so only 1 and 2 are converted; the reported fractions must never fall
  // and must end at 1.0 or below.
  EXPECT_EQ(manager.ConvertLogfile(o.date, {1, 2, 9}, [&](double f, const std::string&) { fractions.push_back(f); }),
            (LogNums{1, 2}));
  ASSERT_FALSE(fractions.empty());
  EXPECT_TRUE(std::is_sorted(fractions.begin(), fractions.end()));
  EXPECT_LE(fractions.back(), 1.0);
  EXPECT_EQ(manager.ProcessLogfile(o.date, {1}), (LogNums{1}));

  LogFile log(o.date, 1, std::nullopt, root);
  const auto eventnum = log.getEventLognum();
  ASSERT_TRUE(eventnum.has_value());
  EXPECT_TRUE(fs::exists(log.getFilepathEventOut()));
  const Dict info = log.get_info();
  EXPECT_TRUE(info.at("is_converted").as_bool());
  EXPECT_TRUE(info.at("is_processed").as_bool());
  EXPECT_NEAR(info.at("duration").as_double(), 60.0, 2.0);
  EXPECT_FALSE(info.at("device_name").is_null());
  EXPECT_FALSE(info.at("process_param").as_dict().contains("path_mat"));  // no path entries

  log.load_data_out();
  const auto [ts_start, ts_end] = log.get_timestamp_start_end();
  ASSERT_TRUE(ts_start.is_number());
  EXPECT_NEAR(ts_end.as_double() - ts_start.as_double(), 60.0, 2.0);  // UNIX seconds of the processed set

  const auto joined = log.getLogData(true, true);
  ASSERT_TRUE(joined.has_value());
  // The joined data set is named "<date> #<lognum>".
  EXPECT_EQ(joined->getName(), o.date + " #1");
  const auto shared = log.getLogData(true);
  EXPECT_EQ(shared->getData().get(), log.data_out().get());  // no copy without deep_copy
  // With both flags false, the data set has no TimeStamp group.
  EXPECT_FALSE(log.getLogData(false, false).value().hasGroup("TimeStamp"));
}

}  // namespace
}  // namespace mv::logfiles
