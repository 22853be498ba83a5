/*
 * Tests resampling traces onto another group's time, splitting and cropping groups and whole data
 * sets by time or by index, joining and updating data sets, shifting and syncing times, and
 * averaging traces over progress. The helpers build groups from a Time trace and an optional x
 * trace. Failure cases capture standard output or the logger and compare exact message text. They
 * also check that no group or trace was added, so both the wording and a side-effect-free refusal
 * are part of the contract.
 */
#include <gtest/gtest.h>

#include "expect_arrays.hpp"

#include <cmath>
#include <limits>

#include "data/avg_progress.hpp"
#include "data/crop_split.hpp"
#include "data/data_join.hpp"
#include "data/resample.hpp"
#include "data/time_shift.hpp"
#include "data/time_sync.hpp"
#include "log_capture.hpp"

using namespace mv::data;
using V = std::vector<double>;

namespace {
using mv::test::expect_same;
using mv::test::kNan;

// x is stored only when it is given, so group_of(time) yields a group that holds just Time.
Type_Group group_of(V time, V x = {}) {
  Type_Group g;
  g.set("Time", Type_Trace(std::move(time)));
  if (!x.empty()) g.set("x", Type_Trace(std::move(x)));
  return g;
}
const V& vals(const Type_Group& g, const char* t) { return g.find(t)->f64(); }
const V& vals(const Type_Data& d, const char* g, const char* t) { return vals(*d.find(g), t); }
}  // namespace

TEST(TraceResample, OrdersAndChecks) {
  Type_Data d;
  // S's x has a NaN at time 1, between valid samples at times 0 and 2.
  d.set("S", group_of({0, 1, 2}, {1, kNan, 3}));
  d["S"].set("txt", Type_Trace(std::vector<std::string>{"a", "b", "c"}));
  d.set("T", group_of({0, 0.5, 1, 1.5, 2, 3}));
  struct Case {
    double order;
    V want;
  } cases[] = {
      {0.5, {1, 1, kNan, 3, 3, 3}},  // neighbours of the gap take the nearest value
      {1, {1, kNan, kNan, kNan, 3, 3}},
      {0, {1, 1, kNan, 3, 3, 3}},  // 0.5 rounds to the even index 0, 1.5 to 2
  };
  // Each pass overwrites T's x, because an empty new-name list keeps the source name. At order 1,
  // the targets 0.5, 1 and 1.5 all need the NaN sample and stay NaN. The target 3 lies past the
  // last time and holds 3.
  for (const auto& c : cases) {
    ASSERT_TRUE(Trace_Resample(d, "S", "x", "T", {}, "Time", c.order));
    expect_same(vals(d, "T", "x"), c.want, "order " + std::to_string(c.order));
  }
  // The text trace is resampled at order 0: 0.5 resolves to a and 1.5 to c, as for x, and targets
  // past time 2 hold c.
  ASSERT_TRUE(Trace_Resample(d, "S", "txt", "T", "label", "Time", 0));
  EXPECT_EQ(std::get<std::vector<std::string>>(d.find("T")->find("label")->storage()),
            (std::vector<std::string>{"a", "a", "b", "c", "c", "c"}));

  // Each bad call must print exactly its line and add no group and no trace. A missing target
  // group is reported as a missing time trace.
  struct Check {
    const char* what;
    const char *group, *target;
    NameList traces, names;
    double order;
    const char* line;
  } checks[] = {
      {"source group", "nope", "T", "x", {}, 1, "Error Trace_Resample: GROUP nope missing in Data\n"},
      {"target group", "S", "nope", "x", {}, 1, "Error Trace_Resample: TIME_TRACE missing in GROUP or GROUP_TARGET\n"},
      {"list lengths", "S", "T", {"x", "txt"}, {"a"}, 1, "Error Trace_Resample TRACE and TRACE_NEW not same length\n"},
      {"missing trace", "S", "T", "y", "y2", 1, "Trace_Resample: Group or Trace does not exist S->y\n"},
      {"order above 3 stores nothing", "S", "T", "x", "bad", 4, "Error max order = 3\n"},
  };
  for (const auto& c : checks) {
    // The copy taken before the call is compared with the data afterwards, to show the refusal
    // stored nothing.
    const Type_Data before = d;
    OutputCapture cap;
    EXPECT_FALSE(Trace_Resample(d, c.group, c.traces, c.target, c.names, "Time", c.order)) << c.what;
    cap.finish();
    EXPECT_EQ(cap.out, c.line) << c.what;
    EXPECT_EQ(d.keys(), before.keys()) << c.what;
    EXPECT_EQ(d.find("T")->keys(), before.find("T")->keys()) << c.what;
  }
}

