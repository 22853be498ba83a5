/*
 * Tests the .mat store in the StoreRoot fixture's temporary root. StoreData_toPath is checked for
 * group sorting, long-name shortening and folder creation; StoreData and LoadData for building
 * paths from a date, a log number or name and a postfix. The notes file, and the walk that repairs
 * old group names across all logs, are covered too. Each test writes with one call and reads back
 * with load_mat or a Load function, so both halves are checked together.
 */
#include "store/datafile.hpp"

#include <gtest/gtest.h>

#include "store/logdata_fix.hpp"
#include "store/notes.hpp"
#include "store_fixture.hpp"

namespace mv::store {
namespace {

using data::Type_Data;
using data::Type_Trace;
using Names = std::vector<std::string>;

// postfix and into_subfolder decide the file path; for example, date 2021-07-17, log 3, postfix
// "out" and subfolder on give LOG03/LOG03_out.mat.
StoreDataOptions opts(const std::string& root, const std::string& postfix = "", bool sub = true) {
  StoreDataOptions o;
  o.postfix = postfix;
  o.into_subfolder = sub;
  o.path_logfiles = root;
  return o;
}

Type_Trace nums(std::vector<double> v) { return Type_Trace(std::move(v)); }

TEST_F(StoreRoot, StoreDataToPathSortsAndShortens) {
  Type_Data d;
  auto& g = d["Z"];
  g.set("b", nums({1}));
  // The 40-character name is expected to be written under the 30-character name, replacing the
  // entry already there: its value 4 survives and 9 is lost.
  g.set(std::string(40, 'L'), nums({4}));
  g.set("Progress", nums({2}));
  g.set("Time", nums({0}));
  g.set(std::string(30, 'L'), nums({9}));  // replaced by the shortened long name
  d["A"].set("x", nums({1}));
  d["GPS_Speed"].set("v", nums({1}));

  StoreToPathOptions opt;
  opt.folder = root + "/new/deeper";
  opt.make_folder = true;
  StoreData_toPath(d, "f", opt);
  Type_Data r = load_mat(root + "/new/deeper/f");
  // Group order stays as inserted; inside Z, Time and Progress come first and the other channels
  // follow.
  EXPECT_EQ(r.keys(), (Names{"Z", "A", "GPS_Speed"}));
  EXPECT_EQ(r.find("Z")->keys(), (Names{"Time", "Progress", "b", std::string(30, 'L')}));
  EXPECT_EQ(r.find("Z")->find(std::string(30, 'L'))->f64(), std::vector<double>{4});
  // StoreData_toPath sorts and renames the caller's groups in place.
  EXPECT_EQ(d.find("Z")->keys(), r.find("Z")->keys());  // the caller's groups changed too

  // logfile_order moves GPS_Speed to the front of the file, while the caller's group order stays
  // as it was.
  opt.logfile_order = true;
  StoreData_toPath(d, "f.mat", opt);
  EXPECT_EQ(load_mat(root + "/new/deeper/f.mat").keys(), (Names{"GPS_Speed", "Z", "A"}));
  EXPECT_EQ(d.keys(), (Names{"Z", "A", "GPS_Speed"}));  // the group order of the caller stays

  // alphabetic with logfile_order off sorts the groups by name.
  opt.alphabetic = true;
  opt.logfile_order = false;
  StoreData_toPath(d, "f.mat", opt);
  EXPECT_EQ(load_mat(root + "/new/deeper/f.mat").keys(), (Names{"A", "GPS_Speed", "Z"}));

  // Without the make-folder flag a missing folder fails.
  opt.folder = root + "/missing";
  opt.make_folder = false;
  EXPECT_ANY_THROW(StoreData_toPath(d, "f.mat", opt));
}

TEST_F(StoreRoot, StoreDataKeepsLongNamesAndFails) {
  Type_Data d;
  d["G"].set(std::string(32, 'x'), nums({1}));
  // Unlike StoreData_toPath, StoreData throws on a 32-character name instead of shortening it.
  EXPECT_ANY_THROW(StoreData(d, "2021-07-17", 3, opts(root)));
}

TEST_F(StoreRoot, StoreAndLoadByLog) {
  Type_Data d;
  d["Gyroskop"].set("x", nums({1, 2}));
  d["Gyroscope"].set("x", nums({7}));
  d["GPS_Speed"].set("v", nums({3}));
  EXPECT_EQ(StoreData(d, "2021-07-17", 3, opts(root)), root + "/2021-07-17/LOG03/LOG03.mat");
  EXPECT_EQ(StoreData(d, "2021-07-17", 3, opts(root, "out")), root + "/2021-07-17/LOG03/LOG03_out.mat");
  EXPECT_EQ(StoreData(d, "2021-07-17", 3, opts(root, "", false)), root + "/2021-07-17/LOG03.mat");
  EXPECT_EQ(StoreData(d, "2021-07-17", std::string("Trial"), opts(root)), root + "/2021-07-17/Trial.mat");
  EXPECT_EQ(StoreData(d, "2021-07-17", std::string("Trial"), opts(root, "run2")), root + "/2021-07-17/Trial/run2.mat");

  // Loading repairs the old gyro group name: the old content replaces the new group in place.
  Type_Data p = LoadData("2021-07-17", 3, false, root);
  EXPECT_EQ(p.keys(), (Names{"Gyroscope", "GPS_Speed"}));
  EXPECT_EQ(p.find("Gyroscope")->find("x")->f64(), (std::vector<double>{1, 2}));
  EXPECT_EQ(LoadData("2021-07-17", 3, true, root).keys(), (Names{"Gyroscope", "GPS_Speed"}));
  EXPECT_EQ(LoadData("2021-07-17", std::string("Trial"), false, root).keys(), (Names{"Gyroscope", "GPS_Speed"}));
  // A log with no file gives an empty result instead of throwing.
  EXPECT_TRUE(LoadData("2021-07-17", 9, false, root).empty());
  EXPECT_TRUE(load_mat(root + "/nothing").empty());

  Type_Data ev;
  ev["bat.volt"].set("bat.volt", nums({12.1}));
  StoreData(ev, "2021-07-17", std::string("EventLog02"), opts(root));
  // Event data stored under the name EventLog02 loads by number 2.
  EXPECT_EQ(LoadEventData("2021-07-17", 2, true, std::nullopt, root).keys(), Names{"bat.volt"});
  EXPECT_TRUE(LoadEventData("2021-07-17", 2, false, LogNum{3}, root).empty());
  // A negative event number gives an empty result.
  EXPECT_TRUE(LoadEventData("2021-07-17", -1, true, std::nullopt, root).empty());

  StoreData(ev, "2021-07-17", 3, opts(root, "x"));
  // The renamed file matches the lap file name LoadLapData looks for, for log 3, lap 2; lap 1 has
  // no file.
  std::filesystem::rename(root + "/2021-07-17/LOG03/LOG03_x.mat",
                          root + "/2021-07-17/LOG03/LapData2021-07-17_Log03_Lap02_best.mat");
  EXPECT_TRUE(LoadLapData("2021-07-17", 3, 2, root).has_value());
  EXPECT_FALSE(LoadLapData("2021-07-17", 3, 1, root).has_value());
}

TEST_F(StoreRoot, Notes) {
  EXPECT_EQ(LoadContent("2021-07-17", root), "");
  // Creating a raw log makes the date folder exist.
  touch("2021-07-17/LOG01.qdl");
  StoreContent("abc", "2021-07-17", root);
  // Stored text gets a newline appended and is not trimmed, so storing "abc\n" again gives
  // "abc\n\n".
  EXPECT_EQ(LoadContent("2021-07-17", root), "abc\n");
  StoreContent(LoadContent("2021-07-17", root), "2021-07-17", root);
  EXPECT_EQ(LoadContent("2021-07-17", root), "abc\n\n");
  StoreContent("abc", "2021-07-17", root);
  // Appending to "abc\n" adds a blank separator line and then "def\n".
  AppendContent("def", "2021-07-17", root);
  EXPECT_EQ(LoadContent("2021-07-17", root), "abc\n\ndef\n");
}

TEST_F(StoreRoot, FixAllLogfilesStoresOnlyChangedFiles) {
  Type_Data old;
  old["Gyroskop_RAW"].set("x", nums({1}));
  // The old group name is written to both a flat LOG01.mat and LOG01/LOG01_out.mat.
  StoreData(old, "2021-07-17", 1, opts(root, "", false));
  StoreData(old, "2021-07-17", 1, opts(root, "out"));
  Type_Data fine;
  fine["Gyroscope"].set("x", nums({1}));
  StoreData(fine, "2021-07-17", 2, opts(root, "", false));
  // A folder whose name is not a date, holding a .mat; the repair walk runs without throwing on
  // it.
  touch("bad-date-x/LOG01.mat");
  // LOG02 already uses the new name; its unchanged modification time shows it was not rewritten.
  const auto before = std::filesystem::last_write_time(root + "/2021-07-17/LOG02.mat");

  Logfiles_FixAllLogfiles(root);
  // Gyroskop_RAW becomes Gyroscope_RAW in both files.
  EXPECT_EQ(load_mat(root + "/2021-07-17/LOG01.mat").keys(), Names{"Gyroscope_RAW"});
  EXPECT_EQ(load_mat(root + "/2021-07-17/LOG01/LOG01_out.mat").keys(), Names{"Gyroscope_RAW"});
  EXPECT_EQ(std::filesystem::last_write_time(root + "/2021-07-17/LOG02.mat"), before);

  // The walk stops at the first callback returning true.
  int calls = 0;
  Dict result;
  Logfiles_RunForAllLogfiles(
      root,
      [&](const std::string&, const std::string&, std::int64_t n, Dict& res) {
        ++calls;
        res.set("last", Value(n));
        return true;
      },
      "Counting", &result);
  EXPECT_EQ(calls, 1);
  // The walk stops after its first callback, which received log number 1.
  EXPECT_EQ(result.at("last").as_int(), 1);
}

}  // namespace
}  // namespace mv::store
