#include "formats/qdl_v1_5_read.hpp"

#include <algorithm>
#include <cctype>
#include <cstring>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "formats/qdl_postprocess.hpp"
#include "formats/qdl_types.hpp"
#include "formats/qdl_v1_5_types.hpp"

namespace mv::formats {

namespace {

// What a control record does to the loop: -2 continue, else the result to return.
int control(const LegacyLine& l, bool first_file) {
  if (l.kind == LegacyLine::Kind::Version) {
    if (first_file) console_line(fmt::format("Found Version {}", l.version));
    return -2;
  }
  if (l.param == TAG_VALUE_LOGFILEPARAM_SPLIT) return LEGACY_READ_SPLIT;
  if (l.param == TAG_VALUE_LOGFILEPARAM_CONTINUATION && first_file) return LEGACY_READ_CONTINUATION;
  Log(fmt::format("LogParam: {}", l.param));
  return -2;
}

int handle(const LegacyLine& l, bool first_file, const LegacySink& sink) {
  switch (l.kind) {
    case LegacyLine::Kind::None: return -2;
    case LegacyLine::Kind::Sample: sink(l); return -2;
    case LegacyLine::Kind::Version:
    case LegacyLine::Kind::LogParam: return control(l, first_file);
  }
  return -2;
}

int read_text(ByteSpan data, int version, bool first_file, const LegacySink& sink, const ProgressFn& progress) {
  const std::string_view text(reinterpret_cast<const char*>(data.data()), data.size());
  std::size_t pos = 0, count = 0;
  while (pos < text.size()) {
    const std::size_t hash = text.find('#', pos);
    if (hash == std::string_view::npos) break;
    std::string_view line = text.substr(pos, hash + 1 - pos);
    pos = hash + 1;
    if (pos < text.size() && text[pos] == '\r') ++pos;
    if (pos < text.size() && text[pos] == '\n') ++pos;
    // A line cut off by damage runs into the next one: keep only the part after the last
    // line break, so that the intact line behind the damage is still read.
    const std::size_t nl = line.find_last_of('\n');
    if (nl != std::string_view::npos) {
      std::string_view lost = line.substr(0, nl);
      if (!lost.empty() && lost.back() == '\r') lost.remove_suffix(1);
      if (!lost.empty()) process_line(lost, version);  // logs "Missing #"
      line.remove_prefix(nl + 1);
    }
    const int r = handle(process_line(line, version), first_file, sink);
    if (r != -2) return r;
    if (++count % 1000 == 0 && progress) progress(static_cast<double>(pos) / static_cast<double>(text.size()));
  }
  // The text after the last line end; a damaged file may have megabytes there, so the line
  // shows its first 1000 characters.
  std::string_view tail = text.substr(std::min(pos, text.size()));
  console_line(fmt::format("End of Logfile1{}{}", tail.substr(0, 1000), tail.size() > 1000 ? "..." : ""));
  return LEGACY_READ_END;
}

// The position after the next "#\n" at or after cursor, or npos.
std::size_t next_line_start(ByteSpan data, std::size_t cursor) {
  LogD(fmt::format("search for new line start - cursor={}", cursor));
  for (std::size_t i = cursor; i + 1 < data.size(); ++i)
    if (data[i] == '#' && data[i + 1] == '\n') {
      LogD(fmt::format("found line end - cursor={}", i + 2));
      return i + 2;
    }
  return std::string_view::npos;
}

int read_binary(ByteSpan data, int version, bool first_file, const LegacySink& sink, const ProgressFn& progress) {
  const LegacyBinTable& table = *LOOKUP_DATA_LEN_LOOKUP(version);
  std::size_t pos = 0, count = 0;
  while (data.size() - pos >= LEGACY_BIN_MIN_LINE) {
    const std::uint8_t tag = data[pos + 5];
    const std::size_t len = table[tag].len;
    if (len == 0) {
      console_line(fmt::format("Len of Tag {} not found", qdl_render_record(data.subspan(pos + 5, 1))));
      pos = next_line_start(data, pos);
      if (pos == std::string_view::npos) break;
      continue;
    }
    if (data.size() - pos < len) break;
    const ByteSpan line = data.subspan(pos, len);
    // A tag damaged into another known tag would misalign every following line: a line must
    // end with "#\n" where its tag says, else reading resynchronises at the next line end.
    if (line[len - 2] != '#' || line[len - 1] != '\n') {
      LogW(fmt::format("Error with line: {}", qdl_render_record(line)));
      pos = next_line_start(data, pos);
      if (pos == std::string_view::npos) break;
      continue;
    }
    pos += len;
    const int r = handle(process_line_bytes(line, version), first_file, sink);
    if (r != -2) return r;
    if (++count % 1000 == 0 && progress) progress(static_cast<double>(pos) / static_cast<double>(data.size()));
  }
  return LEGACY_READ_END;
}

}  // namespace

int process_data(ByteSpan content, int version, bool first_file, const LegacySink& sink, const ProgressFn& progress) {
  if (version == 1 || version == 2) return read_text(content, version, first_file, sink, progress);
  if (LOOKUP_DATA_LEN_LOOKUP(version)) return read_binary(content, version, first_file, sink, progress);
  return LEGACY_READ_END;
}

int legacy_version_from_head(ByteSpan head) {
  if (head.size() < 20) return -1;
  const ByteSpan first = head.first(std::min<std::size_t>(head.size(), 25));
  std::size_t end = std::string_view::npos;
  for (std::size_t i = 0; i + 1 < first.size(); ++i)
    if (first[i] == '#' && first[i + 1] == '\n') {
      end = i;
      break;
    }
  if (end != std::string_view::npos && end > 0 && !(end >= 3 && first[end - 3] == 'U')) {
    // The first line is not a version record: a text version record may still start the file
    // with a longer time stamp.
    const ByteSpan scan = head.first(std::min<std::size_t>(head.size(), 1000));
    const auto u = std::find(scan.begin(), scan.end(), std::uint8_t{'U'});
    const std::size_t upos = static_cast<std::size_t>(u - scan.begin());
    if (upos + 3 < scan.size() && scan[upos + 3] == '#') {
      const bool digits = upos >= 2 && std::all_of(scan.begin(), scan.begin() + static_cast<std::ptrdiff_t>(upos - 2),
                                                   [](std::uint8_t b) { return std::isdigit(b) != 0; });
      if (digits) return std::max(0, scan[upos + 2] - '0');
      LogE(fmt::format("version record not on the first line (byte {})", upos));
      return 0;
    }
  }
  std::size_t p = 4;
  for (std::size_t i = 5; i <= 11 && i < head.size(); ++i)
    if (head[i] == '#') {
      p = i;
      break;
    }
  // A digit below '0' would read as a negative version (and -1 as "too short"): 0 instead.
  if (head[p - 2] == 'U') return std::max(0, head[p - 1] - '0');
  const std::uint8_t b = head[p - 1];
  return b < 10 ? b : std::max(0, b - '0');
}

int legacy_post_process_sample(char tag, int version, std::span<const QdlCell> values, QdlCells& out) {
  double factor = 1.0;
  switch (tag) {
    case TAG_ACCEL: factor = version == 1 || version == 4 ? 0.0039 : version == 2 ? 0.001 : 1.0; break;
    case TAG_GYRO: factor = version == 1 || version == 4 ? 1.0 / 14.375 : version == 2 ? 0.001 : 1.0; break;
    case TAG_MAG: factor = version == 1 || version == 4 ? 0.92 : version == 2 ? 0.001 : 1.0; break;
    case TAG_DEBUG_W:
    case TAG_DEBUG_w: factor = version == 1 || version == 4 ? 1.0 : 0.01; break;
    default: return post_process_applies(tag) ? post_process_sample(tag, values, out) : -1;
  }
  if (factor == 1.0) return -1;
  for (std::size_t k = 0; k < values.size(); ++k) {
    if (!values[k].is_number()) return -1;
    out[k].kind = QdlCell::Kind::Real;
    out[k].d = values[k].as_double() * factor;
  }
  return static_cast<int>(values.size());
}

}  // namespace mv::formats
