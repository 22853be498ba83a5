// Reading QDL v6 records from chunks: every way of cutting the bytes gives exactly what the
// whole-buffer reader gives, for sound and damaged data, down to the records, the data set
// and the log lines about damage.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "core/syslog.hpp"
#include "formats/qdl_encode.hpp"
#include "formats/qdl_load.hpp"
#include "formats/qdl_stream.hpp"
#include "qdl_test_util.hpp"
#include "samplegen.hpp"
#include "unit/data/log_capture.hpp"

using namespace mv::formats;
using Bytes = std::vector<std::uint8_t>;
using Records = std::vector<Bytes>;

namespace {

Records whole_records(ByteSpan buf) {
  Records out;
  qdl_scan<true>(buf, {}, [&](const QdlExtract& r) { out.emplace_back(r.record.begin(), r.record.end()); });
  return out;
}

// Feeds the buffer cut at the given positions (ascending).
Records stream_records(ByteSpan buf, const std::vector<std::size_t>& cuts) {
  Records out;
  auto keep = [&](const QdlExtract& r) { out.emplace_back(r.record.begin(), r.record.end()); };
  QdlRecordReader reader;
  std::size_t from = 0;
  for (std::size_t cut : cuts) {
    reader.feed(buf.subspan(from, cut - from), keep);
    from = cut;
  }
  reader.feed(buf.subspan(from), keep);
  EXPECT_EQ(reader.position(), buf.size());
  reader.finish(keep);
  return out;
}

std::vector<std::size_t> every(std::size_t step, std::size_t size) {
  std::vector<std::size_t> cuts;
  for (std::size_t c = step; c < size; c += step) cuts.push_back(c);
  return cuts;
}

// The records of the buffer in two chunks at every position, and in one-byte chunks.
void expect_same_records_for_every_split(ByteSpan buf) {
  const Records whole = whole_records(buf);
  for (std::size_t cut = 0; cut <= buf.size(); ++cut)
    ASSERT_EQ(stream_records(buf, {cut}), whole) << "split at " << cut << " of " << buf.size();
  ASSERT_EQ(stream_records(buf, every(1, buf.size())), whole) << "one-byte chunks";
}

mv::data::Type_Data stream_load(ByteSpan buf, std::size_t chunk) {
  QdlStreamLoader loader;
  for (std::size_t at = 0; at < buf.size(); at += chunk) loader.feed(buf.subspan(at, std::min(chunk, buf.size() - at)));
  return loader.finish();
}

void expect_same_data(const mv::data::Type_Data& got, const mv::data::Type_Data& want) {
  ASSERT_EQ(got.keys(), want.keys());
  for (const auto& [name, group] : want) {
    const auto& g = *got.find(name);
    ASSERT_EQ(g.keys(), group.keys()) << name;
    for (const auto& [trace, t] : group) EXPECT_TRUE(*g.find(trace) == t) << name << "/" << trace;
  }
}

// Records of every layout kind: fixed, 16-bit length (one longer than 255 bytes, so its length
// field has a high byte), CAN frames with the low-byte length, numbers and text in "Meta".
Bytes fixture() {
  const Bytes payload = {1, 2, 3, 4, 5, 6, 7, 8};
  return concat({
      logformat_encode_uint8('U', 6, 0),
      logformat_encode_int32_id('@', 3, 4711, 10),
      logformat_encode_string_id('@', 9, "Demo Car", 20),
      logformat_encode_float_x3('A', {1.5, -2.0, 9.75}, 30),
      logformat_encode_uint32('T', 12345600, 40),
      logformat_encode_string('l', std::string(300, 'x'), 50),
      logformat_encode_can_msg('c', 0x333, payload, 60),
      logformat_encode_double_x2('P', {48.5, 9.25}, 70),
      logformat_encode_binary_id('n', 4, payload, 80),
      logformat_encode_uint16('V', 123, 90),
      logformat_encode_float_x3('A', {0.5, 0.25, -1.0}, 100),
  });
}

// Keeps the log lines about damage, without the logger's prefix.
std::string damage_lines(const std::string& log) {
  static const char* kStarts[] = {"search for new line", "found line end", "extract_next_line", "Len of Tag",
                                  "Data too short"};
  std::string out;
  std::size_t b = 0;
  while (b < log.size()) {
    std::size_t e = log.find('\n', b);
    if (e == std::string::npos) e = log.size();
    const std::string line = log.substr(b, e - b);
    for (const char* s : kStarts)
      if (auto p = line.find(s); p != std::string::npos) out += line.substr(p) + "\n";
    b = e + 1;
  }
  return out;
}

TEST(QdlStream, SoundRecordsComeOutTheSameForEverySplit) {
  const Bytes buf = fixture();
  ASSERT_EQ(whole_records(buf).size(), 11u);
  expect_same_records_for_every_split(buf);

  // Between feeds the reader holds at most the part of the one record that spans chunks.
  QdlRecordReader reader;
  std::size_t longest = 0, records = 0;
  for (const auto& r : whole_records(buf)) longest = std::max(longest, r.size());
  for (std::size_t at = 0; at < buf.size(); ++at) {
    reader.feed(ByteSpan(buf).subspan(at, 1), [&](const QdlExtract&) { ++records; });
    ASSERT_LT(reader.held(), longest) << at;
  }
  EXPECT_EQ(reader.held(), 0u);  // the buffer ends with a complete record
  EXPECT_EQ(records, 11u);

  for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, buf.size()})
    expect_same_data(stream_load(buf, chunk), qdl_build_data(buf));
}

