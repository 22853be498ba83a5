// Older logger formats (versions 1 to 5): version detection, text and binary line decoding,
// the line loop with control records and damage, and the version factors.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "formats/qdl_v1_5_read.hpp"
#include "formats/qdl_v1_5_types.hpp"

using namespace mv::formats;

namespace {

std::vector<std::uint8_t> bytes(std::string_view s) { return {s.begin(), s.end()}; }

// A binary line: time, separator, tag, separator, values (each with a separator), "#\n",
// padded to the tag's length.
std::string bin_line(std::uint32_t ms, char tag, std::string_view values, std::size_t len) {
  std::string s(4, '\0');
  std::memcpy(s.data(), &ms, 4);
  s += '|';
  s += tag;
  s += '|';
  s += values;
  s.resize(len - 2, '\0');
  return s + "#\n";
}

template <typename T> std::string le(T v) {
  std::string s(sizeof v, '\0');
  std::memcpy(s.data(), &v, sizeof v);
  return s;
}

struct Collected {
  std::vector<LegacyLine> lines;
  int result = 0;
};

Collected run(std::string_view content, int version, bool first = true) {
  Collected c;
  const auto b = bytes(content);
  c.result = process_data(b, version, first, [&](const LegacyLine& l) { c.lines.push_back(l); });
  return c;
}

}  // namespace

TEST(LegacyVersion, DetectsTextAndBinaryVersionRecords) {
  const std::string pad = "1300:S:9#\n1400:S:9#\n";
  struct Case {
    std::string head;
    int version;
  } cases[] = {
      {"1234:U:1#\n" + pad, 1},
      {"1234567:U:2#\n" + pad, 2},  // longer time stamp: found on the first line
      {bin_line(1234, 'U', "5", 10) + bin_line(1300, 'S', "\x09", 10) + bin_line(1400, 'S', "\x09", 10), 5},
      {bin_line(1234, 'U', std::string(1, '\x03'), 10) + bin_line(1300, 'S', "\x09", 10) + bin_line(1, 'S', "a", 10),
       3},
      {"123456789012345", -1},                  // 15 bytes: too short
      {"1000:A:1:2:3#\n2000:U:1#\n" + pad, 0},  // version record not on the first line
      {"1234:U:/#\n" + pad, 0},                 // no digit: not mistaken for "too short"
  };
  for (const auto& c : cases) EXPECT_EQ(legacy_version_from_head(bytes(c.head)), c.version) << c.head;
}

TEST(LegacyLine, TextLinesDecodeByTag) {
  LegacyLine l = process_line("1500:A:1000:-2.5:3#", 1);
  ASSERT_EQ(l.kind, LegacyLine::Kind::Sample);
  EXPECT_EQ(l.tag, 'A');
  EXPECT_DOUBLE_EQ(l.time, 1.5);
  ASSERT_EQ(l.n, 3);
  EXPECT_DOUBLE_EQ(l.cells[1].d, -2.5);

  l = process_line("20:c:291:8#", 2);  // CAN: identifier and length, no payload
  ASSERT_EQ(l.kind, LegacyLine::Kind::Sample);
  ASSERT_EQ(l.n, 3);
  EXPECT_EQ(l.cells[0].i, 291);
  EXPECT_EQ(l.cells[1].i, 8);
  EXPECT_TRUE(l.cells[2].raw.empty());

  EXPECT_EQ(process_line("5:U:2#", 2).kind, LegacyLine::Kind::Version);
  EXPECT_EQ(process_line("5:-:S#", 2).param, 'S');
  for (const char* bad : {"1500:A:1:2:3", ":A:1:2:3#", "1500:Q:1#", "1500:A:1:x:3#", "1500:A:1:2#", "15x0:V:3#", "#"})
    EXPECT_EQ(process_line(bad, 1).kind, LegacyLine::Kind::None) << bad;
}

TEST(LegacyLine, BinaryLayoutsPerVersion) {
  // Version 4 accelerometer: three signed 16-bit values; version 5: three floats.
  const std::string v4 =
      bin_line(2500, 'A', le<std::int16_t>(1000) + "|" + le<std::int16_t>(-3) + "|" + le<std::int16_t>(7), 17);
  LegacyLine l = process_line_bytes(bytes(v4), 4);
  ASSERT_EQ(l.kind, LegacyLine::Kind::Sample);
  EXPECT_DOUBLE_EQ(l.time, 2.5);
  EXPECT_EQ(l.cells[0].i, 1000);
  EXPECT_EQ(l.cells[1].i, -3);
  const std::string v5 = bin_line(1, 'K', le<float>(95000.5f) + "|" + le<float>(21.25f), 18);
  l = process_line_bytes(bytes(v5), 5);
  ASSERT_EQ(l.n, 2);
  EXPECT_DOUBLE_EQ(l.cells[0].d, 95000.5);
  EXPECT_EQ(process_line_bytes(bytes(v5), 3).kind, LegacyLine::Kind::None);  // no barometer in version 3
  // Speed in versions 4/5: 16-bit in a 32-bit field.
  l = process_line_bytes(bytes(bin_line(1, 'V', le<std::uint16_t>(123) + "\xff\xff", 13)), 4);
  EXPECT_EQ(l.cells[0].i, 123);
  EXPECT_EQ(LOOKUP_DATA_TAG_LEN_VERSION4['A'].len, 17);
  EXPECT_EQ(LOOKUP_DATA_TAG_LEN_VERSION5['O'].len, 18);
  EXPECT_EQ(LOOKUP_DATA_TAG_LEN_VERSION3['K'].len, 0);
}

