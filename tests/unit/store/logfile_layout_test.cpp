/*
 * Tests the path builders and folder scans of the logfile store. Builders join the root, a date
 * folder and a file name formed from a padded log number or a given string; they touch the disk
 * only when told to create a folder, and names from outside cannot point out of their folder.
 * Scans list the date folders and the log, event and parameter numbers found in them, here over
 * files made with touch.
 */
#include "store/logfile_layout.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "store_fixture.hpp"

namespace mv::store {
namespace {

using Nums = std::vector<std::int64_t>;

TEST_F(StoreRoot, PathBuilders) {
  const std::string d = root + "/2021-07-17";
  EXPECT_EQ(getLogfilefolder("2021-07-17", root), d);
  // Numbers are padded to two digits: 7 gives LOG07, while 123 stays LOG123.
  EXPECT_EQ(getLogfileSubfolderName(7), "LOG07");
  EXPECT_EQ(getLogfileSubfolder("2021-07-17", 123, root), d + "/LOG123");
  // A string log name is used as given, without the LOG prefix.
  EXPECT_EQ(getLogfileSubfolder("2021-07-17", std::string("Trial"), root), d + "/Trial");
  EXPECT_EQ(getLogRAW_Path("2021-07-17", 3, root), d + "/LOG03.qdl");
  EXPECT_EQ(getLogfilepath_Converted("2021-07-17", 3, {}, root), d + "/LOG03.mat");
  EXPECT_EQ(getLogfilepath_Converted("2021-07-17", 3, "can", root), d + "/LOG03_can.mat");
  EXPECT_EQ(getLogfilepath_Converted("2021-07-17", std::string("Trial.mat"), {}, root), d + "/Trial.mat");
  EXPECT_EQ(getLogfilepath("2021-07-17", 3, ".gpx", root), d + "/LOG03.gpx");
  EXPECT_EQ(getLogfilepath_Processed("2021-07-17", 3, "mat", "out", false, root), d + "/LOG03/LOG03_out.mat");
  // A leading dot on the extension is optional: "mat" and ".gpx" both end up with a single dot.
  EXPECT_EQ(getLogfilepath_Processed("2021-07-17", 3, ".gpx", "out", false, root), d + "/LOG03/LOG03_out.gpx");
  // With a string log name the postfix alone names the file, so Trial with run2 gives
  // Trial/run2.mat.
  EXPECT_EQ(getLogfilepath_Processed("2021-07-17", std::string("Trial"), "mat", "run2", false, root),
            d + "/Trial/run2.mat");
  EXPECT_EQ(getEventLogRaw_Path("2021-07-17", 1, root), d + "/EventLog01.qel");
  EXPECT_EQ(getEventLog_Path("2021-07-17", 1, root), d + "/EventLog01.mat");
  EXPECT_EQ(getEventLogOut_Path("2021-07-17", 4, 1, root), d + "/LOG04/EventLog01.mat");
  EXPECT_EQ(getLogfilefolder_content("2021-07-17", root), d + "/content.txt");
  EXPECT_EQ(getFilename_DataLap("2021-07-17", 4, 2, root), d + "/LOG04/LapData2021-07-17_04_02.mat");
  EXPECT_EQ(getDateString_byPath(d + "/LOG03.qdl"), "2021-07-17");
  // Backslashes in the root become forward slashes.
  EXPECT_EQ(getLogfilefolder("2021-07-17", "a\\b"), "a/b/2021-07-17");
  EXPECT_FALSE(std::filesystem::exists(d));  // builders create nothing
  // Only the true flag creates the LOG03 subfolder; none of the calls before it made anything.
  EXPECT_EQ(getLogfilepath_Processed("2021-07-17", 3, "mat", "out", true, root), d + "/LOG03/LOG03_out.mat");
  EXPECT_TRUE(std::filesystem::is_directory(d + "/LOG03"));
}

TEST_F(StoreRoot, NamesFromOutsideNeverLeaveTheirFolder) {
  // Each name throws PathError both as a date and as a subfolder name: dot names, the empty name,
  // and anything holding a slash or backslash.
  for (const char* bad : {"..", ".", "", "../x", "a/b", "a\\b"}) {
    EXPECT_THROW(getLogfilefolder(bad, root), PathError) << bad;
    EXPECT_THROW(getLogfileSubfolder("2021-07-17", std::string(bad), root), PathError) << bad;
  }
  EXPECT_THROW(getLogfilepath_Processed("2021-07-17", 3, "mat", "../../x", false, root), PathError);
  EXPECT_THROW(CreateLogFileSubfolder("2021-07-17", std::string(".."), root), PathError);
}

TEST_F(StoreRoot, Enumeration) {
  touch("2021-07-17/LOG7.qdl");
  touch("2021-07-17/LOG07.qdl");
  touch("2021-07-17/LOG03.TXT");
  touch("2021-07-17/LOG12.mat");
  touch("2021-07-17/LOG03.mat");
  touch("2021-07-17/LOG03_can.mat");
  touch("2021-07-17/LOG05_out.mat");
  touch("2021-07-17/LOG5a.qdl");
  touch("2021-07-17/EventLog02.qel");
  touch("2021-07-17/EventLog1.TXT");
  touch("2021-07-17/EventLog04.mat");
  touch("2021-07-17/LOG09.qdl/inner");  // a folder is never taken for a file
  touch("2021-07-17/LOG03/process_param_2.json");
  touch("2021-07-17/LOG03/process_param_10.json");
  touch("2021-07-17/LOG03/process_param_x.json");
  touch("2021-07-17/LOG03/process_param.json");
  touch("2021-05-09_E1/x");
  touch("2021-05-09-E1/LOG01.qdl");
  touch("2021-06-01");  // a file, not a folder

  auto dates = getAllDatestrings(root);
  std::sort(dates.begin(), dates.end());
  // Only folders whose names pass the date pattern are listed: 2021-05-09-E1 fails it and
  // 2021-06-01 is a file. The scan order is not fixed, so the test sorts.
  EXPECT_EQ(dates, (std::vector<std::string>{"2021-05-09_E1", "2021-07-17"}));
  // LOG7.qdl and LOG07.qdl both count, so 7 appears twice; LOG5a.qdl fails the pattern and the
  // folder LOG09.qdl is skipped.
  EXPECT_EQ(getAllLogRAWNum("2021-07-17", root), (Nums{3, 7, 7}));
  // Only a plain LOGnn.mat counts as converted, so LOG03_can.mat and LOG05_out.mat drop out.
  EXPECT_EQ(getAllLogfileNum("2021-07-17", root), (Nums{3, 12}));
  EXPECT_EQ(getAllEventfileNum("2021-07-17", true, root), (Nums{1, 2}));
  EXPECT_EQ(getAllEventfileNum("2021-07-17", false, root), (Nums{4}));
  // Sub numbers sort as numbers, 2 before 10; process_param_x.json and the base file are not
  // listed.
  EXPECT_EQ(getAllProcessSubParam("2021-07-17", 3, root), (Nums{2, 10}));
  // 7 is the highest raw number; 12 comes only from the converted LOG12.mat and does not count.
  EXPECT_EQ(getLatestLogfileNum("2021-07-17", root), 7);
  EXPECT_EQ(getLatestLogfileNum("2021-05-09_E1", root), std::nullopt);
  EXPECT_TRUE(getAllLogRAWNum("2099-01-01", root).empty());
  EXPECT_TRUE(getAllDatestrings(root + "/missing").empty());

  // Only LOG03.TXT is raw: the raw path still names the .qdl file, which does not exist.
  EXPECT_EQ(getLogRAW_Path("2021-07-17", 3, root), root + "/2021-07-17/LOG03.qdl");
  EXPECT_TRUE(Logfile_exists("2021-07-17", 3, false, false, root));  // converted exists
  EXPECT_FALSE(Logfile_exists("2021-07-17", 3, true, false, root));  // no LOG03.qdl
  EXPECT_TRUE(Logfile_exists("2021-07-17", 7, true, false, root));
  EXPECT_FALSE(Logfile_exists("2021-07-17", 7, false, true, root));  // no LOG07.mat
  EXPECT_FALSE(Logfile_exists("2021-07-17", 99, false, false, root));
}

}  // namespace
}  // namespace mv::store
