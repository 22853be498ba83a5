// The CAN step: the "_can.qel" lines and the decoded "_can.mat" groups beside the raw log.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>

#include "convert/can_dbs.hpp"
#include "convert/can_step.hpp"
#include "core/file_io.hpp"
#include "store/datafile.hpp"
#include "unit/core/test_util.hpp"
#include "unit/data/log_capture.hpp"

using namespace mv;
using namespace mv::convert;
namespace fs = std::filesystem;

namespace {

// Root of the DBC fixtures, taken from the tests directory the build passes in.
fs::path fixtures() { return fs::path(MV_TESTS_DIR) / "fixtures/dbc"; }

TEST(CanStep, QelLinesOfFrames) {
  // The time in seconds becomes integer milliseconds in brackets (1.234 → 1234). IDs print as
  // uppercase hex padded to three digits (5 → x005), a 29-bit ID prints in full, and each data
  // byte prints as x plus two hex digits.
  EXPECT_EQ(can_frame_qel_line({1.234, 0x333, 8, {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88}}),
            "[1234] rx: id=x333, dlc=8, data=[x11, x22, x33, x44, x55, x66, x77, x88]");
  EXPECT_EQ(can_frame_qel_line({0.0, 0x18FF1234, 1, {0xAB}}), "[0] rx: id=x18FF1234, dlc=1, data=[xAB]");
  EXPECT_EQ(can_frame_qel_line({2.0, 5, 0, {}}), "[2000] rx: id=x005, dlc=0, data=[]");
  // Both side files sit beside the raw log, with the extension replaced by "_can.qel" or
  // "_can.mat".
  EXPECT_EQ(can_side_path_qel("/a/b/LOG05.qdl"), "/a/b/LOG05_can.qel");
  EXPECT_EQ(can_side_path_mat("/a/b/LOG05.qdl"), "/a/b/LOG05_can.mat");
}

TEST(CanStep, SideFilesWithDecodedGroups) {
  test::TempDir tmp;
  fs::create_directories(tmp.path / "dbc");
  // Copied under prefixed names; the frame comments below rely on vectors.dbc being searched
  // before second.dbc.
  fs::copy_file(fixtures() / "vectors.dbc", tmp.path / "dbc" / "a_vectors.dbc");
  fs::copy_file(fixtures() / "second.dbc", tmp.path / "dbc" / "b_second.dbc");
  const std::vector<CanFrame> frames = {
      {0.5, 256, 8, {0, 0x20, 0x4E, 0, 0, 0, 0, 0}},            // both files define 0x100: the first listed wins
      {1.0, 0x18FF1234, 8, {2, 0x34, 0x12, 0xFF, 0, 0, 0, 0}},  // a signal named "Time"
      {1.5, 5, 0, {}},                                          // unknown identifier
      {2.0, 256, 1, {0}},  // too short for the first file's 0x100: the search goes on to the second
      {2.2, 256, 0, {}},   // no payload (text logs): not decoded
      {2.5, 768, 2, {1, 2}},
      {3.0, 545, 8, {0x41, 0x08, 0x02, 0, 0, 0, 0, 0}},  // multiplexed: switch 1
      {3.5, 545, 8, {0x40, 0x08, 0x02, 0, 0, 0, 0, 0}},  // switch 0
  };
  const std::string raw = (tmp.path / "LOG05.qdl").string();
  CanStepOptions opt;
  opt.dbc_folder = (tmp.path / "dbc").string();
  std::vector<double> progress;
  opt.callback_progress = [&](double p) { progress.push_back(p); };
  OutputCapture cap;
  ASSERT_TRUE(can_convert_frames(frames, raw, opt));
  cap.finish();
  // For this eight-frame input the step reports progress twice, both times 0.0.
  EXPECT_EQ(progress, (std::vector<double>{0.0, 0.0}));

  std::string qel;
  ASSERT_TRUE(read_text_file(tmp.path / "LOG05_can.qel", qel));
  // Every frame gets one line, including the unknown identifier and the empty payload: eight
  // frames, eight newlines.
  EXPECT_EQ(std::count(qel.begin(), qel.end(), '\n'), 8);
  EXPECT_NE(qel.find("[1000] rx: id=x18FF1234, dlc=8, data=[x02, x34, x12, xFF, x00, x00, x00, x00]\n"),
            std::string::npos);
  EXPECT_NE(qel.find("[1500] rx: id=x005, dlc=0, data=[]\n"), std::string::npos);
  // The failure message names the identifier in decimal: 0x100 is 256.
  const auto failed = cap.out.find("can_db_decode failed for msg_id=256");
  EXPECT_NE(failed, std::string::npos);
  EXPECT_EQ(cap.out.find("can_db_decode failed", failed + 1), std::string::npos) << "one line, not one per frame";

  const data::Type_Data d = store::load_mat((tmp.path / "LOG05_can.mat").string());
  std::vector<std::string> groups;
  for (const auto& [n, g] : d) groups.push_back(n);
  // Groups come back in alphabetical order, and the unknown identifier 5 adds no group.
  EXPECT_EQ(groups, (std::vector<std::string>{"ExtStatus", "IntelOffset", "Muxed", "OnlyHere", "OtherSpeed"}));
  const auto& ext = *d.find("ExtStatus");
  // The DBC signal named "Time" is stored as "Signal_Time", so it does not clash with the group's
  // own "Time" trace, which holds the frame time 1.0.
  EXPECT_NEAR(ext.find("Signal_Time")->number(0), 4.66, 1e-9);
  EXPECT_DOUBLE_EQ(ext.find("Time")->number(0), 1.0);
  EXPECT_EQ(ext.find("State")->value(0), Value("Fault, latched"));
  EXPECT_DOUBLE_EQ(d.find("IntelOffset")->find("Speed")->number(0), 60.0);
  // Of the three 0x100 frames, only the first lands in IntelOffset, as the frame comments above
  // describe.
  EXPECT_EQ(d.find("IntelOffset")->find("Time")->size(), 1u);
  // Signals of either switch value are kept; a frame without one has an invalid sample.
  const auto& mux = *d.find("Muxed");
  // Rows follow frame order. The frame at 3.0 has switch 1, so A1 is set and A0 is NaN; the frame
  // at 3.5 has switch 0, which gives the reverse.
  EXPECT_DOUBLE_EQ(mux.find("A1")->number(0), 2.0);
  EXPECT_TRUE(std::isnan(mux.find("A1")->number(1)));
  EXPECT_TRUE(std::isnan(mux.find("A0")->number(0)));
  EXPECT_DOUBLE_EQ(mux.find("A0")->number(1), 2.0);
}

// Without a DBC folder the access error is logged, the frame still goes to the qel file, and the
// mat file loads as an empty data set.
TEST(CanStep, MissingDbcFolderStillWritesTheFrames) {
  test::TempDir tmp;
  const std::string raw = (tmp.path / "LOG07.qdl").string();
  CanStepOptions opt;
  opt.dbc_folder = (tmp.path / "no_such_dbc").string();
  OutputCapture cap;
  ASSERT_TRUE(can_convert_frames(std::vector<CanFrame>{{0.1, 0x100, 1, {1}}}, raw, opt));
  cap.finish();
  EXPECT_NE(cap.out.find("get_files_in_Folder: Error with access to '" + opt.dbc_folder + "'"), std::string::npos);
  std::string qel;
  ASSERT_TRUE(read_text_file(tmp.path / "LOG07_can.qel", qel));
  EXPECT_EQ(qel, "[100] rx: id=x100, dlc=1, data=[x01]\n");
  EXPECT_TRUE(store::load_mat((tmp.path / "LOG07_can.mat").string()).empty());
}

// can_load_db takes the database name without ".dbc" plus a folder, and it logs the file name it
// failed to load.
TEST(CanDbs, LoadsByNameAndReportsFailures) {
  OutputCapture cap;
  EXPECT_TRUE(can_load_db("vectors", fixtures().string()));
  EXPECT_FALSE(can_load_db("missing", fixtures().string()));
  cap.finish();
  EXPECT_NE(cap.log.find("failed to load dbc file: 'missing.dbc'"), std::string::npos);
}

}  // namespace
