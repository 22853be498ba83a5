// Engine.IO / Socket.IO codecs: the captured frames of the npm client, round trips, binary
// attachments fed in every split, and hostile input.
#include <gtest/gtest.h>

#include <random>
#include <span>

#include <fmt/format.h>

#include "core/json.hpp"
#include "web/engineio_codec.hpp"
#include "web/socketio_codec.hpp"

using namespace mv;
using namespace mv::web;

namespace {

SioPacket parse_one(std::string_view text) {
  SioDecoder d;
  EXPECT_EQ(d.add_text(text), SioDecoder::Status::Packet) << text << ": " << d.error();
  return d.take();
}

}  // namespace

TEST(EngineIoCodec, PayloadRoundTripAndCapturedForms) {
  std::vector<EioPacket> out;
  ASSERT_TRUE(
      eio_decode_payload("4hello\x1e"
                         "bAQIDBA==\x1e"
                         "2",
                         out));
  ASSERT_EQ(out.size(), 3u);
  EXPECT_EQ(out[0], (EioPacket{EioType::Message, false, "hello"}));
  EXPECT_EQ(out[1], (EioPacket{EioType::Message, true, std::string("\x01\x02\x03\x04", 4)}));
  EXPECT_EQ(out[2], (EioPacket{EioType::Ping, false, ""}));
  EXPECT_EQ(eio_encode_payload(out),
            "4hello\x1e"
            "bAQIDBA==\x1e"
            "2");
  // JSON escapes the separator, so text carrying it survives a payload.
  SioEncoded enc = sio_encode(SioPacket{SioType::Event, "/client", std::nullopt,
                                        Value(List{"t",
                                                   "a\x1e"
                                                   "b"})});
  EXPECT_EQ(enc.header.find('\x1e'), std::string::npos);
  EXPECT_NE(enc.header.find("\\u001e"), std::string::npos);
}

TEST(EngineIoCodec, BadPayloadsAreRefused) {
  for (std::string_view bad : {std::string_view(""), std::string_view("\x1e"), std::string_view("4a\x1e"),
                               std::string_view("9x"), std::string_view("b!!!"), std::string_view("x")}) {
    std::vector<EioPacket> out;
    EXPECT_FALSE(eio_decode_payload(bad, out)) << bad;
  }
  EXPECT_FALSE(eio_parse_text("").has_value());
  EXPECT_FALSE(eio_parse_text("7").has_value());
}

TEST(SocketIoCodec, CapturedPacketsParse) {
  struct Case {
    const char* text;
    SioType type;
    const char* nsp;
    std::optional<std::int64_t> ack;
    const char* json;  // nullptr: no data
  };
  const Case cases[] = {
      {"0/client,{\"token\":\"abc\"}", SioType::Connect, "/client", std::nullopt, "{\"token\":\"abc\"}"},
      {"0/client,", SioType::Connect, "/client", std::nullopt, nullptr},
      {"1/client,", SioType::Disconnect, "/client", std::nullopt, nullptr},
      {"2/client,0[\"text\",{\"speed\":12.5}]", SioType::Event, "/client", 0, "[\"text\",{\"speed\":12.5}]"},
      {"2/client,[\"publish\",{}]", SioType::Event, "/client", std::nullopt, "[\"publish\",{}]"},
      {"2[\"x\"]", SioType::Event, "/", std::nullopt, "[\"x\"]"},
      {"3/client,12[{\"ok\":true}]", SioType::Ack, "/client", 12, "[{\"ok\":true}]"},
      {"0", SioType::Connect, "/", std::nullopt, nullptr},
  };
  for (const auto& c : cases) {
    SioPacket p = parse_one(c.text);
    EXPECT_EQ(p.type, c.type) << c.text;
    EXPECT_EQ(p.nsp, c.nsp) << c.text;
    EXPECT_EQ(p.ack_id, c.ack) << c.text;
    if (c.json) {
      ASSERT_TRUE(p.data.has_value()) << c.text;
      EXPECT_EQ(*p.data, json_parse(c.json)) << c.text;
    } else {
      EXPECT_FALSE(p.data.has_value()) << c.text;
    }
    // Encoding gives a packet that parses back to the same one.
    SioPacket again = parse_one(sio_encode(p).header);
    EXPECT_EQ(again.type, p.type);
    EXPECT_EQ(again.nsp, p.nsp);
    EXPECT_EQ(again.ack_id, p.ack_id);
    EXPECT_EQ(again.data, p.data) << c.text;
  }
}

