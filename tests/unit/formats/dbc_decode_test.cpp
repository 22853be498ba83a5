// DBC parsing and frame decoding, checked against vectors worked out by hand (bit walks).
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>

#include "core/file_io.hpp"
#include "formats/dbc_decode.hpp"
#include "formats/dbc_parse.hpp"

using namespace mv;
using namespace mv::formats;

namespace {

using Bytes8 = std::vector<std::uint8_t>;

std::filesystem::path fixture_path(const char* name) {
  return std::filesystem::path(MV_TESTS_DIR) / "fixtures/dbc" / name;
}

// Parse problems become test failures, but the database is still returned, so a damaged fixture
// fails every test that uses it.
DbcDatabase fixture() {
  std::string text;
  EXPECT_TRUE(read_text_file(fixture_path("vectors.dbc"), text));
  DbcParseResult r = dbc_parse(text);
  EXPECT_TRUE(r.ok);
  for (const auto& p : r.problems) ADD_FAILURE() << "line " << p.line << ": " << p.text;
  return std::move(r.db);
}

TEST(DbcParse, ReadsMessagesSignalsTablesAndSkipsTheRest) {
  const DbcDatabase db = fixture();
  ASSERT_EQ(db.messages.size(), 14u);  // the independent-signal pseudo-message is left out
  const DbcMessage& speed = db.messages[0];
  EXPECT_EQ(speed.name, "IntelOffset");
  EXPECT_EQ(speed.transmitter, "LOGGER");
  ASSERT_EQ(speed.signals.size(), 1u);
  EXPECT_EQ(speed.signals[0].unit, "km/h");
  EXPECT_DOUBLE_EQ(speed.signals[0].factor, 0.08);
  EXPECT_EQ(db.messages[1].signals[0].receivers, (std::vector<std::string>{"DASH", "LOGGER"}));
  EXPECT_DOUBLE_EQ(db.messages[1].signals[0].minimum, -8192);
  const DbcMessage* ext = dbc_find_message(db, 0x18FF1234);
  ASSERT_NE(ext, nullptr);
  EXPECT_TRUE(ext->extended);
  EXPECT_EQ(ext->signals[0].value_table.at(2), "Fault, latched");
  // Bit 31 marks an extended id in DBC; lookup finds the same message with or without it.
  EXPECT_EQ(dbc_find_message(db, 0x80000000u | 0x18FF1234), ext);
  EXPECT_EQ(dbc_find_message(db, 0x999), nullptr);
}

TEST(DbcDecode, HandWorkedVectors) {
  const DbcDatabase db = fixture();
  struct Case {
    std::uint32_t id;
    Bytes8 payload;
    Dict want;
  };
  // Dbl's eight bytes are the little-endian IEEE-754 double 2.3, and Flt's last four bytes are the
  // little-endian float -12.5, that is 0xC1480000.
  const std::vector<Case> cases = {
      {256, {0x00, 0x20, 0x4E, 0, 0, 0, 0, 0}, {{"Speed", 60.0}}},
      {257, {0, 0, 0, 0x18, 0xFD, 0, 0, 0}, {{"Torque", -186}}},
      {258, {0, 0, 0, 0, 0x20, 0x05, 0, 0}, {{"Angle", 0.5}}},
      {259, {0x00, 0x3F, 0x80, 0, 0, 0, 0, 0}, {{"Rate", -8.0}}},
      {260, {0xC0, 0x06, 0xE0}, {{"Temp", 250.55}}},
      {260, {0x01, 0x00, 0x20}, {{"Temp", 229.53}}},
      {261, {0xC0, 0x06, 0xE0, 0, 0, 0x80, 0, 0}, {{"FlagM", 1}, {"FieldM", 3.2}, {"FlagI", 1}}},
      {262, {0x01, 0x23, 0x45, 0x67, 0x89, 0xAB, 0xCD, 0xEF}, {{"Big", std::int64_t{81985529216486895}}}},
      {263, {0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}, {{"Neg", -2}}},
      {264, {0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x02, 0x40}, {{"Dbl", 2.3}}},
      {265, {0, 0, 0, 0, 0x00, 0x00, 0x48, 0xC1}, {{"Flt", -12.5}}},
      {266, {0, 0, 0, 0, 0x12, 0x34, 0, 0}, {{"Volt", 46.6}}},
      // switch 1: the m1 signals, the m0 ones absent; switch 0 the other way round
      {545, {0x41, 0x08, 0x02, 0, 0, 0, 0, 0}, {{"Switch", 1}, {"Plain", 2}, {"A1", 2}, {"B1", 2}}},
      {545, {0x40, 0x08, 0x02, 0, 0, 0, 0, 0}, {{"Switch", 0}, {"Plain", 2}, {"A0", 2}, {"B0", 2}}},
      // value-table labels replace the number; a key may be negative; other values stay numbers
      {0x18FF1234,
       {2, 0x34, 0x12, 0xFF, 0, 0, 0, 0},
       {{"State", "Fault, latched"}, {"Time", 4.66}, {"Level", "Unknown"}}},
      {0x18FF1234, {7, 0, 0, 0x05, 0, 0, 0, 0}, {{"State", 7}, {"Time", 0.0}, {"Level", -5}}},
  };
  for (const Case& c : cases) {
    // An empty name in the result means no message was decoded.
    const CanDecoded d = can_msg_decode(db, c.id, c.payload);
    ASSERT_FALSE(d.name.empty()) << c.id;
    // The count check fails if absent signals appear, such as the multiplexed ones belonging to
    // the other switch value.
    ASSERT_EQ(d.signals.size(), c.want.size()) << d.name;
    for (const auto& [name, want] : c.want) {
      const Value* got = d.signals.find(name);
      ASSERT_NE(got, nullptr) << d.name << "." << name;
      // Scaled doubles get a tolerance because factors such as 0.08 are not exact in binary;
      // integers and labels must match exactly.
      if (want.is_double()) EXPECT_NEAR(got->as_double(), want.as_double(), 1e-9) << d.name << "." << name;
      else EXPECT_EQ(*got, want) << d.name << "." << name;
    }
  }
}

TEST(DbcDecode, OddPositionsMatchABitWalk) {
  // Reference extraction: the bit-by-bit walk of both byte orders.
  auto bit = [](const Bytes8& p, unsigned k) { return (p[k / 8] >> (k % 8)) & 1u; };
  // bit(p, k) reads bit k % 8 of byte k / 8, counting from the least significant bit.
  auto walk = [&](const DbcSignal& s, const Bytes8& p) {
    std::uint64_t raw = 0;
    if (s.order == DbcByteOrder::Intel) {
      // Intel: start is the least significant bit, and the bits ascend.
      for (unsigned i = 0; i < s.length; ++i) raw |= std::uint64_t(bit(p, s.start + i)) << i;
    } else {
      // Motorola: start is the most significant bit. The walk goes down through a byte, and after
      // its bit 0 (k % 8 == 0) it jumps to bit 7 of the next byte, so start 8 continues at 23.
      unsigned k = s.start;
      for (unsigned i = 0; i < s.length; ++i) {
        raw = raw << 1 | bit(p, k);
        k = (k % 8 == 0) ? k + 15 : k - 1;
      }
    }
    return raw;
  };
  const DbcDatabase db = fixture();
  std::uint64_t x = 0x9E3779B97F4A7C15ULL;
  for (int round = 0; round < 200; ++round) {
    Bytes8 p(8);
    // A fixed-seed linear congruential step gives the same 200 payloads on every run, with each
    // byte taken from the top of the state.
    for (auto& b : p) b = static_cast<std::uint8_t>((x = x * 6364136223846793005ULL + 1442695040888963407ULL) >> 56);
    for (const DbcMessage& m : db.messages)
      for (const DbcSignal& s : m.signals) {
        // Only eight-byte messages are compared.
        if (m.size < 8) continue;
        const auto raw = dbc_extract_raw(s, p);
        // A full eight-byte payload holds every signal of these messages, so each extraction must
        // succeed.
        ASSERT_TRUE(raw) << s.name;
        EXPECT_EQ(*raw, walk(s, p)) << m.name << "." << s.name;
      }
  }
}

TEST(DbcDecode, ShortPayloadsAndUnknownFrames) {
  const DbcDatabase db = fixture();
  // Signals past the payload are left out; a frame with none left does not decode.
  const CanDecoded part = can_msg_decode(db, 261, Bytes8{0xC0});
  // With one byte, message 261 keeps FlagM and FieldM, which decode from byte 0 alone, and drops
  // FlagI.
  EXPECT_EQ(part.signals, (Dict{{"FlagM", 1}, {"FieldM", 3.2}}));
  testing::internal::CaptureStdout();
  // No signal fits an empty payload, so decoding fails and prints the id to standard output.
  EXPECT_TRUE(can_msg_decode(db, 256, Bytes8{}).name.empty());
  EXPECT_NE(testing::internal::GetCapturedStdout().find("can_db_decode failed for msg_id=256"), std::string::npos);
  // An id absent from the database gives an empty result.
  EXPECT_TRUE(can_msg_decode(db, 0x7FF, Bytes8(8)).name.empty());
  // A standard 0x100 frame does not match an extended 0x100 message.
  const DbcParseResult r = dbc_parse("BO_ 2147483904 Ext: 8 X\n SG_ A : 0|8@1+ (1,0) [0|0] \"\" X\n");
  // 2147483904 is 0x80000100, the extended flag plus 0x100, so only the flagged id matches.
  EXPECT_TRUE(can_msg_decode(r.db, 0x100, Bytes8(8)).name.empty());
  EXPECT_EQ(can_msg_decode(r.db, 0x80000100u, Bytes8(8)).name, "Ext");
}

TEST(DbcDecode, TwoDatabasesTheFirstListedWins) {
  std::string second;
  ASSERT_TRUE(read_text_file(fixture_path("second.dbc"), second));
  // Both databases define id 256.
  const std::vector<DbcDatabase> dbs = {fixture(), dbc_parse(second).db};
  EXPECT_EQ(can_msg_decode(dbs, 256, Bytes8(8)).name, "IntelOffset");
  EXPECT_EQ(can_msg_decode(std::span(dbs).subspan(1), 256, Bytes8(8)).name, "OtherSpeed");
  // Id 768 exists only in the second database; bytes 1 and 2, read low byte first, give 0x201.
  EXPECT_EQ(can_msg_decode(dbs, 768, Bytes8{1, 2}).signals, (Dict{{"Word", 0x201}}));
}

TEST(DbcParse, DamagedStatementsAreReportedAndSkipped) {
  // Each damaged line is refused on its own: byte order 7, a 65-bit length, a cut signal, a
  // comment without a semicolon, a value table for an unknown signal, a float value type on an
  // 8-bit signal, and a bad message header. One good signal survives in each message.
  const char* text =
      "BO_ 100 A: 8 X\n"
      " SG_ Good : 0|8@1+ (1,0) [0|0] \"\" X\n"
      " SG_ Bad : 0|8@7+ (1,0) [0|0] \"\" X\n"
      " SG_ Wide : 0|65@1+ (1,0) [0|0] \"\" X\n"
      " SG_ Cut : 0|8@1+ (1,\n"
      "CM_ BO_ 100 \"missing semicolon\"\n"
      "BO_ 200 B: 8 X\n"
      " SG_ Next : 8|8@1+ (2,1) [0|0] \"\" X\n"
      "VAL_ 100 Nope 1 \"x\" ;\n"
      "SIG_VALTYPE_ 200 Next : 1;\n"
      "BO_ oops\n";
  const DbcParseResult r = dbc_parse(text);
  ASSERT_EQ(r.db.messages.size(), 2u);
  EXPECT_EQ(r.db.messages[0].signals.size(), 1u);
  EXPECT_EQ(r.db.messages[1].signals.size(), 1u);
  EXPECT_EQ(r.db.messages[1].signals[0].value_type, DbcValueType::Integer);  // valtype 1 needs 32 bits
  EXPECT_GE(r.problems.size(), 5u);
  // Text with no readable statement is not ok.
  EXPECT_FALSE(dbc_parse("").ok);
  EXPECT_FALSE(dbc_parse("\x01\x02 garbage ;;;").ok);
}

TEST(DbcParse, ValueTableKeysOutsideTheIntegerRangeAreRefused) {
  // Keys are truncated toward zero (2.9 becomes 2) and kept only if finite and within int64;
  // 9.3e18 exceeds its maximum of about 9.22e18.
  struct Case {
    const char* key;
    bool kept;
    std::int64_t as;
  } cases[] = {
      {"3", true, 3},     {"-4", true, -4},  {"2.9", true, 2},    {"1e3", true, 1000},  {"inf", false, 0},
      {"-inf", false, 0}, {"nan", false, 0}, {"1e300", false, 0}, {"-1e300", false, 0}, {"9.3e18", false, 0},
  };
  for (const auto& c : cases) {
    const std::string text =
        std::string("BO_ 1 M: 8 X\n SG_ S : 0|8@1+ (1,0) [0|0] \"\" X\n") + "VAL_ 1 S " + c.key + " \"x\" ;\n";
    const DbcParseResult r = dbc_parse(text);
    ASSERT_EQ(r.db.messages.size(), 1u) << c.key;
    const auto& table = r.db.messages[0].signals.at(0).value_table;
    // A kept key raises no problem; a refused one drops only that entry and reports exactly one
    // problem.
    if (c.kept) {
      EXPECT_TRUE(r.problems.empty()) << c.key;
      EXPECT_EQ(table, (std::map<std::int64_t, std::string>{{c.as, "x"}})) << c.key;
    } else {
      EXPECT_TRUE(table.empty()) << c.key;
      ASSERT_EQ(r.problems.size(), 1u) << c.key;
      EXPECT_EQ(r.problems[0].text, "damaged VAL_ statement skipped") << c.key;
    }
  }
}

}  // namespace