TEST(TraceResample, ValuesByTimestampsAndGroupResample) {
  Type_Data d;
  d.set("S", group_of({0, 1, 2}, {0, 10, 20}));
  // -1 and 5 lie outside 0..2 and take the end values 0 and 20. 0.5 lies halfway between 0 and 10,
  // giving 5.
  const Type_Trace v = Trace_getValues_byTimestamps(d, "S", "x", V{-1, 0.5, 5});
  expect_same(v.to_doubles(), {0, 5, 20}, "held ends, linear inside");
  EXPECT_EQ(d.keys(), (Names{"S"})) << "no scratch group remains";
  // An unknown trace throws instead of returning an empty trace.
  EXPECT_THROW(Trace_getValues_byTimestamps(d, "S", "nope", V{0}), DataError);

  d.set("A", group_of({0, 1}, {1, 1}));
  {
    OutputCapture cap;
    // Neither a dt nor a sample count is given, so the call fails and S keeps its times.
    EXPECT_FALSE(Group_Resample(d, "S"));
    cap.finish();
    EXPECT_EQ(cap.out, "Group_Resample: Error - dt or sample count must be given\n");
    expect_same(vals(d, "S", "Time"), {0, 1, 2}, "unchanged");
  }
  ASSERT_TRUE(Group_Resample(d, "S", 0.5));
  EXPECT_EQ(d.keys(), (Names{"S", "A"})) << "resampled in place keeps its place";
  expect_same(vals(d, "S", "Time"), {0, 2.0 / 3, 4.0 / 3, 2}, "grid of trunc(2 / 0.5) samples spans 0..2");
  expect_same(vals(d, "S", "x"), {0, 20.0 / 3, 40.0 / 3, 20}, "");

  // Rebuilding A from itself at dt 0.25 over 0..1 gives trunc(1 / 0.25) = 4 samples, a step of
  // 1/3. The constant x interpolates to 1 at each of them.
  Group_Create_fromGroup(d, "A", "A", 0.25, {"x"});
  EXPECT_EQ(d.keys(), (Names{"S", "A"})) << "the moved source _A is deleted";
  expect_same(vals(d, "A", "Time"), {0, 1.0 / 3, 2.0 / 3, 1}, "");
  expect_same(vals(d, "A", "x"), {1, 1, 1, 1}, "");
}

