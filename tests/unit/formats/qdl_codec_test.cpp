// Encoding and decoding single QDL v6 records.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "formats/qdl_decode.hpp"
#include "formats/qdl_encode.hpp"
#include "qdl_test_util.hpp"

using namespace mv::formats;

namespace {

// A reference record: its name for failure messages, a call that encodes it, and the expected
// bytes as hex.
struct Reference {
  const char* name;
  std::function<QdlBytes()> encode;
  const char* hex;
};

const std::vector<std::uint8_t> kPayload = {0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88};

// All records share time 1234 and tag 'X'. 1234 is 0x04D2, giving the first four bytes D2 04 00 00
// low byte first, followed by the type byte, the tag 0x58 and the value, with 0x23 closing each
// record; for example, -1337 as int16 is 0xFAC7, written C7 FA.
const Reference kReferences[] = {
    {"uint8", [] { return logformat_encode_uint8('X', 171, 1234); }, "D2 04 00 00 02 58 AB 23"},
    {"int16", [] { return logformat_encode_int16('X', -1337, 1234); }, "D2 04 00 00 04 58 C7 FA 23"},
    {"float", [] { return logformat_encode_float('X', 1337.4269, 1234); }, "D2 04 00 00 07 58 A9 2D A7 44 23"},
    {"string", [] { return logformat_encode_string('X', "ABCD", 1234); }, "D2 04 00 00 08 58 04 00 41 42 43 44 23"},
    {"int32_id", [] { return logformat_encode_int32_id('X', 1337, -1337, 1234); },
     "D2 04 00 00 0D 58 39 05 C7 FA FF FF 23"},
    {"int16_x5",
     [] {
       // Five int16 values follow the tag, two bytes each, low byte first.
       return logformat_encode_int16_x5('X', {1, 2, 3, 4, 5}, 1234);
     },
     "D2 04 00 00 16 58 01 00 02 00 03 00 04 00 05 00 23"},
    {"can_msg", [] { return logformat_encode_can_msg('X', 819, kPayload, 1234); },
     "D2 04 00 00 1B 58 08 00 33 03 00 00 11 22 33 44 55 66 77 88 23"},
    {"string_id", [] { return logformat_encode_string_id('X', 4269, "ABCD", 1234); },
     "D2 04 00 00 1C 58 04 00 AD 10 41 42 43 44 23"},
    {"uint64_id", [] { return logformat_encode_uint64_id("X", 4269, 9223372036854775808ULL, 1234); },
     "D2 04 00 00 1F 58 AD 10 00 00 00 00 00 00 00 80 23"},
};

TEST(QdlCodec, ReferenceEncodingsByteForByte) {
  // Comparing hex text makes a mismatch show readable bytes, and r.name names the failing
  // reference.
  for (const auto& r : kReferences) EXPECT_EQ(to_hex(r.encode()), to_hex(hex_bytes(r.hex))) << r.name;
}

TEST(QdlCodec, ReferenceRecordsDecodeBack) {
  // value() throws if a record decodes to nothing, which fails the test at that point.
  auto line = [](const char* hex) { return logformat_decode_line(hex_bytes(hex)).value(); };

  // Index 1 is the int16 reference, and index 6 is the CAN message.
  auto l4 = line(kReferences[1].hex);
  EXPECT_EQ(l4.type, MsgType::MSG_ID_INT16);
  EXPECT_EQ(l4.t_ms, 1234u);
  EXPECT_EQ(l4.tag, 'X');
  EXPECT_EQ(l4.values, (mv::List{-1337}));

  auto l27 = line(kReferences[6].hex);
  EXPECT_EQ(l27.type, MsgType::MSG_ID_CAN_MSG);
  // A CAN record decodes to its id 819, its payload length 8 and the payload bytes.
  EXPECT_EQ(l27.values, (mv::List{819, 8, mv::Bytes(kPayload)}));

  EXPECT_EQ(line(kReferences[0].hex).values, (mv::List{171}));
  // The float record holds 32 bits, so the decoded value is compared as a float rather than
  // against the double 1337.4269.
  EXPECT_FLOAT_EQ(static_cast<float>(line(kReferences[2].hex).values.at(0).as_double()), 1337.4269f);
  EXPECT_EQ(line(kReferences[3].hex).values, (mv::List{"ABCD"}));
  EXPECT_EQ(line(kReferences[4].hex).values, (mv::List{1337, -1337}));
  EXPECT_EQ(line(kReferences[5].hex).values, (mv::List{1, 2, 3, 4, 5}));
  // string_id stores the text length before the id, yet decodes to the id first, then the text.
  EXPECT_EQ(line(kReferences[7].hex).values, (mv::List{4269, "ABCD"}));
  // 2^63 does not fit a signed 64-bit Value and comes back as the (exact) double.
  EXPECT_EQ(line(kReferences[8].hex).values, (mv::List{4269, 9223372036854775808.0}));
}

// Every encoder's record decodes to its type, time, tag and values.
TEST(QdlCodec, EveryTypeRoundTrips) {
  const std::vector<std::uint8_t> bytes = {0, 1, 0xFF};
  struct Case {
    QdlBytes rec;
    MsgType type;
    mv::List values;
  };
  // The int8 encoder takes 200 and reads back 200, the 32-bit limits come back as 64-bit integers,
  // and int16_x5 values return unsigned: -1 as 65535 and -32768 as 32768. Float values here are
  // exact in 32 bits, so exact comparison works; 0.1 appears only in double records.
  const Case cases[] = {
      {logformat_encode_int8('k', 200, 7), MsgType::MSG_ID_BYTE, {200}},
      {logformat_encode_uint16('k', 65535, 7), MsgType::MSG_ID_UINT16, {65535}},
      {logformat_encode_uint32('k', 4294967295u, 7), MsgType::MSG_ID_UINT32, {4294967295LL}},
      {logformat_encode_int32('k', -2147483647 - 1, 7), MsgType::MSG_ID_INT32, {-2147483648LL}},
      {logformat_encode_binary('k', bytes, 7), MsgType::MSG_ID_BINARY, {mv::Bytes(bytes)}},
      {logformat_encode_uint64('k', 42u, 7), MsgType::MSG_ID_UINT64, {42}},
      {logformat_encode_int64('k', INT64_MIN, 7), MsgType::MSG_ID_INT64, {INT64_MIN}},
      {logformat_encode_double('k', 0.1, 7), MsgType::MSG_ID_DOUBLE, {0.1}},
      {logformat_encode_float_id('k', 3, 0.5, 7), MsgType::MSG_ID_ID_FLOAT, {3, 0.5}},
      {logformat_encode_double_id('k', 3, 0.1, 7), MsgType::MSG_ID_ID_DOUBLE, {3, 0.1}},
      {logformat_encode_float_x2('k', {1, 2}, 7), MsgType::MSG_ID_FLOAT_X2, {1.0, 2.0}},
      {logformat_encode_float_x3('k', {1, 2, 3}, 7), MsgType::MSG_ID_FLOAT_X3, {1.0, 2.0, 3.0}},
      {logformat_encode_float_x4('k', {1, 2, 3, 4}, 7), MsgType::MSG_ID_FLOAT_X4, {1.0, 2.0, 3.0, 4.0}},
      {logformat_encode_float_x5('k', {1, 2, 3, 4, 5}, 7), MsgType::MSG_ID_FLOAT_X5, {1.0, 2.0, 3.0, 4.0, 5.0}},
      {logformat_encode_float_x6('k', {1, 2, 3, 4, 5, 6}, 7), MsgType::MSG_ID_FLOAT_X6, {1.0, 2.0, 3.0, 4.0, 5.0, 6.0}},
      {logformat_encode_float_x2_id('k', 9, {1, 2}, 7), MsgType::MSG_ID_ID_FLOAT_X2, {9, 1.0, 2.0}},
      {logformat_encode_int16_x5('k', {-1, 0, 1, -32768, 32767}, 7),
       MsgType::MSG_ID_INT16_X5,
       {65535, 0, 1, 32768, 32767}},  // read back unsigned
      {logformat_encode_float_x3_id('k', 9, {1, 2, 3}, 7), MsgType::MSG_ID_ID_FLOAT_X3, {9, 1.0, 2.0, 3.0}},
      {logformat_encode_double_x3_id('k', 9, {0.1, 0.2, 0.3}, 7), MsgType::MSG_ID_ID_DOUBLE_X3, {9, 0.1, 0.2, 0.3}},
      {logformat_encode_double_x2('k', {0.1, 0.2}, 7), MsgType::MSG_ID_DOUBLE_X2, {0.1, 0.2}},
      {logformat_encode_double_x3('k', {0.1, 0.2, 0.3}, 7), MsgType::MSG_ID_DOUBLE_X3, {0.1, 0.2, 0.3}},
      {logformat_encode_binary_id('k', 65535, bytes, 7), MsgType::MSG_ID_ID_BINARY, {65535, mv::Bytes(bytes)}},
      {logformat_encode_int64_id('k', 1, -5, 7), MsgType::MSG_ID_ID_INT64, {1, -5}},
      {logformat_encode_uint32_id('k', 1, 4000000000u, 7), MsgType::MSG_ID_ID_UINT32, {1, 4000000000LL}},
      {logformat_encode_string('k', "", 7), MsgType::MSG_ID_STRING, {""}},
  };
  for (const auto& c : cases) {
    auto l = logformat_decode_line(c.rec);
    ASSERT_TRUE(l.has_value());
    EXPECT_EQ(l->type, c.type) << to_hex(c.rec);
    EXPECT_EQ(l->t_ms, 7u);
    EXPECT_EQ(l->tag, 'k');
    EXPECT_EQ(l->values, c.values) << to_hex(c.rec);
    // Each record, whatever its type, ends with the 0x23 marker.
    EXPECT_EQ(c.rec.back(), 0x23);
  }
}

// msg_len gives the fixed size, and for variable types the size without payload. The "ABCD" string
// record is 13 bytes, 9 plus its 4 characters, and the CAN record with 8 payload bytes is 21, 13
// plus 8. MARKER's 6 bytes are the time, the type and the end marker.
TEST(QdlCodec, FixedLengthsFollowTheTemplates) {
  const std::pair<MsgType, int> lengths[] = {
      {MsgType::MSG_ID_MARKER, 6},        {MsgType::MSG_ID_TAG_ONLY, 7},   {MsgType::MSG_ID_UINT64, 15},
      {MsgType::MSG_ID_ID_DOUBLE_X3, 33}, {MsgType::MSG_ID_FLOAT_X6, 31},  {MsgType::MSG_ID_STRING, 9},
      {MsgType::MSG_ID_CAN_MSG, 13},      {MsgType::MSG_ID_ID_BINARY, 11}, {MsgType::MSG_ID_ID_UINT32, 13},
  };
  for (auto [t, n] : lengths) EXPECT_EQ(msg_len(t), n) << static_cast<int>(t);
}

// Every call passes a value outside what its field holds and must throw QdlEncodeError: uint8
// above 255 or below 0, int16 beyond -32768..32767, ids outside 0..65535, text that is not ASCII
// or longer than 65535 characters, a CAN payload of 256 bytes, a time stamp outside 0..4294967295,
// or a tag that is not a single byte.
TEST(QdlCodec, EncodersRejectValuesThatDoNotFit) {
  const std::vector<std::uint8_t> big_payload(256, 0);
  const std::function<void()> bad[] = {
      [] { logformat_encode_uint8('X', 256, 0); },
      [] { logformat_encode_uint8('X', -1, 0); },
      [] { logformat_encode_uint16('X', -1, 0); },
      [] { logformat_encode_int16('X', 32768, 0); },
      [] { logformat_encode_int16('X', -32769, 0); },
      [] { logformat_encode_uint32('X', 4294967296LL, 0); },
      [] { logformat_encode_int32('X', 2147483648LL, 0); },
      [] { logformat_encode_uint64('X', -1, 0); },
      [] { logformat_encode_int64('X', 9223372036854775808ULL, 0); },
      [] { logformat_encode_float('X', 1e39, 0); },
      [] { logformat_encode_string('X', "\xE4", 0); },
      [] { logformat_encode_string('X', std::string(65536, 'a'), 0); },
      [] { logformat_encode_int32_id('X', 65536, 0, 0); },
      [] { logformat_encode_int32_id('X', -1, 0, 0); },
      [] {
        logformat_encode_int16_x5('X', {0, 0, 0, 0, 40000}, 0);
      },
      [&] { logformat_encode_can_msg('X', 1, big_payload, 0); },
      [] { logformat_encode_can_msg('X', -1, {}, 0); },
      [] { logformat_encode_uint8('X', 1, -1); },            // time stamp
      [] { logformat_encode_uint8('X', 1, 4294967296LL); },  // time stamp
      [] { logformat_encode_uint8("XY", 1, 0); },
      [] { logformat_encode_uint8(256, 1, 0); },
  };
  // The index in the message points to the failing lambda.
  for (std::size_t i = 0; i < std::size(bad); ++i) EXPECT_THROW(bad[i](), QdlEncodeError) << "case " << i;
  // Non-finite floats are representable.
  EXPECT_TRUE(std::isnan(logformat_decode_line(logformat_encode_float('X', NAN, 0))->values[0].as_double()));
}

TEST(QdlCodec, TextAbove127DecodesAsHexEscape) {
  // Type-8 record "A\xE4B" written by hand: encoders refuse non-ASCII text.
  auto rec = hex_bytes("D2 04 00 00 08 58 03 00 41 E4 42 23");
  // A byte above 127 comes back as a lowercase \xNN escape in the text.
  EXPECT_EQ(logformat_decode_line(rec)->values, (mv::List{"A\\xe4B"}));
  // The same holds in a string_id record: length 1, id 5, text byte FF.
  auto rec28 = hex_bytes("D2 04 00 00 1C 58 01 00 05 00 FF 23");
  EXPECT_EQ(logformat_decode_line(rec28)->values, (mv::List{5, "\\xff"}));
}

TEST(QdlCodec, DecodeUnknownTypeAndWrongLengths) {
  // A type byte with no known layout yields nullopt rather than an exception, even when the record
  // is cut short after it.
  EXPECT_FALSE(logformat_decode_line(hex_bytes("D2 04 00 00 21 58 23")).has_value());
  EXPECT_FALSE(logformat_decode_line(hex_bytes("D2 04 00 00 FF")).has_value());
  // Type 0 has no tag: its byte 5 is the end marker.
  auto marker = logformat_decode_line(hex_bytes("D2 04 00 00 00 23"));
  ASSERT_TRUE(marker);
  EXPECT_EQ(marker->tag, '#');
  EXPECT_TRUE(marker->values.empty());
  // A known type whose bytes do not match its layout throws QdlDecodeError instead.
  const char* wrong[] = {
      "D2 04 00 00 02 58 AB AB 23",        // one byte too many
      "D2 04 00 00 04 58 C7 23",           // one byte short
      "D2 04 00 00 08 58 05 00 41 42 23",  // length field larger than the text
      "D2 04 00 00 1B 58 02 00 33 03 00 00 11 23",
      "D2 04 00 00 08",  // cut in the header
      "D2 04",
  };
  for (const char* w : wrong) EXPECT_THROW(logformat_decode_line(hex_bytes(w)), QdlDecodeError) << w;
}

TEST(QdlCodec, CanLengthComesFromTheLowByte) {
  // Length field 0x0102: only the low byte (2) counts.
  auto rec = hex_bytes("01 00 00 00 1B 63 02 01 33 03 00 00 AA BB 23");
  auto l = logformat_decode_line(rec);
  ASSERT_TRUE(l);
  // The id 819 is 0x333, stored as 33 03 00 00; two payload bytes follow.
  EXPECT_EQ(l->values, (mv::List{819, 2, mv::Bytes{0xAA, 0xBB}}));
}

}  // namespace
