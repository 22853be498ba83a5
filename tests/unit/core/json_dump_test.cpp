/*
 * Tests json_dump text output: string escaping in the default and ensure_ascii styles, number text
 * that must equal format_double and parse back to the same double, numeric arrays, and appending
 * after a prefix. Round trips through json_parse check that the dumps read back to the same value.
 */
#include <gtest/gtest.h>

#include "value_print.hpp"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>

#include "core/json.hpp"
#include "core/value.hpp"

using namespace mv;

TEST(JsonDump, StringEscapes) {
  // The third JsonStyle field is the ensure_ascii switch named in the esc column below.
  const JsonStyle ascii{-1, false, true};
  struct Case {
    std::string in;
    const char* plain;  // default style
    const char* esc;    // ensure_ascii
  } cases[] = {
      {"", R"("")", R"("")"},
      {"abc", R"("abc")", R"("abc")"},
      {"a\"b\\c", R"("a\"b\\c")", R"("a\"b\\c")"},
      {"\n\r\t\b\f", R"("\n\r\t\b\f")", R"("\n\r\t\b\f")"},
      {std::string("x\0y\x01\x1f\x7f", 6),
       R"("x\u0000y\u0001\u001f)"
       "\x7f\"",
       R"("x\u0000y\u0001\u001f)"
       "\x7f\""},
      {"ab\"", R"("ab\"")", R"("ab\"")"},
      {"\"ab", R"("\"ab")", R"("\"ab")"},
      {"é-€-😀", "\"é-€-😀\"", R"("\u00e9-\u20ac-\ud83d\ude00")"},
      {"a\xff", "\"a\xff\"", R"("a\u0007")"},  // stray lead byte at the end
      {"\x80z", "\"\x80z\"", R"("\u0000z")"},  // stray continuation byte
  };
  // Each case is checked in the default style, in the ascii style, and as a dict key in compact
  // style.
  for (const auto& c : cases) {
    EXPECT_EQ(json_dump(Value(c.in)), c.plain) << c.plain;
    EXPECT_EQ(json_dump(Value(c.in), ascii), c.esc) << c.esc;
    // Keys are written the same way.
    EXPECT_EQ(json_dump(Value(Dict{{c.in, 1}}), kJsonCompact), std::string("{") + c.plain + ":1}") << c.plain;
  }
  // Text that parses back gives the same string, in either style.
  for (const auto& c : {std::string("a\"\\\n\x01 é😀 z"), std::string(300, 'q') + "\t"}) {
    // Parsing the dump must give the original string in both styles.
    EXPECT_EQ(json_parse(json_dump(Value(c))).as_string(), c);
    EXPECT_EQ(json_parse(json_dump(Value(c), ascii)).as_string(), c);
  }
}

TEST(JsonDump, NumbersMatchReprAndRoundTrip) {
  const std::int64_t ints[] = {0, -1, 7, INT64_MAX, INT64_MIN, 1000000000000LL};
  for (std::int64_t i : ints) {
    EXPECT_EQ(json_dump(Value(i)), std::to_string(i));
    EXPECT_EQ(json_parse(json_dump(Value(i))).as_int(), i);
  }
  // NaN and the infinities have no JSON form and are written as null, while -0.0 keeps its sign.
  EXPECT_EQ(json_dump(Value(List{std::nan(""), std::numeric_limits<double>::infinity(), -0.0, 0.0})),
            "[null, null, -0.0, 0.0]");

  std::vector<double> ds = {1.0,      0.1,           1e16,       1e15,   9999999999999998.0,
                            1e-5,     1e-4,          0.00012345, 5e-324, 1.7976931348623157e308,
                            2.5e-310, 123456789.125, -3.75,      1e22,   1.5e300,
                            2.0 / 3.0};
  // The fixed seed gives the same random doubles on every run.
  std::mt19937_64 rng(42);
  for (int k = 0; k < 2000; ++k) {
    // Raw bit patterns reach every exponent, subnormals included; non-finite ones are skipped
    // since they dump as null.
    std::uint64_t bits = rng();
    double d;
    std::memcpy(&d, &bits, sizeof d);
    if (std::isfinite(d)) ds.push_back(d);
    // A 53-bit integer scaled by 2^-60 to 2^19 gives doubles with full precision near everyday
    // magnitudes.
    ds.push_back(std::ldexp(static_cast<double>(rng() >> 11), static_cast<int>(rng() % 80) - 60));
  }
  for (double d : ds) {
    const std::string text = json_dump(Value(d));
    // The dump must match format_double exactly, and parsing it must give a double equal to d.
    ASSERT_EQ(text, format_double(d)) << text;
    const Value back = json_parse(text);
    ASSERT_TRUE(back.is_double()) << text;
    ASSERT_EQ(back.as_double(), d) << text;
  }

  // Numeric arrays: integral kinds as integers, floating kinds like doubles, bools as words.
  EXPECT_EQ(json_dump(Value(NumArray::from(std::vector<std::int64_t>{INT64_MIN, 3})), kJsonCompact),
            "[-9223372036854775808,3]");
  // NaN inside a double array is written as null, as for a single double, and 1e20 comes out as
  // 1e+20.
  EXPECT_EQ(json_dump(Value(NumArray::from(std::vector<double>{0.5, std::nan(""), 1e20})), kJsonCompact),
            "[0.5,null,1e+20]");
  EXPECT_EQ(json_dump(Value(NumArray::from(std::vector<float>{0.25f})), kJsonCompact), "[0.25]");
}

TEST(JsonDump, AppendPutsTheDumpAfterAPrefix) {
  std::string out = "42";
  // The dump goes after the existing text in out rather than replacing it.
  json_dump_append(out, Value(List{"data", Dict{{"k", 1.5}}}), kJsonCompact);
  EXPECT_EQ(out, R"(42["data",{"k":1.5}])");
}