TEST(GroupSplitCrop, BoundaryCases) {
  const Type_Group g = group_of({0, 1, 2, 3}, {10, 11, 12, 13});
  struct Case {
    double t;
    V first, second;
    bool first_has_traces, second_has_traces;
  } cases[] = {
      {1.5, {0, 1}, {2, 3}, true, true},
      {1, {0}, {1, 2, 3}, true, true},
      {-1, {}, {0, 1, 2, 3}, false, true},
      {9, {0, 1, 2, 3}, {}, true, false},
  };
  // A split at t puts the samples before t in the first half and those from t on in the second, so
  // the sample at 1 goes second. A split before or after the whole range leaves one half without
  // traces.
  for (const auto& c : cases) {
    auto [a, b] = Group_Split_byTime(g, c.t);
    EXPECT_EQ(!a.empty(), c.first_has_traces) << c.t;
    EXPECT_EQ(!b.empty(), c.second_has_traces) << c.t;
    if (!a.empty()) expect_same(vals(a, "Time"), c.first, "first half");
    if (!b.empty()) expect_same(vals(b, "Time"), c.second, "second half");
  }
  // Halves are copies: changing one leaves the input alone.
  auto [a, b] = Group_Split_byTime(g, 1.5);
  a.find("x")->f64_inplace()[0] = 99;
  EXPECT_EQ(vals(g, "x")[0], 10);

  // With no end given, the crop runs to the last sample.
  expect_same(vals(group_crop_byTime(g, 1.0, std::nullopt), "Time"), {1, 2, 3}, "crop from 1");
  expect_same(vals(group_crop_byTime(g, 0.9, 2.2), "Time"), {1, 2}, "end sample included");
  {
    OutputCapture cap;
    // A segment outside 0..3 yields a group with the same trace names but no samples. It also logs
    // both ranges.
    const Type_Group e = group_crop_byTime(g, 5.0, 8.0);
    cap.finish();
    EXPECT_EQ(e.keys(), (Names{"Time", "x"}));
    EXPECT_TRUE(vals(e, "Time").empty());
    EXPECT_NE(cap.log.find("group_crop_byTime: time segment does not intersect with group: group=(0.0, 3.0) "
                           "segment=(5.0, 8.0)"),
              std::string::npos)
        << cap.log;
  }
  struct IndexCase {
    std::int64_t i_start;
    std::optional<std::int64_t> i_end;
    V want;
  } index_cases[] = {
      {-2, std::nullopt, {2, 3}}, {1, 2, {1, 2}}, {0, 99, {0, 1, 2, 3}}, {3, 1, {}}, {0, -1, {0, 1, 2, 3}}};
  // The end index is inclusive, so 1..2 keeps two samples. A negative start or end counts from the
  // end (-2 is index 2, -1 the last). An end past the length clamps, and an end before the start
  // keeps nothing.
  for (const auto& c : index_cases) {
    Type_Data d;
    d.set("G", g);
    Group_Crop_byIndex(d, "G", c.i_start, c.i_end);
    expect_same(vals(d, "G", "Time"), c.want, "crop by index " + std::to_string(c.i_start));
  }
  Type_Data d;
  d.set("G", g);
  // Split index 0 leaves the first part empty. Index 7 is past the end, so all four samples go to
  // the first part.
  auto [t0, t1] = Trace_Split_byIndex(d, "G", "x", 0);
  EXPECT_TRUE(t0.empty());
  EXPECT_EQ(t1.size(), 4u);
  std::tie(t0, t1) = Trace_Split_byIndex(d, "G", "x", 7);
  EXPECT_EQ(t0.size(), 4u);
  EXPECT_TRUE(t1.empty());
  // An unknown group throws rather than returning empty halves.
  EXPECT_THROW(Group_Split_byIndex(d, "nope", 1), DataError);
}

TEST(DataSplit, SegmentsPairsAndCrop) {
  Type_Data d;
  d.set("A", group_of({0, 1, 2, 3, 4}, {0, 10, 20, 30, 40}));
  d.set("NoTime", Type_Group{});
  d["NoTime"].set("v", Type_Trace(V{7}));
  d.set("Empty", group_of({}));

  // The segment from t 1 to t 3 keeps the samples at 1 and 2 but not the one at t_end, and its
  // times start from 0.
  const DataSplit seg = Data_Split(d, 1, 3, true);
  ASSERT_TRUE(seg.is_segment);
  expect_same(vals(seg.after, "A", "Time"), {0, 1}, "segment from samples 1 and 2, zeroed");
  expect_same(vals(seg.after, "A", "x"), {10, 20}, "");
  EXPECT_EQ(seg.after.keys(), (Names{"A", "NoTime", "Empty"})) << "groups without time go whole";

  // Because t_end is not later than t_start, the call splits at t 1 into a before and an after
  // part. Empty drops out of after because its halves are empty.
  const DataSplit pair = Data_Split(d, 1, 1, false, true);
  EXPECT_FALSE(pair.is_segment) << "t_end not later than t_start is ignored";
  expect_same(vals(pair.before, "A", "Time"), {0}, "");
  expect_same(vals(pair.after, "A", "Time"), {1, 2, 3, 4}, "");
  EXPECT_EQ(pair.after.keys(), (Names{"A", "NoTime"})) << "RemoveEmptyGroups drops empty halves";
  expect_same(vals(d, "A", "Time"), {0, 1, 2, 3, 4}, "input unchanged");

  // {2, 4} keeps times 2 and 3, with the end excluded. The zero-length window {3, 3} gives no data
  // at all.
  auto crops = Data_Crop_FromTo(d, std::vector<std::pair<double, double>>{{2, 4}, {3, 3}});
  ASSERT_EQ(crops.size(), 2u);
  ASSERT_TRUE(crops[0]);
  expect_same(vals(*crops[0], "A", "Time"), {2, 3}, "half-open crop");
  EXPECT_FALSE(crops[1]);
  OutputCapture cap;
  // A reversed window logs an error and returns nothing.
  EXPECT_FALSE(Data_Crop_FromTo(d, {5, 1}));
  cap.finish();
  EXPECT_NE(cap.log.find("Data_Crop_FromTo: Error with t_end=1.0 > t_start=5.0"), std::string::npos) << cap.log;
}

