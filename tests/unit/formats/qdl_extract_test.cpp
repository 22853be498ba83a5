// Cutting records out of buffers: damage, resynchronisation, truncation and progress.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/syslog.hpp"
#include "formats/qdl_convert.hpp"
#include "formats/qdl_decode.hpp"
#include "formats/qdl_encode.hpp"
#include "qdl_test_util.hpp"
#include "unit/data/log_capture.hpp"

using namespace mv::formats;

namespace {

// The records of a buffer as (tag, time, values) in reading order.
struct Rec {
  char tag;
  double t;
  mv::List values;
  // Defaulted equality lets whole records be compared, values included.
  bool operator==(const Rec&) const = default;
};

// Walks the buffer with extract_next_line until it reports End; Skipped pieces only move the
// cursor, and every other record must decode.
std::vector<Rec> read_all(ByteSpan buf) {
  std::vector<Rec> out;
  std::size_t cursor = 0;
  while (cursor < buf.size()) {
    auto r = extract_next_line(buf, cursor);
    if (r.status == ExtractStatus::End) break;
    EXPECT_GT(r.next, cursor);  // reading always advances
    cursor = r.next;
    if (r.status == ExtractStatus::Skipped) continue;
    auto l = logformat_decode_line(r.record);
    EXPECT_TRUE(l.has_value());
    // Times are turned from milliseconds into seconds, so 1234 becomes 1.234.
    out.push_back({l->tag, l->t_ms * 0.001, l->values});
  }
  return out;
}

// A small buffer of mixed fixed and variable records whose only 0x23 bytes are end markers.
std::vector<QdlBytes> sample_records() {
  const std::vector<std::uint8_t> payload = {1, 2, 3};
  return {
      logformat_encode_uint8('X', 171, 1000),
      logformat_encode_float_x3('A', {1.5, -2.0, 9.75}, 1010),
      logformat_encode_string('l', "hello", 1020),
      logformat_encode_int32_id('@', 3, 77, 1030),
      logformat_encode_can_msg('c', 0x333, payload, 1040),
      logformat_encode_string_id('@', 9, "Car", 1050),
      logformat_encode_double_x2('P', {48.5, 9.25}, 1060),
      logformat_encode_binary_id('n', 4, payload, 1070),
      logformat_encode_uint16('V', 123, 1080),
  };
}

TEST(QdlExtract, DamagedBufferLosesTheRecordAfterTheDamage) {
  const auto rec = hex_bytes("D2 04 00 00 02 58 AB 23");
  // One good record, three stray bytes, then two more good records: the records sit at bytes 0..7,
  // the stray bytes at 8..10, and the next records at 11..18 and 19..26.
  const auto buf = concat({rec, hex_bytes("01 01 01"), rec, rec});
  OutputCapture cap;
  // Debug level is needed for the search and line-end messages checked below.
  mv::syslogger().setLevelDebug();
  // From cursor 8 the reader takes the stray bytes plus the start of the second record as one bad
  // line, searches for the next 0x23, finds it at 18 and resumes at 19. The second record is
  // therefore lost, and out[1] is the third.
  const auto out = read_all(buf);
  mv::syslogger().setLevel(mv::LogLevel::Info);
  cap.finish();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[0], (Rec{'X', 1.234, {171}}));
  EXPECT_EQ(out[1], out[0]);
  EXPECT_NE(cap.log.find("extract_next_line - Error with line '[\\01\\01\\01\\D2\\04__\\02X]'"), std::string::npos)
      << cap.log;
  EXPECT_NE(cap.log.find("search for new line start - cursor=8"), std::string::npos) << cap.log;
  EXPECT_NE(cap.log.find("found line end - cursor=19"), std::string::npos) << cap.log;
}

TEST(QdlExtract, UnknownTypeWithoutLaterMarkerEndsReading) {
  // Type 200 has no known length and no 0x23 follows, so reading stops after the first record.
  const auto buf = concat({hex_bytes("D2 04 00 00 02 58 AB 23"), hex_bytes("00 00 00 00 C8 41 42 43 44")});
  OutputCapture cap;
  const auto out = read_all(buf);
  cap.finish();
  EXPECT_EQ(out.size(), 1u);
  EXPECT_NE(cap.log.find("Len of Tag 200 not found"), std::string::npos) << cap.log;
}

