// The direct writer must produce the very bytes libmatio writes for the same data set.
#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "formats/mat5_writer.hpp"
#include "unit/core/test_util.hpp"

namespace mv::formats {
namespace {

namespace fs = std::filesystem;
using data::Type_Data;
using data::Type_Group;
using data::Type_Trace;

// Pairs each group's name with a pointer into d, in d's iteration order; the result is valid only
// while d is alive and unchanged.
std::vector<MatGroupRef> refs(const Type_Data& d) {
  std::vector<MatGroupRef> groups;
  for (const auto& [name, group] : d) groups.emplace_back(name, &group);
  return groups;
}

// Writes the same groups through the Automatic route and through the library, and expects
// identical files apart from the date in the header.
TEST(MatWriterBytes, DirectWriterMatchesLibraryByteForByte) {
  Type_Data d;
  Type_Group& g = d["Engine"];
  g.set("Time", Type_Trace(std::vector<double>{0.0, 0.1, 0.2, 0.3, 0.4}));
  g.set("rpm", Type_Trace(std::vector<double>{800, 1200.5, NAN, -INFINITY, 1e300}));
  g.set("f32", Type_Trace(std::vector<float>{1.5f, -2.5f, 3.25f, 0.0f, 7.0f}));  // 20 bytes: padded
  g.set("counter", Type_Trace(std::vector<std::int64_t>{1, -2, INT64_MAX, INT64_MIN, 0}));
  g.set("on", Type_Trace::logical({1, 0, 1, 1, 0}));  // 5 bytes: padded
  g.set("_hidden", Type_Trace(std::vector<double>{1, 2, 3, 4, 5}));
  g.set("2nd", Type_Trace(std::vector<double>{1, 2, 3, 4, 5}));
  g.set(std::string(31, 'w'), Type_Trace(std::vector<float>{1, 2, 3, 4, 5}));
  Type_Group& e = d["Emp"];  // short name: stored inside its tag
  e.set("none", Type_Trace(std::vector<double>{}));
  e.set("nf", Type_Trace(std::vector<float>{}));
  e.set("ni", Type_Trace(std::vector<std::int64_t>{}));
  e.set("nl", Type_Trace::logical({}));
  e.set("one", Type_Trace(std::vector<float>{4.0f}));
  d["_tmp"].set("x", Type_Trace(std::vector<double>{9}));
  // 700 traces of 0, 1 or 2 values (i % 3), each value 0.5 * i.
  Type_Group& many = d["ManyTracesGroup"];  // more pieces than one gathered write takes
  for (int i = 0; i < 700; ++i)
    many.set(fmt::format("t{}", i), Type_Trace(std::vector<double>(static_cast<std::size_t>(i % 3), 0.5 * i)));

  const auto groups = refs(d);
  // Checks that the data set qualifies for the direct writer, so that Automatic is not expected to
  // fall back to the library and compare the library with itself.
  ASSERT_TRUE(mat5_direct_writable(groups));

  const test::TempDir tmp;
  mat_write_dataset(tmp.path / "direct.mat", groups, MatWriteRoute::Automatic);
  mat_write_dataset(tmp.path / "library.mat", groups, MatWriteRoute::Library);
  const std::string direct = test::read_file(tmp.path / "direct.mat");
  const std::string library = test::read_file(tmp.path / "library.mat");

  // A MAT 5 file begins with a 128-byte header whose first 116 bytes are descriptive text.
  ASSERT_GT(library.size(), 128u);
  ASSERT_EQ(direct.size(), library.size());
  // The header text ends with the time of writing, which may differ by a second.
  const auto date = library.find(" on: ");
  ASSERT_NE(date, std::string::npos);
  EXPECT_EQ(direct.substr(0, date), library.substr(0, date));
  // From byte 116 on, the subsystem offset, version, byte-order mark and all data must match
  // exactly.
  EXPECT_EQ(direct.substr(116), library.substr(116));
}

// Text traces, mixed lists and a group left empty after its underscore-named trace is dropped all
// disqualify the direct writer; plain doubles qualify.
TEST(MatWriterBytes, TextsMixedAndEmptyGroupsAreLeftToTheLibrary) {
  Type_Data texts, mixed, empty, numbers;
  texts["G"].set("t", Type_Trace(std::vector<std::string>{"a"}));
  mixed["G"].set("m", Type_Trace(mv::List{mv::Value(1)}));
  empty["G"].set("_only_hidden", Type_Trace(std::vector<double>{1}));
  numbers["G"].set("x", Type_Trace(std::vector<double>{1}));
  EXPECT_FALSE(mat5_direct_writable(refs(texts)));
  EXPECT_FALSE(mat5_direct_writable(refs(mixed)));
  EXPECT_FALSE(mat5_direct_writable(refs(empty)));
  EXPECT_TRUE(mat5_direct_writable(refs(numbers)));
}

}  // namespace
}  // namespace mv::formats