TEST(DataJoinUpdateShift, NamesPlacesAndTimes) {
  Type_Data d1, d2;
  d1.set("A", group_of({0}));
  d1.set("GPS_Speed", group_of({1}));
  d2.set("GPS_Speed", group_of({2}));
  d2.set("B", group_of({3}));
  // A group name found in both inputs becomes name_1 and name_2 at the shared name's place. The
  // first input's order comes first, then the new groups.
  const Type_Data j = Data_Join(d1, d2);
  EXPECT_EQ(j.keys(), (Names{"A", "GPS_Speed_1", "GPS_Speed_2", "B"}));
  expect_same(vals(j, "GPS_Speed_2", "Time"), {2}, "");
  EXPECT_EQ(Data_Join(Type_Data(d1), Type_Data(d2)).keys(), j.keys()) << "moving form names alike";

  // Updating replaces GPS_Speed where it stands and appends B. The last argument works on a copy,
  // so d1 is left alone.
  const Type_Data updated = Data_Update(d1, d2, true);
  EXPECT_EQ(updated.keys(), (Names{"A", "GPS_Speed", "B"}));
  expect_same(vals(updated, "GPS_Speed", "Time"), {2}, "replaced in place");
  expect_same(vals(d1, "GPS_Speed", "Time"), {1}, "deep-copy form leaves Data1");
  Data_Update(d1, d2);
  expect_same(vals(d1, "GPS_Speed", "Time"), {2}, "plain form updates Data1");

  Type_Data s;
  s.set("A", group_of({10, 12}));
  s.set("B", group_of({11, 20}));
  s.set("C", Type_Group{});
  // A2 is a copy with time * 2 + 1: 10 becomes 21 and 12 becomes 25.
  Group_TimeShift(s, "A", 1, 2.0, "A2");
  expect_same(vals(s, "A2", "Time"), {21, 25}, "time * correction + dt on the copy");
  expect_same(vals(s, "A", "Time"), {10, 12}, "source unchanged");
  OutputCapture cap;
  // The earliest start over all groups with time is A's 10, and it is subtracted from every time
  // trace. B becomes {1, 10}, A2 {11, 15}, and C has no time to change.
  EXPECT_EQ(Data_RemoveOffset_TimeTrace(s), 10);
  cap.finish();
  EXPECT_EQ(cap.out, "RemoveOffset TimeTrace: t_start=10.0s\n");
  expect_same(vals(s, "B", "Time"), {1, 10}, "");
  expect_same(vals(s, "A2", "Time"), {11, 15}, "");
}

namespace {
// A recording with a varying signal; `delay` is added to every time.
Type_Data recording(double delay, bool constant, const char* group = "Basic_Navigation") {
  V t, v;
  // 3001 samples 0.01 s apart cover 0..30 s, moved later by delay.
  for (int i = 0; i <= 3000; ++i) {
    const double x = i * 0.01;
    t.push_back(x + delay);
    // A constant signal has no feature to line up, so every shift matches equally.
    v.push_back(constant ? 5.0 : std::sin(x * 1.3) + 0.3 * std::sin(x * 5.1));
  }
  Type_Data d;
  d[group].set("Time", Type_Trace(std::move(t)));
  d[group].set("Velocity", Type_Trace(std::move(v)));
  return d;
}
}  // namespace

