/*
 * Exercises the MAT-file dataset round trip: mat_write_dataset writes a Type_Data of named groups
 * of traces, and mat_read_dataset reads it back, so each test builds data, writes it, reads it and
 * compares keys, kinds and values. Further tests check that a failed or killed write leaves the
 * previous file in place, that files made directly with matio in other shapes are read in part,
 * and that non-MAT input throws MatError. The fixture gives each test its own temporary folder:
 * file() places names inside it, and files_in_dir() counts what is there. The last test covers the
 * UTF-8 and UTF-16 character-matrix helpers on their own.
 */
#include "formats/mat_dataset.hpp"

#include <gtest/gtest.h>
#include <matio.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <thread>

#include <fmt/format.h>

#include "formats/mat_text.hpp"
#include "unit/core/test_util.hpp"

namespace mv::formats {
namespace {

namespace fs = std::filesystem;
using data::Type_Data;
using data::Type_Group;
using data::Type_Trace;

class MatDataset : public ::testing::Test {
 protected:
  fs::path file(const char* name) const { return tmp_.path / name; }
  // Counts every entry of the folder, temporary files included, so a result of 1 shows that a
  // write left nothing but its target behind.
  std::size_t files_in_dir() const {
    return std::distance(fs::directory_iterator(tmp_.path), fs::directory_iterator());
  }
  test::TempDir tmp_;
};

TEST_F(MatDataset, RoundTripKeepsKindsNamesAndOrder) {
  Type_Data d;
  Type_Group& g = d["bat.volt"];
  g.set("Time", Type_Trace(std::vector<double>{0.0, 0.5, 1.0}));
  // A trace may share its group's name; both come back under their own keys.
  g.set("bat.volt", Type_Trace(std::vector<double>{12.5, NAN, -INFINITY}));
  g.set("count", Type_Trace(std::vector<std::int64_t>{1, 2, INT64_MAX}));
  g.set("f32", Type_Trace(std::vector<float>{1.5f, 2.5f, 3.5f}));
  g.set("flag", Type_Trace::logical({1, 0, 1}));
  // Trailing blanks are not kept, so "abc  " reads back as "abc", while multibyte characters such
  // as the emoji survive.
  g.set("with blank", Type_Trace(std::vector<std::string>{"a", "abc  ", "äö€😀"}));
  // 31 characters is the longest name that gets written; FailedWriteKeepsPreviousFile uses 32 to
  // force an error.
  g.set(std::string(31, 'n'), Type_Trace(std::vector<double>{1, 2, 3}));
  // From here to "notext" every trace is dropped: "_x", "3D", the empty trace and the all-empty
  // text trace are all missing from the keys read back below.
  g.set("_x", Type_Trace(std::vector<double>{1, 2, 3}));
  g.set("3D", Type_Trace(std::vector<double>{1, 2, 3}));
  g.set("empty", Type_Trace(std::vector<double>{}));
  g.set("notext", Type_Trace(std::vector<std::string>{"", ""}));
  // The groups "_tmp", "AllEmpty" (only an empty trace) and "NoTraces" are dropped too, so only
  // two groups come back.
  d["_tmp"].set("Time", Type_Trace(std::vector<double>{1}));
  d["AllEmpty"].set("x", Type_Trace(std::vector<double>{}));
  d["NoTraces"];
  // A list of mixed numbers reads back as doubles, with the empty Value as NaN; a list holding
  // text reads back as strings, with the empty Value as "" and 3 as "3".
  d["Ämter"].set("mixed", Type_Trace(mv::List{mv::Value(1), mv::Value(2.5), mv::Value()}));
  d["Ämter"].set("mixtext", Type_Trace(mv::List{mv::Value("on"), mv::Value(), mv::Value(3)}));

  mat_write_dataset(file("a.mat"), d);
  Type_Data r = mat_read_dataset(file("a.mat"));

  ASSERT_EQ(r.keys(), (std::vector<std::string>{"bat.volt", "Ämter"}));
  const Type_Group& rg = *r.find("bat.volt");
  // Trace order follows insertion: sorted, the 31-character name would come before "with blank".
  EXPECT_EQ(rg.keys(),
            (std::vector<std::string>{"Time", "bat.volt", "count", "f32", "flag", "with blank", std::string(31, 'n')}));
  EXPECT_EQ(rg.find("Time")->f64(), (std::vector<double>{0.0, 0.5, 1.0}));
  const auto& volt = rg.find("bat.volt")->f64();
  EXPECT_EQ(volt[0], 12.5);
  EXPECT_TRUE(std::isnan(volt[1]));
  EXPECT_EQ(volt[2], -INFINITY);
  EXPECT_EQ(std::get<std::vector<std::int64_t>>(rg.find("count")->storage()),
            (std::vector<std::int64_t>{1, 2, INT64_MAX}));
  EXPECT_EQ(std::get<std::vector<float>>(rg.find("f32")->storage()), (std::vector<float>{1.5f, 2.5f, 3.5f}));
  EXPECT_EQ(rg.find("flag")->form(), data::TraceForm::Logical);
  EXPECT_EQ(std::get<std::vector<std::uint8_t>>(rg.find("flag")->storage()), (std::vector<std::uint8_t>{1, 0, 1}));
  EXPECT_EQ(std::get<std::vector<std::string>>(rg.find("with blank")->storage()),
            (std::vector<std::string>{"a", "abc", "äö€😀"}));
  const Type_Group& m = *r.find("Ämter");
  const auto& mixed = m.find("mixed")->f64();
  EXPECT_EQ(mixed[0], 1.0);
  EXPECT_EQ(mixed[1], 2.5);
  EXPECT_TRUE(std::isnan(mixed[2]));
  EXPECT_EQ(std::get<std::vector<std::string>>(m.find("mixtext")->storage()),
            (std::vector<std::string>{"on", "", "3"}));
  EXPECT_EQ(files_in_dir(), 1u);  // no temporary file left beside it
}

TEST_F(MatDataset, FailedWriteKeepsPreviousFile) {
  Type_Data good;
  good["G"].set("Time", Type_Trace(std::vector<double>{1, 2, 3}));
  mat_write_dataset(file("a.mat"), good);

  // The second group fails after the first was written: the target must not change.
  Type_Data bad;
  bad["A"].set("Time", Type_Trace(std::vector<double>(1000, 7.0)));
  // A 32-character trace name is one over the accepted length and makes the write throw MatError.
  bad["B"].set(std::string(32, 'x'), Type_Trace(std::vector<double>{1}));
  EXPECT_THROW(mat_write_dataset(file("a.mat"), bad), MatError);
  // The earlier file still holds only G, and no temporary file remains next to it.
  EXPECT_EQ(mat_read_dataset(file("a.mat")).keys(), std::vector<std::string>{"G"});
  EXPECT_EQ(files_in_dir(), 1u);

  // A folder that does not exist fails without creating anything.
  EXPECT_THROW(mat_write_dataset(tmp_.path / "missing" / "b.mat", good), MatError);
}

TEST_F(MatDataset, KilledWriterLeavesPreviousFile) {
  Type_Data good;
  good["G"].set("Time", Type_Trace(std::vector<double>{1, 2, 3}));
  mat_write_dataset(file("a.mat"), good);
  Type_Data big;
  // 40 groups of 2,000,000 doubles each, 80 million values in all, keep a write going long enough
  // to be caught halfway.
  for (int gi = 0; gi < 40; ++gi) big[fmt::format("G{}", gi)].set("v", Type_Trace(std::vector<double>(2'000'000, 1.0)));

  // The writer runs in a forked child so that SIGKILL stops it without any cleanup; the child
  // loops and never reaches the assertions.
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    for (;;) mat_write_dataset(file("a.mat"), big);  // runs until killed
  }
  // Wait until a temporary file is being written, then kill the writer.
  bool seen = false;
  // Polls at most 2000 times, with a 1 ms pause, for a non-empty file whose name contains ".tmp",
  // the sign that a write is under way.
  for (int i = 0; i < 2000 && !seen; ++i) {
    for (const auto& e : fs::directory_iterator(tmp_.path))
      if (e.path().filename().string().find(".tmp") != std::string::npos && fs::file_size(e.path()) > 0) seen = true;
    if (!seen) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  kill(pid, SIGKILL);
  // Reaping the child makes sure it has stopped before the target is read.
  waitpid(pid, nullptr, 0);
  ASSERT_TRUE(seen);
  // Either the old file or a complete new one: never a cut-off file.
  Type_Data r = mat_read_dataset(file("a.mat"));
  // A size of 1 means the old file survived; otherwise the complete new file with all 40 groups
  // must be there.
  if (r.size() == 1) EXPECT_EQ(r.keys(), std::vector<std::string>{"G"});
  else EXPECT_EQ(r.size(), 40u);
}

// Files written by other tools: other shapes and kinds than ours.
TEST_F(MatDataset, ReadsFirstRowAndSkipsForeignKinds) {
  // Builds a file with matio directly, in shapes and kinds that mat_write_dataset does not
  // produce.
  mat_t* mat = Mat_CreateVer(file("f.mat").c_str(), nullptr, MAT_FT_MAT5);
  ASSERT_NE(mat, nullptr);
  // Mat_VarCreateStruct2 takes a null-terminated field list; this 1-by-1 struct G gets six fields.
  const char* fields[] = {"m23", "col", "i16", "cplx", "txt16", "cellf", nullptr};
  std::size_t one[2] = {1, 1};
  matvar_t* st = Mat_VarCreateStruct2("G", 2, one, fields);
  double m23[6] = {1, 4, 2, 5, 3, 6};  // column-major [[1,2,3],[4,5,6]]
  std::size_t d23[2] = {2, 3};
  // Only the first row of a matrix is read, so m23 comes back as 1, 2, 3.
  Mat_VarSetStructFieldByIndex(st, 0, 0, Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, d23, m23, 0));
  double col[3] = {9, 8, 7};
  std::size_t d31[2] = {3, 1};
  // A 3-by-1 column has a one-element first row, so col reads back as just 9.
  Mat_VarSetStructFieldByIndex(st, 1, 0, Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, d31, col, 0));
  std::int16_t i16[3] = {-1, 0, 300};
  std::size_t d13[2] = {1, 3};
  // int16 values are widened and read back as int64.
  Mat_VarSetStructFieldByIndex(st, 2, 0, Mat_VarCreate(nullptr, MAT_C_INT16, MAT_T_INT16, 2, d13, i16, 0));
  double re[3] = {1, 2, 3}, im[3] = {0, 0, 1};
  mat_complex_split_t cs{re, im};
  // Complex and cell fields are skipped; neither appears in G's keys below.
  Mat_VarSetStructFieldByIndex(st, 3, 0,
                               Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, d13, &cs, MAT_F_COMPLEX));
  std::uint16_t txt[6] = {'o', 'x', 'k', 'y', ' ', 'z'};  // rows "ok ", "xyz" as UTF-16
  // A 2-by-3 UTF-16 char matrix reads as one string per row, with the trailing blank of "ok "
  // removed.
  Mat_VarSetStructFieldByIndex(st, 4, 0, Mat_VarCreate(nullptr, MAT_C_CHAR, MAT_T_UINT16, 2, d23, txt, 0));
  std::size_t d11[2] = {1, 1};
  matvar_t* cell = Mat_VarCreate(nullptr, MAT_C_CELL, MAT_T_CELL, 2, d11, nullptr, 0);
  Mat_VarSetCell(cell, 0, Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, d11, col, 0));
  Mat_VarSetStructFieldByIndex(st, 5, 0, cell);
  // Mat_VarWrite returns 0 on success.
  ASSERT_EQ(Mat_VarWrite(mat, st, MAT_COMPRESSION_NONE), 0);
  Mat_VarFree(st);
  // A plain matrix, a hidden "__" structure and a compressed structure.
  matvar_t* plain = Mat_VarCreate("plain", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, d13, re, 0);
  Mat_VarWrite(mat, plain, MAT_COMPRESSION_NONE);
  Mat_VarFree(plain);
  const char* f1[] = {"a", nullptr};
  // "__hidden__" is left out of the result, while "Z" is written with zlib compression and still
  // read, as the check on Z shows.
  for (const char* name : {"__hidden__", "Z"}) {
    matvar_t* s2 = Mat_VarCreateStruct2(name, 2, one, f1);
    Mat_VarSetStructFieldByIndex(s2, 0, 0, Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, d13, re, 0));
    Mat_VarWrite(mat, s2, name[0] == 'Z' ? MAT_COMPRESSION_ZLIB : MAT_COMPRESSION_NONE);
    Mat_VarFree(s2);
  }
  // Closing finishes the file before mat_read_dataset opens it.
  Mat_Close(mat);

  Type_Data r = mat_read_dataset(file("f.mat"));
  ASSERT_EQ(r.keys(), (std::vector<std::string>{"G", "Z"}));
  const Type_Group& g = *r.find("G");
  EXPECT_EQ(g.keys(), (std::vector<std::string>{"m23", "col", "i16", "txt16"}));
  EXPECT_EQ(g.find("m23")->f64(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(g.find("col")->f64(), (std::vector<double>{9}));
  EXPECT_EQ(std::get<std::vector<std::int64_t>>(g.find("i16")->storage()), (std::vector<std::int64_t>{-1, 0, 300}));
  EXPECT_EQ(std::get<std::vector<std::string>>(g.find("txt16")->storage()), (std::vector<std::string>{"ok", "xyz"}));
  EXPECT_EQ(r.find("Z")->find("a")->f64(), (std::vector<double>{1, 2, 3}));
}

TEST_F(MatDataset, NotAMatFileThrows) {
  // Plain text under a .mat name and a file that does not exist both throw MatError.
  std::ofstream(file("x.mat")) << "hello, this is not a MAT-file at all";
  EXPECT_THROW(mat_read_dataset(file("x.mat")), MatError);
  EXPECT_THROW(mat_read_dataset(file("missing.mat")), MatError);
}

TEST(MatText, CharMatrixCountsCharactersAndRepairsBadBytes) {
  // "é\xff" counts as two characters once the invalid byte becomes the replacement character, so
  // the matrix is 2 by 2, with "a" padded by one blank.
  CharMatrix m = encode_char_matrix({"a", "é\xff"});
  EXPECT_EQ(m.rows, 2u);
  EXPECT_EQ(m.cols, 2u);
  EXPECT_EQ(m.utf8, "aé \xEF\xBF\xBD");  // column-major, blank-padded, bad byte replaced
  // Splitting the bytes yields the four characters a, é, blank and the replacement character, in
  // column-major order.
  auto chars = split_chars_utf8({reinterpret_cast<const std::uint8_t*>(m.utf8.data()), m.utf8.size()});
  EXPECT_EQ(chars.size(), 4u);
  // Rebuilding the rows reads the column-major characters back and drops the padding blank of row
  // 0.
  EXPECT_EQ(char_matrix_rows(chars, 2, 2), (std::vector<std::string>{"a", "é\xEF\xBF\xBD"}));
  // Rows made only of empty strings give a matrix with zero rows.
  EXPECT_EQ(encode_char_matrix({"", ""}).rows, 0u);
  // Surrogate pair joined, lone surrogate replaced.
  EXPECT_EQ(split_chars_utf16(std::vector<std::uint16_t>{0xD83D, 0xDE00, 0xDC00}),
            (std::vector<std::string>{"😀", "\xEF\xBF\xBD"}));
}

}  // namespace
}  // namespace mv::formats