// Damage decided only by bytes that come later (a marker after a bad record, a length field
// that runs past the end) must come out as the whole buffer has it, wherever the chunks end.
TEST(QdlStream, DamagedDataComesOutTheSameForEverySplit) {
  const Bytes rec = hex_bytes("D2 04 00 00 02 58 AB 23");
  const Bytes body = fixture();
  Bytes bad_marker = logformat_encode_float_x3('A', {1, 2, 3}, 5);
  bad_marker.back() = 0x00;
  struct Case {
    const char* name;
    Bytes buf;
  };
  const std::vector<Case> cases = {
      {"bytes between records", concat({rec, hex_bytes("01 01 01"), rec, rec, body})},
      {"bad end marker", concat({body, bad_marker, body})},
      {"cut in the last record", Bytes(body.begin(), body.end() - 5)},
      {"length past the end, marker follows", concat({hex_bytes("00 00 00 00 08 6C FF FF 41 23"), rec, body})},
      {"length past the end, no marker", concat({body, hex_bytes("00 00 00 00 1C 6C FF FF 01 02")})},
      {"unknown type, no marker follows", concat({body, hex_bytes("00 00 00 00 C8 41 42 43 44")})},
      {"length field cut off", concat({body, hex_bytes("D2 04 00 00 08 58 04")})},
      {"fewer bytes than a record", Bytes(body.begin(), body.begin() + 6)},
      {"only damage", Bytes(40, 0xEE)},
      {"empty", {}},
  };
  mv::syslogger().setLevel(mv::LogLevel::Error);  // one damage line per split otherwise
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    expect_same_records_for_every_split(c.buf);
    expect_same_data(stream_load(c.buf, 1), qdl_build_data(c.buf));
  }
  mv::syslogger().setLevel(mv::LogLevel::Info);
}

TEST(QdlStream, DamageIsLoggedAtTheSameStreamPositions) {
  const Bytes rec = hex_bytes("D2 04 00 00 02 58 AB 23");
  const Bytes buf =
      concat({fixture(), rec, hex_bytes("01 01 01"), rec, rec, hex_bytes("00 00 00 00 08 6C FF FF 41 23"), rec});
  mv::syslogger().setLevelDebug();
  std::string whole, chunked;
  {
    OutputCapture cap;
    (void)whole_records(buf);
    cap.finish();
    whole = damage_lines(cap.log);
  }
  {
    OutputCapture cap;
    (void)stream_records(buf, every(3, buf.size()));
    cap.finish();
    chunked = damage_lines(cap.log);
  }
  mv::syslogger().setLevel(mv::LogLevel::Info);
  EXPECT_NE(whole.find("found line end"), std::string::npos) << whole;
  EXPECT_EQ(chunked, whole);
}

// A generated log with damage at random places: its data set is the same whether the bytes
// come at once, one by one or in chunks of odd sizes.
TEST(QdlStream, GeneratedLogLoadsTheSameFromChunks) {
  const auto root = std::filesystem::temp_directory_path() / ("mv_qdl_stream_" + std::to_string(::getpid()));
  mv::samplegen::Options o;
  o.out = root;
  o.logs = 1;
  o.minutes = 0.1;
  o.ev = true;
  mv::samplegen::generate_day(o);
  Bytes sound = qdl_read_file(root / o.date / "LOG01.qdl");
  std::filesystem::remove_all(root);
  ASSERT_GT(sound.size(), 10000u);

  Bytes damaged = sound;
  std::mt19937 rng(7);
  for (int k = 0; k < 20; ++k) damaged[rng() % damaged.size()] = static_cast<std::uint8_t>(rng());
  damaged.resize(damaged.size() - 3);

  mv::syslogger().setLevel(mv::LogLevel::Error);
  for (const Bytes* buf : {&sound, &damaged}) {
    const auto want = qdl_build_data(*buf);
    ASSERT_FALSE(want.empty());
    EXPECT_EQ(stream_records(*buf, every(1, buf->size())), whole_records(*buf));
    for (std::size_t chunk : {std::size_t{1}, std::size_t{7}, std::size_t{1000}, std::size_t{4093}}) {
      SCOPED_TRACE(chunk);
      expect_same_data(stream_load(*buf, chunk), want);
    }
  }
  mv::syslogger().setLevel(mv::LogLevel::Info);
}

}  // namespace
