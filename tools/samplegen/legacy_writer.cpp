/*
 * Rewrites a QDL v6 log into an older format by scanning its records and re-emitting each one.
 * Versions 1 and 2 produce colon-separated text lines, versions 3 to 5 fixed-length binary records
 * laid out by the version's lookup table; axis channels are first turned back into raw units with
 * legacy_axis_factor. Records a version has no layout for, or whose value count differs, are
 * dropped without being counted, so the counts hold only what was written.
 */
#include "legacy_writer.hpp"

#include <cmath>
#include <cstring>

#include <fmt/format.h>

#include "formats/qdl_decode.hpp"
#include "formats/qdl_scan.hpp"
#include "formats/qdl_tags.hpp"
#include "formats/qdl_types.hpp"
#include "formats/qdl_v1_5_types.hpp"
#include "samplegen.hpp"

namespace mv::samplegen {

namespace fm = mv::formats;

// Version 2 scales every axis by 0.001; versions 1 and 4 use one factor per sensor tag; other
// versions store axes unscaled.
double legacy_axis_factor(char tag, int version) {
  if (version == 2) return 0.001;
  if (version != 1 && version != 4) return 1.0;
  return tag == 'A' ? 0.0039 : tag == 'G' ? 1.0 / 14.375 : 0.92;
}

namespace {

constexpr char kSep = ',';

bool is_axis(char tag) { return tag == 'A' || tag == 'G' || tag == 'M'; }

// Values of a v6 record as raw numbers of the older formats (axes divided by the factor).
std::vector<double> raw_values(char tag, int version, std::span<const fm::QdlCell> cells) {
  std::vector<double> v;
  for (const auto& c : cells) v.push_back(c.as_double());
  // E.g. in version 2 an accelerometer value of 0.5 becomes the raw number 500.
  if (is_axis(tag))
    for (double& x : v) x /= legacy_axis_factor(tag, version);
  return v;
}

void text_line(std::string& out, std::uint32_t ms, char tag, std::string_view layout, const std::vector<double>& v) {
  out += fmt::format("{}:{}", ms, tag);
  for (std::size_t k = 0; k < layout.size(); ++k) {
    // 'I' fields are rounded to integers, 'C' fields written as one character and all others in
    // fmt's default double form; the record ends with "#\n".
    if (layout[k] == 'I') out += fmt::format(":{}", static_cast<std::int64_t>(std::llround(v[k])));
    else if (layout[k] == 'C') out += fmt::format(":{}", static_cast<char>(v[k]));
    else out += fmt::format(":{}", v[k]);
  }
  out += "#\n";
}

template <typename T> void put(std::string& out, T v) {
  char b[sizeof(T)];
  std::memcpy(b, &v, sizeof v);
  out.append(b, sizeof b);
}

void binary_line(std::string& out, std::uint32_t ms, char tag, const fm::LegacyBinLayout& lay,
                 const std::vector<double>& v) {
  // Each record is padded with zero bytes up to lay.len - 2 bytes from its start, so with the
  // closing "#\n" every record of a tag is exactly lay.len long. Values are copied in host byte
  // order; only 'h' is clamped to its range.
  const std::size_t start = out.size();
  put(out, ms);
  out += kSep;
  out += tag;
  out += kSep;
  for (std::size_t k = 0; k < lay.values.size(); ++k) {
    if (k) out += kSep;
    const double x = v[k];
    switch (lay.values[k]) {
      case 'i': put(out, static_cast<std::int32_t>(std::llround(x))); break;
      case 'u': put(out, static_cast<std::uint32_t>(std::llround(x))); break;
      case 'w': put(out, static_cast<std::uint16_t>(std::llround(x))); break;
      case 'h': put(out, static_cast<std::int16_t>(std::clamp<long long>(std::llround(x), -32768, 32767))); break;
      case 'f': put(out, static_cast<float>(x)); break;
      default: put(out, static_cast<std::uint8_t>(std::llround(x))); break;
    }
  }
  out.append(start + lay.len - 2 - out.size(), '\0');  // unused value bytes (16-bit in a 32-bit field)
  out += "#\n";
}

}  // namespace

LegacyLog transcode_to_legacy(std::span<const std::uint8_t> v6, int version) {
  if (version < 1 || version > 5) throw SamplegenError(fmt::format("no writer for format version {}", version));
  const bool text = version <= 2;
  const fm::LegacyBinTable* table = fm::LOOKUP_DATA_LEN_LOOKUP(version);
  LegacyLog log;
  fm::QdlHead head;
  fm::QdlCells cells;
  fm::qdl_scan<false>(v6, {}, [&](const fm::QdlExtract& r) {
    const int n = fm::qdl_decode_cells(r.record, head, cells);
    const char tag = head.tag;
    if (tag == fm::TAG_VERSION) {
      // Text formats write the version number itself, binary ones its ASCII digit through the 'U'
      // layout; the version record is never counted.
      const std::vector<double> v{static_cast<double>(text ? version : '0' + version)};
      if (text) text_line(log.content, head.t_ms, tag, "I", v);
      else binary_line(log.content, head.t_ms, tag, (*table)['U'], v);
      return;
    }
    if (n <= 0 || !cells[0].is_number()) return;
    // Binary versions drop CAN frames altogether, and do not count them.
    if (tag == fm::TAG_CAN_MSG) {  // the text formats keep identifier and length only
      if (text) text_line(log.content, head.t_ms, tag, "II", {cells[0].as_double(), cells[1].as_double()});
      if (text) ++log.counts["CAN_MSGs"];
      return;
    }
    const std::vector<double> v = raw_values(tag, version, {cells.data(), static_cast<std::size_t>(n)});
    if (text) {
      const std::string_view layout = fm::legacy_text_layout(tag);
      if (layout.empty() || layout.size() != v.size()) return;
      text_line(log.content, head.t_ms, tag, layout, v);
    } else {
      const fm::LegacyBinLayout& lay = (*table)[static_cast<unsigned char>(tag)];
      if (lay.len == 0 || lay.values.size() != v.size()) return;
      binary_line(log.content, head.t_ms, tag, lay, v);
    }
    ++log.counts[std::string(fm::LOOKUP_TAG_TO_GROUPNAME(tag))];
  });
  return log;
}

}  // namespace mv::samplegen
