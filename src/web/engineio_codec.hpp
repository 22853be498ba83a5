// Engine.IO v4 packets and long-polling payloads, without I/O.
//
// A packet is one ASCII type digit followed by its data (text packets) or raw bytes (binary
// messages, which are always of type "message"). A polling payload joins packets with the byte
// 0x1e; a binary message there is "b" followed by the Base64 of its bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace mv::web {

enum class EioType : std::uint8_t { Open = 0, Close = 1, Ping = 2, Pong = 3, Message = 4, Upgrade = 5, Noop = 6 };

struct EioPacket {
  EioType type = EioType::Message;
  bool binary = false;  // raw bytes in `data` (type Message)
  std::string data;

  bool operator==(const EioPacket&) const = default;
};

inline constexpr char kEioSeparator = '\x1e';

// The type digit that starts a text packet.
inline constexpr char eio_type_digit(EioType t) { return static_cast<char>('0' + static_cast<int>(t)); }

// One text packet as carried by a WebSocket text frame ("4hello", "2probe"); nothing when the
// type digit is missing or unknown.
std::optional<EioPacket> eio_parse_text(std::string_view s);
// A binary WebSocket frame: a binary message with these bytes.
EioPacket eio_binary(std::string_view bytes);
// Text form of a text packet (type digit + data). Binary packets are not text: use the bytes.
std::string eio_encode_text(const EioPacket& p);

// Splits a polling request body into packets. False (with a reason) on an empty body, an empty
// or unknown packet, or bad Base64; `out` then holds the packets before the fault.
bool eio_decode_payload(std::string_view body, std::vector<EioPacket>& out, std::string* error = nullptr);
// Joins packets into a polling response body.
std::string eio_encode_payload(const std::vector<EioPacket>& packets);

}  // namespace mv::web
