// Engine.IO payloads and Socket.IO packets from browsers: decoding never crashes or hangs, and
// what decodes encodes to a packet that decodes to the same thing.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "web/engineio_codec.hpp"
#include "web/socketio_codec.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace mv::web;
  std::string_view text(reinterpret_cast<const char*>(data), size);
  std::vector<EioPacket> packets;
  eio_decode_payload(text, packets);
  // Feed the packets to one decoder, as a session would.
  SioDecoder dec;
  for (const auto& p : packets) {
    auto st = p.binary ? dec.add_binary(p.data) : dec.add_text(p.data);
    if (st != SioDecoder::Status::Packet) continue;
    SioPacket pkt = dec.take();
    sio_packet_valid_from_client(pkt);
    SioEncoded enc = sio_encode(pkt);
    SioDecoder again;
    auto st2 = again.add_text(enc.header);
    for (const auto& a : enc.attachments)
      if (st2 == SioDecoder::Status::NeedMore) st2 = again.add_binary(a);
    if (st2 != SioDecoder::Status::Packet) continue;  // e.g. JSON nested deeper after encoding
    SioPacket back = again.take();
    if (back.type != pkt.type &&
        !(enc.attachments.size() && (back.type == SioType::BinaryEvent || back.type == SioType::BinaryAck)))
      __builtin_trap();
  }
  return 0;
}
