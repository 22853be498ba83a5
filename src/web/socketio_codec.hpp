// Socket.IO v5 packets (carried in Engine.IO messages), without I/O.
//
// Grammar: <type>[<attachments>-][<nsp>,][<ack id>][<JSON>]; the namespace is left out when it
// is "/". Binary events and acks carry their byte strings as separate attachments, referenced
// in the JSON by {"_placeholder": true, "num": k}. In a Value, a byte string stands for an
// attachment: encoding moves it out, decoding puts it back.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/value.hpp"

namespace mv::web {

enum class SioType : std::uint8_t {
  Connect = 0,
  Disconnect = 1,
  Event = 2,
  Ack = 3,
  ConnectError = 4,
  BinaryEvent = 5,
  BinaryAck = 6
};

struct SioPacket {
  SioType type = SioType::Event;
  std::string nsp = "/";
  std::optional<std::int64_t> ack_id;
  std::optional<Value> data;  // absent when the packet carries no JSON
};

// Limits for packets from outside.
inline constexpr std::size_t kSioMaxAttachments = 10;
inline constexpr int kSioMaxJsonDepth = 64;

// The header text and the attachments (raw bytes) of one packet. Events and acks whose data
// holds byte strings become binary events and acks.
struct SioEncoded {
  std::string header;
  std::vector<std::string> attachments;
};
SioEncoded sio_encode(const SioPacket& p);

// Reassembles packets from the Engine.IO messages of one connection: a binary packet header is
// followed by its attachments, each in its own message.
class SioDecoder {
 public:
  enum class Status { Packet, NeedMore, Error };

  // A text message: a packet header. NeedMore when the packet waits for attachments.
  Status add_text(std::string_view text);
  // A binary message: the next attachment of the pending packet (an error when none waits).
  Status add_binary(std::string_view bytes);
  // The packet completed by the last call that returned Packet.
  SioPacket take() { return std::move(packet_); }
  bool waiting() const { return expected_ > 0; }
  const std::string& error() const { return error_; }

 private:
  Status fail(std::string why);
  Status finish();

  SioPacket packet_;
  std::size_t expected_ = 0;
  std::vector<std::string> attachments_;
  std::string error_;
};

// Checks a packet received from a client against the rules of the protocol: CONNECT data is an
// object or absent; DISCONNECT has none; EVENT data is a non-empty array whose first element is
// a text or a number; ACK data is an array; a client never sends CONNECT_ERROR.
bool sio_packet_valid_from_client(const SioPacket& p);

}  // namespace mv::web
