/*
 * Checks the topic helpers that validate and read command parameters, judge a result message and
 * shorten data for printing. A parameter check takes one name, a list of names, or a mapping from
 * name to one ParamType or a set of them. The getter returns the stored value only when it passes
 * the same type test as the checker, and the fallback otherwise. Most cases are tables that are
 * looped over, with the value printed through repr so a failing row can be found.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/json.hpp"
#include "core/topic_helpers.hpp"

using namespace mv;

namespace {
// Parses JSON text into a Value so that expectations can be written as literals.
Value J(const char* text) { return json_parse(text); }
}  // namespace

TEST(TopicParams, TypeRules) {
  using T = ParamType;
  // A numeric array Value, used to show that a NumArray does not pass where List is asked for.
  const Value arr = NumArray::from(std::vector<double>{1.0});
  // The rows pin the type rules: a bool passes as Integer but not as Float, a whole double such as
  // 1.0 is not an Integer, an int is not a Float, the string "7" is not an Integer, and null is
  // not a Mapping.
  struct Case {
    Value v;
    ParamType type;
    bool want;
  } cases[] = {
      {"x", T::Text, true},        {1, T::Text, false},          {7, T::Integer, true},    {true, T::Integer, true},
      {1.0, T::Integer, false},    {"7", T::Integer, false},     {1.5, T::Float, true},    {1, T::Float, false},
      {false, T::Float, false},    {List{}, T::List, true},      {Dict{}, T::List, false}, {Dict{}, T::Mapping, true},
      {List{}, T::Mapping, false}, {nullptr, T::Mapping, false}, {arr, T::List, false},
  };
  for (const auto& c : cases) {
    // Each value is wrapped under key "p" so the checker and the getter see the same dict.
    const Value data = Dict{{"p", c.v}};
    EXPECT_EQ(topic_data_check_param(data, {{"p", c.type}}), c.want) << repr(c.v) << " as " << int(c.type);
    // The getter agrees with the checker. When the check passes, the stored value comes back;
    // otherwise the fallback "fb" does, so 1.0 read as Integer returns "fb".
    EXPECT_EQ(topic_data_get_param(data, "p", "fb", c.type), c.want ? c.v : Value("fb")) << repr(c.v);
  }
}

TEST(TopicParams, RequiredForms) {
  using T = ParamType;
  // One dict holding a value of each kind, shared by every check below.
  const Value data = J(R"({"cmd": "load", "lognum": 3, "t": 1.5, "flag": false, "lst": [1], "m": {}})");
  EXPECT_TRUE(topic_data_check_param(data, "lognum"));
  EXPECT_FALSE(topic_data_check_param(data, "missing"));
  EXPECT_TRUE(topic_data_check_param(data, {"cmd", "lognum", "m"}));
  EXPECT_FALSE(topic_data_check_param(data, {"cmd", "missing"}));
  // With a mapping, every named key must exist and match one of its allowed types; t is 1.5, so
  // the set {Integer, Float} accepts it.
  EXPECT_TRUE(topic_data_check_param(data, {{"lognum", T::Integer}, {"t", {T::Integer, T::Float}}, {"lst", T::List}}));
  // flag is false, which passes as Integer by the bool rule, so the set {Integer, Text} accepts
  // it.
  EXPECT_TRUE(topic_data_check_param(data, {{"flag", {T::Integer, T::Text}}}));
  // Fails because t = 1.5 is not an Integer, even though lognum matches.
  EXPECT_FALSE(topic_data_check_param(data, {{"lognum", T::Integer}, {"t", T::Integer}}));
  // A missing key fails the whole mapping, whatever types are listed for it.
  EXPECT_FALSE(topic_data_check_param(data, {{"lognum", T::Integer}, {"missing", {T::Integer, T::Float}}}));
  // Parameters of something that is not a dict are never present.
  for (const Value& bad : {Value(), Value(5), J("[\"cmd\"]")}) {
    EXPECT_FALSE(topic_data_check_param(bad, "cmd"));
    EXPECT_FALSE(topic_data_check_param(bad, {"cmd"}));
    EXPECT_FALSE(topic_data_check_param(bad, {{"cmd", T::Text}}));
    // On an input that is not a dict, the getter returns its fallback, here 1.
    EXPECT_EQ(topic_data_get_param(bad, "cmd", 1), Value(1));
  }
  EXPECT_EQ(topic_data_get_param(data, "cmd"), Value("load"));
  // With no fallback given, a missing key yields a null Value.
  EXPECT_EQ(topic_data_get_param(data, "missing"), Value());
  // The getter takes a type set too: 1.5 passes as Float, so the stored value is returned instead
  // of 0.0.
  EXPECT_EQ(topic_data_get_param(data, "t", 0.0, ParamTypes{T::Integer, T::Float}), Value(1.5));
}

TEST(TopicCheckResult, OkAndContent) {
  // topic_check_result is true only when result is "ok". With require_content set, content must
  // also be present and not null or an empty dict, string or list, while the number 0 still counts
  // as content.
  struct Case {
    const char* result;
    bool require_content, want;
  } cases[] = {
      {R"({"result": "ok"})", false, true},
      {R"({"result": "ok"})", true, false},
      {R"({"result": "ok", "content": null})", true, false},
      {R"({"result": "ok", "content": {}})", true, false},
      {R"({"result": "ok", "content": ""})", true, false},
      {R"({"result": "ok", "content": []})", true, false},
      {R"({"result": "ok", "content": {"a": 1}})", true, true},
      {R"({"result": "ok", "content": 0})", true, true},
      {R"({"result": "error", "content": {"a": 1}})", false, false},
      {R"({"result": "delay", "content": {"progress": 0.5}})", false, false},
      {R"({"result": true})", false, false},
      {R"({"content": {"a": 1}})", false, false},
      {R"(["ok"])", false, false},
      {"null", false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(topic_check_result(J(c.result), c.require_content), c.want) << c.result << " " << c.require_content;
}

// topic_data_filter_for_print cuts any list or numeric array longer than ten items to its first
// ten plus a "... len=N" marker, at any nesting depth; a list of exactly ten is kept whole.
TEST(TopicFilterForPrint, CutsLongListsAtEveryDepth) {
  Value data = J(R"({"short": [1, 2, 3],
      "long": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11],
      "nested": {"deep": [[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10], "x"], "ten": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10]}})");
  std::vector<double> samples(25);
  // Makes 25 samples 0.0, 0.5, … 12.0, so the printed form shows 0.0 through 4.5 and then "...
  // len=25".
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = 0.5 * static_cast<double>(i);
  // A NumArray comes out of the filter as a plain list of doubles.
  data["nested"]["arr"] = NumArray::from(samples);
  const Value before = data;

  const Value printed = topic_data_filter_for_print(data);
  EXPECT_EQ(printed, J(R"({"short": [1, 2, 3],
      "long": [0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "... len=12"],
      "nested": {"deep": [[0, 1, 2, 3, 4, 5, 6, 7, 8, 9, "... len=11"], "x"], "ten": [1, 2, 3, 4, 5, 6, 7, 8, 9, 10],
                 "arr": [0.0, 0.5, 1.0, 1.5, 2.0, 2.5, 3.0, 3.5, 4.0, 4.5, "... len=25"]}})"))
      << repr(printed);
  // The filter returns a new value and leaves its input unchanged.
  EXPECT_EQ(data, before);
}
