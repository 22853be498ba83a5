/*
 * Tests the descriptor owner UniqueFd, the read-only FileMapping and the AtomicFileWriter.
 * UniqueFd must close its descriptor when its last owner goes away, and must hand the descriptor
 * over on move or release. FileMapping must give an empty view when there is nothing to map.
 * AtomicFileWriter must make new content visible only after commit and leave no extra file in the
 * directory.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <utility>

#include "core/file_io.hpp"
#include "core/unique_fd.hpp"
#include "test_util.hpp"

using namespace mv;

namespace {
// fcntl with F_GETFD returns -1 for a number that names no open descriptor.
bool is_open(int fd) { return ::fcntl(fd, F_GETFD) != -1; }
}  // namespace

TEST(UniqueFd, ClosesOnEveryWayOutAndPassesOwnershipOnMove) {
  int raw = -1;
  {
    UniqueFd a(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    raw = a.get();
    ASSERT_TRUE(a);
    // Moving leaves the source empty, so it tests false, and gives the target the same number.
    UniqueFd b(std::move(a));
    EXPECT_FALSE(a);
    EXPECT_EQ(b.get(), raw);
    UniqueFd c;
    c = std::move(b);
    EXPECT_TRUE(is_open(raw));
  }
  // The descriptor closes only when c, its last owner, leaves scope.
  EXPECT_FALSE(is_open(raw));

  UniqueFd d(::open("/dev/null", O_RDONLY | O_CLOEXEC));
  // release hands the number back without closing it and drops ownership; reset below takes it
  // back.
  const int kept = d.release();
  EXPECT_FALSE(d);
  EXPECT_TRUE(is_open(kept));
  d.reset(kept);
  EXPECT_TRUE(d.close());  // a checked close for writers
  EXPECT_FALSE(is_open(kept));
  EXPECT_TRUE(d.close());  // nothing held: nothing to report
}

TEST(FileMapping, ViewsWholeFileAndIsEmptyWhenNothingToMap) {
  test::TempDir dir;
  const auto full = dir.path / "full.bin";
  const auto empty = dir.path / "empty.bin";
  std::ofstream(full, std::ios::binary) << std::string("ab\0cd", 5);
  // An empty file still opens, but its view has no bytes.
  std::ofstream(empty, std::ios::binary).flush();

  const FileMapping m(full.c_str());
  EXPECT_TRUE(m.opened());
  EXPECT_EQ(m.view(), std::string_view("ab\0cd", 5));
  const FileMapping e(empty.c_str());
  EXPECT_TRUE(e.opened());
  EXPECT_TRUE(e.view().empty());
  // A missing path gives opened() false and an empty view instead of throwing.
  const FileMapping missing((dir.path / "none").c_str());
  EXPECT_FALSE(missing.opened());
  EXPECT_TRUE(missing.view().empty());
}

// A file written in pieces replaces the old one only on commit; an abandoned or failed write
// leaves the old file as it was and no temporary file behind.
TEST(AtomicFileWriter, ReplacesOnlyOnCommitAndLeavesNothingBehindOtherwise) {
  test::TempDir dir;
  const auto path = dir.path / "out.csv";
  auto read = [&] {
    std::string s;
    EXPECT_TRUE(read_text_file(path, s));
    return s;
  };
  // Counts directory entries, to show no temporary file is left beside out.csv.
  auto entries = [&] { return std::distance(std::filesystem::directory_iterator(dir.path), {}); };
  write_file_atomic(path, "old\n");
  {
    AtomicFileWriter w(path);
    w.append("new ");
    EXPECT_EQ(read(), "old\n");  // nothing visible while writing
  }
  // The writer was dropped without commit, so the old content stays.
  EXPECT_EQ(read(), "old\n");
  EXPECT_EQ(entries(), 1);

  {
    AtomicFileWriter w(path);
    w.append("new ");
    w.append("text\n");
    w.commit();
  }
  EXPECT_EQ(read(), "new text\n");
  EXPECT_EQ(entries(), 1);

  // A writer aimed into a missing directory throws at construction and creates nothing.
  EXPECT_THROW(AtomicFileWriter(dir.path / "missing" / "x.csv"), std::runtime_error);
  EXPECT_EQ(entries(), 1);
}
