// Cutting QDL v6 records out of a byte buffer, with resynchronisation after damage.
// qdl_step is inline: it runs once per record in every conversion. It serves both readers:
// the whole-buffer loop (qdl_scan) and the incremental reader (qdl_stream.hpp), which asks
// for more bytes where the whole-buffer loop would meet the end of the data.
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
  // Only while more data may follow (AtEnd=false):
  NeedMore,    // the record at the cursor cannot be decided yet; next is the position the data must reach
  SeekMarker,  // damaged, and no end marker follows yet: drop everything up to the next end marker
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

// How a damaged record is left behind: the scan for the next end marker starts at the record.
// at_end: data ends the stream (otherwise a missing marker may still arrive). origin is the
// stream position of data[0], for log lines only.
struct Resync {
  bool log;
  bool at_end;
  std::size_t origin;
};

// Slow paths: log (when log) and resynchronise. Always advance past cursor.
QdlExtract reject_unknown_type(ByteSpan data, std::size_t cursor, Resync how);
QdlExtract reject_damaged(ByteSpan data, std::size_t cursor, std::size_t len, Resync how);
// A record that runs past the end: a file cut off in its last record ends silently; when an
// end marker follows, the length field was damaged and reading resynchronises instead of
// dropping the rest of the file.
QdlExtract reject_overrun(ByteSpan data, std::size_t cursor, Resync how);
void log_too_short();
// The end marker a resynchronisation waited for, found at stream position pos - 1.
void log_found_line_end(std::size_t pos);
}  // namespace detail

// Decides on the record at cursor. Log=false is the silent variant used to count records
// before a load; it takes exactly the same decisions. AtEnd=true: data ends at its last byte;
// AtEnd=false: more bytes may follow, so wherever the decision depends on bytes not yet there
// the answer is NeedMore (or SeekMarker), never End. origin: stream position of data[0]
// (log lines only).
template <bool Log = true, bool AtEnd = true>
inline QdlExtract qdl_step(ByteSpan data, std::size_t cursor, std::size_t origin = 0) {
  const std::size_t n = data.size();
  constexpr std::size_t kMinRecord = 7;
  auto need = [cursor](std::size_t len) {
    QdlExtract r;
    r.status = ExtractStatus::NeedMore;
    r.next = cursor + len;
    return r;
  };
  if (cursor >= n || n - cursor < kMinRecord) {
    if constexpr (AtEnd) return {};
    else return need(kMinRecord);
  }
  const detail::Resync how{Log, AtEnd, origin};
  const std::uint8_t tb = data[cursor + MASK_INDEX_V6_MSG_ID];
  if (!is_known_msg_type(tb)) return detail::reject_unknown_type(data, cursor, how);
  std::size_t len = LOOKUP_DATA_MSG_LEN_VERSION6[tb];
  switch (detail::kVarLen[tb]) {
    case detail::VarLen::Fixed: break;
    case detail::VarLen::LowByte: len += data[cursor + MASK_INDEX_V6_LENGTH]; break;
    case detail::VarLen::U16:
      if (cursor + MASK_INDEX_V6_LENGTH + 1 >= n) {
        if constexpr (!AtEnd) return need(MASK_INDEX_V6_LENGTH + 2);
        if (Log) detail::log_too_short();
        return {};
      }
      len += static_cast<std::size_t>(data[cursor + 6]) | (static_cast<std::size_t>(data[cursor + 7]) << 8);
      break;
  }
  if (n - cursor < len) {
    if constexpr (AtEnd) return detail::reject_overrun(data, cursor, how);
    else return need(len);
  }
  if (data[cursor + len - 1] != QDL_END_MARKER) return detail::reject_damaged(data, cursor, len, how);
  return {ExtractStatus::Record, static_cast<MsgType>(tb), data.subspan(cursor, len), cursor + len};
}

// Cuts the record at cursor out of a whole buffer: Record, Skipped or End.
template <bool Log = true> inline QdlExtract extract_next_line_t(ByteSpan data, std::size_t cursor) {
  return qdl_step<Log, true>(data, cursor);
}

inline QdlExtract extract_next_line(ByteSpan data, std::size_t cursor) {
  return extract_next_line_t<true>(data, cursor);
}

}  // namespace mv::formats
