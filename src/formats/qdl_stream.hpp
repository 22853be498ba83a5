// Incremental reading of QDL v6 records: bytes are pushed in chunks of any size as they arrive
// (a file read piece by piece, a transfer), and every record is handed on as soon as it is
// complete. The decisions are those of the whole-buffer loop (qdl_scan), taken by the same
// qdl_step: records, damaged stretches, resynchronisation and the end of the data come out
// the same for every way of cutting the input into chunks.
//
// Records are handed on as views that stay valid during the callback only: into the chunk
// being fed where a record lies inside it, otherwise into the reader's own buffer, which holds
// at most the one record that spans chunks (a variable record: up to 64 KiB).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "formats/qdl_extract.hpp"

namespace mv::formats {

class QdlRecordReader {
 public:
  // Reads the chunk; on_record(const QdlExtract&) is called for every record completed by it.
  template <typename OnRecord> void feed(ByteSpan chunk, OnRecord&& on_record);

  // The data has ended: decides on the bytes still held (a record cut off at the end, a damaged
  // length field) as the whole-buffer loop does at its end. The reader is then ready for a
  // new stream.
  template <typename OnRecord> void finish(OnRecord&& on_record);

  std::uint64_t position() const { return fed_; }               // bytes fed so far
  std::size_t held() const { return pending_.size() - head_; }  // bytes of an undecided record

 private:
  // Damage was found and no end marker has come since: bytes are dropped up to and including
  // the next one. Returns the offset in chunk where reading goes on (chunk.size() when none).
  std::size_t seek_marker(ByteSpan chunk, std::size_t from);
  // Moves the undecided bytes to the front of the buffer and tops them up from the chunk
  // towards `want` bytes; returns the bytes taken from the chunk.
  std::size_t top_up(ByteSpan chunk, std::size_t from, std::size_t want);
  void drop_pending();

  std::vector<std::uint8_t> pending_;  // [head_, size): the start of an undecided record
  std::size_t head_ = 0;
  std::uint64_t pending_origin_ = 0;  // stream position of pending_[0]
  std::uint64_t fed_ = 0;             // stream position of the next chunk's first byte
  bool seeking_ = false;
};

template <typename OnRecord> void QdlRecordReader::feed(ByteSpan chunk, OnRecord&& on_record) {
  const std::uint64_t chunk_origin = fed_;
  fed_ += chunk.size();
  std::size_t at = 0;  // bytes of the chunk taken so far
  if (seeking_) at = seek_marker(chunk, 0);

  // A record begun in an earlier chunk: decide on it in the own buffer, topped up as needed.
  // A damaged record may leave the start of the next one in the buffer; go on until that is
  // used up too, or the chunk is.
  while (!seeking_ && head_ < pending_.size()) {
    const QdlExtract r = qdl_step<true, false>(pending_, head_, pending_origin_);
    switch (r.status) {
      case ExtractStatus::NeedMore:
        if (at == chunk.size()) return;
        at += top_up(chunk, at, r.next - head_);
        break;
      case ExtractStatus::SeekMarker:
        drop_pending();
        seeking_ = true;
        at = seek_marker(chunk, at);
        break;
      case ExtractStatus::Record:
        on_record(r);
        head_ = r.next;
        break;
      case ExtractStatus::Skipped: head_ = r.next; break;
      case ExtractStatus::End: head_ = pending_.size(); break;  // not while more may follow
    }
  }
  drop_pending();

  // Records inside the chunk are read in place.
  while (!seeking_) {
    const QdlExtract r = qdl_step<true, false>(chunk, at, chunk_origin);
    switch (r.status) {
      case ExtractStatus::Record:
        on_record(r);
        at = r.next;
        break;
      case ExtractStatus::Skipped: at = r.next; break;
      case ExtractStatus::SeekMarker:
        seeking_ = true;
        at = chunk.size();
        break;
      case ExtractStatus::NeedMore:
      case ExtractStatus::End:
        pending_.assign(chunk.begin() + static_cast<std::ptrdiff_t>(at), chunk.end());
        pending_origin_ = chunk_origin + at;
        return;
    }
  }
}

template <typename OnRecord> void QdlRecordReader::finish(OnRecord&& on_record) {
  if (!seeking_) {
    while (head_ < pending_.size()) {
      const QdlExtract r = qdl_step<true, true>(pending_, head_, pending_origin_);
      if (r.status == ExtractStatus::End) break;
      head_ = r.next;
      if (r.status == ExtractStatus::Record) on_record(r);
    }
  }
  drop_pending();
  fed_ = 0;
  seeking_ = false;
}

}  // namespace mv::formats
