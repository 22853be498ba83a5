/*
 * Holds the slow paths behind qdl_step: scanning for the next end marker, logging a rejected
 * record in printable form and deciding where reading continues. Every reject function ends in
 * resync, whose scan starts at the rejected record's first byte.
 */
#include "formats/qdl_extract.hpp"

#include <fmt/format.h>

#include "core/syslog.hpp"

namespace mv::formats {

namespace {
// Runs memchr from cursor; a marker at index 4 gives 5, the first byte after it. A cursor at or
// past the end gives nullopt.
std::optional<std::size_t> scan_marker(ByteSpan data, std::size_t cursor) {
  if (cursor >= data.size()) return std::nullopt;
  const void* p = std::memchr(data.data() + cursor, QDL_END_MARKER, data.size() - cursor);
  if (!p) return std::nullopt;
  return static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) - data.data()) + 1;
}

// Resynchronises from the start of the rejected record. Without an end marker a whole buffer
// continues at its last byte, which ends reading on the next call; a stream drops what it has
// and waits for the marker.
QdlExtract resync(ByteSpan data, std::size_t cursor, detail::Resync how) {
  if (how.log) LogD(fmt::format("search for new line start - cursor={}", how.origin + cursor));
  const auto pos = scan_marker(data, cursor);
  QdlExtract r;
  r.status = ExtractStatus::Skipped;
  if (pos) {
    if (how.log) detail::log_found_line_end(how.origin + *pos);
    r.next = *pos;
  } else if (how.at_end) {
    // From here qdl_step sees fewer than its minimum of 7 bytes and returns End.
    r.next = data.size() - 1;
  } else {
    r.status = ExtractStatus::SeekMarker;
    // Everything from cursor is dropped; the stream keeps discarding until a marker arrives.
    r.next = data.size();
  }
  return r;
}
}  // namespace

std::optional<std::size_t> find_next_line_start(ByteSpan data, std::size_t cursor) {
  LogD(fmt::format("search for new line start - cursor={}", cursor));
  const auto pos = scan_marker(data, cursor);
  if (pos) detail::log_found_line_end(*pos);
  return pos;
}

// For example, bytes 41 00 0A FF render as [A_\n\FF].
std::string qdl_render_record(ByteSpan record) {
  std::string s = "[";
  for (std::uint8_t b : record) {
    switch (b) {
      case 0: s += '_'; break;
      case '\n': s += "\\n"; break;
      case '\r': s += "\\r"; break;
      case '\t': s += "\\t"; break;
      default:
        if (b >= 32 && b <= 126) s += static_cast<char>(b);
        else s += fmt::format("\\{:02X}", b);
    }
  }
  s += ']';
  return s;
}

namespace detail {

QdlExtract reject_unknown_type(ByteSpan data, std::size_t cursor, Resync how) {
  if (how.log) LogW(fmt::format("Len of Tag {} not found", data[cursor + MASK_INDEX_V6_MSG_ID]));
  return resync(data, cursor, how);
}

QdlExtract reject_damaged(ByteSpan data, std::size_t cursor, std::size_t len, Resync how) {
  if (how.log)
    LogW(fmt::format("extract_next_line - Error with line '{}'", qdl_render_record(data.subspan(cursor, len))));
  return resync(data, cursor, how);
}

QdlExtract reject_overrun(ByteSpan data, std::size_t cursor, Resync how) {
  // With no end marker after the record, the default End is returned without a log line.
  if (!scan_marker(data, cursor)) return {};
  if (how.log) LogW(fmt::format("extract_next_line - Error with line '{}'", qdl_render_record(data.subspan(cursor))));
  return resync(data, cursor, how);
}

void log_too_short() { LogD("Data too short for Decoding"); }

void log_found_line_end(std::size_t pos) { LogD(fmt::format("found line end - cursor={}", pos)); }

}  // namespace detail
}  // namespace mv::formats
