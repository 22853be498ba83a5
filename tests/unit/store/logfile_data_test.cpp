/*
 * Tests LogFileData, a holder for grouped traces that either views a shared data object or keeps
 * its own copy. The checks go through structure queries, trace lookup, joining more data,
 * per-trace, per-group and whole-data statistics, time shifting, and reading trace values at given
 * timestamps.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "store/logfile_data.hpp"

using namespace mv;
using namespace mv::store;
using mv::data::Type_Data;
using mv::data::Type_Group;
using mv::data::Type_Trace;

namespace {

Type_Group group_of(std::vector<double> time, std::vector<double> value, const char* name = "v") {
  Type_Group g;
  g.set("Time", Type_Trace(std::move(time)));
  g.set(name, Type_Trace(std::move(value)));
  return g;
}

Type_Data two_groups() {
  Type_Data d;
  d.set("A", group_of({1, 2, 3}, {10, 20, 30}));
  d.set("B", group_of({2, 4}, {1, 2}, "w"));
  return d;
}

}  // namespace

TEST(LogFileData, StructureTracesAndJoin) {
  auto shared = std::make_shared<Type_Data>(two_groups());
  LogFileData shared_view(shared);
  // With true the holder gets its own deep copy under the given name, so edits to it leave shared
  // alone.
  LogFileData copied(shared, true, "copy");
  EXPECT_EQ(shared_view.getData().get(), shared.get());
  EXPECT_NE(copied.getData().get(), shared.get());
  EXPECT_EQ(copied.getName(), "copy");

  EXPECT_EQ(Value(shared_view.getDataStructure()), Value(Dict{{"A", List{"Time", "v"}}, {"B", List{"Time", "w"}}}));
  EXPECT_TRUE(shared_view.hasTrace("B", "w"));
  EXPECT_FALSE(shared_view.hasTrace("B", "v"));
  EXPECT_FALSE(shared_view.hasGroup("C"));
  // One result per requested name, in order, with a null pointer for a missing trace rather than a
  // shorter list.
  const auto traces = shared_view.getTrace("A", data::Names{"v", "missing"});
  ASSERT_EQ(traces.size(), 2u);
  EXPECT_EQ(traces[0]->f64(), (std::vector<double>{10, 20, 30}));
  EXPECT_EQ(traces[1], nullptr);

  copied.addData(two_groups());
  // Joining groups whose names already exist renames both sides: the old A and B get _1, the added
  // ones _2.
  EXPECT_EQ(copied.getData()->keys(), (std::vector<std::string>{"A_1", "B_1", "A_2", "B_2"}));
  EXPECT_EQ(shared->keys(), (std::vector<std::string>{"A", "B"}));  // the source is untouched
  copied.clearData();
  EXPECT_TRUE(copied.getDataStats().empty());
}

TEST(LogFileData, StatisticsAndTimeShift) {
  Type_Data d = two_groups();
  d.set("N", group_of({0, 1, 2}, {1, 2, NAN}));
  d.set("Empty", Type_Group{});
  LogFileData ld(std::move(d));

  // The NaN sample is not skipped: min, avg, max and the last value all become NaN, while len
  // still counts all three samples.
  const Dict ts = ld.getTraceStats("N", "v");
  EXPECT_TRUE(std::isnan(ts.at("min").as_double()));
  EXPECT_TRUE(std::isnan(ts.at("avg").as_double()));
  EXPECT_TRUE(std::isnan(ts.at("max").as_double()));
  EXPECT_EQ(ts.at("value_first"), Value(1.0));
  EXPECT_TRUE(std::isnan(ts.at("value_last").as_double()));
  EXPECT_EQ(ts.at("len"), Value(3));
  const Dict a = ld.getTraceStats("A", "v");
  EXPECT_EQ(a.at("min"), Value(10.0));
  EXPECT_EQ(a.at("max"), Value(30.0));
  EXPECT_EQ(a.at("avg"), Value(20.0));
  EXPECT_TRUE(ld.getTraceStats("A", "missing").empty());
  EXPECT_TRUE(ld.getGroupStats("Empty").empty());
  EXPECT_TRUE(ld.getGroupStats("missing").empty());

  const Dict g = ld.getGroupStats("B");
  EXPECT_EQ(g.at("len"), Value(2));
  // Duration is the last minus the first time of B: 4 - 2 = 2.
  EXPECT_EQ(g.at("duration"), Value(2.0));
  const Dict ds = ld.getDataStats();
  EXPECT_EQ(ds.at("groups"), Value(List{"A", "B", "N", "Empty"}));
  // t_start comes from N (0) and t_end from B (4), so the span covers all groups; Empty adds
  // nothing.
  EXPECT_EQ(ds.at("t_start"), Value(0.0));
  EXPECT_EQ(ds.at("t_end"), Value(4.0));

  ld.Time_Shift(10);
  EXPECT_EQ(ld.getGroupStats("A").at("t_start"), Value(11.0));
  // After the shift N runs 10 to 12 and the earliest start of all groups is 10, so zeroing
  // subtracts 10 and restores 0, 1, 2.
  ld.Time_Zero();
  EXPECT_EQ(ld.getData()->find("N")->find("Time")->f64(), (std::vector<double>{0, 1, 2}));
}

TEST(LogFileData, ValuesByTimestamps) {
  LogFileData ld(two_groups());
  const std::vector<double> times{0, 1.5, 5};
  // A holds 10, 20, 30 at times 1, 2, 3: time 1.5 interpolates to 15, while 0 and 5 lie outside
  // and take the first and last values.
  EXPECT_EQ(ld.getValues_byTimestamps(times, "A", "v"), Value(List{10.0, 15.0, 30.0}));
  // In nearest mode 1.5 gives 10: the tie between times 1 and 2 goes to the earlier sample.
  EXPECT_EQ(ld.getValues_byTimestamps(times, "A", "v", "Time", SAMPLE_MODE_NEAREST), Value(List{10.0, 10.0, 30.0}));
  EXPECT_EQ(ld.getValues_byTimestamps(times, "A", data::Names{"v", "Time"}),
            Value(List{List{10.0, 15.0, 30.0}, List{1.0, 1.5, 3.0}}));
  EXPECT_TRUE(ld.getValues_byTimestamps(times, "A", "w").is_null());
  EXPECT_TRUE(ld.getValues_byTimestamps(times, "C", data::Names{"v"}).is_null());
  // The queries add no traces, so the structure still matches that of a fresh holder.
  EXPECT_EQ(Value(ld.getDataStructure()), Value(LogFileData(two_groups()).getDataStructure()));
}
