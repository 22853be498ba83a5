/*
 * Tests the dict helpers on values parsed from JSON text: deep filtering by a filter tree, deep
 * merging, path lookup, conversion to and from dotted flat keys, and zipping a list of dicts into
 * columns and back. Filter and merge are each run on a const input and on a moved temporary, and
 * both forms must give the same result. Expected results are written as JSON, so each case reads
 * as input, filter or update, and outcome.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/dict_helpers.hpp"
#include "core/json.hpp"

using namespace mv;

namespace {
// Parses JSON text into a Value, so the cases below can be raw string literals.
Value J(const char* text) { return json_parse(text); }
}  // namespace

TEST(DictDeepFilter, FilterForms) {
  struct Case {
    const char* data;
    const char* filter;
    const char* want;  // nullptr: nothing
  } cases[] = {
      {R"({"data": {"gps": {"vel": 42.0}, "baro": {"alt": 10.0}}})", R"({"data": ["gps"]})",
       R"({"data": {"gps": {"vel": 42.0}}})"},
      {R"({"test3": {"tx": 1, "rx": 2}, "test4": {"cmd": {"x": 3}}, "test5": 4})",
       R"({"test3": ["rx"], "test4": {"cmd": {"x": false}}})", R"({"test3": {"rx": 2}, "test4": {"cmd": {}}})"},
      {R"({"a": 1, "b": [2]})", "null", R"({"a": 1, "b": [2]})"},
      {R"({"a": 1, "b": [2]})", "true", R"({"a": 1, "b": [2]})"},
      {R"({"a": 1})", "false", nullptr},
      {R"({"a": 1, "b": 2, "c": {"d": 3}})", R"(["c", "a", "zz"])", R"({"a": 1, "c": {"d": 3}})"},
      // null and true keep the value whole, false drops the key, unnamed keys go.
      {R"({"a": {"x": 1}, "b": {"y": 2}, "c": 3, "d": 4})", R"({"a": null, "b": true, "c": false})",
       R"({"a": {"x": 1}, "b": {"y": 2}})"},
      // A nested list/dict filter on a value that is not a dict drops it.
      {R"({"a": 5, "b": [1, 2], "c": {"k": 1}})", R"({"a": ["x"], "b": {"x": true}, "c": ["k"]})",
       R"({"c": {"k": 1}})"},
      // A list or dict filter on a whole value that is not a dict gives nothing.
      {"5", R"(["a"])", nullptr},
      {R"([1, 2])", R"({"a": true})", nullptr},
      // Malformed filters reject rather than pass.
      {R"({"a": 1, "b": 2})", R"({"a": 1, "b": "yes"})", "{}"},
      {R"({"a": 1})", R"("a")", nullptr},
      // Non-text entries of a key list are ignored.
      {R"({"a": 1, "1": 2})", R"([1, "a"])", R"({"a": 1})"},
  };
  // Each case runs twice; Value(data) builds a temporary so the moving overload is called while
  // data stays intact for the const one.
  for (const auto& c : cases) {
    const Value data = J(c.data), filter = J(c.filter);
    auto got = dict_deep_filter(data, filter);
    auto moved = dict_deep_filter(Value(data), filter);
    // A null want means the whole value is rejected and the result is an empty optional, not an
    // empty dict.
    if (!c.want) {
      EXPECT_FALSE(got.has_value()) << c.data << " / " << c.filter;
      EXPECT_FALSE(moved.has_value()) << c.data << " / " << c.filter;
      continue;
    }
    ASSERT_TRUE(got.has_value()) << c.data << " / " << c.filter;
    ASSERT_TRUE(moved.has_value()) << c.data << " / " << c.filter;
    // repr in the message shows what came back when it differs.
    EXPECT_EQ(*got, J(c.want)) << c.data << " / " << c.filter << " -> " << repr(*got);
    EXPECT_EQ(*moved, J(c.want)) << c.data << " / " << c.filter << " (moving)";
  }
}

TEST(DictDeepFilter, KeepsTheDataOrderAndLeavesTheInputAlone) {
  const Value data = J(R"({"z": 1, "y": {"q": 2, "p": 3}, "x": 4})");
  // The filter lists keys in another order (x, y, z and p, q) than the data does.
  auto got = dict_deep_filter(data, J(R"({"x": true, "y": ["p", "q"], "z": true})"));
  ASSERT_TRUE(got);
  // The result keeps the data's key order, not the filter's, and json_dump writes that order out.
  EXPECT_EQ(json_dump(*got), R"({"z": 1, "y": {"q": 2, "p": 3}, "x": 4})");
  // Filtering a const input leaves it unchanged.
  EXPECT_EQ(data, J(R"({"z": 1, "y": {"q": 2, "p": 3}, "x": 4})"));
}

TEST(DictDeepUpdate, MergesDictsAndReplacesEverythingElse) {
  struct Case {
    const char* data;
    const char* update;
    const char* want;
  } cases[] = {
      {R"({"a": {"x": 1, "y": 2}, "b": 1})", R"({"a": {"y": 3, "z": {"n": 4}}, "b": {"c": 1}})",
       R"({"a": {"x": 1, "y": 3, "z": {"n": 4}}, "b": {"c": 1}})"},
      {R"({"a": {"x": 1}})", R"({"a": 5})", R"({"a": 5})"},
      {R"({"a": {"x": 1}})", R"({"a": {}})", R"({"a": {"x": 1}})"},
      {"null", R"({"a": {"b": 1}})", R"({"a": {"b": 1}})"},
      {"[1]", R"({"a": 1})", R"({"a": 1})"},
      {R"({"a": 1})", "7", R"({"a": 1})"},
  };
  // From the cases: dicts merge key by key, any other value replaces, an empty dict adds nothing,
  // a target that is not a dict becomes the update, and an update that is not a dict leaves the
  // target as it was.
  for (const auto& c : cases) {
    Value copy_target = J(c.data), move_target = J(c.data);
    const Value update = J(c.update);
    dict_deep_update(copy_target, update);
    dict_deep_update(move_target, Value(update));
    EXPECT_EQ(copy_target, J(c.want)) << c.data << " + " << c.update << " -> " << repr(copy_target);
    EXPECT_EQ(move_target, J(c.want)) << c.data << " + " << c.update << " (moving)";
  }
  // The merged dict is a copy: changing the source later does not reach the target.
  Value target = Dict{}, source = J(R"({"a": {"b": [1]}})");
  dict_deep_update(target, source);
  // Pushing into the source after the merge must not show up in the target.
  source["a"]["b"].as_list().push_back(2);
  EXPECT_EQ(target, J(R"({"a": {"b": [1]}})"));
  // Merging a value into itself leaves it unchanged.
  dict_deep_update(target, target);
  EXPECT_EQ(target, J(R"({"a": {"b": [1]}})"));
}

TEST(DictDeepGet, PathsAsListOrDottedText) {
  // "a.b" is a top-level key containing a dot, so the dotted text form would split it; only the
  // one-element list reaches it.
  const Value data = J(R"({"gps": {"pos": {"lat": 48.1}, "n": 3}, "list": [1], "a.b": 9})");
  struct Case {
    Value keys;
    const char* want;  // nullptr: nothing
  } cases[] = {
      {"gps.pos.lat", "48.1"},
      {List{"gps", "pos"}, R"({"lat": 48.1})"},
      {"gps", R"({"pos": {"lat": 48.1}, "n": 3})"},
      {List{"a.b"}, "9"},  // a key containing a dot is reachable through the list form
      {"gps.missing", nullptr},
      {"gps.n.deeper", nullptr},
      {"list.0", nullptr},
      {List{"gps", 1}, nullptr},
      {5, nullptr},
  };
  // From the cases, lookup stops at anything that is not a dict: list elements are not indexed by
  // number, and a non-text key in the list form or a path that is neither text nor list gives
  // nothing.
  for (const auto& c : cases) {
    // The result is a pointer into data, null when the path does not resolve.
    const Value* got = dict_deep_get(data, c.keys);
    if (!c.want) {
      EXPECT_EQ(got, nullptr) << repr(c.keys);
    } else {
      ASSERT_NE(got, nullptr) << repr(c.keys);
      EXPECT_EQ(*got, J(c.want)) << repr(c.keys);
    }
  }
}

TEST(DictDeepFlat, RoundTripsIncludingEmptyDicts) {
  const Value nested = J(R"({"gps": {"vel": 5, "pos": {"lat": 1.5, "lon": [2]}}, "t": null, "e": {}})");
  // Nested keys join with dots; lists, nulls and empty dicts stay as leaf values, which is how the
  // empty dict e survives the round trip.
  const Value flat = dict_deep_to_flat(nested);
  EXPECT_EQ(json_dump(flat), R"({"gps.vel": 5, "gps.pos.lat": 1.5, "gps.pos.lon": [2], "t": null, "e": {}})");
  // Splitting the dotted keys back rebuilds the same nested value.
  EXPECT_EQ(dict_deep_from_flat(flat), nested);
  // A key that is both a leaf and a prefix: the later entry wins.
  EXPECT_EQ(dict_deep_from_flat(J(R"({"a": 1, "a.b": 2})")), J(R"({"a": {"b": 2}})"));
  // Here the plain 1 comes later and overwrites the level a.
  EXPECT_EQ(dict_deep_from_flat(J(R"({"a.b": 2, "a": 1})")), J(R"({"a": 1})"));
  // Input that is not a dict gives an empty dict in both directions.
  EXPECT_EQ(dict_deep_to_flat(J("[1]")), J("{}"));
  EXPECT_EQ(dict_deep_from_flat(J("3")), J("{}"));
}

TEST(DictZip, ZipAndUnzip) {
  // Columns are a and b: the extra c of the second dict is dropped, and a missing key or the
  // non-dict 7 gives null in that row.
  EXPECT_EQ(dict_zip(J(R"([{"a": 1, "b": "x"}, {"b": "y", "a": 2, "c": 0}, {"a": 3}, 7])")),
            J(R"({"a": [1, 2, 3, null], "b": ["x", "y", null, null]})"));
  EXPECT_EQ(dict_zip(J("[]")), J("{}"));
  EXPECT_EQ(dict_zip(J(R"({"a": 1})")), J("{}"));

  // a has three entries and b two, so unzip makes two rows; 'skip' is not a column and does not
  // appear.
  Value columns = J(R"({"a": [1, 2, 3], "b": ["x", "y"], "skip": 5})");
  columns["v"] = NumArray::from(std::vector<float>{0.5f, 1.5f, 2.5f});
  // 2^53 + 1 cannot be held exactly in a double, so the int64 column must come through unzip as an
  // integer, which the next check confirms.
  columns["i"] = NumArray::from(std::vector<std::int64_t>{(1LL << 53) + 1, -2, 3});
  EXPECT_EQ(dict_unzip(columns),
            J(R"([{"a": 1, "b": "x", "v": 0.5, "i": 9007199254740993}, {"a": 2, "b": "y", "v": 1.5, "i": -2}])"));
  EXPECT_TRUE(dict_unzip(columns).as_list()[0]["i"].is_int());
  // An empty column makes zero rows.
  EXPECT_EQ(dict_unzip(J(R"({"a": [], "b": [1]})")), J("[]"));
  EXPECT_EQ(dict_unzip(J(R"({"a": 1})")), J("[]"));
  // unzip followed by zip gives back the original columns.
  EXPECT_EQ(dict_zip(dict_unzip(J(R"({"a": [1, 2], "b": [3, 4]})"))), J(R"({"a": [1, 2], "b": [3, 4]})"));
}
