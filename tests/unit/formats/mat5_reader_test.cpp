#include "formats/mat5_reader.hpp"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <matio.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <thread>

#include "formats/mat_dataset.hpp"
#include "unit/core/test_util.hpp"

namespace mv::formats {
namespace {

namespace fs = std::filesystem;
using data::Type_Data;
using data::Type_Trace;

// Same groups, traces, forms and sample bits (NaN compares equal to the same NaN).
void expect_identical(const Type_Data& got, const Type_Data& want) {
  ASSERT_EQ(got.keys(), want.keys());
  for (const auto& gname : want.keys()) {
    const auto& g = *got.find(gname);
    const auto& w = *want.find(gname);
    ASSERT_EQ(g.keys(), w.keys()) << gname;
    for (const auto& tname : w.keys()) {
      const Type_Trace& a = *g.find(tname);
      const Type_Trace& b = *w.find(tname);
      ASSERT_EQ(a.form(), b.form()) << gname << "." << tname;
      std::visit(
          [&](const auto& va) {
            using V = std::decay_t<decltype(va)>;
            const auto& vb = std::get<V>(b.storage());
            ASSERT_EQ(va.size(), vb.size()) << gname << "." << tname;
            if constexpr (std::is_arithmetic_v<typename V::value_type>)
              EXPECT_EQ(std::memcmp(va.data(), vb.data(), va.size() * sizeof(va[0])), 0) << gname << "." << tname;
            else EXPECT_TRUE(va == vb) << gname << "." << tname;
          },
          a.storage());
    }
  }
}

class Mat5Reader : public ::testing::Test {
 protected:
  fs::path file(const char* name) const { return tmp_.path / name; }
  static std::vector<std::uint8_t> bytes(const fs::path& p) {
    const std::string s = test::read_file(p);
    return {s.begin(), s.end()};
  }
  test::TempDir tmp_;
};

// Our writer's files are taken by the direct path, and it gives exactly what libmatio gives.
TEST_F(Mat5Reader, DirectPathGivesTheLibraryResultOnOurFiles) {
  const double inf = std::numeric_limits<double>::infinity();
  Type_Data d;
  auto& g = d["Group"];
  g.set("Time", Type_Trace(std::vector<double>{0, 0.5, 1, 1.5}));
  g.set("v", Type_Trace(std::vector<double>{-0.0, std::nan(""), inf, -inf}));
  g.set("i64", Type_Trace(std::vector<std::int64_t>{INT64_MIN, -1, 0, INT64_MAX}));
  g.set("f32", Type_Trace(std::vector<float>{1.5f, -2.25f, 1e-40f, 3}));
  g.set("flag", Type_Trace::logical({1, 0, 0, 1}));
  // Fields of other lengths, as files written elsewhere hold them.
  g.set_from_file("one", Type_Trace(std::vector<double>{42}));
  g.set_from_file("bit", Type_Trace::logical({1}));  // 1 byte: a small data element
  g.set_from_file("empty", Type_Trace(std::vector<double>{}));
  g.set_from_file("a__b", Type_Trace(std::vector<double>{1, 2}));  // "__" hides variables, not fields
  g.set_from_file(std::string(31, 'n'), Type_Trace(std::vector<double>{1}));
  d["NoTraces"];
  d["OnlyEmpty"].set("x", Type_Trace(std::vector<std::int64_t>{}));
  d["hidden__group"].set("x", Type_Trace(std::vector<double>{1}));
  d[std::string(40, 'G')].set("y", Type_Trace(std::vector<float>{2}));
  mat_write_dataset(file("ours.mat"), d);

  const auto direct = mat5_read_direct(file("ours.mat"));
  ASSERT_TRUE(direct.has_value());
  const Type_Data library = mat_read_dataset_library(file("ours.mat"));
  expect_identical(*direct, library);
  expect_identical(mat_read_dataset(file("ours.mat")), library);
  ASSERT_EQ(library.keys(), (std::vector<std::string>{"Group", std::string(40, 'G')}));
  EXPECT_EQ(library.find("Group")->keys(),
            (std::vector<std::string>{"Time", "v", "i64", "f32", "flag", "one", "bit", "a__b", std::string(31, 'n')}));
}

// The group list from the headers alone: file order, the bytes of every variable, hidden groups
// left out; reading the listed groups one by one (a group with text through the library) and
// joining them gives the whole file's data set (what a load in the background relies on); a cut
// file gives no list.
TEST_F(Mat5Reader, GroupListFromTheHeaders) {
  Type_Data d;
  d["B"].set("Time", Type_Trace(std::vector<double>{0, 1, 2}));
  d["B"].set("v", Type_Trace(std::vector<float>{1, 2, 3}));
  d["hidden__g"].set("x", Type_Trace(std::vector<double>{1}));
  d["A"].set("Time", Type_Trace(std::vector<double>{0.5}));
  d["C"].set("n", Type_Trace(std::vector<std::int64_t>{7, 8}));
  d["Notes"].set("Time", Type_Trace(std::vector<double>{0, 1}));
  d["Notes"].set("Text", Type_Trace(std::vector<std::string>{"a", "bc"}));
  mat_write_dataset(file("list.mat"), d);

  const auto list = mat5_list_groups(file("list.mat"));
  ASSERT_TRUE(list.has_value());
  std::vector<std::string> names;
  std::uint64_t listed = 0;
  for (const auto& g : *list) names.push_back(g.name);
  for (const auto& g : *list) listed += g.bytes;
  const std::uint64_t size = fs::file_size(file("list.mat"));
  const std::uint64_t hidden = size - 128 - listed;  // the one variable not listed
  EXPECT_EQ(names, (std::vector<std::string>{"B", "A", "C", "Notes"}));
  EXPECT_GT(hidden, 0u);
  EXPECT_LT(hidden, listed);

  Type_Data joined;
  for (const auto& g : *list) {
    auto one = mat5_read_direct(file("list.mat"), {{g.name, {}}});
    EXPECT_EQ(one.has_value(), g.name != "Notes") << g.name;  // text is left to the library
    if (!one) one = mat_read_groups_library(file("list.mat"), {g.name});
    EXPECT_EQ(one->keys(), std::vector<std::string>{g.name});
    for (auto& [name, group] : *one) joined.set(name, std::move(group));
  }
  expect_identical(joined, mat_read_dataset(file("list.mat")));

  const auto all = bytes(file("list.mat"));
  std::ofstream(file("cut.mat"), std::ios::binary)
      .write(reinterpret_cast<const char*>(all.data()), static_cast<std::streamsize>(size - 9));
  EXPECT_FALSE(mat5_list_groups(file("cut.mat")).has_value());
  EXPECT_FALSE(mat5_list_groups(file("missing.mat")).has_value());
}

// Files of other writers: the direct path either takes them with the same result or declines.
TEST_F(Mat5Reader, OtherLayoutsMatchOrFallBack) {
  mat_t* mat = Mat_CreateVer(file("lib.mat").c_str(), nullptr, MAT_FT_MAT5);
  ASSERT_NE(mat, nullptr);
  const char* fields[] = {"m23", "col", "zero", "bit", nullptr};
  std::size_t one[2] = {1, 1}, d23[2] = {2, 3}, d31[2] = {3, 1}, d00[2] = {0, 0}, d11[2] = {1, 1};
  double m23[6] = {1, 4, 2, 5, 3, 6}, col[3] = {9, 8, 7};
  std::uint8_t bit = 1;
  matvar_t* st = Mat_VarCreateStruct2("G", 2, one, fields);
  Mat_VarSetStructFieldByIndex(st, 0, 0, Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, d23, m23, 0));
  Mat_VarSetStructFieldByIndex(st, 1, 0, Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, d31, col, 0));
  Mat_VarSetStructFieldByIndex(st, 2, 0, Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, d00, nullptr, 0));
  Mat_VarSetStructFieldByIndex(st, 3, 0, Mat_VarCreate(nullptr, MAT_C_UINT8, MAT_T_UINT8, 2, d11, &bit, MAT_F_LOGICAL));
  ASSERT_EQ(Mat_VarWrite(mat, st, MAT_COMPRESSION_NONE), 0);
  Mat_VarFree(st);
  matvar_t* plain = Mat_VarCreate("plain", MAT_C_DOUBLE, MAT_T_DOUBLE, 2, d23, m23, 0);
  Mat_VarWrite(mat, plain, MAT_COMPRESSION_NONE);
  Mat_VarFree(plain);
  Mat_Close(mat);

  const auto direct = mat5_read_direct(file("lib.mat"));
  ASSERT_TRUE(direct.has_value());
  expect_identical(*direct, mat_read_dataset_library(file("lib.mat")));
  EXPECT_EQ(direct->find("G")->find("m23")->f64(), (std::vector<double>{1, 2, 3}));
  EXPECT_EQ(direct->find("G")->keys(), (std::vector<std::string>{"m23", "col", "bit"}));

  // Text, other integer classes and compressed variables are left to libmatio.
  Type_Data t;
  t["T"].set("s", Type_Trace(std::vector<std::string>{"a", "b "}));
  mat_write_dataset(file("text.mat"), t);
  EXPECT_FALSE(mat5_read_direct(file("text.mat")).has_value());
  mat = Mat_CreateVer(file("z.mat").c_str(), nullptr, MAT_FT_MAT5);
  const char* f1[] = {"a", nullptr};
  matvar_t* z = Mat_VarCreateStruct2("Z", 2, one, f1);
  Mat_VarSetStructFieldByIndex(z, 0, 0, Mat_VarCreate(nullptr, MAT_C_DOUBLE, MAT_T_DOUBLE, 2, d31, col, 0));
  Mat_VarWrite(mat, z, MAT_COMPRESSION_ZLIB);
  Mat_VarFree(z);
  Mat_Close(mat);
  EXPECT_FALSE(mat5_read_direct(file("z.mat")).has_value());
  EXPECT_EQ(mat_read_dataset(file("z.mat")).find("Z")->find("a")->f64(), (std::vector<double>{9}));  // first row of 3x1
}

