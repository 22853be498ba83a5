/*
 * Turns one line of the older logger formats into a LegacyLine. process_line splits a text line
 * "time:tag:value...#" on ':' and converts each value by the code string that legacy_text_layout
 * gives for its tag. process_line_bytes reads a fixed-length binary line at the offsets implied by
 * the version's LegacyBinTable entry. Both paths fill cells through set_int and set_real and end
 * in finish, which stores the tag and the time in seconds and sorts the line into a version
 * record, a log parameter or a sample. A rejected line comes back as a default LegacyLine of
 * Kind::None; the text path also logs why it was rejected.
 */
#include "formats/qdl_v1_5_line.hpp"

#include <charconv>
#include <cstring>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "formats/qdl_extract.hpp"
#include "formats/qdl_types.hpp"
#include "formats/qdl_v1_5_types.hpp"

namespace mv::formats {

namespace {

// True only when the whole non-empty field is a decimal integer: "12" passes, while "12a", "" and
// "+5" fail, because from_chars accepts no leading plus sign.
bool parse_int(std::string_view s, std::int64_t& v) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// The same whole-field rule applies to decimals in from_chars' general format, so "1.5" and "1e3"
// pass but a trailing space fails.
bool parse_real(std::string_view s, double& v) {
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  return ec == std::errc() && p == s.data() + s.size() && !s.empty();
}

// Text lines are Latin-1: show them byte for byte, with control characters escaped.
std::string shown(std::string_view s) {
  return qdl_render_record({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()});
}

void set_int(QdlCell& c, std::int64_t v) {
  c.kind = QdlCell::Kind::Int;
  c.i = v;
}
void set_real(QdlCell& c, double v) {
  c.kind = QdlCell::Kind::Real;
  c.d = v;
}

// A control or sample line from the tag and its converted values.
LegacyLine finish(char tag, double time, LegacyLine r) {
  r.tag = tag;
  r.time = time;
  // Both control records take their number from cell 0, so their layouts must put a whole number
  // there; for the log parameter that number is the character's byte value, cast back to char.
  if (tag == TAG_VERSION) {
    r.kind = LegacyLine::Kind::Version;
    r.version = static_cast<int>(r.cells[0].i);
  } else if (tag == TAG_LOGPARAM) {
    r.kind = LegacyLine::Kind::LogParam;
    r.param = static_cast<char>(r.cells[0].i);
  } else {
    r.kind = LegacyLine::Kind::Sample;
    if (tag == TAG_CAN_MSG) {  // identifier, length, no payload
      // Cell 2 becomes an empty Bytes cell and n is forced to 3 after the caller set it, so CAN
      // samples from the text and binary paths have the same shape.
      r.cells[2] = QdlCell{};
      r.cells[2].kind = QdlCell::Kind::Bytes;
      r.n = 3;
    }
  }
  return r;
}

// Reads a T from a pointer of any alignment, in host byte order; the caller must guarantee
// sizeof(T) readable bytes behind p.
template <typename T> T load(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

}  // namespace

LegacyLine process_line(std::string_view line, int version) {
  (void)version;  // the text layouts are the same in versions 1 and 2; factors come later
  // The '#' terminator is checked first; without it no other field is examined.
  if (line.empty() || line.back() != '#') {
    LogW(fmt::format("Error: Missing # in line: {}", shown(line)));
    return {};
  }
  // This only logs and parsing goes on, but a line under four characters can never hold a
  // timestamp, ':' and a one-character tag, so it always fails a later check as well.
  if (line.size() < 4) LogW(fmt::format("Error with line: '{}'\n", shown(line)));
  std::string_view rest = line.substr(0, line.size() - 1);
  // Holds at most eight fields: timestamp, tag and six values. The size check comes before the
  // store, so exactly eight fields pass and a ninth sets too_many.
  std::string_view fields[8];
  std::size_t nf = 0;
  bool too_many = false;
  while (true) {
    const std::size_t c = rest.find(':');
    if (nf == std::size(fields)) {
      too_many = true;
      break;
    }
    fields[nf++] = rest.substr(0, c);
    if (c == std::string_view::npos) break;
    rest.remove_prefix(c + 1);
  }
  if (fields[0].empty()) {
    LogW(fmt::format("Error with line [timestamp]: '{}'\n", shown(line)));
    return {};
  }
  // nf < 2 means the line had no ':' at all.
  if (nf < 2 || fields[1].size() != 1) {
    LogW(fmt::format("Error with line: {}", shown(line)));
    return {};
  }
  const char tag = fields[1][0];
  const std::string_view layout = legacy_text_layout(tag);
  if (layout.empty()) {
    LogW(fmt::format("Tag {} unknown", shown(fields[1])));
    return {};
  }
  std::int64_t t_ms = 0;
  LegacyLine r;
  // Example: "1234:A:1.0:2.0:3.0#" gives five fields; 'A' has layout "RRR", so 5 - 2 = 3 matches,
  // and t_ms = 1234 later becomes 1.234 s.
  bool ok = !too_many && nf - 2 == layout.size() && parse_int(fields[0], t_ms);
  for (std::size_t k = 0; ok && k < layout.size(); ++k) {
    const std::string_view f = fields[k + 2];
    switch (layout[k]) {
      case 'I':
        ok = parse_int(f, r.cells[k].i);
        r.cells[k].kind = QdlCell::Kind::Int;
        break;
      case 'R':
        ok = parse_real(f, r.cells[k].d);
        r.cells[k].kind = QdlCell::Kind::Real;
        break;
      default:
        // A 'C' field must be exactly one character, stored as its unsigned byte so that Latin-1
        // bytes above 127 stay positive.
        ok = f.size() == 1;
        set_int(r.cells[k], static_cast<unsigned char>(f.empty() ? 0 : f[0]));
        break;
    }
  }
  // This reads cells 0 and 1 as doubles, so it relies on the CAN tag's text layout being two 'R'
  // codes. "291.7" and "8" become 291 and 8; a negative value, an identifier of 2^32 or more, or a
  // length above 64 rejects the line.
  if (ok && tag == TAG_CAN_MSG) {  // identifier and length as whole numbers
    ok = r.cells[0].d >= 0 && r.cells[0].d < 4294967296.0 && r.cells[1].d >= 0 && r.cells[1].d <= 64;
    if (ok) {
      set_int(r.cells[0], static_cast<std::int64_t>(r.cells[0].d));
      set_int(r.cells[1], static_cast<std::int64_t>(r.cells[1].d));
    }
  }
  if (!ok) {
    LogW(fmt::format("Error with line: {}", shown(line)));
    return {};
  }
  // n is the layout length here; finish overrides it to 3 for CAN lines.
  r.n = static_cast<int>(layout.size());
  return finish(tag, static_cast<double>(t_ms) / 1000.0, r);
}

LegacyLine process_line_bytes(std::span<const std::uint8_t> line, int version) {
  const LegacyBinTable* table = LOOKUP_DATA_LEN_LOOKUP(version);
  // A version without a table, or fewer than the 7 header bytes (time, separator, tag, separator),
  // gives Kind::None without a log message; so does a tag whose entry has length 0.
  if (!table || line.size() < 7) return {};
  const char tag = static_cast<char>(line[5]);
  const LegacyBinLayout& lay = (*table)[line[5]];
  if (lay.len == 0) return {};
  // Only a span shorter than the tag's length is logged; a longer span is read up to len and the
  // rest is ignored.
  if (line.size() < lay.len) {
    LogW(fmt::format("Error with line: {}", qdl_render_record(line)));
    return {};
  }
  LegacyLine r;
  // Each code advances off by its size plus one byte, and the last step skips the '#'. For "ff"
  // (len 18) the floats sit at 7 and 12 and off ends at 17, the '\n'. Loads are bounded only by
  // lay.len, so every table len must cover all of its values.
  std::size_t off = 7;
  for (std::size_t k = 0; k < lay.values.size(); ++k) {
    QdlCell& c = r.cells[k];
    const std::uint8_t* p = line.data() + off;
    switch (lay.values[k]) {
      case 'i':
        set_int(c, load<std::int32_t>(p));
        off += 4;
        break;
      case 'u':
        set_int(c, load<std::uint32_t>(p));
        off += 4;
        break;
      case 'w':
        set_int(c, load<std::uint16_t>(p));
        off += 2;
        break;
      case 'h':
        set_int(c, load<std::int16_t>(p));
        off += 2;
        break;
      case 'f':
        set_real(c, load<float>(p));
        off += 4;
        break;
      default:  // 'b' and 'c'
        set_int(c, *p);
        off += 1;
        break;
    }
    ++off;  // separator
  }
  r.n = static_cast<int>(lay.values.size());
  if (tag == TAG_VERSION && r.cells[0].i >= '0') r.cells[0].i -= '0';  // an ASCII digit, or the number itself
  // The first four bytes are the time in milliseconds, in host byte order; 2500 gives 2.5 s.
  return finish(tag, load<std::uint32_t>(line.data()) / 1000.0, r);
}

}  // namespace mv::formats