TEST(TimeSync, ByTraceAndByTimestamp) {
  struct Case {
    const char* what;
    bool constant;
    double want;
  } cases[] = {{"varying signal, second 1 s late", false, -1.0}, {"constant signal keeps k = -500", true, 5.0}};
  for (const auto& c : cases) {
    Type_Data d1 = recording(0, c.constant), d2 = recording(1.0, c.constant);
    OutputCapture cap;
    const double shift = Datas_SyncTime_byTrace(d1, d2);
    cap.finish();
    EXPECT_NEAR(shift, c.want, 1e-12) << c.what;
    // The shift is applied to d2's times, so its first time becomes 1 + shift.
    EXPECT_NEAR(vals(d2, "Basic_Navigation", "Time")[0], 1.0 + c.want, 1e-9) << c.what;
    EXPECT_NE(cap.out.find("t_shift: "), std::string::npos) << c.what;
    EXPECT_EQ(d1.keys(), (Names{"Basic_Navigation"})) << "no scratch groups left";
  }
  // A common window shorter than twice the largest shift: unscorable shifts are skipped.
  Type_Data s1 = recording(0, false), s2 = recording(29.0, false);
  Type_Data s2_before = s2;
  OutputCapture cap;
  const double shift = Datas_SyncTime_byTrace(s1, s2);
  cap.finish();
  // Here only a finite result is required, not a particular shift.
  EXPECT_TRUE(std::isfinite(shift));
  Type_Data none = recording(0, false, "Other");
  // The second recording has no Basic_Navigation group, which throws.
  EXPECT_THROW(Datas_SyncTime_byTrace(s1, none), DataError);
  // A largest shift beyond the window tries every scorable shift, however large (or NaN: none).
  struct Limit {
    double max_shift, want;
  } limits[] = {{1e6, -1.0},
                {1e300, -1.0},
                {std::numeric_limits<double>::infinity(), -1.0},
                {std::numeric_limits<double>::quiet_NaN(), 0.0},
                {-1e300, 0.0}};
  // For the NaN limit and the negative limit the expected shift is 0. For each large or infinite
  // limit it is -1.
  for (const auto& l : limits) {
    Type_Data a = recording(0, false), b = recording(1.0, false);
    SyncByTrace p;
    p.PARAM_MAX_TIME_SHIFT = l.max_shift;
    OutputCapture quiet;
    EXPECT_NEAR(Datas_SyncTime_byTrace(a, b, p), l.want, 1e-12) << l.max_shift;
  }

  Type_Data t1, t2;
  t1["TimeStamp"].set("Time", Type_Trace(V{0, 1, 2, 3}));
  t1["TimeStamp"].set("UNIX_Timestamp", Type_Trace(V{1000, 1001, 1002, 1003}));
  t2["TimeStamp"].set("Time", Type_Trace(V{-10, -9, -8, -7}));  // same wall clock, 10 s behind
  t2["TimeStamp"].set("UNIX_Timestamp", Type_Trace(V{1000, 1001, 1002, 1003}));
  // Equal UNIX timestamps show t2's clock running 10 s behind, so 10 is returned and added to t2's
  // Time.
  EXPECT_EQ(Datas_SyncTime_byTimestamp(t1, t2), 10.0);
  expect_same(vals(t2, "TimeStamp", "Time"), {0, 1, 2, 3}, "");
  Type_Data empty;
  OutputCapture cap2;
  // A data set without the TimeStamp group makes the call return nothing. The printed line names
  // which input lacked it.
  EXPECT_FALSE(Datas_SyncTime_byTimestamp(empty, t2));
  EXPECT_FALSE(Datas_SyncTime_byTimestamp(t1, empty));
  cap2.finish();
  EXPECT_EQ(cap2.out, "Group Sync missing in Data1\nGroup Sync missing in Data2\n");
  // The group is present but its UNIX_Timestamp trace is not, and that case throws.
  t2["TimeStamp"].erase("UNIX_Timestamp");
  EXPECT_THROW(Datas_SyncTime_byTimestamp(t1, t2), DataError);
}

TEST(AvgByProgress, MeanOverInputs) {
  Type_Data a, b;
  a["Lap"].set("Progress", Type_Trace(V{0, 0.5, 1}));
  a["Lap"].set("v", Type_Trace(V{0, 10, 20}));
  b["Lap"].set("Progress", Type_Trace(V{0, 1}));
  b["Lap"].set("v", Type_Trace(V{2, 2}));
  const Type_Data* inputs[] = {&a, &b};
  const Type_Data avg = Datas_Avg_Traces_byProgress(inputs, "Lap", "v");
  EXPECT_EQ(avg.find("Lap")->keys(), (Names{"Progress", "v"}));
  const V& p = vals(avg, "Lap", "Progress");
  const V& v = vals(avg, "Lap", "v");
  ASSERT_EQ(p.size(), 1000u);
  EXPECT_EQ(v.front(), 1);
  EXPECT_EQ(v.back(), 11);
  EXPECT_NEAR(v[500], (20 * p[500] + 2) / 2, 1e-12);
  EXPECT_EQ(vals(a, "Lap", "v").size(), 3u) << "inputs unchanged";
  // A trace missing from the inputs throws.
  EXPECT_THROW(Datas_Avg_Traces_byProgress(inputs, "Lap", "missing"), DataError);
}
