/*
 * Reads GPX track points from a string or a file, and writes points back as a GPX 1.1 document.
 * Reading caps the size, parses a private copy in place with pugixml, and checks the root and the
 * nesting depth. It then walks gpx/trk/trkseg/trkpt by local name and hands each point to
 * PointReader, which throws GpxError with the point's number and line. Writing emits one track
 * with one segment, formatting coordinates with integer arithmetic and times through a TimeWriter
 * that reuses the previous point's date. gpx_parse_time and gpx_format_time convert ISO 8601 text
 * to and from UTC milliseconds since the Unix epoch.
 */
#include "formats/gpx_xml.hpp"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <chrono>
#include <cmath>
#include <fstream>
#include <iterator>
#include <system_error>

#include <fmt/format.h>
#include <pugixml.hpp>

#include "core/file_io.hpp"

namespace mv::formats {

namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

// Only space, tab, CR and LF are stripped; an empty or all-blank input gives an empty view.
std::string_view trim(std::string_view s) {
  constexpr std::string_view ws = " \t\r\n";
  const auto b = s.find_first_not_of(ws);
  if (b == std::string_view::npos) return {};
  return s.substr(b, s.find_last_not_of(ws) - b + 1);
}

// A value from the file quoted in an error message: cut to a readable length, control and
// non-ASCII bytes shown as '?' (the message reaches consoles and log files).
std::string quoted(std::string_view s) {
  constexpr std::size_t kMax = 40;
  std::string out = "'";
  // Bytes above 0x7E fail this test whether char is signed or not, so a multibyte UTF-8 character
  // prints as several '?'.
  for (const char c : s.substr(0, kMax)) out += c >= 0x20 && c < 0x7f ? c : '?';
  return out + (s.size() > kMax ? "...'" : "'");
}

// A decimal number as XML Schema writes it (optional sign, digits, fraction, exponent);
// nullopt for anything else, infinities and NaN included.
std::optional<double> parse_number(std::string_view text) {
  std::string_view s = trim(text);
  // '+' is removed here because from_chars refuses it, and '-' is allowed only without a '+', so
  // '+-5' fails. The first-character test refuses 'inf' and 'nan'; e.g. '+.5' gives 0.5.
  const bool plus = !s.empty() && s.front() == '+';
  if (plus) s.remove_prefix(1);
  if (s.empty() ||
      !(std::isdigit(static_cast<unsigned char>(s.front())) || s.front() == '.' || (!plus && s.front() == '-')))
    return std::nullopt;
  double v = 0.0;
  const auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // Trailing characters, overflow such as '1e400' (result_out_of_range), and '-inf' or '-nan',
  // which pass the first-character test, all give nullopt.
  if (ec != std::errc() || p != s.data() + s.size() || !std::isfinite(v)) return std::nullopt;
  return v;
}

// Exactly n decimal digits at s[pos], advancing pos.
bool read_digits(std::string_view s, std::size_t& pos, int n, int& out) {
  // On failure neither pos nor out changes, so a chain of calls can stop at the first false.
  if (pos + static_cast<std::size_t>(n) > s.size()) return false;
  int v = 0;
  for (int i = 0; i < n; ++i) {
    const char c = s[pos + static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  pos += static_cast<std::size_t>(n);
  out = v;
  return true;
}

bool read_char(std::string_view s, std::size_t& pos, std::string_view allowed) {
  if (pos >= s.size() || allowed.find(s[pos]) == std::string_view::npos) return false;
  ++pos;
  return true;
}

// Day count since the Unix epoch from chrono's civil calendar; gpx_parse_time checks ok() before
// calling it.
std::int64_t days_from_civil(int y, unsigned m, unsigned d) {
  using namespace std::chrono;
  return sys_days{year{y} / month{m} / day{d}}.time_since_epoch().count();
}

std::string_view local_name(const pugi::xml_node& n) {
  const std::string_view name = n.name();
  // A prefix such as 'gpx:trkpt' is cut to 'trkpt'; the namespace URI is never checked, so any
  // prefix or none is accepted.
  const auto colon = name.rfind(':');
  return colon == std::string_view::npos ? name : name.substr(colon + 1);
}

// The line of a byte offset of the parsed buffer (1-based); 0 when unknown.
std::size_t line_of(std::string_view buf, std::ptrdiff_t offset) {
  // Counts the newlines before the offset. A negative offset, which offset_debug returns when it
  // has none, gives 0.
  if (offset < 0 || static_cast<std::size_t>(offset) > buf.size()) return 0;
  return 1 + static_cast<std::size_t>(std::count(buf.begin(), buf.begin() + offset, '\n'));
}

// Element nesting below the root, walked without recursion.
void check_depth(const pugi::xml_node& root, std::string_view buf) {
  // The root is depth 1 and its children depth 2, so an <ele> inside trk/trkseg/trkpt is at depth
  // 5. The loop descends by first_child, moves by next_sibling and climbs by parent, so no call
  // stack grows with the input. Only element nodes past GPX_MAX_DEPTH throw.
  int depth = 1;
  pugi::xml_node cur = root.first_child();
  if (!cur) return;
  ++depth;
  while (cur) {
    if (depth > GPX_MAX_DEPTH && cur.type() == pugi::node_element)
      throw GpxError(fmt::format("GPX: elements nested deeper than {} levels (line {})", GPX_MAX_DEPTH,
                                 line_of(buf, cur.offset_debug())));
    if (pugi::xml_node child = cur.first_child()) {
      cur = child;
      ++depth;
      continue;
    }
    // Climbing stops at the root, so the walk never leaves the root's subtree.
    while (cur && !cur.next_sibling()) {
      cur = cur.parent();
      --depth;
      if (cur == root) return;
    }
    if (cur) cur = cur.next_sibling();
  }
}

class PointReader {
 public:
  explicit PointReader(std::string_view buf) : buf_(buf) {}

  // index_ and node_ are set first because fail() reports them. A repeated <ele> or <time> child
  // overrides the earlier one, other children are ignored, and a point without a time is refused.
  GpxPoint read(const pugi::xml_node& pt, std::size_t index) {
    index_ = index;
    node_ = pt;
    GpxPoint p;
    p.lat = coordinate("lat", 90.0);
    p.lon = coordinate("lon", 180.0);
    for (const pugi::xml_node& c : pt.children()) {
      if (c.type() != pugi::node_element) continue;
      const std::string_view name = local_name(c);
      if (name == "ele") {
        const std::string_view text = c.child_value();
        const auto v = parse_number(text);
        if (!v) fail(fmt::format("has an elevation {} that is not a number", quoted(text)));
        // fail() never returns, so *v is read only when v holds a value.
        p.ele = *v;
      } else if (name == "time") {
        const std::string_view text = c.child_value();
        p.time_ms = gpx_parse_time(text);
        if (!p.time_ms) fail(fmt::format("has a time {} that is not an ISO 8601 date and time", quoted(text)));
      }
    }
    if (!p.time_ms) fail("has no time");
    return p;
  }

 private:
  // The limit is inclusive: a latitude of exactly 90 passes and 90.0001 fails, as do a missing
  // attribute and any text that parse_number refuses.
  double coordinate(const char* attr, double limit) {
    const pugi::xml_attribute a = node_.attribute(attr);
    if (!a) fail(fmt::format("has no attribute \"{}\"", attr));
    const std::string_view text = a.value();
    const auto v = parse_number(text);
    if (!v || std::abs(*v) > limit) fail(fmt::format("has an invalid \"{}\" {}", attr, quoted(text)));
    return *v;
  }

  [[noreturn]] void fail(const std::string& what) const {
    // index_ + 1 numbers points from 1, counted over all tracks and segments of the document.
    throw GpxError(
        fmt::format("GPX: track point {} (line {}) {}", index_ + 1, line_of(buf_, node_.offset_debug()), what));
  }

  std::string_view buf_;
  pugi::xml_node node_;
  std::size_t index_ = 0;
};

// Parses the buffer in place (it is changed) and collects the track points.
std::vector<GpxPoint> read_buffer(std::string& buf) {
  // gpx_read checks the same limit before copying; this check also covers gpx_read_file.
  if (buf.size() > GPX_MAX_BYTES)
    throw GpxError(fmt::format("GPX: document of {} bytes exceeds the limit of {} bytes", buf.size(), GPX_MAX_BYTES));
  const std::string_view view(buf);
  pugi::xml_document doc;
  // Default parsing: character and predefined entity references only; a DOCTYPE is skipped
  // unread, so no DTD, internal entity or external resource is ever processed.
  const pugi::xml_parse_result res =
      doc.load_buffer_inplace(buf.data(), buf.size(), pugi::parse_default, pugi::encoding_auto);
  if (!res)
    throw GpxError(
        fmt::format("GPX: not well-formed XML at line {}: {}", line_of(view, res.offset), res.description()));
  const pugi::xml_node root = doc.document_element();
  if (!root) throw GpxError("GPX: the document has no root element");
  if (local_name(root) != "gpx") throw GpxError(fmt::format("GPX: the root element is <{}>, not <gpx>", root.name()));
  check_depth(root, view);

  std::vector<GpxPoint> points;
  PointReader reader(view);
  // Points of every track and segment are joined in document order; other elements at each level
  // are ignored.
  for (const pugi::xml_node& trk : root.children()) {
    if (trk.type() != pugi::node_element || local_name(trk) != "trk") continue;
    for (const pugi::xml_node& seg : trk.children()) {
      if (seg.type() != pugi::node_element || local_name(seg) != "trkseg") continue;
      for (const pugi::xml_node& pt : seg.children()) {
        if (pt.type() != pugi::node_element || local_name(pt) != "trkpt") continue;
        points.push_back(reader.read(pt, points.size()));
      }
    }
  }
  return points;
}

// Zero-pads to min_digits without cutting longer numbers: 7 with 3 gives '007', 1234 with 3 gives
// '1234'. 24 bytes hold any uint64, which has at most 20 digits.
void append_uint(std::string& out, std::uint64_t v, int min_digits = 1) {
  char buf[24];
  const auto r = std::to_chars(buf, buf + sizeof(buf), v);
  for (auto len = static_cast<int>(r.ptr - buf); len < min_digits; ++len) out += '0';
  out.append(buf, r.ptr);
}

// v with the given number of decimals (at most 9), rounded to nearest. Plain integer arithmetic
// for the magnitudes of coordinates and elevations; anything larger goes through fmt.
void append_fixed(std::string& out, double v, int decimals) {
  // decimals indexes kPow10, so it must lie in 0..9.
  static constexpr std::uint64_t kPow10[] = {1, 10, 100, 1000, 10000, 100000, 1000000, 10000000, 100000000, 1000000000};
  const double a = std::abs(v);
  // Also catches NaN and infinities, since every comparison with NaN is false. Below 1e9 the
  // product with 10^9 stays under 1e18, within llround's range.
  if (!(a < 1e9)) {
    fmt::format_to(std::back_inserter(out), "{:.{}f}", v, decimals);
    return;
  }
  const std::uint64_t scale = kPow10[decimals];
  // Rounding the magnitude keeps rounding symmetric: -12.3456789 with 3 decimals gives q 12346 and
  // '-12.346'.
  const auto q = static_cast<std::uint64_t>(std::llround(a * static_cast<double>(scale)));
  // A value that rounds to zero loses its sign: -0.0001 with 3 decimals prints '0.000'.
  if (v < 0 && q != 0) out += '-';
  append_uint(out, q / scale);
  if (decimals > 0) {
    out += '.';
    append_uint(out, q % scale, decimals);
  }
}

// Appends a time as gpx_format_time writes it; the date part of the last day is kept.
class TimeWriter {
 public:
  void append(std::string& out, std::int64_t utc_ms) {
    // Division truncates toward zero, so a negative remainder moves into the previous day: -1 ms
    // gives day -1 with 86399999 ms, written as 23:59:59.999.
    std::int64_t days = utc_ms / kMsPerDay, rem = utc_ms % kMsPerDay;
    if (rem < 0) {
      rem += kMsPerDay;
      --days;
    }
    // date_.empty() forces the first computation, since days_ starts at 0 and would otherwise
    // match day 0 while no text is cached.
    if (days != days_ || date_.empty()) {
      using namespace std::chrono;
      const year_month_day ymd{sys_days{std::chrono::days{days}}};
      const int y = static_cast<int>(ymd.year());
      // The year must fit the four-digit field; a time outside that range throws rather than
      // writing a malformed date.
      if (y < 0 || y > 9999) throw GpxError(fmt::format("GPX: time {} ms is outside the years 0 to 9999", utc_ms));
      date_ =
          fmt::format("{:04}-{:02}-{:02}T", y, static_cast<unsigned>(ymd.month()), static_cast<unsigned>(ymd.day()));
      days_ = days;
    }
    const auto s = static_cast<std::uint64_t>(rem / 1000), ms = static_cast<std::uint64_t>(rem % 1000);
    out += date_;
    append_uint(out, s / 3600, 2);
    out += ':';
    append_uint(out, s / 60 % 60, 2);
    out += ':';
    append_uint(out, s % 60, 2);
    // 250 ms adds '.250', and 0 ms adds no fraction at all.
    if (ms != 0) {
      out += '.';
      append_uint(out, ms, 3);
    }
    out += 'Z';
  }

 private:
  std::int64_t days_ = 0;
  std::string date_;
};

void append_point(std::string& out, TimeWriter& times, const GpxPoint& p, std::size_t index) {
  // One invalid position throws and stops the whole document. Elevation is written only when
  // finite, and time only when present.
  if (!std::isfinite(p.lat) || !std::isfinite(p.lon) || std::abs(p.lat) > 90.0 || std::abs(p.lon) > 180.0)
    throw GpxError(fmt::format("GPX: point {} has no valid position ({}, {})", index + 1, p.lat, p.lon));
  out += "      <trkpt lat=\"";
  append_fixed(out, p.lat, 9);
  out += "\" lon=\"";
  append_fixed(out, p.lon, 9);
  out += "\">\n";
  if (std::isfinite(p.ele)) {
    out += "        <ele>";
    append_fixed(out, p.ele, 3);
    out += "</ele>\n";
  }
  if (p.time_ms) {
    out += "        <time>";
    times.append(out, *p.time_ms);
    out += "</time>\n";
  }
  out += "      </trkpt>\n";
}

}  // namespace

std::string gpx_format_time(std::int64_t utc_ms) {
  std::string out;
  TimeWriter().append(out, utc_ms);
  return out;
}

// Accepts YYYY-MM-DD, then T, t or a space, then hh:mm:ss, an optional fraction after '.' or ',',
// and an optional zone of Z, z, ±hh, ±hhmm or ±hh:mm. Anything else, trailing text included, gives
// nullopt.
std::optional<std::int64_t> gpx_parse_time(std::string_view text) {
  const std::string_view s = trim(text);
  std::size_t pos = 0;
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, sec = 0;
  if (!read_digits(s, pos, 4, y) || !read_char(s, pos, "-") || !read_digits(s, pos, 2, mo) || !read_char(s, pos, "-") ||
      !read_digits(s, pos, 2, d) || !read_char(s, pos, "Tt ") || !read_digits(s, pos, 2, h) ||
      !read_char(s, pos, ":") || !read_digits(s, pos, 2, mi) || !read_char(s, pos, ":") || !read_digits(s, pos, 2, sec))
    return std::nullopt;
  // Fraction of a second, rounded to the millisecond by its fourth digit.
  std::int64_t frac_ms = 0;
  if (pos < s.size() && (s[pos] == '.' || s[pos] == ',')) {
    ++pos;
    int n = 0, round_digit = 0;
    // Three digits are kept and the fourth rounds: '.1234' gives 123, '.1235' gives 124, '.5' is
    // scaled to 500. '.9995' gives 1000, which the final sum carries into the next second.
    while (pos < s.size() && s[pos] >= '0' && s[pos] <= '9') {
      if (n < 3) frac_ms = frac_ms * 10 + (s[pos] - '0');
      if (n == 3) round_digit = s[pos] - '0';
      ++n;
      ++pos;
    }
    if (n == 0) return std::nullopt;
    for (int k = n; k < 3; ++k) frac_ms *= 10;
    if (round_digit >= 5) ++frac_ms;
  }
  std::int64_t offset_s = 0;
  if (pos < s.size()) {
    if (s[pos] == 'Z' || s[pos] == 'z') {
      ++pos;
    } else if (s[pos] == '+' || s[pos] == '-') {
      const int sign = s[pos] == '-' ? -1 : 1;
      ++pos;
      int oh = 0, om = 0;
      if (!read_digits(s, pos, 2, oh)) return std::nullopt;
      // After the offset hours, any further text must be the minutes, with or without a ':'; '+02'
      // alone is complete.
      if (pos < s.size()) {
        read_char(s, pos, ":");
        if (!read_digits(s, pos, 2, om)) return std::nullopt;
      }
      if (oh > 23 || om > 59) return std::nullopt;
      // The offset is subtracted below, so '+02:00' (7200 s) turns local time into a UTC time two
      // hours earlier.
      offset_s = sign * (oh * std::int64_t{3600} + om * std::int64_t{60});
    }
  }
  if (pos != s.size()) return std::nullopt;
  using namespace std::chrono;
  const year_month_day ymd{year{y}, month{static_cast<unsigned>(mo)}, day{static_cast<unsigned>(d)}};
  // ok() refuses impossible dates such as day 31 of a 30-day month. Second 60 adds a full 60 s,
  // landing on second 0 of the next minute.
  if (!ymd.ok() || h > 23 || mi > 59 || sec > 60) return std::nullopt;  // 60: a leap second
  const std::int64_t day_s = h * 3600 + mi * 60 + sec;
  // Milliseconds since the Unix epoch in UTC, negative for times before it.
  return (days_from_civil(y, static_cast<unsigned>(mo), static_cast<unsigned>(d)) * 86400 + day_s - offset_s) * 1000 +
         frac_ms;
}

std::string gpx_write_string(std::span<const GpxPoint> points) {
  std::string out;
  // A point takes up to about 140 bytes with a short elevation; one reservation holds the file.
  out.reserve(400 + points.size() * 150);
  out +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      "<gpx version=\"1.1\" creator=\"Morvane LogData\" xmlns=\"http://www.topografix.com/GPX/1/1\" "
      "xmlns:xsi=\"http://www.w3.org/2001/XMLSchema-instance\" "
      "xsi:schemaLocation=\"http://www.topografix.com/GPX/1/1 http://www.topografix.com/GPX/1/1/gpx.xsd\">\n"
      "  <trk>\n"
      "    <trkseg>\n";
  // One writer for the whole document, so consecutive points of the same day reuse the cached date
  // text.
  TimeWriter times;
  for (std::size_t i = 0; i < points.size(); ++i) append_point(out, times, points[i], i);
  out += "    </trkseg>\n  </trk>\n</gpx>\n";
  return out;
}

std::string gpx_write_file(const std::filesystem::path& path, std::span<const GpxPoint> points) {
  std::string doc = gpx_write_string(points);
  // Returns the same text it passed to write_file_atomic.
  mv::write_file_atomic(path, doc);
  return doc;
}

std::vector<GpxPoint> gpx_read(std::string_view document) {
  if (document.size() > GPX_MAX_BYTES)
    throw GpxError(
        fmt::format("GPX: document of {} bytes exceeds the limit of {} bytes", document.size(), GPX_MAX_BYTES));
  // read_buffer parses in place and changes the bytes, so it gets a private copy of the read-only
  // view.
  std::string buf(document);
  return read_buffer(buf);
}

std::vector<GpxPoint> gpx_read_file(const std::filesystem::path& path) {
  std::error_code ec;
  // With an error code the query does not throw, and any failure reads as not a regular file.
  if (!std::filesystem::is_regular_file(path, ec))
    throw GpxError(fmt::format("GPX: {} is not a readable file", path.string()));
  const auto size = std::filesystem::file_size(path, ec);
  if (ec) throw GpxError(fmt::format("GPX: cannot read {}: {}", path.string(), ec.message()));
  if (size > GPX_MAX_BYTES)
    throw GpxError(
        fmt::format("GPX: {} has {} bytes, more than the limit of {} bytes", path.string(), size, GPX_MAX_BYTES));
  std::ifstream f(path, std::ios::binary);
  if (!f) throw GpxError(fmt::format("GPX: cannot open {}", path.string()));
  // Reads at most the size found above; a file that grew meanwhile is cut at that size.
  std::string buf(static_cast<std::size_t>(size), '\0');
  f.read(buf.data(), static_cast<std::streamsize>(buf.size()));
  buf.resize(static_cast<std::size_t>(f.gcount()));  // a file that shrank meanwhile
  return read_buffer(buf);
}

}  // namespace mv::formats
