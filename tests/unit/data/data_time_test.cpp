/*
 * Tests the mapping from a time to a sample index, reads of values at a time, uniform time grids
 * and the average time step of a group. The helper's "Value" trace is ten times the sample index,
 * so an interpolated value shows which fractional index it came from. The index cases cover exact
 * hits, points between samples, targets out of range or non-finite, uneven times, repeated times
 * and NaN times.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "log_capture.hpp"

using namespace mv::data;
using mv::Value;
using V = std::vector<double>;

namespace {
// Value[i] = 10 * i, so with times 0, 1, 2, ... one time unit matches ten value units; for
// example, t = 2.25 reads as 22.5.
Type_Group group_with_time(V t) {
  Type_Group g;
  V v(t.size());
  for (std::size_t i = 0; i < t.size(); ++i) v[i] = 10.0 * static_cast<double>(i);
  g.set("Time", Type_Trace(std::move(t)));
  g.set("Value", Type_Trace(std::move(v)));
  return g;
}
}  // namespace

TEST(Time2Index, WalkCases) {
  const Type_Group g = group_with_time({0, 1, 2, 3, 4});
  // Between two samples the closer one wins, and the midpoint 2.5 resolves upward to 3. Targets
  // beyond either end, however far, clamp to index 0 or 4.
  struct Case {
    double t;
    std::size_t index;
  } cases[] = {{2.2, 2}, {-5, 0}, {99, 4}, {2.5, 3}, {0, 0}, {4, 4}, {1e300, 4}, {-1e300, 0}, {0.4, 0}};
  for (const auto& c : cases) EXPECT_EQ(group_time2index(g, c.t), c.index) << "t=" << c.t;
  // Uneven sampling and runs of equal times.
  const Type_Group u = group_with_time({0, 0.1, 0.1, 0.1, 5, 9, 9.5});
  EXPECT_EQ(group_time2index(u, 0.1), 1u);  // the first exact hit on the way ends the walk
  // 4.0 is 3.9 from 0.1 but only 1 from 5, so index 4. 9.4 is 0.4 from 9 and 0.1 from 9.5, so
  // index 6.
  EXPECT_EQ(group_time2index(u, 4.0), 4u);
  EXPECT_EQ(group_time2index(u, 9.4), 6u);
  // No time, empty time, a NaN target.
  Type_Group none;
  // A group with no Time trace, an empty Time trace, or a NaN target gives nullopt rather than
  // index 0.
  none.set("Value", Type_Trace(V{1}));
  EXPECT_EQ(group_time2index(none, 1.0), std::nullopt);
  EXPECT_EQ(group_time2index(group_with_time({}), 1.0), std::nullopt);
  EXPECT_EQ(group_time2index(g, std::nan("")), std::nullopt);
  // The three names are one operation.
  Type_Data d;
  d.set("G", g);
  EXPECT_EQ(Group_Time2Index(d, "G", 2.5), 3u);
  EXPECT_EQ(Group_Time_2_Index(d, "G", 2.2), 2u);
}

// Expectations: with a NaN between 0 and 2, the target 1.5 still reaches index 2. An all-NaN time
// trace gives index 0, not nullopt.
TEST(Time2Index, NaNTimesStillEndTheWalk) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const Type_Group g = group_with_time({0, nan, 2});
  EXPECT_EQ(group_time2index(g, 1.5), 2u);
  EXPECT_EQ(group_time2index(group_with_time({nan, nan, nan}), 1.0), 0u);
}

TEST(TimeValue, InterpolatesOrTakesClosest) {
  Type_Data d;
  d.set("G", group_with_time({0, 1, 2, 3, 4}));
  // 2.25 is a quarter past sample 2, so 20 + 0.25 * 10 = 22.5. Before the first time and after the
  // last, the end values 0 and 40 are held.
  EXPECT_EQ(Group_Time2Value(d, "G", 2.25, "Value"), Value(22.5));
  EXPECT_EQ(Group_Time2Value(d, "G", -3, "Value"), Value(0.0));
  EXPECT_EQ(Group_Time2Value(d, "G", 9, "Value"), Value(40.0));
  // With interpolation turned off, the closest sample is read; 2.5 resolves to index 3 as in the
  // index walk, so the value is 30.
  EXPECT_EQ(Group_Time2Value(d, "G", 2.5, "Value", "Time", false), Value(30.0));
  EXPECT_TRUE(Group_Time2Value(d, "G", 2.5, "Nope").is_null());
  EXPECT_EQ(Trace_getValue_atTime(d, "G", 1.0, Names{"Value", "Time"}), (std::vector<Value>{10.0, 1.0}));
  // A negative index counts from the end, so -1 is the last time, 4.0. Index 5 is past the five
  // samples and gives nullopt.
  EXPECT_EQ(Group_Index2Time(d, "G", -1), 4.0);
  EXPECT_EQ(Group_Index2Time(d, "G", 5), std::nullopt);
  const Type_Trace seg = Trace_getValues_TimeSegement(d, "G", "Value", 0.9, 3.2);
  // {10, 20} matches the samples from the index nearest 0.9 (1) up to, but not including, the
  // index nearest 3.2 (3).
  EXPECT_EQ(seg.f64(), (V{10, 20}));
}

TEST(TimeGrid, SampleCounts) {
  // The count is trunc((t_end - t_start) / dt): 10 / 1 = 10, 0.5 / 1 truncates to 0, 1 / 0.001 =
  // 1000. A reversed range or a dt of 0 gives an empty grid.
  struct Case {
    double t_start, t_end, dt;
    std::size_t n;
  } cases[] = {{0, 10, 1, 10}, {0, 0.5, 1, 0}, {0, 1, 0.001, 1000},  {2, 3, 1, 1},
               {5, 1, 1, 0},   {0, 1, 0, 0},   {0, 1e200, 1e-100, 0}};  // more samples than any index reaches: no grid
  for (const auto& c : cases) {
    const V g = uniform_time_grid(c.dt, c.t_end, c.t_start);
    ASSERT_EQ(g.size(), c.n) << c.t_start << ".." << c.t_end << " dt " << c.dt;
    if (c.n > 0) {
      EXPECT_EQ(g.front(), c.t_start);
    }
    // When there is more than one sample, the last equals t_end. The step is therefore (t_end -
    // t_start) / (n - 1), not dt.
    if (c.n > 1) {
      EXPECT_EQ(g.back(), c.t_end);
    }
  }
  const V g = uniform_time_grid(0.001, 1, 0);
  // 1000 samples over 0..1 have 999 intervals, so the step is 1/999 rather than the requested
  // 0.001.
  EXPECT_DOUBLE_EQ(g[1] - g[0], 1.0 / 999);

  Type_Data d;
  d["Other"].set("Time", Type_Trace(V{2, 4}));
  // The arguments 1 and 10 give a ten-sample time trace in a new group G, like the {0, 10, 1} grid
  // case.
  Trace_Create_Time(d, "G", 1, 10);
  EXPECT_EQ(d.find("G")->find("Time")->size(), 10u);
  OutputCapture cap;
  // The arguments form a reversed range. The error goes to standard output, not to the logger, and
  // G's Time is left empty.
  Group_Create_Tstartend(d, "G", 1, 0, 5);
  cap.finish();
  EXPECT_EQ(cap.out, "ERROR - Group_Create_Tstartend: t_start > t_end (maybe switched?)\n");
  EXPECT_TRUE(d.find("G")->find("Time")->empty());
  // With no start or end given, the grid spans the times already in the data, here Other's 2..4.
  // trunc(2 / 0.5) = 4 samples over 3 intervals gives a step of 2/3.
  ASSERT_TRUE(Group_Create_dt(d, "Grid", 0.5));
  EXPECT_EQ(d.find("Grid")->find("Time")->f64(), (V{2, 2 + 2.0 / 3, 2 + 4.0 / 3, 4}));
}

TEST(TimeGrid, AverageTimeDelta) {
  // The intervals are 1, 1 and 2, so the mean over all of them is 4/3.
  EXPECT_EQ(getAVG_TimeDelta(group_with_time({0, 1, 2, 4})), 4.0 / 3);
  // Window 0 .. n-2: the last interval is left out.
  EXPECT_EQ(getAVG_TimeDelta(group_with_time({0, 1, 2, 4}), false), 1.0);
  // Two samples with the last interval left out have no interval, and the result is 0 rather than
  // nullopt. One sample or none gives nullopt.
  EXPECT_EQ(getAVG_TimeDelta(group_with_time({0, 1}), false), 0.0);
  EXPECT_EQ(getAVG_TimeDelta(group_with_time({5})), std::nullopt);
  EXPECT_EQ(getAVG_TimeDelta(group_with_time({})), std::nullopt);
  // Long groups: 500 samples from n/4 on.
  V t(2000);
  // The first 500 samples step by 0.1 and the rest by 0.01. The window starts at index 500, which
  // is n/4 of 2000, so it sees only 0.01 steps.
  for (std::size_t i = 0; i < t.size(); ++i) t[i] = i < 500 ? 0.1 * i : 50 + 0.01 * (i - 500);
  EXPECT_NEAR(*getAVG_TimeDelta(group_with_time(t), false), 0.01, 1e-12);
}
