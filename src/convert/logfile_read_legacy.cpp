/*
 * Reads a legacy-format raw log into a LogfileRaw. read_logfile_legacy loads the whole file and
 * passes it to fm::process_data, which hands each parsed line to one LegacyCollector. When the
 * parser reports a split, the numbered follow-on files are read in turn into the same collector.
 * The collector sends CAN lines to a frame list and gives every other tag one group builder,
 * created when the tag first appears. finish turns every builder that has samples into a named
 * group of the data set. A file that is itself a continuation is skipped and yields nothing.
 */
#include "convert/logfile_read_legacy.hpp"

#include <array>
#include <cctype>
#include <charconv>
#include <fstream>
#include <stdexcept>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "formats/qdl_columns.hpp"
#include "formats/qdl_tags.hpp"
#include "formats/qdl_types.hpp"
#include "formats/qdl_v1_5_read.hpp"

namespace mv::convert {

namespace fm = mv::formats;

namespace {

std::vector<std::uint8_t> read_all(const std::filesystem::path& path) {
  std::ifstream f(path, std::ios::binary);
  // Open and read errors throw, and read_logfile_legacy does not catch them.
  if (!f) throw std::runtime_error(fmt::format("cannot open {}", path.string()));
  std::vector<std::uint8_t> buf((std::istreambuf_iterator<char>(f)), {});
  if (f.bad()) throw std::runtime_error(fmt::format("cannot read {}", path.string()));
  return buf;
}

// Per-tag group builders in order of first occurrence; CAN frames collected aside.
class LegacyCollector {
 public:
  // plan_ entries: -2 means the tag has not been seen yet, -1 means it has no group and its lines
  // are dropped, and 0 or more is an index into builders_.
  explicit LegacyCollector(int version) : version_(version) { plan_.fill(-2); }

  void add(const fm::LegacyLine& l) {
    if (l.tag == fm::TAG_CAN_MSG) {
      // Cell 0 becomes the identifier and cell 1 the length. The payload stays empty, so
      // can_decode_frames skips these frames and they appear only as "_can.qel" lines.
      frames_.push_back({l.time, static_cast<std::uint32_t>(l.cells[0].i), l.cells[1].i, {}});
      return;
    }
    // Casting to unsigned char maps every tag value, including negative chars, into 0..255, inside
    // the 256-entry table.
    std::int32_t& p = plan_[static_cast<unsigned char>(l.tag)];
    if (p == -2) p = start_group(l.tag);
    if (p < 0) return;
    std::span<const fm::QdlCell> values{l.cells.data(), static_cast<std::size_t>(l.n)};
    const int m = fm::legacy_post_process_sample(l.tag, version_, values, processed_);
    // A count of zero or more means post-processing filled processed_, and those values replace
    // the raw cells. A negative result keeps the raw cells.
    if (m >= 0) values = {processed_.data(), static_cast<std::size_t>(m)};
    builders_[static_cast<std::size_t>(p)].add(l.time, values);
  }

  LogfileRaw finish() {
    LogfileRaw raw;
    for (auto& b : builders_) {
      // A builder that got no samples adds no group, so no empty groups appear.
      if (b.size() == 0) continue;
      const auto names = fm::LOOKUP_TRACES_OF_GROUP(b.name());
      auto traces = b.finish();
      data::Type_Group& g = raw.data[b.name()];
      for (std::size_t k = 0; k < traces.size(); ++k) g.set(names[k], std::move(traces[k]));
    }
    raw.can = std::move(frames_);
    return raw;
  }

 private:
  std::int32_t start_group(char tag) {
    const auto group = fm::LOOKUP_TAG_TO_GROUPNAME(tag);
    const auto traces = fm::LOOKUP_TRACES_OF_GROUP(group);
    // An unknown tag, or a group without traces, is marked -1 once, so later lines of that tag
    // skip both lookups.
    if (group.empty() || traces.empty()) return -1;
    builders_.emplace_back(std::string(group), traces.size() - 1, 0);
    return static_cast<std::int32_t>(builders_.size() - 1);
  }

  int version_;
  std::array<std::int32_t, 256> plan_{};
  std::vector<fm::QdlGroupBuilder> builders_;
  std::vector<CanFrame> frames_;
  fm::QdlCells processed_{};
};

}  // namespace

// The number at the end of the stem is increased, keeping its width as a minimum: "LOG05.qdl"
// gives "LOG06.qdl" and "LOG9.qdl" gives "LOG10.qdl". There is no next file when the stem has no
// final digits, when the number is 99 or more, or when the next name is not an existing regular
// file.
std::optional<std::filesystem::path> continuation_file(const std::filesystem::path& path) {
  const std::string stem = path.stem().string();
  std::size_t d = stem.size();
  while (d > 0 && std::isdigit(static_cast<unsigned char>(stem[d - 1]))) --d;
  if (d == stem.size()) return std::nullopt;
  unsigned num = 0;
  const auto [p, ec] = std::from_chars(stem.data() + d, stem.data() + stem.size(), num);
  if (ec != std::errc() || num >= 99) return std::nullopt;
  const std::string next =
      fmt::format("{}{:0{}}{}", stem.substr(0, d), num + 1, stem.size() - d, path.extension().string());
  std::filesystem::path cont = path.parent_path() / next;
  std::error_code e;
  if (!std::filesystem::is_regular_file(cont, e)) return std::nullopt;
  return cont;
}

std::optional<LogfileRaw> read_logfile_legacy(const std::filesystem::path& path, int version,
                                              const fm::ProgressFn& callback_progress) {
  LegacyCollector collector(version);
  const fm::LegacySink sink = [&](const fm::LegacyLine& l) { collector.add(l); };
  std::vector<std::uint8_t> content = read_all(path);
  // Only the first file gets the progress callback; files appended later are read without it.
  int r = fm::process_data(content, version, true, sink, callback_progress);
  if (r == fm::LEGACY_READ_CONTINUATION) {
    console_line(fmt::format("Logfile {} is continuation logfile. is skipped", path.filename().string()));
    return std::nullopt;
  }
  // A split log goes on in the next file; its own continuation marker is expected there.
  std::filesystem::path current = path;
  // Appending stops when the parser no longer reports a split, when no next file exists, or after
  // 99 files. Whatever was collected up to then is returned.
  for (int guard = 0; r == fm::LEGACY_READ_SPLIT && guard < 99; ++guard) {
    const auto next = continuation_file(current);
    if (!next) break;
    console_line(fmt::format("appending Logfile {}", next->filename().string()));
    content = read_all(*next);
    r = fm::process_data(content, version, false, sink, {});
    current = *next;
  }
  return collector.finish();
}

}  // namespace mv::convert