TEST(SocketIoCodec, BinaryEventInEverySplit) {
  // A binary event with two attachments, fed as header + attachments; the attachments are also
  // cut at every byte position to check that a partial message is not taken for a whole one.
  const std::string header =
      "52-/client,[\"bin\",{\"a\":{\"_placeholder\":true,\"num\":1}},{\"_placeholder\":true,\"num\":0}]";
  const std::string a0("\x01\x02\x03\x04\xff", 5), a1("\xde\xad", 2);
  SioDecoder d;
  ASSERT_EQ(d.add_text(header), SioDecoder::Status::NeedMore);
  ASSERT_EQ(d.add_binary(a0), SioDecoder::Status::NeedMore);
  ASSERT_EQ(d.add_binary(a1), SioDecoder::Status::Packet);
  SioPacket p = d.take();
  EXPECT_EQ(p.type, SioType::BinaryEvent);
  const List& args = p.data->as_list();
  ASSERT_EQ(args.size(), 3u);
  EXPECT_EQ(args[2].as_bytes(), Bytes(a0.begin(), a0.end()));
  EXPECT_EQ(args[1]["a"].as_bytes(), Bytes(a1.begin(), a1.end()));

  // Encoding puts the bytes back out as attachments in order.
  SioEncoded enc = sio_encode(SioPacket{SioType::Event, "/client", std::nullopt, *p.data});
  ASSERT_EQ(enc.attachments.size(), 2u);
  EXPECT_EQ(enc.header.substr(0, 12), "52-/client,[");
  SioDecoder again;
  ASSERT_EQ(again.add_text(enc.header), SioDecoder::Status::NeedMore);
  ASSERT_EQ(again.add_binary(enc.attachments[0]), SioDecoder::Status::NeedMore);
  ASSERT_EQ(again.add_binary(enc.attachments[1]), SioDecoder::Status::Packet);
  EXPECT_EQ(*again.take().data, *p.data);

  // Every prefix of the header is either refused or incomplete-but-consistent; never a crash,
  // and never a packet with attachments wrongly counted.
  for (std::size_t cut = 0; cut <= header.size(); ++cut) {
    SioDecoder part;
    auto st = part.add_text(header.substr(0, cut));
    if (st == SioDecoder::Status::NeedMore) {
      EXPECT_TRUE(part.waiting());
      EXPECT_NE(part.add_text("2/client,[\"x\"]"), SioDecoder::Status::Packet) << "text between header and attachment";
    }
  }
}

TEST(SocketIoCodec, FramesSplitAtEveryPositionAreNeverMisread) {
  // A polling body split at any byte gives either a refusal or packets that differ from the
  // whole body's: a prefix never parses into the complete message by accident.
  const std::string body = std::string("42/client,[\"publish\",{\"logfile\":{\"cmd\":{\"cmd\":\"x\"}}}]") + "\x1e" +
                           "bAQIDBP8=" + "\x1e" + "3";
  std::vector<EioPacket> whole;
  ASSERT_TRUE(eio_decode_payload(body, whole));
  ASSERT_EQ(whole.size(), 3u);
  for (std::size_t cut = 1; cut < body.size(); ++cut) {
    std::vector<EioPacket> a, b;
    bool ok_a = eio_decode_payload(std::string_view(body).substr(0, cut), a);
    bool ok_b = eio_decode_payload(std::string_view(body).substr(cut), b);
    if (ok_a && ok_b) {
      a.insert(a.end(), b.begin(), b.end());
      EXPECT_NE(a, whole) << "split at " << cut;
    }
    // Socket.IO text cut anywhere is refused or differs from the whole packet.
    const std::string& text = whole[0].data;
    if (cut < text.size()) {
      SioDecoder d;
      if (d.add_text(std::string_view(text).substr(0, cut)) == SioDecoder::Status::Packet) {
        SioPacket p = d.take();
        EXPECT_FALSE(p.data && p.data->is_list() && p.data->as_list().size() == 2 && p.nsp == "/client");
      }
    }
  }
}