TEST(QdlExtract, LengthFieldBeyondTheDataEndsReading) {
  // A string record cut inside its length field ends reading instead of being skipped.
  const auto buf = hex_bytes("D2 04 00 00 08 58 04");
  OutputCapture cap;
  mv::syslogger().setLevelDebug();
  auto r = extract_next_line(buf, 0);
  mv::syslogger().setLevel(mv::LogLevel::Info);
  cap.finish();
  EXPECT_EQ(r.status, ExtractStatus::End);
  EXPECT_NE(cap.log.find("Data too short for Decoding"), std::string::npos);
}

// A damaged length field that claims more bytes than remain must not drop the rest of the
// file: reading resynchronises at the next end marker.
TEST(QdlExtract, DamagedLengthFieldDoesNotEndReading) {
  const auto rec = hex_bytes("D2 04 00 00 02 58 AB 23");
  // The length FF FF claims 65535 text bytes; the reader resumes after the 0x23 at byte 9, so both
  // following records are read.
  const auto buf = concat({hex_bytes("00 00 00 00 08 6C FF FF 41 23"), rec, rec});
  OutputCapture cap;
  const auto out = read_all(buf);
  cap.finish();
  ASSERT_EQ(out.size(), 2u);
  EXPECT_EQ(out[1], (Rec{'X', 1.234, {171}}));
  EXPECT_NE(cap.log.find("extract_next_line - Error with line"), std::string::npos);
}

TEST(QdlExtract, RenderShowsEveryByteKind) {
  // 00 shows as _, control characters as \n, \r and \t, a backslash doubled, printable ASCII as
  // is, and other bytes as a backslash with two uppercase hex digits.
  EXPECT_EQ(qdl_render_record(hex_bytes("00 0A 0D 09 41 5C 7F 80")), "[_\\n\\r\\tA\\\\7F\\80]");
}

TEST(QdlExtract, FindNextLineStart) {
  // The result is the position just after the next 0x23 at or after the cursor: from 0 or 1 that
  // is 2, from 2 it is 4, and from 4 nothing is left.
  const auto buf = hex_bytes("01 23 02 23");
  EXPECT_EQ(find_next_line_start(buf, 0), 2u);
  EXPECT_EQ(find_next_line_start(buf, 1), 2u);
  EXPECT_EQ(find_next_line_start(buf, 2), 4u);
  EXPECT_EQ(find_next_line_start(buf, 4), std::nullopt);
}

TEST(QdlExtract, BufferCutAtEveryPositionKeepsTheCompleteRecords) {
  const auto recs = sample_records();
  QdlBytes buf;
  std::vector<std::size_t> ends;
  for (const auto& r : recs) {
    buf.insert(buf.end(), r.begin(), r.end());
    ends.push_back(buf.size());
  }
  const auto whole = read_all(buf);
  ASSERT_EQ(whole.size(), recs.size());
  OutputCapture cap;  // keeps the expected damage lines out of the test output
  // Every prefix length, from 0 to the whole buffer, must yield exactly the records that end
  // inside it, identical to the full read, and nothing from a cut-off record.
  for (std::size_t cut = 0; cut <= buf.size(); ++cut) {
    const auto out = read_all(ByteSpan(buf).first(cut));
    const auto complete =
        static_cast<std::size_t>(std::count_if(ends.begin(), ends.end(), [&](std::size_t e) { return e <= cut; }));
    ASSERT_EQ(out.size(), complete) << "cut at " << cut;
    EXPECT_TRUE(std::equal(out.begin(), out.end(), whole.begin())) << "cut at " << cut;
  }
}

