/*
 * Checks the Value type and its JSON, number formatting and base64 helpers. Dicts keep insertion
 * order and copy deeply, and doubles format as the table below lists. JSON keeps key order and
 * value kinds through a round trip and has a sorted, indented file form. Malformed text throws
 * JsonError, and get_int keeps the whole part of a double only while it fits in int64.
 */
#include <gtest/gtest.h>

#include "value_print.hpp"

#include <cmath>
#include <limits>

#include "core/json.hpp"
#include "core/value.hpp"

using namespace mv;

TEST(Value, DictKeepsInsertionOrderAndDeepCopies) {
  Value v = Dict{{"b", 1}, {"a", Dict{{"x", List{1, 2.5, "t"}}}}};
  EXPECT_EQ(v.as_dict().keys(), (std::vector<std::string>{"b", "a"}));
  Value copy = v;
  // Appending to the copy leaves the original at three items, so a copy shares no nested storage.
  copy["a"]["x"].as_list().push_back(nullptr);
  EXPECT_EQ(v["a"]["x"].as_list().size(), 3u);
  EXPECT_EQ(copy["a"]["x"].as_list().size(), 4u);
  EXPECT_EQ(repr(v), "{'b': 1, 'a': {'x': [1, 2.5, 't']}}");
}

TEST(Value, FormatDoubleLikeAFloatRepr) {
  struct Case {
    double d;
    const char* want;
  } cases[] = {{1.0, "1.0"},
               {0.1, "0.1"},
               {100000.0, "100000.0"},
               {1e16, "1e+16"},
               {1e-5, "1e-05"},
               {0.0001, "0.0001"},
               {-2.5, "-2.5"},
               {123456789.125, "123456789.125"},
               {1.5e300, "1.5e+300"},
               {std::nan(""), "nan"},
               {-std::numeric_limits<double>::infinity(), "-inf"}};
  for (const auto& c : cases) EXPECT_EQ(format_double(c.d), c.want) << c.want;
}

TEST(Json, RoundTripKeepsOrderAndKinds) {
  const char* text = R"({"z": 1, "a": [true, null, 2.5, "ü\n"], "big": 18446744073709551615, "m": {}})";
  Value v = json_parse(text);
  EXPECT_EQ(v.as_dict().keys(), (std::vector<std::string>{"z", "a", "big", "m"}));
  EXPECT_TRUE(v["z"].is_int());
  // 18446744073709551615 lies above the int64 range, so it parses as a double and dumps as
  // 1.8446744073709552e+19.
  EXPECT_TRUE(v["big"].is_double());
  EXPECT_EQ(json_dump(v), R"({"z": 1, "a": [true, null, 2.5, "ü\n"], "big": 1.8446744073709552e+19, "m": {}})");
  EXPECT_EQ(json_parse(json_dump(v)), v);
}

TEST(Json, FileFormSortsIndentsAndKeepsNonAscii) {
  Value v = Dict{{"b", List{1, 2}}, {"a", "Grüße"}, {"n", std::nan("")}};
  // The file form sorts keys, indents by four spaces, keeps non-ASCII text as it is and writes NaN
  // as null.
  EXPECT_EQ(json_dump_file_form(v),
            "{\n    \"a\": \"Grüße\",\n    \"b\": [\n        1,\n        2\n    ],\n    \"n\": null\n}");
  EXPECT_EQ(json_dump(Value("é😀"), JsonStyle{-1, false, true}), R"("\u00e9\ud83d\ude00")");
  EXPECT_EQ(json_dump(v, kJsonCompact), R"({"b":[1,2],"a":"Grüße","n":null})");
}

TEST(Json, MalformedInputThrows) {
  // Empty input, an unclosed brace, a missing colon, a trailing comma, the bare word nan and text
  // after a complete value must each throw.
  for (const char* bad : {"", "{", "{\"a\" 1}", "[1,]", "nan", "{\"a\": 1} x"})
    EXPECT_THROW(json_parse(bad), JsonError) << bad;
}

TEST(Base64, EncodeDecode) {
  // Lengths 0 to 6 cover each padding case of base64.
  for (std::string s : {"", "f", "fo", "foo", "foob", "fooba", "foobar"}) {
    Bytes b(s.begin(), s.end()), back;
    std::string enc = base64_encode(b.data(), b.size());
    ASSERT_TRUE(base64_decode(enc, back));
    EXPECT_EQ(back, b);
  }
  EXPECT_EQ(base64_encode(reinterpret_cast<const std::uint8_t*>("foobar"), 6), "Zm9vYmFy");
  Bytes out;
  // A character outside the alphabet and a length that is not a multiple of four are both
  // rejected.
  EXPECT_FALSE(base64_decode("Zm9v*mFy", out));
  EXPECT_FALSE(base64_decode("Zm9", out));
}

TEST(Value, GetIntTakesWholePartOrFallsBack) {
  const double inf = std::numeric_limits<double>::infinity();
  struct Case {
    Value v;
    std::int64_t want;
  } cases[] = {
      {7, 7},
      {true, 1},
      {-3.9, -3},
      {9.2e18, 9200000000000000000},
      {9.3e18, -1},
      {-1e300, -1},
      {1e300, -1},
      {inf, -1},
      {std::nan(""), -1},
      {"7", -1},
      {nullptr, -1},
  };
  // 9.2e18 lies below the int64 maximum of about 9.22e18 and is kept. 9.3e18, ±1e300, infinity,
  // NaN, a string and null fall back to -1, and -3.9 truncates toward zero to -3.
  for (const auto& c : cases) EXPECT_EQ(Value(Dict{{"k", c.v}}).get_int("k", -1), c.want) << repr(c.v);
  EXPECT_EQ(Value(Dict{}).get_int("k", 5), 5);
}
