#include "formats/qdl_load.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "formats/qdl_columns.hpp"
#include "formats/qdl_decode.hpp"
#include "formats/qdl_postprocess.hpp"
#include "formats/qdl_tags.hpp"

namespace mv::formats {

namespace {

// Groups whose records direct loading drops.
bool dropped_group(std::string_view g) { return g == "StringLog" || g == "BytesLog" || g == "CAN_MSGs"; }

struct TagPlan {
  std::int32_t builder = -1;  // index into builders, -1 when the tag yields no group
  bool seen = false;
};

}  // namespace

mv::data::Type_Data qdl_build_data(ByteSpan filedata, const ProgressFn& callback_progress) {
  return qdl_build_data(filedata, callback_progress, {});
}

mv::data::Type_Data qdl_build_data(ByteSpan filedata, const ProgressFn& callback_progress, const QdlRecordFn& on_dropped) {
  // Counting pass: records per tag, to size every column once.
  std::array<std::size_t, 256> counts{};
  std::array<bool, 256> dropped{};
  if (on_dropped)
    for (int t = 0; t < 256; ++t) dropped[t] = dropped_group(LOOKUP_TAG_TO_GROUPNAME(static_cast<char>(t)));
  qdl_scan<false>(filedata, {}, [&](const QdlExtract& r) {
    const std::uint8_t tag = r.record[MASK_INDEX_V6_TAG];
    ++counts[tag];
    if (dropped[tag]) on_dropped(r);
  });

  std::array<TagPlan, 256> plan{};
  std::vector<QdlGroupBuilder> builders;
  QdlHead head;
  QdlCells cells, processed;
  qdl_scan<true>(filedata, callback_progress, [&](const QdlExtract& r) {
    const auto code = r.record[MASK_INDEX_V6_TAG];
    TagPlan& p = plan[code];
    if (!p.seen) {
      p.seen = true;
      const auto group = LOOKUP_TAG_TO_GROUPNAME(static_cast<char>(code));
      const auto traces = LOOKUP_TRACES_OF_GROUP(group);
      if (!group.empty() && !dropped_group(group) && !traces.empty()) {
        p.builder = static_cast<std::int32_t>(builders.size());
        builders.emplace_back(std::string(group), traces.size() - 1, counts[code]);
      }
    }
    if (p.builder < 0 && static_cast<char>(code) != TAG_LOGPARAM) return;
    const int n = qdl_decode_cells(r.record, head, cells);
    if (n < 0) return;
    std::span<const QdlCell> values{cells.data(), static_cast<std::size_t>(n)};
    if (post_process_applies(head.tag)) {
      const int m = post_process_sample(head.tag, values, processed);
      if (m >= 0) values = {processed.data(), static_cast<std::size_t>(m)};
    }
    if (p.builder >= 0) builders[static_cast<std::size_t>(p.builder)].add(head.t_ms * 0.001, values);
  });

  mv::data::Type_Data data;
  for (auto& b : builders) {
    if (b.size() == 0) continue;
    const auto names = LOOKUP_TRACES_OF_GROUP(b.name());
    auto traces = b.finish();
    mv::data::Type_Group& g = data[b.name()];
    for (std::size_t k = 0; k < traces.size(); ++k) g.set(names[k], std::move(traces[k]));
  }
  return data;
}

std::vector<std::uint8_t> qdl_read_file(const std::filesystem::path& path, const ProgressFn& callback_progress) {
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) throw QdlFileError(fmt::format("cannot open {}: {}", path.string(), std::strerror(errno)));
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw QdlFileError(fmt::format("cannot read {}: {}", path.string(), ec.message()));
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(size));
  constexpr std::size_t kChunk = std::size_t{16} << 20;
  std::size_t done = 0;
  while (done < buf.size()) {
    const std::size_t want = std::min(kChunk, buf.size() - done);
    const std::size_t got = std::fread(buf.data() + done, 1, want, f.get());
    done += got;
    if (got < want) {
      if (std::ferror(f.get())) throw QdlFileError(fmt::format("cannot read {}", path.string()));
      buf.resize(done);  // the file shrank while reading
      break;
    }
    if (callback_progress) callback_progress(static_cast<double>(done) / static_cast<double>(buf.size()));
  }
  return buf;
}

mv::data::Type_Data load_qdl(const std::filesystem::path& path, const ProgressFn& callback_progress) {
  ProgressFn read_progress, convert_progress;
  if (callback_progress) {
    read_progress = [&](double f) { callback_progress(0.5 * f); };
    convert_progress = [&](double f) { callback_progress(0.5 + 0.5 * f); };
  }
  std::vector<std::uint8_t> buf = qdl_read_file(path, read_progress);
  mv::data::Type_Data data = qdl_build_data(buf, convert_progress);
  if (callback_progress) callback_progress(1.0);
  return data;
}

}  // namespace mv::formats
