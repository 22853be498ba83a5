// DBC text from users: parsing never crashes or hangs, and decoding a frame built from the
// input's last bytes with every parsed message stays inside the payload.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "core/syslog.hpp"
#include "formats/dbc_decode.hpp"
#include "formats/dbc_parse.hpp"

using namespace mv::formats;

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  mv::syslogger().setLevel(mv::LogLevel::Error);
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  // The first byte chooses the payload length (0..64), taken from the end of the input.
  const std::size_t plen = size ? data[0] % 65 : 0;
  const std::size_t take = plen <= size ? plen : size;
  const std::span<const std::uint8_t> payload(data + size - take, take);
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const DbcParseResult r = dbc_parse(text);
  for (const DbcMessage& m : r.db.messages) {
    (void)dbc_decode_message(m, payload);
    for (const DbcSignal& s : m.signals)
      if (auto raw = dbc_extract_raw(s, payload)) (void)dbc_physical_value(s, *raw);
  }
  if (!r.db.messages.empty()) (void)can_msg_decode(r.db, r.db.messages.front().raw_id, payload);
  return 0;
}
