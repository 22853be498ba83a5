/*
 * Tests the functions that copy, rename, delete, sort and fill groups and traces inside a
 * Type_Data. A Type_Data maps group names to Type_Group, which maps trace names to Type_Trace,
 * both in insertion order. Edits return a bool or an optional and report a refusal as a printed or
 * logged line, which OutputCapture collects for exact comparison; some misses stay silent on
 * purpose. Each case starts from a fresh sample so edits cannot leak between cases.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <regex>

#include "data/data_create.hpp"
#include "data/data_edit.hpp"
#include "data/data_queries.hpp"
#include "log_capture.hpp"

using namespace mv::data;
using mv::Value;
using V = std::vector<double>;

namespace {
// Two groups of equal length: A has Time, x and y, while B has Time and an x of 9s, so a copy into
// B/x shows in its values.
Type_Data sample_data() {
  Type_Data d;
  d["A"].set("Time", Type_Trace(V{0, 1}));
  d["A"].set("x", Type_Trace(V{1, 2}));
  d["A"].set("y", Type_Trace(V{3, 4}));
  d["B"].set("Time", Type_Trace(V{0, 1}));
  d["B"].set("x", Type_Trace(V{9, 9}));
  return d;
}
// Reads a trace as doubles; both names are expected to exist.
const V& values(const Type_Data& d, const char* g, const char* t) { return d.find(g)->find(t)->f64(); }
}  // namespace

TEST(TraceCopy, OverrideRulesAndChecks) {
  struct Case {
    const char* what;
    const char *trace, *trace_new, *group_new;
    bool override_;
    bool ok;
    const char* line;
    V b_x;  // B/x afterwards
  } cases[] = {
      {"override replaces", "x", "x", "B", true, true, "", {1, 2}},
      {"keep without override",
       "x",
       "x",
       "B",
       false,
       false,
       "Warning: Trace_Copy - Dst-Trace already exists found: B->x\n",
       {9, 9}},
      {"missing destination group", "x", "x", "C", true, false, "Trace_Copy: Dst GroupName not found: C\n", {9, 9}},
      {"same group and name", "x", "x", "", true, false, "Trace_Copy: Copy to same Group->Trace - 'A->x'\n", {9, 9}},
      {"missing source keeps the destination",
       "nope",
       "x",
       "B",
       true,
       false,
       "Warning: Trace_Copy - Trace A/nope does not exist\n",
       {9, 9}},
  };
  // Each row checks the return value, the exact printed line and what B/x holds afterwards. An
  // empty group_new means the source group, so copying A->x onto itself is refused.
  for (const auto& c : cases) {
    Type_Data d = sample_data();
    OutputCapture cap;
    EXPECT_EQ(Trace_Copy(d, "A", c.trace, c.trace_new, c.group_new, c.override_), c.ok) << c.what;
    cap.finish();
    EXPECT_EQ(cap.out, c.line) << c.what;
    EXPECT_EQ(values(d, "B", "x"), c.b_x) << c.what;
  }
  // The copy is independent, and lists copy pairwise within one group.
  Type_Data d = sample_data();
  // Two name lists copy pairwise into the same group, and the new traces are appended in list
  // order.
  ASSERT_TRUE(Trace_Copy(d, "A", Names{"x", "y"}, Names{"x2", "y2"}));
  // Writing into the copy leaves A/x at 1, so the copy owns its own values.
  d.find("A")->find("x2")->f64_inplace()[0] = 100;
  EXPECT_EQ(values(d, "A", "x")[0], 1);
  EXPECT_EQ(d.find("A")->keys(), (Names{"Time", "x", "y", "x2", "y2"}));
}

TEST(GroupEdit, RenameCopyDelete) {
  Type_Data d = sample_data();
  OutputCapture cap;
  // Renaming onto an existing group is refused with a warning unless override is passed; a missing
  // source group just returns false.
  EXPECT_FALSE(Group_Rename(d, "A", "B"));
  EXPECT_FALSE(Group_Rename(d, "Nope", "Z"));  // silently ignored
  cap.finish();
  EXPECT_EQ(cap.out, "Warning: Group_Rename skipped because GROUP B already exists\n");
  // With override, A replaces B, so only B remains and it holds A's x values {1, 2}.
  EXPECT_TRUE(Group_Rename(d, "A", "B", true));
  EXPECT_EQ(d.keys(), (Names{"B"}));
  EXPECT_EQ(values(d, "B", "x"), (V{1, 2}));

  // With a trace list, Group_Copy copies only those traces into the new group C.
  ASSERT_TRUE(Group_Copy(d, "B", "C", {"x"}));
  EXPECT_EQ(d.find("C")->keys(), (Names{"x"}));
  Type_Data other;
  // Copies a group into another Type_Data under a new name; the later change to C does not reach
  // D.
  ASSERT_TRUE(Datas_Copy_Group(d, "C", other, "D"));
  d.find("C")->find("x")->f64_inplace()[0] = -1;
  EXPECT_EQ(values(other, "D", "x")[0], 1);

  OutputCapture cap2;
  // Group_Delete returns the removed group. A second delete returns nothing and prints "Group not
  // found".
  EXPECT_TRUE(Group_Delete(d, "C").has_value());
  EXPECT_FALSE(Group_Delete(d, "C").has_value());
  EXPECT_FALSE(Trace_Delete(d, "B", "nope").has_value());
  EXPECT_FALSE(Trace_Delete(d, "Nope", "x").has_value());  // missing group: silent
  cap2.finish();
  EXPECT_EQ(cap2.out, "Group not found: C\nTrace_Delete: TraceName not found: B->nope\n");
}

TEST(GroupEdit, RenameSwitchSortAndCleanup) {
  Type_Data d;
  Type_Group& g = d["G"];
  // Each trace holds the code of its name's first letter, so the values show where a trace came
  // from after a switch.
  for (const char* n : {"b", "Progress", "_tmp1", "a", "Time", "tmp"})
    g.set(n, Type_Trace(V{static_cast<double>(n[0])}));
  // Cleanup drops only the trace whose name starts with an underscore (_tmp1); the plain "tmp"
  // stays.
  Group_Cleanup(d, "G");
  EXPECT_EQ(g.keys(), (Names{"b", "Progress", "a", "Time", "tmp"}));
  // Sorting puts Time first, then Progress, then the rest by name.
  Group_sortTraces(d, "G");
  EXPECT_EQ(g.keys(), (Names{"Time", "Progress", "a", "b", "tmp"}));
  // "delta_Time" goes second only when "Time" is present.
  Type_Data e;
  for (const char* n : {"z", "delta_Time", "Progress", "Time", "Z"}) e["G"].set(n, Type_Trace());
  Group_sortTraces(e, "G");
  // The remaining names sort by byte order, so capital Z comes before lowercase z.
  EXPECT_EQ(e.find("G")->keys(), (Names{"Time", "delta_Time", "Progress", "Z", "z"}));
  e.find("G")->erase("Time");
  Group_sortTraces(e, "G");
  // Without Time, delta_Time gets no special place and sorts among the others, while Progress
  // still leads.
  EXPECT_EQ(e.find("G")->keys(), (Names{"Progress", "Z", "delta_Time", "z"}));

  // Switching keeps an unrelated "tmp" trace intact.
  ASSERT_TRUE(Group_Switch_Traces(d, "G", "a", "b"));
  // After the switch, a holds b's value 'b', and the separate tmp trace still holds 't'.
  EXPECT_EQ(g.find("a")->f64(), (V{'b'}));
  EXPECT_EQ(g.find("tmp")->f64(), (V{'t'}));
  ASSERT_TRUE(Trace_Rename(d, "G", "a", "Time"));  // replaces in place
  EXPECT_EQ(g.keys(), (Names{"Time", "Progress", "b", "tmp"}));
  ASSERT_TRUE(Trace_Rename(d, "G", "Progress", "p"));  // goes to the end
  EXPECT_EQ(g.keys(), (Names{"Time", "b", "tmp", "p"}));
}

TEST(GroupBuild, AddAndRemoveSamples) {
  Type_Data d;
  // Creates a group with the given trace names and no samples.
  d.set("Ev", group_create_empty({"Time", "Text"}));
  ASSERT_TRUE(Group_Add_Dataset(d, "Ev", {{"Time", 0.5}, {"Text", "go"}, {"Extra", 1}}));
  ASSERT_TRUE(Group_Add_Dataset(d, "Ev", {{"Time", 1.5}, {"Text", mv::List{1, "x"}}}));
  ASSERT_TRUE(Group_Add_Dataset(d, "Ev", {{"Time", 2.5}, {"Text", "end"}}));
  OutputCapture cap;
  // A dataset that lacks one of the group's traces is rejected with a log message and adds
  // nothing, so the length stays 3.
  EXPECT_FALSE(Group_Add_Dataset(d, "Ev", {{"Time", 3.5}}));
  cap.finish();
  EXPECT_NE(cap.log.find("Group_Add_Dataset: Trace Text is missing in Dataset"), std::string::npos);
  EXPECT_EQ(Group_Length(d, "Ev"), 3u);

  // Negative indices count from the end: 0 and -1 remove the first and last of three samples,
  // leaving the one at time 1.5.
  Group_Remove_Dataset(d, "Ev", std::vector<std::int64_t>{0, -1});
  EXPECT_EQ(Group_Length(d, "Ev"), 1u);
  EXPECT_EQ(d.find("Ev")->find("Time")->value(0), Value(1.5));
  d.set("Empty", group_create_empty({"Time"}));
  OutputCapture cap2;
  // Removing from an empty group only logs a warning.
  Group_Remove_Dataset(d, "Empty", 0);
  cap2.finish();
  EXPECT_NE(cap2.log.find("Warning: Group Empty has length 0 (Group_Remove_Dataset)"), std::string::npos);
}

TEST(GroupBuild, CreatedTraces) {
  Type_Data d;
  // Feature vectors become the listed traces. a holds only integers and stays I64, while b is
  // missing from the second vector and gets NaN.
  Group_Create_FromFeatureVectorList(d, "F", {{{"a", 1}, {"b", 2.5}}, {{"a", 3}}}, {"a", "b"});
  EXPECT_EQ(d.find("F")->find("a")->form(), TraceForm::I64);
  const V& b = values(d, "F", "b");
  EXPECT_EQ(b[0], 2.5);
  EXPECT_TRUE(std::isnan(b[1]));
  d["G"].set("Time", Type_Trace(V{0, 0.5, 1}));
  // Time is {0, 0.5, 1}, so sq becomes {0, 0.25, 1}; idx below becomes {0, 2, 4}.
  ASSERT_TRUE(Trace_Create_Func_byTime(d, "G", "sq", [](double t) { return t * t; }));
  ASSERT_TRUE(Trace_Create_Func_byIndex(d, "G", "idx", [](std::size_t i) { return 2.0 * static_cast<double>(i); }));
  // The function receives each sample as a dict of the group's traces, so sum = sq + idx gives {0,
  // 2.25, 5}.
  ASSERT_TRUE(Trace_Create_Func(
      d, "G", "sum", [](const mv::Dict& s) { return Value(s.at("sq").as_double() + s.at("idx").as_double()); }));
  EXPECT_EQ(values(d, "G", "sum"), (V{0, 2.25, 5}));
  // Each named constant trace is filled with 0 for every sample.
  ASSERT_TRUE(Trace_Create_Const(d, "G", Names{"zero", "z2"}));
  EXPECT_EQ(values(d, "G", "z2"), (V{0, 0, 0}));
  ASSERT_TRUE(Trace_Create_Const(d, "G", "label", Value("lap")));
  EXPECT_EQ(d.find("G")->find("label")->value(2), Value("lap"));
  // A null constant fills each sample with null.
  ASSERT_TRUE(Trace_Create_Const(d, "G", "none", Value()));
  EXPECT_TRUE(d.find("G")->find("none")->value(1).is_null());
  EXPECT_FALSE(Trace_Create_Const(d, "Nope", "x"));
}

TEST(TemporaryNames, FormAndUniqueness) {
  // A temporary name is an underscore followed by eight digits.
  const std::regex form("_[0-9]{8}");
  Type_Data d;
  for (int i = 0; i < 50; ++i) {
    // Given the data, the generator must avoid names already in it; adding each name before the
    // next call tests this.
    const std::string name = Group_getTmpGroupName(&d);
    ASSERT_TRUE(std::regex_match(name, form)) << name;
    ASSERT_FALSE(d.contains(name));
    d[name];
  }
  EXPECT_TRUE(std::regex_match(Trace_getTmpTraceName(), form));
  EXPECT_TRUE(is_temporary_name(Trace_getTmpTraceName()));
}
