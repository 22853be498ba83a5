/*
 * Helper steps of QdlRecordReader: finding the end marker after damage, compacting and refilling
 * the buffer that holds a record spanning chunks, and emptying that buffer.
 */
#include "formats/qdl_stream.hpp"

#include <algorithm>

namespace mv::formats {

std::size_t QdlRecordReader::seek_marker(ByteSpan chunk, std::size_t from) {
  if (from >= chunk.size()) return chunk.size();
  const void* p = std::memchr(chunk.data() + from, QDL_END_MARKER, chunk.size() - from);
  if (!p) return chunk.size();
  const auto after = static_cast<std::size_t>(static_cast<const std::uint8_t*>(p) - chunk.data()) + 1;
  // fed_ already counts this chunk, so the marker's stream position is fed_ - size + after. For
  // example, fed_ 1000, a 200-byte chunk and a marker at index 9 give 810.
  detail::log_found_line_end(fed_ - chunk.size() + after);
  seeking_ = false;
  return after;
}

std::size_t QdlRecordReader::top_up(ByteSpan chunk, std::size_t from, std::size_t want) {
  if (head_ > 0) {
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<std::ptrdiff_t>(head_));
    pending_origin_ += head_;
    head_ = 0;
  }
  // After compaction the record starts at index 0, so want - size is what it still lacks. The
  // chunk's remaining bytes cap the amount taken.
  const std::size_t take = std::min(want - pending_.size(), chunk.size() - from);
  pending_.insert(pending_.end(), chunk.begin() + static_cast<std::ptrdiff_t>(from),
                  chunk.begin() + static_cast<std::ptrdiff_t>(from + take));
  return take;
}

void QdlRecordReader::drop_pending() {
  pending_.clear();
  head_ = 0;
}

}  // namespace mv::formats