TEST(LegacyPostProcess, VersionFactorsAndPackedValues) {
  QdlCells in{}, out{};
  in[0].kind = QdlCell::Kind::Int;
  in[0].i = 1000;
  const std::span<const QdlCell> one{in.data(), 1};
  ASSERT_EQ(legacy_post_process_sample('A', 1, one, out), 1);
  EXPECT_DOUBLE_EQ(out[0].d, 3.9);
  ASSERT_EQ(legacy_post_process_sample('A', 2, one, out), 1);
  EXPECT_DOUBLE_EQ(out[0].d, 1.0);
  EXPECT_EQ(legacy_post_process_sample('A', 5, one, out), -1);  // stays 1000
  ASSERT_EQ(legacy_post_process_sample('G', 4, one, out), 1);
  EXPECT_DOUBLE_EQ(out[0].d, 1000 * 0.06956521739130435);
  ASSERT_EQ(legacy_post_process_sample('W', 2, one, out), 1);
  EXPECT_DOUBLE_EQ(out[0].d, 10.0);
  EXPECT_EQ(legacy_post_process_sample('W', 4, one, out), -1);

  in[0].i = 13054512;
  ASSERT_EQ(legacy_post_process_sample('T', 3, one, out), 5);
  EXPECT_EQ((std::vector<std::int64_t>{out[0].i, out[1].i, out[2].i, out[3].i, out[4].i}),
            (std::vector<std::int64_t>{13, 5, 45, 120, 130545}));
  in[0].i = 10723;
  ASSERT_EQ(legacy_post_process_sample('D', 1, one, out), 4);
  EXPECT_EQ((std::vector<std::int64_t>{out[0].i, out[1].i, out[2].i, out[3].i}),
            (std::vector<std::int64_t>{1, 7, 23, 10723}));
}

TEST(LegacyRead, ControlRecordsSteerTheLoop) {
  const std::string text = "1:U:1#\n2:S:7#\n3:-:S#\n4:S:8#\n";
  Collected c = run(text, 1);
  EXPECT_EQ(c.result, LEGACY_READ_SPLIT);
  ASSERT_EQ(c.lines.size(), 1u);  // the sample after the split marker is not read
  EXPECT_EQ(run("1:-:+#\n2:S:7#\n", 1).result, LEGACY_READ_CONTINUATION);
  c = run("1:-:+#\n2:S:7#\n", 1, false);  // appended continuation: "+" expected
  EXPECT_EQ(c.result, LEGACY_READ_END);
  EXPECT_EQ(c.lines.size(), 1u);
}

TEST(LegacyRead, DamagedLinesAreSkippedAndReadingResumes) {
  // Version 3: an unknown tag, then a tag damaged into a known tag of another length.
  const std::string good1 = bin_line(10, 'S', "\x07", 10), good2 = bin_line(20, 'X', le<std::int32_t>(-5), 13);
  std::string unknown = bin_line(15, 'K', le<float>(1.f) + "|" + le<float>(2.f), 18);  // no 'K' in version 3
  std::string retagged = good2;
  retagged[5] = 'P';  // P lines are 18 bytes
  Collected c = run(good1 + unknown + good1 + retagged + good2 + good1.substr(0, 6), 3);
  ASSERT_EQ(c.lines.size(), 3u);
  EXPECT_EQ(c.lines[0].tag, 'S');
  EXPECT_EQ(c.lines[1].tag, 'S');
  EXPECT_EQ(c.lines[2].tag, 'X');
  EXPECT_EQ(c.lines[2].cells[0].i, -5);

  // Text: a line cut off by damage does not take the next line with it.
  c = run("1:U:1#\n10:S:7\n20:S:8#\n30:Z:-4#\n40:S:", 1);
  ASSERT_EQ(c.lines.size(), 2u);
  EXPECT_EQ(c.lines[0].cells[0].i, 8);
  EXPECT_EQ(c.lines[1].cells[0].i, -4);
}
