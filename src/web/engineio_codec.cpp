/*
 * Turns Engine.IO packets into text and back, for WebSocket frames and for long-polling bodies.
 * eio_decode_payload splits a body at the separator, hands text parts to eio_parse_text and
 * Base64-decodes "b" parts. eio_encode_payload does the reverse, using eio_encode_text for text
 * packets.
 */
#include "web/engineio_codec.hpp"

#include "core/json.hpp"

namespace mv::web {

std::optional<EioPacket> eio_parse_text(std::string_view s) {
  // Only the digits 0 to 6 map onto EioType: "4hello" gives Message with data "hello", while "7x"
  // or "" give nothing.
  if (s.empty() || s[0] < '0' || s[0] > '6') return std::nullopt;
  EioPacket p;
  p.type = static_cast<EioType>(s[0] - '0');
  p.data.assign(s.substr(1));
  return p;
}

EioPacket eio_binary(std::string_view bytes) { return EioPacket{EioType::Message, true, std::string(bytes)}; }

std::string eio_encode_text(const EioPacket& p) {
  std::string out;
  out.reserve(p.data.size() + 1);
  out.push_back(eio_type_digit(p.type));
  out += p.data;
  return out;
}

bool eio_decode_payload(std::string_view body, std::vector<EioPacket>& out, std::string* error) {
  auto fail = [error](const char* why) {
    if (error) *error = why;
    return false;
  };
  if (body.empty()) return fail("empty payload");
  std::size_t pos = 0;
  // Each pass takes the text up to the next separator or the end. Passing the last part makes pos
  // size()+1 and ends the loop, but a trailing separator leaves pos at size() and yields an empty
  // part, which fails.
  while (pos <= body.size()) {
    std::size_t end = body.find(kEioSeparator, pos);
    if (end == std::string_view::npos) end = body.size();
    std::string_view part = body.substr(pos, end - pos);
    if (part.empty()) return fail("empty packet");
    if (part[0] == 'b') {
      Bytes raw;
      if (!base64_decode(part.substr(1), raw)) return fail("bad base64 in binary packet");
      out.push_back(EioPacket{EioType::Message, true, std::string(raw.begin(), raw.end())});
    } else {
      auto p = eio_parse_text(part);
      if (!p) return fail("unknown packet type");
      out.push_back(std::move(*p));
    }
    pos = end + 1;
  }
  return true;
}

std::string eio_encode_payload(const std::vector<EioPacket>& packets) {
  std::string out;
  for (std::size_t i = 0; i < packets.size(); ++i) {
    if (i) out.push_back(kEioSeparator);
    const EioPacket& p = packets[i];
    if (p.binary) {
      out.push_back('b');
      out += base64_encode(reinterpret_cast<const std::uint8_t*>(p.data.data()), p.data.size());
    } else {
      out += eio_encode_text(p);
    }
  }
  return out;
}

}  // namespace mv::web
