// The editing table of the logdata service and the data sets the browser sends: every data
// function on a small data set, and the refusals (unknown function, missing or ill-typed
// parameters, missing inputs, rejected formulas) that leave the data set as it was.
#include <gtest/gtest.h>

#include <cmath>

#include "expect_arrays.hpp"
#include "services/logdata_modify.hpp"
#include "services/logdata_values.hpp"

namespace mv {
namespace {

using data::Type_Data;
using data::Type_Trace;
using V = std::vector<double>;

// G: Time 0..3 with A, B and a text trace; H: another time base; K: no "Time".
Type_Data fixture() {
  // Each case in the tests below builds a new copy, so an edit in one case never carries over to
  // the next. G's Time step is 1, which makes derivatives equal sample differences and integrals
  // equal running sums of value times 1.
  Type_Data d;
  d["G"].set("Time", Type_Trace(V{0, 1, 2, 3}));
  d["G"].set("A", Type_Trace(V{1, 2, 3, 4}));
  d["G"].set("B", Type_Trace(V{2, 2, 2, 2}));
  // T is a text trace. It checks that numeric functions refuse text, while trace_delete removes it
  // like any other trace.
  d["G"].set("T", Type_Trace(std::vector<std::string>{"a", "b", "c", "d"}));
  // H's times fall halfway between G's samples. Since A equals Time + 1 on G, resampling A onto H
  // interpolates to 1.5 and 2.5.
  d["H"].set("Time", Type_Trace(V{0.5, 1.5}));
  // K has no "Time" trace, so any function that needs a time base in K fails with "K::Time".
  d["K"].set("v", Type_Trace(V{1, 2}));
  return d;
}

// Traces are looked up by name, so their order does not matter. Equal group counts, equal trace
// counts, and every trace of a found in b with an equal value mean both data sets hold the same
// names and contents.
bool same_data(const Type_Data& a, const Type_Data& b) {
  if (a.size() != b.size()) return false;
  for (const auto& [gname, g] : a) {
    const data::Type_Group* other = b.find(gname);
    if (!other || other->size() != g.size()) return false;
    for (const auto& [tname, t] : g)
      if (!other->find(tname) || !(*other->find(tname) == t)) return false;
  }
  return true;
}

// Wraps the dictionary as the Value that modify_data takes as its parameters.
Value params(Dict p) { return Value(std::move(p)); }

TEST(LogdataModify, EveryDataFunction) {
  struct Case {
    Dict p;
    const char* group;
    const char* trace;  // the trace to look at afterwards
    V want;             // empty: the trace must be gone
  };
  // Without trace_res, a function writes back into its input: A scaled by 2, or A + B = 3, 4, 5, 6
  // stored in A. Scale -1 with offset 0.5 gives -1·1 + 0.5 = -0.5, so the offset is added after
  // scaling. "sqrt(x**2) - 1" stored back into A gives A - 1. Smoothing or low-pass filtering the
  // constant B leaves 2. trace_copy may overwrite the existing B. The two rename cases check both
  // that Z appears and that A is gone.
  const Case cases[] = {
      {{{"data_func", "trace_scale"}, {"group", "G"}, {"trace", "A"}, {"value_scale", 2}}, "G", "A", {2, 4, 6, 8}},
      {{{"data_func", "trace_scale"},
        {"group", "G"},
        {"trace", "A"},
        {"value_scale", -1},
        {"value_offset", 0.5},
        {"trace_res", "S"}},
       "G",
       "S",
       {-0.5, -1.5, -2.5, -3.5}},
      {{{"data_func", "trace_apply_func"},
        {"group", "G"},
        {"trace", List{"A", "B"}},
        {"func_str", "x*y"},
        {"trace_res", "P"}},
       "G",
       "P",
       {2, 4, 6, 8}},
      {{{"data_func", "trace_apply_func"},
        {"group", "G"},
        {"trace", "A"},
        {"func_str", "sqrt(x**2) - 1"},
        {"trace_res", "A"}},
       "G",
       "A",
       {0, 1, 2, 3}},
      {{{"data_func", "trace_add"}, {"group", "G"}, {"trace_1", "A"}, {"trace_2", "B"}}, "G", "A", {3, 4, 5, 6}},
      {{{"data_func", "trace_sub"}, {"group", "G"}, {"trace_1", "A"}, {"trace_2", "B"}, {"trace_res", "D"}},
       "G",
       "D",
       {-1, 0, 1, 2}},
      {{{"data_func", "trace_delta"}, {"group", "G"}, {"trace", "A"}, {"trace_res", "dA"}}, "G", "dA", {0, 1, 1, 1}},
      {{{"data_func", "trace_integrate"}, {"group", "G"}, {"trace", "B"}, {"trace_res", "iB"}},
       "G",
       "iB",
       {0, 2, 4, 6}},
      {{{"data_func", "trace_derive"}, {"group", "G"}, {"trace", "A"}, {"trace_res", "vA"}, {"trace_time", "Time"}},
       "G",
       "vA",
       {0, 1, 1, 1}},
      {{{"data_func", "trace_smooth"}, {"group", "G"}, {"trace", "B"}, {"i_range", 3}, {"iteration", 2}},
       "G",
       "B",
       {2, 2, 2, 2}},
      {{{"data_func", "trace_low_pass"}, {"group", "G"}, {"trace", "B"}, {"freq_cutoff", 5.0}, {"trace_res", "lB"}},
       "G",
       "lB",
       {2, 2, 2, 2}},
      {{{"data_func", "trace_resample"}, {"group", "G"}, {"trace", "A"}, {"group_res", "H"}}, "H", "A", {1.5, 2.5}},
      {{{"data_func", "trace_copy"}, {"group", "G"}, {"trace", "A"}, {"trace_res", "B"}}, "G", "B", {1, 2, 3, 4}},
      {{{"data_func", "trace_rename"}, {"group", "G"}, {"trace", "A"}, {"trace_res", "Z"}}, "G", "Z", {1, 2, 3, 4}},
      {{{"data_func", "trace_rename"}, {"group", "G"}, {"trace", "A"}, {"trace_res", "Z"}}, "G", "A", {}},
      {{{"data_func", "trace_delete"}, {"group", "G"}, {"trace", "T"}}, "G", "T", {}},
  };
  for (const auto& c : cases) {
    Type_Data d = fixture();
    const Value p = params(c.p);
    const std::string what = repr(p);
    // An empty result means success. The message after ASSERT_FALSE is only evaluated when the
    // assertion fails, which is when err holds text.
    const auto err = svc::modify_data(d, p);
    ASSERT_FALSE(err) << what << ": " << *err;
    // Every group named in the table exists in the fixture, so d.find(c.group) is not null here.
    const Type_Trace* t = d.find(c.group)->find(c.trace);
    if (c.want.empty()) {
      EXPECT_FALSE(t) << what;
      continue;
    }
    ASSERT_TRUE(t) << what;
    test::expect_same(t->to_doubles(), c.want, what);
  }
  // The 13 distinct data_func names used in the table above are the whole function table.
  EXPECT_EQ(svc::modify_data_functions().size(), 13u);
}

TEST(LogdataModify, RefusalsLeaveTheDataSetUnchanged) {
  // Parameter refusals share this prefix. Formula refusals start with the syntax prefix instead,
  // sometimes followed by a reason.
  const std::string param = svc::MODIFY_PARAM_ERROR;
  const std::string syntax = "invalid function syntax '";
  struct Case {
    Dict p;
    std::string error_start;
  };
  // Each case is a refusal. The cases are: an unknown function, a missing data_func, a numeric
  // data_func, rename without or with an empty trace_res, a string scale, scaling the text trace,
  // a low-pass with a missing or negative cutoff, smoothing iterations of 0 or 1e9, and add
  // without trace_2. The "not found" messages name the group, or the group and trace joined by
  // "::". "1/(x-3)" fails at sample 2 because A there is 3, which makes x - 3 zero.
  const Case cases[] = {
      {{{"data_func", "trace_explode"}, {"group", "G"}, {"trace", "A"}}, param},
      {{{"group", "G"}, {"trace", "A"}}, param},
      {{{"data_func", 3}, {"group", "G"}, {"trace", "A"}}, param},
      {{{"data_func", "trace_rename"}, {"group", "G"}, {"trace", "A"}}, param},
      {{{"data_func", "trace_copy"}, {"group", "G"}, {"trace", "A"}, {"trace_res", ""}}, param},
      {{{"data_func", "trace_scale"}, {"group", "G"}, {"trace", "A"}, {"value_scale", "2"}}, param},
      {{{"data_func", "trace_scale"}, {"group", "G"}, {"trace", "T"}}, param},
      {{{"data_func", "trace_low_pass"}, {"group", "G"}, {"trace", "A"}}, param},
      {{{"data_func", "trace_low_pass"}, {"group", "G"}, {"trace", "A"}, {"freq_cutoff", -1}}, param},
      {{{"data_func", "trace_smooth"}, {"group", "G"}, {"trace", "A"}, {"iteration", 0}}, param},
      {{{"data_func", "trace_smooth"}, {"group", "G"}, {"trace", "A"}, {"iteration", 1e9}}, param},
      {{{"data_func", "trace_add"}, {"group", "G"}, {"trace_1", "A"}}, param},
      {{{"data_func", "trace_delete"}, {"group", "Nope"}, {"trace", "A"}}, "Group or Trace not found Nope"},
      {{{"data_func", "trace_delete"}, {"group", "G"}, {"trace", "nope"}}, "Group or Trace not found G::nope"},
      {{{"data_func", "trace_derive"}, {"group", "K"}, {"trace", "v"}}, "Group or Trace not found K::Time"},
      {{{"data_func", "trace_resample"}, {"group", "G"}, {"trace", "A"}, {"group_res", "K"}},
       "Group or Trace not found K::Time"},
      {{{"data_func", "trace_apply_func"},
        {"group", "G"},
        {"trace", "A"},
        {"func_str", "system(x)"},
        {"trace_res", "P"}},
       syntax + "function 'system' is not allowed"},
      {{{"data_func", "trace_apply_func"}, {"group", "G"}, {"trace", "A"}, {"func_str", "x"}}, syntax},
      {{{"data_func", "trace_apply_func"}, {"group", "G"}, {"trace", "A"}, {"func_str", "x*y"}, {"trace_res", "P"}},
       syntax},
      {{{"data_func", "trace_apply_func"}, {"group", "G"}, {"trace", "A"}, {"func_str", "1/(x-3)"}, {"trace_res", "A"}},
       syntax + "division by zero at sample 2"},
  };
  for (const auto& c : cases) {
    Type_Data d = fixture();
    const Value p = params(c.p);
    const auto err = svc::modify_data(d, p);
    ASSERT_TRUE(err) << repr(p);
    // rfind with position 0 is 0 only when err starts with error_start.
    EXPECT_EQ(err->rfind(c.error_start, 0), 0u) << repr(p) << " -> " << *err;
    // Comparing with a new fixture shows that a refused call leaves no partial edit behind.
    EXPECT_TRUE(same_data(d, fixture())) << repr(p);
  }
}

TEST(LogdataValues, DataSentByTheBrowser) {
  std::string error;
  // A null in a numeric list becomes a missing sample (NaN). A float32 array keeps its F32 form.
  // An empty group E is kept, not dropped.
  Dict good{{"G", Dict{{"Time", List{0, 1, 2}},
                       {"v", List{1.5, Value(), 3}},
                       {"s", List{"a", "b", "c"}},
                       {"f", Value(NumArray::from(std::vector<float>{1, 2, 3}))}}},
            {"E", Dict{}}};
  auto d = svc::data_from_value(Value(good), &error);
  ASSERT_TRUE(d) << error;
  test::expect_same(d->find("G")->find("v")->to_doubles(), {1.5, test::kNan, 3}, "null is a missing sample");
  EXPECT_EQ(d->find("G")->find("s")->form(), data::TraceForm::Text);
  EXPECT_EQ(d->find("G")->find("f")->form(), data::TraceForm::F32);
  EXPECT_TRUE(d->find("E") && d->find("E")->empty());

  // Each value must be refused: a list at the top, a group that is not a dictionary, traces of
  // unequal length (2 against 1), numbers mixed with text, a dictionary as a trace, and a bare
  // number as a trace.
  const Value bad[] = {
      Value(List{1, 2}),
      Value(Dict{{"G", List{1}}}),
      Value(Dict{{"G", Dict{{"a", List{1, 2}}, {"b", List{1}}}}}),
      Value(Dict{{"G", Dict{{"a", List{1, "x"}}}}}),
      Value(Dict{{"G", Dict{{"a", Dict{}}}}}),
      Value(Dict{{"G", Dict{{"a", 5}}}}),
  };
  for (const Value& v : bad) EXPECT_FALSE(svc::data_from_value(v, &error)) << repr(v);

  // Numeric traces go back as arrays of their own element type, texts as lists.
  EXPECT_EQ(svc::trace_to_value(Type_Trace(V{1, 2})).as_array().type, ElemType::F64);
  // An int64 trace keeps I64 rather than being widened to F64.
  EXPECT_EQ(svc::trace_to_value(Type_Trace(std::vector<std::int64_t>{1, 2})).as_array().type, ElemType::I64);
  EXPECT_EQ(svc::trace_to_value(Type_Trace(std::vector<std::string>{"a"})), Value(List{"a"}));
}

}  // namespace
}  // namespace mv
