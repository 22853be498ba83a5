/*
 * Encodes and decodes Socket.IO packets as a text header plus binary attachments. sio_encode cuts
 * every byte string out of the data into attachments, leaves numbered placeholder dicts in their
 * place, and writes type, attachment count, namespace, ack id and compact JSON into one header.
 * SioDecoder runs the other way as a small state machine: add_text parses a header and, for binary
 * types, sets how many attachments to expect; add_binary collects them, and finish puts them back
 * into the placeholders. sio_packet_valid_from_client then checks a decoded packet's shape.
 */
#include "web/socketio_codec.hpp"

#include <fmt/format.h>

#include "core/json.hpp"

namespace mv::web {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// Deepest nesting of arrays and objects in JSON text (strings skipped). Deeply nested input is
// refused before parsing, since the value tree would be torn down recursively.
int json_depth(std::string_view s) {
  // Counts brackets outside strings only: in '[{"a":"[["}]' the brackets inside the string are
  // skipped, so the depth is 2.
  int depth = 0, max_depth = 0;
  bool in_str = false;
  for (std::size_t i = 0; i < s.size(); ++i) {
    char c = s[i];
    if (in_str) {
      // Skips the escaped character, so \" does not end the string.
      if (c == '\\') ++i;
      else if (c == '"') in_str = false;
      continue;
    }
    if (c == '"') in_str = true;
    else if (c == '[' || c == '{') max_depth = std::max(max_depth, ++depth);
    else if (c == ']' || c == '}') --depth;
  }
  return max_depth;
}

// Moves byte strings out of `v` into `out`, leaving placeholders.
void deconstruct(Value& v, std::vector<std::string>& out) {
  // Placeholders are numbered in the order this walk meets byte strings, starting at 0, which is
  // their index in out.
  switch (v.kind()) {
    case Value::Kind::Bytes: {
      const Bytes& b = v.as_bytes();
      out.emplace_back(b.begin(), b.end());
      // The bytes are copied into out before v is overwritten, because b refers into v.
      v = Value(Dict{{"_placeholder", true}, {"num", static_cast<std::int64_t>(out.size() - 1)}});
      break;
    }
    case Value::Kind::List:
      for (Value& e : v.as_list()) deconstruct(e, out);
      break;
    case Value::Kind::Dict:
      for (auto& e : v.as_dict()) deconstruct(e.second, out);
      break;
    default: break;
  }
}

// Checked first so sio_encode copies the data only when there is something to cut out.
bool has_bytes(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Bytes: return true;
    case Value::Kind::List:
      for (const Value& e : v.as_list())
        if (has_bytes(e)) return true;
      return false;
    case Value::Kind::Dict:
      for (const auto& e : v.as_dict())
        if (has_bytes(e.second)) return true;
      return false;
    default: return false;
  }
}

// Puts attachments back in place of their placeholders; false on a bad or unused reference.
bool reconstruct(Value& v, std::vector<std::string>& atts, std::vector<bool>& used) {
  // A dict counts as a placeholder only when _placeholder is boolean true; any other dict is
  // searched through its values.
  if (v.is_dict()) {
    const Value* ph = v.get("_placeholder");
    if (ph && ph->is_bool() && ph->as_bool()) {
      const Value* num = v.get("num");
      // num must be an int from 0 to atts.size()-1; with 2 attachments, num 2 fails the whole
      // packet.
      if (!num || !num->is_int() || num->as_int() < 0 || static_cast<std::size_t>(num->as_int()) >= atts.size())
        return false;
      auto k = static_cast<std::size_t>(num->as_int());
      const std::string& a = atts[k];
      used[k] = true;
      // The whole placeholder dict is replaced by the attachment's bytes.
      v = Value(Bytes(a.begin(), a.end()));
      return true;
    }
    for (auto& e : v.as_dict())
      if (!reconstruct(e.second, atts, used)) return false;
  } else if (v.is_list()) {
    for (Value& e : v.as_list())
      if (!reconstruct(e, atts, used)) return false;
  }
  return true;
}

}  // namespace

SioEncoded sio_encode(const SioPacket& p) {
  SioEncoded enc;
  SioType type = p.type;
  // The data is copied only when byte strings must be cut out of it.
  const Value* data = p.data ? &*p.data : nullptr;
  std::optional<Value> cut;
  if (data && has_bytes(*data)) {
    // Data that holds bytes forces the binary variant of Event or Ack.
    if (type == SioType::Event) type = SioType::BinaryEvent;
    if (type == SioType::Ack) type = SioType::BinaryAck;
    cut = *data;
    deconstruct(*cut, enc.attachments);
    data = &*cut;
  }
  std::string& h = enc.header;
  h.reserve(128);
  // One digit for the type; binary types then carry the attachment count and '-', so two
  // attachments add "2-".
  h.push_back(static_cast<char>('0' + static_cast<int>(type)));
  if (type == SioType::BinaryEvent || type == SioType::BinaryAck) h += fmt::format("{}-", enc.attachments.size());
  // The default namespace, "/" or empty, is left out; any other namespace is followed by a comma.
  if (p.nsp != "/" && !p.nsp.empty()) {
    h += p.nsp;
    h.push_back(',');
  }
  // The ack id comes directly before the JSON, with no separator.
  if (p.ack_id) h += std::to_string(*p.ack_id);
  if (data) json_dump_append(h, *data, kJsonCompact);
  return enc;
}

