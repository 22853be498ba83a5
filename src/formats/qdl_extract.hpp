// Cutting QDL v6 records out of a byte buffer, with resynchronisation after damage.
// extract_next_line is inline: it runs once per record in every conversion.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <span>
#include <string>

#include "formats/qdl_types.hpp"

namespace mv::formats {

using ByteSpan = std::span<const std::uint8_t>;

enum class ExtractStatus : std::uint8_t {
  Record,   // type, record and next are set
  Skipped,  // a damaged stretch was skipped; continue at next
  End,      // no more usable data
};

struct QdlExtract {
  ExtractStatus status = ExtractStatus::End;
  MsgType type = MsgType::MSG_ID_MARKER;
  ByteSpan record;
  std::size_t next = 0;
};

// The position just after the first end marker at or after cursor; nullopt when none.
// Logs "search for new line start" and "found line end" (debug).
std::optional<std::size_t> find_next_line_start(ByteSpan data, std::size_t cursor);

// The record shown byte by byte for log lines: "[...]" with '_' for zero, \n \r \t escapes,
// printable ASCII as is, other bytes as a backslash and two upper-case hex digits.
std::string qdl_render_record(ByteSpan record);

namespace detail {
// How the record length follows from the length field (see LOOKUP_DATA_MSG_LEN_VERSION6).
enum class VarLen : std::uint8_t { Fixed, U16, LowByte };
inline constexpr std::array<VarLen, MSG_TYPE_COUNT> kVarLen = [] {
  std::array<VarLen, MSG_TYPE_COUNT> a{};
  for (auto t : {MsgType::MSG_ID_STRING, MsgType::MSG_ID_BINARY, MsgType::MSG_ID_ID_STRING, MsgType::MSG_ID_ID_BINARY})
    a[static_cast<std::size_t>(t)] = VarLen::U16;
  a[static_cast<std::size_t>(MsgType::MSG_ID_CAN_MSG)] = VarLen::LowByte;
  return a;
}();

// Slow paths: log (when Log) and resynchronise. Always advance past cursor.
QdlExtract reject_unknown_type(ByteSpan data, std::size_t cursor, bool log);
QdlExtract reject_damaged(ByteSpan data, std::size_t cursor, std::size_t len, bool log);
// A record that runs past the end: a file cut off in its last record ends silently; when an
// end marker follows, the length field was damaged and reading resynchronises instead of
// dropping the rest of the file.
QdlExtract reject_overrun(ByteSpan data, std::size_t cursor, bool log);
void log_too_short();
}  // namespace detail

// Cuts the record at cursor. Log=false is the silent variant used to count records
// before a load; it takes exactly the same decisions.
template <bool Log = true>
inline QdlExtract extract_next_line_t(ByteSpan data, std::size_t cursor) {
  const std::size_t n = data.size();
  if (cursor >= n || n - cursor < 7) return {};
  const std::uint8_t tb = data[cursor + MASK_INDEX_V6_MSG_ID];
  if (!is_known_msg_type(tb)) return detail::reject_unknown_type(data, cursor, Log);
  std::size_t len = LOOKUP_DATA_MSG_LEN_VERSION6[tb];
  switch (detail::kVarLen[tb]) {
    case detail::VarLen::Fixed: break;
    case detail::VarLen::LowByte: len += data[cursor + MASK_INDEX_V6_LENGTH]; break;
    case detail::VarLen::U16:
      if (cursor + MASK_INDEX_V6_LENGTH + 1 >= n) {
        if (Log) detail::log_too_short();
        return {};
      }
      len += static_cast<std::size_t>(data[cursor + 6]) | (static_cast<std::size_t>(data[cursor + 7]) << 8);
      break;
  }
  if (n - cursor < len) return detail::reject_overrun(data, cursor, Log);
  if (data[cursor + len - 1] != QDL_END_MARKER) return detail::reject_damaged(data, cursor, len, Log);
  return {ExtractStatus::Record, static_cast<MsgType>(tb), data.subspan(cursor, len), cursor + len};
}

inline QdlExtract extract_next_line(ByteSpan data, std::size_t cursor) { return extract_next_line_t<true>(data, cursor); }

}  // namespace mv::formats
