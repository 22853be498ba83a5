// The record loop shared by every QDL v6 reader: extracts records from the start of the
// buffer to its end, skipping damaged stretches, and reports progress every 1000 records.
#pragma once

#include <functional>

#include "formats/qdl_extract.hpp"

namespace mv::formats {

using ProgressFn = std::function<void(double)>;

template <bool Log, typename OnRecord> void qdl_scan(ByteSpan data, const ProgressFn& progress, OnRecord&& on_record) {
  std::size_t cursor = 0, count = 0;
  while (cursor < data.size()) {
    const QdlExtract r = extract_next_line_t<Log>(data, cursor);
    if (r.status == ExtractStatus::End) break;
    cursor = r.next;
    if (r.status == ExtractStatus::Skipped) continue;
    on_record(r);
    if (++count % 1000 == 0 && progress) progress(static_cast<double>(cursor) / static_cast<double>(data.size()));
  }
}

}  // namespace mv::formats