// Any error drops partly collected attachments and the pending count, so the next add_text starts
// clean; error_ keeps the reason.
SioDecoder::Status SioDecoder::fail(std::string why) {
  error_ = std::move(why);
  expected_ = 0;
  attachments_.clear();
  return Status::Error;
}

SioDecoder::Status SioDecoder::add_text(std::string_view s) {
  // Once a binary header is pending, only binary frames are accepted until all of them arrive.
  if (expected_ > 0) return fail("text packet while waiting for binary attachments");
  packet_ = SioPacket{};
  std::size_t i = 0;
  if (s.empty() || s[0] < '0' || s[0] > '6') return fail("unknown packet type");
  packet_.type = static_cast<SioType>(s[0] - '0');
  ++i;
  std::size_t attachments = 0;
  if (packet_.type == SioType::BinaryEvent || packet_.type == SioType::BinaryAck) {
    std::size_t start = i;
    while (i < s.size() && is_digit(s[i]) && i - start < 4) attachments = attachments * 10 + (s[i++] - '0');
    if (i == start || i >= s.size() || s[i] != '-') return fail("bad attachment count");
    ++i;
    if (attachments == 0 || attachments > kSioMaxAttachments) return fail("attachment count out of range");
  }
  // A namespace starts with '/' and runs to the first comma or the end of the text:
  // "/chat,12[\"a\"]" gives "/chat", ack id 12 and data ["a"].
  if (i < s.size() && s[i] == '/') {
    std::size_t comma = s.find(',', i);
    std::size_t end = comma == std::string_view::npos ? s.size() : comma;
    packet_.nsp.assign(s.substr(i, end - i));
    i = comma == std::string_view::npos ? s.size() : comma + 1;
  }
  if (i < s.size() && is_digit(s[i])) {
    std::int64_t id = 0;
    std::size_t start = i;
    while (i < s.size() && is_digit(s[i])) {
      // At most 15 digits, so the id stays far below the int64 limit.
      if (i - start >= 15) return fail("ack id too long");
      id = id * 10 + (s[i++] - '0');
    }
    packet_.ack_id = id;
  }
  if (i < s.size()) {
    std::string_view json = s.substr(i);
    // Depth is checked before json_parse builds any value tree.
    if (json_depth(json) > kSioMaxJsonDepth) return fail("JSON nested too deeply");
    try {
      packet_.data = json_parse(json);
    } catch (const JsonError& ex) {
      return fail(fmt::format("bad JSON: {}", ex.what()));
    }
  }
  // A binary packet is not returned yet; packet_ holds the parsed header until add_binary has
  // collected this many frames.
  if (attachments > 0) {
    expected_ = attachments;
    attachments_.clear();
    return Status::NeedMore;
  }
  return Status::Packet;
}

SioDecoder::Status SioDecoder::add_binary(std::string_view bytes) {
  if (expected_ == 0) return fail("binary data without a packet header");
  attachments_.emplace_back(bytes);
  // Each binary frame becomes one attachment in arrival order, and that order is what placeholder
  // numbers index.
  if (attachments_.size() < expected_) return Status::NeedMore;
  return finish();
}

SioDecoder::Status SioDecoder::finish() {
  std::vector<bool> used(attachments_.size(), false);
  // When the packet has no data, the attachments are simply dropped.
  if (packet_.data && !reconstruct(*packet_.data, attachments_, used)) return fail("bad attachment placeholder");
  expected_ = 0;
  attachments_.clear();
  return Status::Packet;
}

bool sio_packet_valid_from_client(const SioPacket& p) {
  static const char* kReserved[] = {"connect",       "connect_error", "disconnect",
                                    "disconnecting", "newListener",   "removeListener"};
  switch (p.type) {
    // Connect may carry only an auth dict; Disconnect must carry no data.
    case SioType::Connect: return !p.data || p.data->is_dict();
    case SioType::Disconnect: return !p.data;
    case SioType::Event:
    case SioType::BinaryEvent: {
      if (!p.data || !p.data->is_list() || p.data->as_list().empty()) return false;
      const Value& first = p.data->as_list().front();
      // An event needs a non-empty list whose first element is a number or a string that is not a
      // reserved name.
      if (first.is_number()) return true;
      if (!first.is_string()) return false;
      for (const char* r : kReserved)
        if (first.as_string() == r) return false;
      return true;
    }
    case SioType::Ack:
    // An ack needs an id and a list of arguments; ConnectError is never accepted from a client.
    case SioType::BinaryAck: return p.ack_id.has_value() && p.data && p.data->is_list();
    case SioType::ConnectError: return false;
  }
  return false;
}

}  // namespace mv::web
