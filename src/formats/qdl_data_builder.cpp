/*
 * Routes records to group builders. On the first record of a tag byte, add stores a TagPlan
 * pointing at a new QdlGroupBuilder, or at none when the group is unknown, dropped or has no
 * traces. Later records of that tag reuse the plan and are decoded, post-processed and appended.
 * finish names each non-empty builder's traces and resets the builder.
 */
#include "formats/qdl_data_builder.hpp"

#include "formats/qdl_postprocess.hpp"
#include "formats/qdl_tags.hpp"

namespace mv::formats {

bool qdl_dropped_group(std::string_view g) { return g == "StringLog" || g == "BytesLog" || g == "CAN_MSGs"; }

void QdlDataBuilder::add(ByteSpan record) {
  const auto code = record[MASK_INDEX_V6_TAG];
  TagPlan& p = plan_[code];
  if (!p.seen) {
    p.seen = true;
    const auto group = LOOKUP_TAG_TO_GROUPNAME(static_cast<char>(code));
    const auto traces = LOOKUP_TRACES_OF_GROUP(group);
    if (!group.empty() && !qdl_dropped_group(group) && !traces.empty()) {
      p.builder = static_cast<std::int32_t>(builders_.size());
      // One column per trace after the first; finish pairs names[0] with the time column.
      // counts_[code] sizes the columns, and it is 0 when no counts were given.
      builders_.emplace_back(std::string(group), traces.size() - 1, counts_[code]);
    }
  }
  // Log parameters are decoded only for the debug line of their post-processing.
  if (p.builder < 0 && static_cast<char>(code) != TAG_LOGPARAM) return;
  const int n = qdl_decode_cells(record, head_, cells_);
  // A record of unknown type is dropped.
  if (n < 0) return;
  std::span<const QdlCell> values{cells_.data(), static_cast<std::size_t>(n)};
  if (post_process_applies(head_.tag)) {
    const int m = post_process_sample(head_.tag, values, processed_);
    // A negative result keeps the decoded cells unchanged.
    if (m >= 0) values = {processed_.data(), static_cast<std::size_t>(m)};
  }
  if (p.builder >= 0) builders_[static_cast<std::size_t>(p.builder)].add(head_.t_ms * 0.001, values);
}

mv::data::Type_Data QdlDataBuilder::finish() {
  mv::data::Type_Data data;
  for (auto& b : builders_) {
    // A group whose samples were all rejected for a wrong value count is left out of the data set.
    if (b.size() == 0) continue;
    const auto names = LOOKUP_TRACES_OF_GROUP(b.name());
    auto traces = b.finish();
    mv::data::Type_Group& g = data[b.name()];
    for (std::size_t k = 0; k < traces.size(); ++k) g.set(names[k], std::move(traces[k]));
  }
  builders_.clear();
  plan_ = {};
  return data;
}

}  // namespace mv::formats