TEST(SocketIoCodec, PacketStreamSplitBetweenRequestsOrFramesGivesTheSamePackets) {
  // One connection's messages: an event, a binary event (header + two attachments), an ack and
  // a ping. Cut into two polling bodies at every message boundary, or sent as one WebSocket
  // frame per message, the decoder must yield the same packets in the same order.
  const std::vector<EioPacket> stream = {
      {EioType::Message, false, "2/client,[\"a\",1]"},
      {EioType::Message, false,
       "52-/client,[\"bin\",{\"_placeholder\":true,\"num\":0},{\"_placeholder\":true,\"num\":1}]"},
      {EioType::Message, true, std::string("\x00\x1e\xff", 3)},
      {EioType::Message, true, "b64?"},
      {EioType::Message, false, "3/client,7[\"ok\"]"},
      {EioType::Ping, false, ""},
  };
  // What the session sees: each packet of the Socket.IO layer, written out for comparison.
  auto decode = [](const std::vector<std::vector<EioPacket>>& deliveries) {
    SioDecoder dec;
    std::vector<std::string> seen;
    for (const auto& batch : deliveries)
      for (const auto& p : batch) {
        if (p.type != EioType::Message) {
          seen.push_back(std::string("eio ") + eio_type_digit(p.type));
          continue;
        }
        const auto st = p.binary ? dec.add_binary(p.data) : dec.add_text(p.data);
        EXPECT_NE(st, SioDecoder::Status::Error) << dec.error();
        if (st != SioDecoder::Status::Packet) continue;
        const SioPacket pkt = dec.take();
        seen.push_back(fmt::format("{} {} {} {}", static_cast<int>(pkt.type), pkt.nsp, pkt.ack_id.value_or(-1),
                                   pkt.data ? repr(*pkt.data) : "-"));
      }
    EXPECT_FALSE(dec.waiting());
    return seen;
  };
  auto polled = [](std::span<const EioPacket> part) {
    std::vector<EioPacket> out;
    EXPECT_TRUE(eio_decode_payload(eio_encode_payload({part.begin(), part.end()}), out));
    return out;
  };

  const std::vector<std::string> whole = decode({polled(stream)});
  ASSERT_EQ(whole.size(), 4u);
  EXPECT_EQ(whole[1].substr(0, 10), "5 /client ");
  for (std::size_t cut = 1; cut < stream.size(); ++cut) {
    const std::span<const EioPacket> all(stream);
    EXPECT_EQ(decode({polled(all.first(cut)), polled(all.subspan(cut))}), whole) << "cut before message " << cut;
  }
  std::vector<std::vector<EioPacket>> frames;
  for (const auto& p : stream) {
    const auto frame = p.binary ? std::optional(eio_binary(p.data)) : eio_parse_text(eio_encode_text(p));
    ASSERT_TRUE(frame);
    frames.push_back({*frame});
  }
  EXPECT_EQ(decode(frames), whole);
}

TEST(SocketIoCodec, HostileInputIsRefusedCleanly) {
  const std::string deep(100000, '[');
  const char* bad[] = {"",
                       "9",
                       "5/client,[\"bin\"]",
                       "5-/client,[]",
                       "50-/client,[\"x\"]",
                       "511-/client,[\"x\"]",
                       "599999999-[\"x\"]",
                       "2/client,[\"x\"",
                       "2/client,{\"a\":",
                       "2/client,123456789012345678901[\"x\"]"};
  for (const char* b : bad) {
    SioDecoder d;
    EXPECT_EQ(d.add_text(b), SioDecoder::Status::Error) << b;
  }
  SioDecoder d;
  EXPECT_EQ(d.add_text("2/client," + deep), SioDecoder::Status::Error);
  SioDecoder orphan;
  EXPECT_EQ(orphan.add_binary("abc"), SioDecoder::Status::Error);
  // A placeholder pointing past the attachments.
  SioDecoder ph;
  ASSERT_EQ(ph.add_text("51-/client,[\"bin\",{\"_placeholder\":true,\"num\":3}]"), SioDecoder::Status::NeedMore);
  EXPECT_EQ(ph.add_binary("x"), SioDecoder::Status::Error);

  // Random bytes never crash the decoders.
  std::mt19937 rng(7);
  for (int i = 0; i < 2000; ++i) {
    std::string s(rng() % 64, '\0');
    for (auto& c : s)
      c = static_cast<char>(
          "0123456-/,[]{}\"\x1e"
          "bA:ptrue"[rng() % 24]);
    SioDecoder g;
    g.add_text(s);
    std::vector<EioPacket> out;
    eio_decode_payload(s, out);
  }
}

TEST(SocketIoCodec, ClientPacketRules) {
  struct Case {
    const char* text;
    bool valid;
  };
  const Case cases[] = {{"0/client,{\"token\":\"abc\"}", true},
                        {"0/client,[1]", false},
                        {"1/client,", true},
                        {"1/client,{}", false},
                        {"2/client,[\"publish\",{}]", true},
                        {"2/client,[7]", true},
                        {"2/client,[]", false},
                        {"2/client,[\"disconnect\"]", false},
                        {"2/client,[{}]", false},
                        {"2/client,{}", false},
                        {"3/client,0[]", true},
                        {"3/client,[]", false},
                        {"4/client,{\"message\":\"x\"}", false}};
  for (const auto& c : cases) {
    SioDecoder d;
    ASSERT_EQ(d.add_text(c.text), SioDecoder::Status::Packet) << c.text;
    EXPECT_EQ(sio_packet_valid_from_client(d.take()), c.valid) << c.text;
  }
}
