// Event-log line syntax: reading entries from lines and writing lines from mappings.
#include <gtest/gtest.h>

#include <cmath>

#include "formats/qel_cfg_tags.hpp"
#include "formats/qel_line.hpp"
#include "formats/qel_tags.hpp"

using namespace mv;
using namespace mv::formats;

namespace {

// Entries of a whole line (with time stamp); empty when the line has no stamp.
QelEntries line_entries(std::string_view line, double* t = nullptr) {
  // Splits off the time stamp, flattens nested values into dotted entry names, and returns nothing
  // for a line that has no stamp.
  const QelLine l = qel_dataline_process(line);
  if (!l.t) return {};
  if (t) *t = *l.t;
  return qel_flatten(l.data);
}

TEST(QelLine, ReadsTheExampleLines) {
  struct Case {
    const char* line;
    double t;
    QelEntries want;
  };
  // The cases cover bracketed and "1500:" stamps in milliseconds, hex such as x333 read as 3*256 +
  // 3*16 + 3 = 819, text with or without quotes, key=value lists that extend the entry name, pipe
  // lists, and JSON objects flattened with dots.
  const std::vector<Case> cases = {
      {"[1500] lap.time: 83.25", 1.5, {{"lap.time", Value(83.25)}}},
      {"1500: gps.fix: x03", 1.5, {{"gps.fix", Value(3)}}},
      {"[10] cfg.name: 'My Car'", 0.01, {{"cfg.name", Value("My Car")}}},
      {"[10] cfg.name: My Car", 0.01, {{"cfg.name", Value("My Car")}}},
      {"[10] bat: volt=3.9, curr=-120", 0.01, {{"bat.volt", Value(3.9)}, {"bat.curr", Value(-120)}}},
      {"[10] gps.list: [1|2|3]", 0.01, {{"gps.list", Value(List{1, 2, 3})}}},
      {"[176646] bat.volt: 3.92", 176.646, {{"bat.volt", Value(3.92)}}},
      {"[1234] rx: id=x333, dlc=8, data=[x11, x22, x33]",
       1.234,
       {{"rx.id", Value(819)}, {"rx.dlc", Value(8)}, {"rx.data", Value(List{17, 34, 51})}}},
      {"[5] rx: id=x005, dlc=0, data=[]",
       0.005,
       {{"rx.id", Value(5)}, {"rx.dlc", Value(0)}, {"rx.data", Value(List{})}}},
      {"[7] status: {\"a\": 1, \"b\": {\"c\": \"x\"}}", 0.007, {{"status.a", Value(1)}, {"status.b.c", Value("x")}}},
      {"[8] {\"gps\": {\"sat\": 7}}", 0.008, {{"gps.sat", Value(7)}}},
      {"[9] mode.msg: \"a, b\"", 0.009, {{"mode.msg", Value("a, b")}}},
  };
  for (const Case& c : cases) {
    // t starts at -1, so the check below also fails when no time is written at all.
    double t = -1;
    EXPECT_EQ(line_entries(c.line, &t), c.want) << c.line;
    EXPECT_DOUBLE_EQ(t, c.t) << c.line;
  }
}

TEST(QelLine, LinesWithoutEntries) {
  // Each line lacks a usable stamp, key or value: a comma list in brackets (only pipes separate
  // list items), a non-numeric stamp, a bad key character, an empty key or value, broken JSON, an
  // empty line or an empty stamp.
  for (const char* line : {"[10] cell.state", "cfg.name: x", "[10] gps.list: [1, 2, 3]", "[x1] a: 1", "[10] a!b: 1",
                           "[10] : 1", "[10] a: ", "[10] {not json}", "", "[10] {\"a\": [1,", "[] a: 1"})
    EXPECT_TRUE(line_entries(line).empty()) << line;
}

TEST(QelLine, SingleValues) {
  // An "x" prefix means hex, so x1A is 26.
  EXPECT_EQ(qel_extract_value("x1A"), Value(26));
  EXPECT_EQ(qel_extract_value("-42"), Value(-42));
  EXPECT_EQ(qel_extract_value("0.5"), Value(0.5));
  EXPECT_EQ(qel_extract_value("-.5"), Value(-0.5));
  EXPECT_TRUE(std::isnan(qel_extract_value("-nan(ind)").as_double()));
  // A string that fails to parse as a number, such as one with two dots, stays text.
  EXPECT_EQ(qel_extract_value("1.2.3"), Value("1.2.3"));
  EXPECT_EQ(qel_extract_value("xyz"), Value("xyz"));
  EXPECT_EQ(qel_extract_value("\"q\""), Value("q"));
  // An integer too large for int64 is still read as a number, a double; a hex value wider than 64
  // bits stays text.
  EXPECT_EQ(qel_extract_value("99999999999999999999"), Value(1e20));                // beyond int64: a number still
  EXPECT_EQ(qel_extract_value("xFFFFFFFFFFFFFFFFF"), Value("xFFFFFFFFFFFFFFFFF"));  // beyond 64 bits
}

TEST(QelLine, SplitKeepsQuotesBracesAndBracketsTogether) {
  // Separators inside quotes, braces or brackets do not split, and each part keeps its leading
  // space.
  const auto parts = split_at_seperator("a=1, b='x,y', c=[1, 2], d={\"e\": [3, 4]}", ",");
  ASSERT_EQ(parts.size(), 4u);
  EXPECT_EQ(parts[1], " b='x,y'");
  EXPECT_EQ(parts[2], " c=[1, 2]");
  EXPECT_EQ(parts[3], " d={\"e\": [3, 4]}");
  // With the two-character separator ", " the input "a,b" gives no parts, while empty input gives
  // one empty part.
  EXPECT_TRUE(split_at_seperator("a,b", ", ").empty());
  EXPECT_EQ(split_at_seperator("", ",").size(), 1u);
}

TEST(QelLine, TimestampForms) {
  // Only the stamp is split off, so the data keeps its later colons, and 12 ms becomes 0.012 s.
  auto ts = qel_dataline_extract_timestamp("[12] a: b: c");
  ASSERT_TRUE(ts.t);
  EXPECT_DOUBLE_EQ(*ts.t, 0.012);
  EXPECT_EQ(ts.data, "a: b: c");
  ts = qel_dataline_extract_timestamp("12: a: b");
  EXPECT_EQ(ts.data, "a: b");
  // A negative stamp is not accepted.
  EXPECT_FALSE(qel_dataline_extract_timestamp("[-1] a: b").t);
  // Without time stamps the line is data and its time is the line index.
  const QelLine l = qel_dataline_process("a.b: 5", false, 42);
  ASSERT_TRUE(l.t);
  EXPECT_EQ(*l.t, 42);
  EXPECT_EQ(l.data, Value(Dict{{"a", Value(Dict{{"b", 5}})}}));
}

TEST(QelLine, WritesLines) {
  // qel_serialized and qel_serialized_int_hex mark values that the writer emits as already
  // formatted text.
  Value rx(
      Dict{{"rx", Value(Dict{{"id", qel_serialized("x333")},
                             {"dlc", 8},
                             {"data", Value(List{qel_serialized_int_hex(0x11), qel_serialized_int_hex(0x22)})}})}});
  // A group of several fields is written as one key=value list, while a single nested scalar
  // collapses into the dotted name "bat.volt".
  EXPECT_EQ(qel_build_line(rx, 1234), std::vector<std::string>{"[1234] rx: id=x333, dlc=8, data=[x11, x22]"});
  EXPECT_EQ(qel_build_line(Value(Dict{{"bat", Value(Dict{{"volt", 3.9}})}}), 1234),
            std::vector<std::string>{"[1234] bat.volt: 3.9"});
  // Without a time each top-level key gets its own unstamped line; true is written as 1 and the
  // real 1.0 keeps its decimal point.
  EXPECT_EQ(qel_build_line(Value(Dict{{"a", true}, {"b", 1.0}, {"c", "t x"}})),
            (std::vector<std::string>{"a: 1", "b: 1.0", "c: t x"}));
  // The width pads hex digits with zeros, so 5 becomes x005.
  EXPECT_EQ(qel_serialized_int_hex(0x333, 3), Value("x333"));
  EXPECT_EQ(qel_serialized_int_hex(5, 3), Value("x005"));
  // What the writer produces reads back to the same entries.
  const auto lines = qel_build_line(rx, 1234);
  // The line the writer produces reads back to the same entries, with x333 as 819 and x11, x22 as
  // 17, 34.
  EXPECT_EQ(line_entries(lines[0]),
            (QelEntries{{"rx.id", Value(819)}, {"rx.dlc", Value(8)}, {"rx.data", Value(List{17, 34})}}));
}

TEST(QelTags, NamingRuleAndCounts) {
  // The count checks that the full tag list holds 677 names.
  EXPECT_EQ(ETAG_ALL.size(), 677u);
  EXPECT_EQ(ETAG_BARO_REL_ALT, "baro.rel-alt");
  EXPECT_EQ(ETAG_NAV_P_GEO_ORIGIN_OLD, "nav.p_geo_start");
  EXPECT_EQ(ETAG_IMU_G_BIAS_TOTAL_Z, "imu.g.bias.total.z");
  EXPECT_EQ(ETAG_CFG_TRACK_GATE_B_HEAD, "cfg.track_gate_b_head");
  EXPECT_EQ(ETAG_DEVICE_ID, "device.id");
  EXPECT_EQ(ETAG_GPS_SAT, "gps.sat");
  EXPECT_EQ(TAG_CFG_ALL.front(), TAG_CFG_MEM_CFG_ID);
  EXPECT_EQ(TAG_CFG_ALL.back(), "set_speed");
  EXPECT_EQ(SETT_TAG_TRACK_GATE_DETECTION_RADIUS, "track_gate_radius");
}

}  // namespace
