/*
 * Tests the read-only queries on the data model: group lengths, time ranges, name lists, value
 * copies, reductions, samples as dicts, and how a trace's storage form changes. For a missing
 * group, some queries return an empty or default result, sometimes with a logged line, while
 * others throw DataError; the tests pin which does which.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "data/data_queries.hpp"
#include "log_capture.hpp"

using namespace mv::data;
using mv::Value;
using V = std::vector<double>;

namespace {
const double kNaN = std::numeric_limits<double>::quiet_NaN();

// IMU has four samples of Time and two accelerations, and Empty is a group with no traces.
Type_Data imu_data() {
  Type_Data d;
  Type_Group& g = d["IMU"];
  g.set("Time", Type_Trace(V{0, 1, 2, 3}));
  g.set("AccelX", Type_Trace(V{1, 2, 3, 2}));
  g.set("AccelY", Type_Trace(V{5, 6, 7, 8}));
  d["Empty"];
  return d;
}
}  // namespace

TEST(DataModel, GroupLengthAndMissingGroups) {
  const Type_Data d = imu_data();
  EXPECT_EQ(Group_Length(*d.find("IMU")), 4u);
  EXPECT_EQ(Group_Length(d, "IMU"), 4u);
  EXPECT_EQ(Group_Length(d, "Empty"), 0u);
  OutputCapture cap;
  // A missing group gives length 0 and a log line instead of an exception.
  EXPECT_EQ(Group_Length(d, "Nope"), 0u);
  EXPECT_EQ(Group_Length(Type_Data{}, "Nope"), 0u);
  cap.finish();
  EXPECT_NE(cap.log.find("Group_Length: Group Nope not found in Data"), std::string::npos) << cap.log;
}

TEST(DataModel, PlacementKeepsInsertionOrder) {
  Type_Data d;
  d["A"];
  d["B"];
  d["C"];
  d.set("A", Type_Group{});  // rewriting keeps the place
  EXPECT_EQ(d.keys(), (Names{"A", "B", "C"}));
  d.rename("A", "D");  // a renamed group goes to the end
  EXPECT_EQ(d.keys(), (Names{"B", "C", "D"}));
  d.rename("D", "B");  // ... or into the place of the group it replaces
  EXPECT_EQ(d.keys(), (Names{"B", "C"}));
}

TEST(DataModel, TimeRangesAndNames) {
  Type_Data d = imu_data();
  d["GPS"].set("Time", Type_Trace(V{-1.5, 2, 9}));
  d["Zero"].set("Time", Type_Trace(V{0, 0}));  // ignored: starts and ends at 0
  d["Empty"].set("Time", Type_Trace(V{}));
  // The range spans the earliest start and latest end across groups. GPS gives -1.5 and 9 and IMU
  // lies inside, so the total duration is 10.5.
  EXPECT_EQ(Data_getTimeStartEnd(d), (TimeRange{-1.5, 9.0}));
  EXPECT_EQ(Data_getTotalDuration(d), 10.5);
  // With no groups, the result is the default TimeRange.
  EXPECT_EQ(Data_getTimeStartEnd(Type_Data{}), (TimeRange{}));
  EXPECT_EQ(Group_Duration(d, "GPS"), 10.5);
  EXPECT_EQ(Group_Duration(d, "Nope"), std::nullopt);
  // An empty Time trace makes Group_Duration throw, whereas a missing group gives nullopt and
  // Group_getTimeStartEnd on the empty group returns the default range.
  EXPECT_THROW(Group_Duration(d, "Empty"), DataError);
  EXPECT_EQ(Group_getTimeStartEnd(d, "Empty"), (TimeRange{}));
  // The list of all trace names leaves out Time; Group_getTraceNames keeps Time and drops the
  // names passed to it.
  EXPECT_EQ(Group_getAllTraceNames(d, "IMU"), (Names{"AccelX", "AccelY"}));
  EXPECT_EQ(Group_getTraceNames(d, "IMU", {"AccelY"}), (Names{"Time", "AccelX"}));
  EXPECT_TRUE(Group_Exists(d, Names{"IMU", "GPS"}));
  EXPECT_FALSE(Group_Exists(d, Names{"IMU", "Nope"}));
  EXPECT_TRUE(Trace_Exists(d, "IMU", Names{"AccelX", "Time"}));
  EXPECT_FALSE(Trace_Exists(d, "Nope", "Time"));
  // Returns the first and last values of the trace as Values, or a pair of nulls for a missing
  // trace.
  EXPECT_EQ(Trace_getValueStartEnd(d, "IMU", "AccelY"), (std::pair<Value, Value>{5.0, 8.0}));
  EXPECT_EQ(Trace_getValueStartEnd(d, "IMU", "Nope"), (std::pair<Value, Value>{}));
}

TEST(DataModel, ValuesAreIndependentGrowableCopies) {
  Type_Data d = imu_data();
  Type_Trace v = Trace_getValues(d, "IMU", "AccelX");
  // Trace_getValues returns a growable copy that is separate from the stored trace.
  EXPECT_TRUE(v.is_growable());
  v.push_back(Value("text"));  // widening the copy leaves the data set alone
  EXPECT_EQ(v.form(), TraceForm::Mixed);
  EXPECT_EQ(d.find("IMU")->find("AccelX")->size(), 4u);
  EXPECT_TRUE(Trace_getValues(d, "IMU", "Nope").empty());
  // Asking for several traces throws when any one is missing, unlike the single-name form, which
  // returns an empty trace.
  EXPECT_THROW(Trace_getValues(d, "IMU", Names{"AccelX", "Nope"}), DataError);
}

TEST(DataModel, ReductionsWithAndWithoutTolerance) {
  Type_Data d;
  d["G"].set("A", Type_Trace(V{3, kNaN, -2, 7}));
  d["G"].set("B", Type_Trace(V{kNaN, kNaN, kNaN, kNaN}));
  d["GE"].set("E", Type_Trace(V{}));
  // Without the tolerance flag, a NaN makes the minimum NaN.
  EXPECT_TRUE(std::isnan(*Trace_getMinValue(d, "G", "A")));
  EXPECT_EQ(Trace_getMinValue(d, "G", "A", true), -2.0);
  EXPECT_EQ(Trace_getMaxValue(d, "G", "A", true), 7.0);
  // With the flag, NaNs are skipped, so 3, -2 and 7 average to 8/3.
  EXPECT_EQ(Trace_getAvgValue(d, "G", "A", true), 8.0 / 3.0);
  EXPECT_EQ(Trace_getMaxValue(d, "G", "B", true), std::nullopt);
  // An all-NaN trace has no minimum, yet its average is 0.0; an empty trace has no average at all.
  const MinAvgMax none = Trace_getMinAvgMag(d, "G", "B", true);
  EXPECT_EQ(none.min, std::nullopt);
  EXPECT_EQ(none.avg, 0.0);
  const MinAvgMax empty = Trace_getMinAvgMag(d, "GE", "E", true);
  EXPECT_EQ(empty.avg, std::nullopt);
  // Without tolerance an empty trace throws, and a missing trace throws even with it.
  EXPECT_THROW(Trace_getMinValue(d, "GE", "E"), DataError);
  EXPECT_THROW(Trace_getMinValue(d, "G", "Nope", true), DataError);
}

TEST(DataModel, SamplesAsMappings) {
  Type_Data d;
  Type_Group& g = d["Ev"];
  g.set("Time", Type_Trace(V{0.5, 1.5}));
  g.set("Text", Type_Trace(std::vector<std::string>{"start", "stop"}));
  g.set("Count", Type_Trace(std::vector<std::int64_t>{7, 8}));
  // Index -1 takes the last sample, as a dict from each trace name to its Value.
  const mv::Dict last = Trace_getSample_atIndex(d, "Ev", -1);
  EXPECT_EQ(last.at("Text"), Value("stop"));
  EXPECT_EQ(last.at("Count"), Value(8));
  std::vector<std::string> texts;
  // Restricting to Text yields one-key dicts, one per sample.
  for (const mv::Dict& s : Group_getDatasets(d, "Ev", {"Text"})) {
    EXPECT_EQ(s.size(), 1u);
    texts.push_back(s.at("Text").as_string());
  }
  EXPECT_EQ(texts, (std::vector<std::string>{"start", "stop"}));
  // Index 2 is past the two samples, so it throws.
  EXPECT_THROW(Trace_getSample_atIndex(d, "Ev", 2), DataError);
}

TEST(TraceForms, GrowableWidensAndPacks) {
  // A growable trace accepts Values of any kind; make_array packs it into a typed form, here I64.
  Type_Trace t = Type_Trace::growable();
  t.push_back(Value(1));
  t.push_back(Value(2));
  t.make_array();
  EXPECT_EQ(t.form(), TraceForm::I64);
  t.push_back(Value(2.5));  // a fraction widens whole numbers to doubles
  EXPECT_EQ(t.form(), TraceForm::F64);
  EXPECT_EQ(t.f64(), (V{1, 2, 2.5}));
  t.push_back(Value(mv::List{Value(1)}));  // an event-log list turns it mixed
  EXPECT_EQ(t.form(), TraceForm::Mixed);
  // Once the trace is mixed, the earlier whole numbers read back as doubles, because they were
  // widened before.
  EXPECT_EQ(t.value(0), Value(1.0));

  Type_Trace m = Type_Trace::growable();
  m.push_back(Value(1));
  m.push_back(Value());
  // Packing an int and a null gives F64, with NaN in place of the null.
  m.make_array();
  EXPECT_EQ(m.form(), TraceForm::F64);
  EXPECT_TRUE(std::isnan(m.f64()[1])) << "null packs to NaN";
  std::vector<std::size_t> drop{0};
  // erase_sorted takes indices in ascending order; dropping index 0 leaves one value.
  m.erase_sorted(drop);
  EXPECT_EQ(m.size(), 1u);
}