// Cut-off and corrupted images never make the direct reader read outside them (checked under
// AddressSanitizer) or crash; whatever it accepts is a well-formed data set.
TEST_F(Mat5Reader, DamagedImagesAreDeclinedOrReadWithinBounds) {
  Type_Data d;
  d["A"].set("t", Type_Trace(std::vector<double>{1, 2, 3}));
  d["A"].set("f", Type_Trace::logical({1, 0}));
  d["B"].set("i", Type_Trace(std::vector<std::int64_t>{5}));
  d["B"].set("s", Type_Trace(std::vector<float>{1, 2}));
  mat_write_dataset(file("small.mat"), d);
  const auto image = bytes(file("small.mat"));
  ASSERT_TRUE(mat5_read_direct(image).has_value());
  for (std::size_t n = 0; n < image.size(); ++n) {
    // A copy of exactly n bytes, so that reading past it is caught.
    const std::vector<std::uint8_t> cut(image.begin(), image.begin() + static_cast<std::ptrdiff_t>(n));
    const auto r = mat5_read_direct(cut);
    if (r) {
      EXPECT_LE(r->size(), 2u) << n;
    }
  }
  std::mt19937 rng(7);
  for (int round = 0; round < 3000; ++round) {
    auto bad = image;
    for (int k = 0; k < 1 + round % 3; ++k) bad[128 + rng() % (bad.size() - 128)] = static_cast<std::uint8_t>(rng());
    const auto r = mat5_read_direct(bad);
    if (r) {
      for (const auto& g : r->keys()) EXPECT_FALSE(r->find(g)->empty());
    }
  }
}