TEST(QdlExtract, GarbageInsertedAtEveryPositionIsSkipped) {
  const auto recs = sample_records();
  QdlBytes buf;
  std::vector<std::size_t> starts;
  for (const auto& r : recs) {
    starts.push_back(buf.size());
    buf.insert(buf.end(), r.begin(), r.end());
    // Resynchronisation searches for 0x23, so a stray 0x23 inside a record would move the
    // boundaries this test relies on.
    ASSERT_EQ(std::count(r.begin(), r.end(), 0x23), 1) << "test records must hold 0x23 only as end marker";
  }
  const auto whole = read_all(buf);
  // Three stray bytes, a lone FF, and two fake headers, of a string and of a CAN record, with
  // impossible lengths.
  const std::vector<QdlBytes> garbage = {hex_bytes("01 01 01"), hex_bytes("FF"), hex_bytes("00 00 00 00 08 58 FF FF"),
                                         hex_bytes("00 00 00 00 1B 58 FF")};
  OutputCapture cap;
  for (const auto& g : garbage) {
    for (std::size_t pos = 0; pos <= buf.size(); ++pos) {
      QdlBytes damaged(buf.begin(), buf.begin() + static_cast<std::ptrdiff_t>(pos));
      damaged.insert(damaged.end(), g.begin(), g.end());
      damaged.insert(damaged.end(), buf.begin() + static_cast<std::ptrdiff_t>(pos), buf.end());
      const auto out = read_all(damaged);
      // j: the record the garbage lands in (or in front of). Everything before j and
      // everything after j + 1 survives unchanged.
      const std::size_t j =
          static_cast<std::size_t>(std::upper_bound(starts.begin(), starts.end(), pos) - starts.begin()) - 1;
      // Garbage appended at the end leaves all records before it.
      const std::size_t before = pos == buf.size() ? recs.size() : j;
      // Records j and j + 1 may be lost; for j = 8, min keeps after at the record count, 9.
      const std::size_t after = std::min(recs.size(), j + 2);
      ASSERT_GE(out.size(), before + (recs.size() - after)) << "garbage at " << pos;
      EXPECT_TRUE(std::equal(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(before), out.begin())) << pos;
      EXPECT_TRUE(std::equal(whole.begin() + static_cast<std::ptrdiff_t>(after), whole.end(),
                             out.end() - static_cast<std::ptrdiff_t>(recs.size() - after)))
          << "garbage at " << pos;
      // At most one extra record appears, when the garbage happens to decode as one.
      EXPECT_LE(out.size(), recs.size() + 1) << "garbage at " << pos;
    }
  }
}

TEST(QdlConvert, ListsPerTagInFirstOccurrenceOrderWithProgress) {
  QdlBytes buf;
  for (int i = 0; i < 2500; ++i) {
    // Even i gives a float_x3 record tagged 'A', and odd i a uint16 record tagged 'V' with value
    // and time i, so 'A' is seen first and each tag gets 1250 records.
    auto r = i % 2 ? logformat_encode_uint16('V', i, i) : logformat_encode_float_x3('A', {1, 2, 3}, i);
    buf.insert(buf.end(), r.begin(), r.end());
  }
  std::vector<double> progress;
  QdlRawData data;
  // Returns 0 and calls back with the fraction of bytes read so far.
  EXPECT_EQ(convert_qdl_v6(buf, data, [&](double f) { progress.push_back(f); }), 0);
  ASSERT_EQ(data.lists().size(), 2u);
  EXPECT_EQ(data.lists()[0].first, 'A');
  EXPECT_EQ(data.lists()[1].first, 'V');
  const QdlRawList* v = data.find('V');
  ASSERT_EQ(v->size(), 1250u);
  // The first 'V' record is i = 1: 1 ms, read as 0.001 s, with value 1.
  EXPECT_DOUBLE_EQ(v->time[0], 0.001);
  EXPECT_EQ(v->sample(0)[0], mv::Value(1));
  ASSERT_EQ(progress.size(), 2u);  // after records 1000 and 2000
  // Each float_x3 record takes 19 bytes and each uint16 record 9, so after 1000 records 500 * 28 =
  // 14000 of 35000 bytes are read, a fraction of 0.4.
  EXPECT_DOUBLE_EQ(progress[0], 500 * (19.0 + 9.0) / static_cast<double>(buf.size()));
  EXPECT_LT(progress[0], progress[1]);

  post_process_data(data);
  // Post-processing turns V's first value 1 into 0.1, while A's third value stays 3.0.
  EXPECT_DOUBLE_EQ(data.find('V')->sample(0)[0].as_double(), 0.1);
  EXPECT_EQ(data.find('A')->sample(0)[2], mv::Value(3.0));
}

}  // namespace
