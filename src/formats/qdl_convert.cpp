/*
 * Collects decoded records into flat per-tag lists and can rewrite those lists with per-tag
 * post-processing. QdlRawData finds a tag's list through a 256-entry index into lists_, creating
 * the list on first use. convert_qdl_v6 decodes each scanned record into Values and pushes them
 * with the time converted to seconds. post_process_data turns each stored sample back into cells,
 * runs post_process_sample on them and replaces each affected list with the result.
 */
#include "formats/qdl_convert.hpp"

#include "formats/qdl_decode.hpp"
#include "formats/qdl_postprocess.hpp"

namespace mv::formats {

QdlRawList& QdlRawData::list(char tag) {
  // The cast keeps chars with the high bit set at positions 128 to 255; -1 marks a tag with no
  // list yet.
  auto& i = index_[static_cast<unsigned char>(tag)];
  if (i < 0) {
    i = static_cast<std::int32_t>(lists_.size());
    // Appending keeps first-occurrence order, but it can reallocate lists_, so a reference from an
    // earlier call is valid only until a new tag arrives.
    lists_.emplace_back(tag, QdlRawList{});
  }
  return lists_[static_cast<std::size_t>(i)].second;
}

const QdlRawList* QdlRawData::find(char tag) const {
  const auto i = index_[static_cast<unsigned char>(tag)];
  return i < 0 ? nullptr : &lists_[static_cast<std::size_t>(i)].second;
}

int convert_qdl_v6(ByteSpan filedata, QdlRawData& Data, const ProgressFn& callback_progress) {
  QdlHead head;
  QdlCells cells;
  std::array<mv::Value, QDL_MAX_VALUES> vals;
  // vals is reused for every record; only its first n entries are pushed, and the time changes
  // from ms to s, e.g. 1500 becomes 1.5.
  qdl_scan<true>(filedata, callback_progress, [&](const QdlExtract& r) {
    const int n = qdl_decode_cells(r.record, head, cells);
    if (n < 0) return;  // cannot happen: extraction accepts known types only
    for (int k = 0; k < n; ++k) vals[static_cast<std::size_t>(k)] = qdl_cell_value(cells[static_cast<std::size_t>(k)]);
    Data.list(head.tag).push(head.t_ms * 0.001, {vals.data(), static_cast<std::size_t>(n)});
  });
  return 0;
}

namespace {
// A Value as a cell for post-processing; text keeps a view of the Value's string.
QdlCell to_cell(const mv::Value& v) {
  // Text cells point into the Value's string. This holds in the loop below because out is a
  // separate list, and list is replaced only after the last sample.
  QdlCell c;
  if (v.is_int()) {
    c.i = v.as_int();
  } else if (v.is_double()) {
    c.kind = QdlCell::Kind::Real;
    c.d = v.as_double();
  } else if (v.is_string()) {
    c.kind = QdlCell::Kind::Text;
    const std::string& s = v.as_string();
    c.raw = {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
  } else {
    c.kind = QdlCell::Kind::Bytes;
    if (v.is_bytes()) c.raw = v.as_bytes();
  }
  return c;
}
}  // namespace

void post_process_data(QdlRawData& Data) {
  for (auto& [tag, list] : Data.lists()) {
    if (!post_process_applies(tag)) continue;
    QdlRawList out;
    out.time.reserve(list.size());
    std::vector<QdlCell> in;
    QdlCells res;
    std::array<mv::Value, QDL_MAX_VALUES> vals;
    for (std::size_t i = 0; i < list.size(); ++i) {
      const auto s = list.sample(i);
      in.clear();
      for (const auto& v : s) in.push_back(to_cell(v));
      const int n = post_process_sample(tag, in, res);
      // A sample that post_process_sample declines (negative n) is copied through unchanged.
      if (n < 0) {
        out.push(list.time[i], s);
        continue;
      }
      for (int k = 0; k < n; ++k) vals[static_cast<std::size_t>(k)] = qdl_cell_value(res[static_cast<std::size_t>(k)]);
      out.push(list.time[i], {vals.data(), static_cast<std::size_t>(n)});
    }
    list = std::move(out);
  }
}

}  // namespace mv::formats
