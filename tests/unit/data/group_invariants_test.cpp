/*
 * Tests the rule that every trace in a group has the group's length. A group refuses a trace of
 * another length and logs a warning. A trace held inside a group throws DataError on any call that
 * could resize it, while erasing it or moving it out gives a free trace. Further tests check that
 * references into the ordered maps of groups and traces survive inserts, erases and re-sorting.
 * They also check that scratch names for temporary traces and groups are removed however their
 * scope ends.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "data/data_create.hpp"
#include "data/data_edit.hpp"
#include "data/resample.hpp"
#include "data/scratch_name.hpp"
#include "log_capture.hpp"

using namespace mv::data;
using V = std::vector<double>;

namespace {

Type_Group three_samples() {
  Type_Group g;
  EXPECT_TRUE(g.set("Time", Type_Trace(V{0, 1, 2})));
  EXPECT_TRUE(g.set("Speed", Type_Trace(V{5, 6, 7})));
  return g;
}

const V& values(const Type_Group& g, std::string_view trace) { return g.find(trace)->f64(); }

// Two groups match when they hold the same trace names in the same order and equal traces under
// each name.
bool same(const Type_Group& a, const Type_Group& b) {
  if (a.keys() != b.keys()) return false;
  return std::all_of(a.begin(), a.end(), [&](const auto& e) { return e.second == *b.find(e.first); });
}

}  // namespace

TEST(GroupLength, StoringATraceOfAnotherLengthIsRefusedWithTheLine) {
  Type_Group g = three_samples();
  OutputCapture cap;
  // Adding a new trace of length 2 to a group of length 3 is refused.
  EXPECT_FALSE(g.set("Accel", Type_Trace(V{1, 2})));
  EXPECT_FALSE(g.set("Speed", Type_Trace(V{1, 2, 3, 4})));  // replacing one of two traces
  // exchange is bound by the same length rule as set.
  EXPECT_FALSE(g.exchange("Speed", Type_Trace(V{1})));
  cap.finish();
  EXPECT_NE(cap.log.find("Warning: Trace Accel of length 2 not stored, its group has length 3"), std::string::npos)
      << cap.log;
  EXPECT_NE(cap.log.find("Warning: Trace Speed of length 4 not stored, its group has length 3"), std::string::npos);
  // Refusals leave the group as it was: no Accel trace, and Speed still holds 5, 6, 7.
  EXPECT_EQ(g.keys(), (Names{"Time", "Speed"}));
  EXPECT_EQ(values(g, "Speed"), (V{5, 6, 7}));

  // The only trace may be replaced by any length: the group's length follows it.
  Type_Group single;
  ASSERT_TRUE(single.set("Time", Type_Trace(V{0, 1})));
  EXPECT_TRUE(single.set("Time", Type_Trace(V{0, 1, 2, 3})));
  EXPECT_EQ(single.length(), 4u);
  // An empty group reports no length at all rather than a length of 0.
  EXPECT_FALSE(Type_Group{}.length());
}

TEST(GroupLength, DataSetOperationsKeepTheDestinationOnRefusal) {
  Type_Data d;
  d.set("A", three_samples());
  Type_Group b;
  ASSERT_TRUE(b.set("Time", Type_Trace(V{0, 1})));
  ASSERT_TRUE(b.set("Speed", Type_Trace(V{9, 9})));
  d.set("B", std::move(b));
  OutputCapture cap;
  // Copying A's three-sample Speed into the two-sample group B is refused, and B keeps its own
  // Speed.
  EXPECT_FALSE(Trace_Copy(d, "A", "Speed", "Speed", "B"));
  cap.finish();
  EXPECT_NE(cap.log.find("Trace Speed of length 3 not stored"), std::string::npos) << cap.log;
  EXPECT_EQ(values(*d.find("B"), "Speed"), (V{9, 9}));
}

TEST(GroupLength, TracesHeldByAGroupCannotChangeLengthOnTheirOwn) {
  Type_Group g = three_samples();
  // speed refers to the trace stored in the group. Each resizing call below therefore throws, and
  // so does handing out mutable storage.
  Type_Trace& speed = *g.find("Speed");
  EXPECT_THROW(speed.push_back(mv::Value(1.0)), DataError);
  const std::size_t first[] = {0};
  EXPECT_THROW(speed.erase_sorted(first), DataError);
  EXPECT_THROW(speed = Type_Trace(V{1, 2}), DataError);
  EXPECT_THROW(speed.mutable_storage(), DataError);
  // A move out of the group copies, so the group keeps its samples.
  Type_Trace moved = std::move(speed);
  EXPECT_EQ(values(g, "Speed"), (V{5, 6, 7}));
  moved.push_back(mv::Value(8.0));  // a free trace grows
  // Samples change in place; a trace of the same length may replace it.
  speed.f64_inplace()[0] = 50;
  speed = Type_Trace(V{50, 60, 70});
  EXPECT_EQ(values(g, "Speed"), (V{50, 60, 70}));
  // Copies of the group hold their traces the same way; erased traces are free.
  Type_Group copy = g;
  EXPECT_THROW(copy.find("Time")->push_back(mv::Value(3.0)), DataError);
  // erase hands back the removed trace, which can then grow like any free trace.
  std::optional<Type_Trace> taken = copy.erase("Time");
  ASSERT_TRUE(taken);
  taken->push_back(mv::Value(3.0));
  EXPECT_EQ(taken->size(), 4u);
}

TEST(GroupLength, GroupOperationsChangeAllTracesTogether) {
  Type_Data d;
  d.set("G", three_samples());
  // Adding a dataset appends one sample to every trace, giving four. Removing indices 0 and 2 from
  // times {0, 1, 2, 3} leaves times 1 and 3 with speeds 6 and 8.
  EXPECT_TRUE(Group_Add_Dataset(d, "G", mv::Dict{{"Time", mv::Value(3.0)}, {"Speed", mv::Value(8.0)}}));
  Group_Remove_Dataset(d, "G", std::vector<std::int64_t>{0, 2});
  const Type_Group& g = *d.find("G");
  EXPECT_EQ(values(g, "Time"), (V{1, 3}));
  EXPECT_EQ(values(g, "Speed"), (V{6, 8}));
}

TEST(OrderedMapStorage, ReferencesStayValidWhileOthersComeAndGo) {
  Type_Data d;
  // References to one group and one of its traces are taken before 1000 groups and traces are
  // added and half of them erased. After a re-sort they must still equal what find returns.
  Type_Group& first = d["First"];
  ASSERT_TRUE(first.set("Time", Type_Trace(V{0, 1})));
  Type_Trace& time = *first.find("Time");
  std::vector<Type_Group*> kept;
  for (int i = 0; i < 1000; ++i) {
    const std::string name = "G" + std::to_string(i);
    Type_Group& g = d[name];
    ASSERT_TRUE(g.set("x", Type_Trace(V{static_cast<double>(i)})));
    kept.push_back(&g);
    ASSERT_TRUE(first.set("T" + std::to_string(i), Type_Trace(V{1, 2})));
    // On each odd i, the entries made for the preceding even i are erased. That leaves 500 groups
    // plus First in d, and Time plus 500 traces in First: 501 each.
    if (i % 2) {
      d.erase("G" + std::to_string(i - 1));
      first.erase("T" + std::to_string(i - 1));
    }
  }
  // The sort is by name in descending order. It reorders the entries without moving the groups in
  // memory.
  d.sort_by_name(std::greater<>());
  EXPECT_EQ(&first, d.find("First"));
  EXPECT_EQ(&time, first.find("Time"));
  EXPECT_EQ(values(first, "Time"), (V{0, 1}));
  for (int i = 1; i < 1000; i += 2) {
    EXPECT_EQ(kept[static_cast<std::size_t>(i)], d.find("G" + std::to_string(i)));
    EXPECT_EQ(values(*kept[static_cast<std::size_t>(i)], "x"), (V{static_cast<double>(i)}));
  }
  EXPECT_EQ(d.size(), 501u);
  EXPECT_EQ(first.size(), 501u);
}

TEST(ScratchNames, RemovedOnEveryWayOutAndNeverAUsersEntry) {
  Type_Group g = three_samples();
  // User traces with temporary names, as Trace_getTmpTraceName hands them out.
  for (int i = 0; i < 20; ++i) ASSERT_TRUE(g.set(Trace_getTmpTraceName(&g), Type_Trace(V{1, 2, 3})));
  const Names before = g.keys();
  std::string used;
  {
    // The scratch trace gets a temporary name that is not among the group's keys. The trace stored
    // under that name is removed when s goes out of scope.
    const ScratchTrace s(g);
    used = s.name();
    EXPECT_TRUE(is_temporary_name(used));
    EXPECT_EQ(std::count(before.begin(), before.end(), used), 0);
    ASSERT_TRUE(g.set(s, Type_Trace(V{0, 0, 0})));
  }
  EXPECT_EQ(g.keys(), before);
  // The scratch trace is also removed when the scope is left by an exception.
  EXPECT_THROW(
      {
        const ScratchTrace s(g);
        EXPECT_TRUE(g.set(s, Type_Trace(V{0, 0, 0})));
        throw std::runtime_error("step failed");
      },
      std::runtime_error);
  EXPECT_EQ(g.keys(), before);

  Type_Data d;
  {
    // release() keeps the scratch group in the data after kept is destroyed.
    ScratchGroup kept(d);
    d[kept.name()];
    used = kept.name();
    kept.release();
  }
  EXPECT_TRUE(d.contains(used));
}

// The user groups "_" and "_G" must come through an in-place resample of G and a rebuild of G from
// itself unchanged.
TEST(ScratchNames, ResamplingInPlaceLeavesUserGroupsWithTemporaryNames) {
  Type_Data d;
  d.set("G", three_samples());
  Type_Group user = three_samples();
  d.set("_", user);  // the names resampling in place used to work under
  d.set("_G", user);
  EXPECT_TRUE(Group_Resample(d, "G", 0.5));
  Group_Create_fromGroup(d, "G", "G", 1.0, {"Speed"});
  EXPECT_EQ(d.keys(), (Names{"_", "_G", "G"}));  // a group rebuilt from itself goes to the end
  EXPECT_TRUE(same(*d.find("_"), user));
  EXPECT_TRUE(same(*d.find("_G"), user));
  // After the resample, G spans 0..2. Rebuilding at dt 1.0 gives trunc(2 / 1) = 2 samples at times
  // 0 and 2, with speeds 5 and 7.
  EXPECT_EQ(values(*d.find("G"), "Speed"), (V{5, 7}));
}