// Files on disk shorter than their own headers claim are declined by the direct reader; loading
// them reports an error or gives what libmatio makes of them.
TEST_F(Mat5Reader, CutFilesOnDiskAreDeclined) {
  Type_Data d;
  d["A"].set("t", Type_Trace(std::vector<double>(50000, 1.5)));  // payload larger than one header read
  d["A"].set("f", Type_Trace::logical({1, 0}));
  d["B"].set("i", Type_Trace(std::vector<std::int64_t>{5, 6}));
  mat_write_dataset(file("full.mat"), d);
  const auto image = bytes(file("full.mat"));
  ASSERT_TRUE(mat5_read_direct(file("full.mat")).has_value());
  const fs::path cut = file("cut.mat");
  for (const std::size_t n : {std::size_t{0}, std::size_t{100}, std::size_t{140}, std::size_t{300}, image.size() / 2,
                              image.size() - 100, image.size() - 1}) {
    fs::copy_file(file("full.mat"), cut, fs::copy_options::overwrite_existing);
    fs::resize_file(cut, n);
    EXPECT_FALSE(mat5_read_direct(cut).has_value()) << n;  // every cut falls inside the header or a variable
    try {
      (void)mat_read_dataset(cut);
    } catch (const MatError&) {
    }
  }
}

// Another program cutting and rewriting the file while it is loaded (with a mapping this was a
// SIGBUS): each load declines or gives the whole data set, never a part of it or a crash.
TEST_F(Mat5Reader, FileShrinkingWhileReadIsDeclinedOrReadWhole) {
  Type_Data d;
  for (const char* g : {"A", "B", "C", "D"})
    for (const char* t : {"x", "y", "z"}) d[g].set(t, Type_Trace(std::vector<double>(200000, 0.25)));
  mat_write_dataset(file("big.mat"), d);
  const auto image = bytes(file("big.mat"));
  const auto want = mat5_read_direct(file("big.mat"));
  ASSERT_TRUE(want.has_value());

  const int fd = ::open(file("big.mat").c_str(), O_WRONLY);
  ASSERT_GE(fd, 0);
  std::atomic<bool> stop{false};
  std::thread cutter([&] {
    for (std::size_t k = 0; !stop; ++k) {
      std::this_thread::sleep_for(std::chrono::microseconds(500 * (k % 5)));  // let some loads finish
      ASSERT_EQ(::ftruncate(fd, static_cast<off_t>((k % 7) * image.size() / 8)), 0);
      std::size_t off = 0;  // put the same bytes back
      while (off < image.size()) {
        const ssize_t w = ::pwrite(fd, image.data() + off, image.size() - off, static_cast<off_t>(off));
        ASSERT_GT(w, 0);
        off += static_cast<std::size_t>(w);
      }
    }
  });
  int whole = 0, declined = 0;
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(1);
  while (std::chrono::steady_clock::now() < end || whole + declined < 20) {
    const auto r = mat5_read_direct(file("big.mat"));
    if (r) {
      ++whole;
      expect_identical(*r, *want);
    } else {
      ++declined;
    }
  }
  stop = true;
  cutter.join();
  ::close(fd);
  std::printf("loads while the file changed: %d whole, %d declined\n", whole, declined);
}

}  // namespace
}  // namespace mv::formats
