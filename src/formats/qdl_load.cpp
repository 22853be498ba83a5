/*
 * Builds a data set from a QDL v6 log that is held in memory, fed in chunks or read from a file.
 * The whole-buffer builder scans the bytes twice. A silent first pass counts records per tag byte
 * and can hand records of dropped groups to a callback. A logging second pass then adds every
 * record to a QdlDataBuilder sized from those counts. The stream loader passes each record its
 * reader completes straight to its builder. Loading a file reads it fully before building, and
 * progress is split evenly between the two stages.
 */
#include "formats/qdl_load.hpp"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include <fmt/format.h>

#include "formats/qdl_tags.hpp"

namespace mv::formats {

mv::data::Type_Data qdl_build_data(ByteSpan filedata, const ProgressFn& callback_progress) {
  // An empty on_dropped leaves the dropped table all false, so the first pass only counts.
  return qdl_build_data(filedata, callback_progress, {});
}

mv::data::Type_Data qdl_build_data(ByteSpan filedata, const ProgressFn& callback_progress,
                                   const QdlRecordFn& on_dropped) {
  // Counting pass: records per tag, to size every column once.
  QdlTagCounts counts{};
  // Indexed by the raw tag byte, so all 256 values have a slot. It is filled only when a callback
  // exists, because the group lookup is not needed otherwise.
  std::array<bool, 256> dropped{};
  if (on_dropped)
    for (int t = 0; t < 256; ++t) dropped[t] = qdl_dropped_group(LOOKUP_TAG_TO_GROUPNAME(static_cast<char>(t)));
  // The counting pass reports no progress. Progress comes only from the second pass, which does
  // the real work.
  qdl_scan<false>(filedata, {}, [&](const QdlExtract& r) {
    const std::uint8_t tag = r.record[MASK_INDEX_V6_TAG];
    ++counts[tag];
    if (dropped[tag]) on_dropped(r);
  });

  // Columns are sized from the first pass's counts, so adding records during the second pass does
  // not regrow them.
  QdlDataBuilder builder(counts);
  qdl_scan<true>(filedata, callback_progress, [&](const QdlExtract& r) { builder.add(r.record); });
  return builder.finish();
}

void QdlStreamLoader::feed(ByteSpan chunk) {
  // The reader may call back several times per chunk or not at all, when the chunk only extends a
  // record that is still incomplete.
  reader_.feed(chunk, [this](const QdlExtract& r) { builder_.add(r.record); });
}

mv::data::Type_Data QdlStreamLoader::finish() {
  // The reader decides on the bytes it still holds, such as a record cut off at the end, before
  // the builder closes the data set.
  reader_.finish([this](const QdlExtract& r) { builder_.add(r.record); });
  return builder_.finish();
}

std::vector<std::uint8_t> qdl_read_file(const std::filesystem::path& path, const ProgressFn& callback_progress) {
  // The deleter closes the file on every exit path, including each throw below.
  std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "rb"), &std::fclose);
  if (!f) throw QdlFileError(fmt::format("cannot open {}: {}", path.string(), std::strerror(errno)));
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw QdlFileError(fmt::format("cannot read {}: {}", path.string(), ec.message()));
  std::vector<std::uint8_t> buf(static_cast<std::size_t>(size));
  // 16 << 20 is 16,777,216 bytes. A 40 MiB file takes three reads and reports about 0.4, 0.8 and
  // 1.0.
  constexpr std::size_t kChunk = std::size_t{16} << 20;
  std::size_t done = 0;
  while (done < buf.size()) {
    const std::size_t want = std::min(kChunk, buf.size() - done);
    const std::size_t got = std::fread(buf.data() + done, 1, want, f.get());
    done += got;
    // A short read is either a stream error, which throws, or end-of-file before the stated size.
    // In that case the buffer keeps only the bytes actually read.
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
    // The lambdas capture by reference. This holds because they are used only during this call.
    // Reading maps onto 0..0.5 and building onto 0.5..1.
    read_progress = [&](double f) { callback_progress(0.5 * f); };
    convert_progress = [&](double f) { callback_progress(0.5 + 0.5 * f); };
  }
  std::vector<std::uint8_t> buf = qdl_read_file(path, read_progress);
  mv::data::Type_Data data = qdl_build_data(buf, convert_progress);
  // The builder reports progress only every 1000 records, so the final value is sent explicitly.
  if (callback_progress) callback_progress(1.0);
  return data;
}

}  // namespace mv::formats
