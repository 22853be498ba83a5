// convert_qdl_v6: a whole QDL v6 buffer into raw per-tag sample lists (time in seconds, then
// the decoded values), in the order in which tags first occur. post_process_data applies the
// per-tag post-processing to such lists in place.
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <utility>
#include <vector>

#include "core/value.hpp"
#include "formats/qdl_extract.hpp"
#include "formats/qdl_scan.hpp"

namespace mv::formats {

// Samples of one tag, stored flat: sample i has time[i] and values [ends[i-1], ends[i]).
struct QdlRawList {
  std::vector<double> time;
  std::vector<std::size_t> ends;
  mv::List values;

  std::size_t size() const { return time.size(); }
  std::span<const mv::Value> sample(std::size_t i) const {
    const std::size_t b = i == 0 ? 0 : ends[i - 1];
    return {values.data() + b, ends[i] - b};
  }
  void push(double t, std::span<const mv::Value> v) {
    time.push_back(t);
    values.insert(values.end(), v.begin(), v.end());
    ends.push_back(values.size());
  }
};

// Tag character -> raw list, in order of first occurrence.
class QdlRawData {
 public:
  QdlRawData() { index_.fill(-1); }
  QdlRawList& list(char tag);
  const QdlRawList* find(char tag) const;
  const std::vector<std::pair<char, QdlRawList>>& lists() const { return lists_; }
  std::vector<std::pair<char, QdlRawList>>& lists() { return lists_; }

 private:
  std::vector<std::pair<char, QdlRawList>> lists_;
  std::array<std::int32_t, 256> index_;
};

// Fills Data from the buffer; damaged stretches are skipped with log lines. Returns 0.
int convert_qdl_v6(ByteSpan filedata, QdlRawData& Data, const ProgressFn& callback_progress = {});

// Post-processes every sample by its tag (GPS time/date split, scaling by 0.1).
void post_process_data(QdlRawData& Data);

}  // namespace mv::formats
