// Builds the data set of a QDL v6 log record by record: each record is decoded, post-processed
// and appended to its group's columns. Groups appear in the order in which their tags first
// occur; string log, bytes log, CAN frames and tags without a group are dropped, as are samples
// whose value count does not fit their group.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "data/type_data.hpp"
#include "formats/qdl_columns.hpp"
#include "formats/qdl_decode.hpp"
#include "formats/qdl_extract.hpp"

namespace mv::formats {

// Records per tag byte; when known beforehand every column is sized once.
using QdlTagCounts = std::array<std::size_t, 256>;

// True for the groups whose records direct loading drops ("StringLog", "BytesLog", "CAN_MSGs").
bool qdl_dropped_group(std::string_view group);

class QdlDataBuilder {
 public:
  QdlDataBuilder() = default;
  explicit QdlDataBuilder(const QdlTagCounts& counts) : counts_(counts) {}

  // A record as cut out by the extraction (end marker checked, length fits its type).
  void add(ByteSpan record);
  // The data set; the builder is empty afterwards.
  mv::data::Type_Data finish();

 private:
  struct TagPlan {
    std::int32_t builder = -1;  // index into builders_, -1 when the tag yields no group
    bool seen = false;
  };
  QdlTagCounts counts_{};
  std::array<TagPlan, 256> plan_{};
  std::vector<QdlGroupBuilder> builders_;
  QdlHead head_;
  QdlCells cells_, processed_;
};

}  // namespace mv::formats
