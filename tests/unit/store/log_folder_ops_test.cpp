/*
 * Exercises renaming a date folder and moving every file of one log to another date folder and
 * number, on files made with touch under the fixture root. The checks cover which target names are
 * refused, that a failed move leaves all files in place, and that a successful move renames each
 * entry of the log.
 */
#include "store/log_folder_ops.hpp"

#include <gtest/gtest.h>

#include <algorithm>

#include "store_fixture.hpp"

namespace mv::store {
namespace {

namespace fs = std::filesystem;

TEST_F(StoreRoot, DateFolderOnlyGetsValidDateNames) {
  touch("2021-07-17/LOG01.qdl");
  touch("2021-07-18/LOG01.qdl");
  // Refused are names that fail the date pattern, a name that climbs out of the root, and
  // "2021-07-18", which already exists.
  for (const char* bad : {"2021-07-17-b", "x", "../2021-07-19", "2021-07-18"})
    EXPECT_FALSE(Logfiles_RenameDatefolder("2021-07-17", bad, root)) << bad;
  EXPECT_TRUE(Logfiles_RenameDatefolder("2021-07-17", "2021-07-17_track", root));
  EXPECT_TRUE(fs::exists(root_ / "2021-07-17_track/LOG01.qdl"));
  EXPECT_FALSE(Logfiles_RenameDatefolder("2021-07-17", "2021-07-20", root));  // source gone
}

TEST_F(StoreRoot, LogNeverMovesOntoAnotherLog) {
  for (const char* f : {"LOG3.qdl", "LOG03.mat", "LOG03_can.qel", "LOG03bytes_1.bin", "LOG03/LOG03_out.mat",
                        "LOG03/content.txt", "LOG030.qdl", "LOG04.qdl"})
    touch(std::string("2021-07-17/") + f);
  // Matching is by the exact number: LOG3.qdl counts as log 3 though unpadded, LOG030.qdl and
  // LOG04.qdl do not, and the LOG03 folder is listed by its own name rather than by its contents.
  auto names = Logfile_getFileNames("2021-07-17", 3, root);
  std::sort(names.begin(), names.end());
  EXPECT_EQ(names, (std::vector<std::string>{"LOG03", "LOG03.mat", "LOG03_can.qel", "LOG03bytes_1.bin", "LOG3.qdl"}));

  EXPECT_FALSE(Logfiles_MoveLog("2021-07-17", 3, "2021-07-17", 4, root));  // LOG04.qdl exists
  EXPECT_TRUE(fs::exists(root_ / "2021-07-17/LOG03.mat"));
  EXPECT_FALSE(Logfiles_MoveLog("2021-07-17", 9, "2021-07-17", 10, root));  // nothing to move

  // The new number is padded, so LOG3.qdl arrives as LOG07.qdl; inside the subfolder LOG03_out.mat
  // is renamed while content.txt keeps its name.
  EXPECT_TRUE(Logfiles_MoveLog("2021-07-17", 3, "2021-07-18", 7, root));
  for (const char* f :
       {"LOG07.qdl", "LOG07.mat", "LOG07_can.qel", "LOG07bytes_1.bin", "LOG07/LOG07_out.mat", "LOG07/content.txt"})
    EXPECT_TRUE(fs::exists(root_ / "2021-07-18" / f)) << f;
  EXPECT_TRUE(fs::exists(root_ / "2021-07-17/LOG030.qdl"));
  EXPECT_TRUE(Logfile_getFileNames("2021-07-17", 3, root).empty());
}

}  // namespace
}  // namespace mv::store
