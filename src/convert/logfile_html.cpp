/*
 * Builds the HTML views of a raw log's string and bytes samples and writes them beside the raw
 * file. Both views go through one render template. It visits the samples in stable time order,
 * prefixes each with its rounded milliseconds and the step from the previous sample padded to 20
 * characters, adds a channel label and a text that depend on the sample kind, and wraps each
 * sample in a <pre> coloured by its id modulo six. String texts lose one trailing line break, and
 * bytes print as text only when every byte is below 128.
 */
#include "convert/logfile_html.hpp"

#include <algorithm>
#include <cmath>
#include <numeric>

#include <fmt/format.h>

#include "convert/logfile_side_files.hpp"
#include "core/file_io.hpp"

namespace mv::convert {

namespace {

constexpr const char* kHead = "<html>\n<body>\n\n\t<style>\n\tpre {\n\t\tmargin: 2px 0px;\n\t}\n\t</style>\n\t";
constexpr const char* kTail = "</body></html>";
constexpr const char* kColours[] = {"black", "blue", "red", "orange", "pink", "green"};

// Rounds half up: 1.2345 s gives floor(1234.5 + 0.5) = 1235, and -0.0015 s gives floor(-1.5 + 0.5)
// = -1.
std::int64_t whole_ms(double t) { return static_cast<std::int64_t>(std::floor(t * 1000.0 + 0.5)); }

// Only the three characters that would start markup or an entity are replaced; everything else is
// copied as it is.
std::string escape_html(std::string_view s) {
  std::string r;
  r.reserve(s.size());
  for (char c : s) {
    switch (c) {
      case '&': r += "&amp;"; break;
      case '<': r += "&lt;"; break;
      case '>': r += "&gt;"; break;
      default: r += c;
    }
  }
  return r;
}

// Pads on the right and never truncates, so a longer label pushes the rest of the line to the
// right.
std::string pad(std::string s, std::size_t width) {
  if (s.size() < width) s.append(width - s.size(), ' ');
  return s;
}

// Sample indices in ascending time, equal times in their order.
template <typename S> std::vector<std::size_t> time_order(std::span<const S> samples) {
  std::vector<std::size_t> idx(samples.size());
  std::iota(idx.begin(), idx.end(), 0);
  // A stable sort keeps samples with equal times in their input order.
  std::stable_sort(idx.begin(), idx.end(), [&](std::size_t a, std::size_t b) { return samples[a].t < samples[b].t; });
  return idx;
}

template <typename S, typename Render> std::string render(std::span<const S> samples, Render&& render_sample) {
  std::string out = kHead;
  double prev = 0;
  bool first = true;
  for (std::size_t i : time_order(samples)) {
    const S& s = samples[i];
    // The first sample gets a step of 0. Times 1.0 and 1.25 give "[1000 (+0ms)]" and "[1250
    // (+250ms)]".
    const double dt = first ? 0.0 : s.t - prev;
    first = false;
    prev = s.t;
    const std::string time_prefix = pad(fmt::format("[{} (+{}ms)]", whole_ms(s.t), whole_ms(dt)), 20);
    const auto [prefix, text] = render_sample(s, time_prefix);
    // The double modulo folds negative ids into 0..5: id -1 gives -1 % 6 = -1, then (-1 + 6) % 6 =
    // 5, which is "green".
    const std::int64_t colour = ((s.id % 6) + 6) % 6;
    out +=
        fmt::format("<span style=\"color:{}\"><pre>{}{}\n</pre></span>\n", kColours[colour], prefix, escape_html(text));
  }
  out += kTail;
  return out;
}

std::string string_channel(std::int64_t id) {
  switch (id) {
    case 0: return "elog";
    case 1: return "mlog";
    case 2: return "dlog";
    // Ids other than 0, 1 and 2 show as their number padded to two characters.
    default: return pad(std::to_string(id), 2);
  }
}

std::string bytes_channel(std::int64_t id) {
  static constexpr const char* names[] = {nullptr, "AT.TX", "AT.RX", "gps.tx", "gps.rx", "rtcm3", "debug"};
  // Ids 1 to 6 are named, so the empty slot 0 is never read. Id 0 and all other ids show as "chn"
  // plus the number.
  return id >= 1 && id <= 6 ? names[id] : fmt::format("chn{}", id);
}

std::string string_text(std::string_view t) {
  // Only one trailing CRLF or LF is removed. An inner LF becomes a tab and a newline, and CR and
  // tab are shown as escapes.
  if (t.ends_with("\r\n")) t.remove_suffix(2);
  else if (t.ends_with('\n')) t.remove_suffix(1);
  std::string r;
  for (char c : t) {
    if (c == '\r') r += "\\r";
    else if (c == '\t') r += "\\t";
    else if (c == '\n') r += "\t\n";
    else r += c;
  }
  return r;
}

std::string bytes_text(const std::vector<std::uint8_t>& b, std::size_t prefix_len) {
  const bool ascii = std::all_of(b.begin(), b.end(), [](std::uint8_t c) { return c < 128; });
  std::string r;
  // A single byte of 128 or more turns the whole payload into spaced hex: {0x41, 0xFF} gives "41
  // FF".
  if (!ascii) {
    for (std::size_t i = 0; i < b.size(); ++i) r += fmt::format("{}{:02X}", i ? " " : "", b[i]);
    return r;
  }
  for (std::size_t i = 0; i < b.size(); ++i) {
    // A CRLF pair is shown as the literal text "\r\n" on the same line. A lone LF starts a new
    // line indented by prefix_len spaces, so the text continues under its first line.
    if (b[i] == '\r' && i + 1 < b.size() && b[i + 1] == '\n') {
      r += "\\r\\n";
      ++i;
    } else if (b[i] == '\n') {
      r += '\n';
      r.append(prefix_len, ' ');
    } else {
      r += static_cast<char>(b[i]);
    }
  }
  return r;
}

}  // namespace

std::string string_log_html(std::span<const TextLogSample> samples) {
  return render(samples, [](const TextLogSample& s, const std::string& tp) {
    return std::pair{tp + pad(string_channel(s.id), 5) + "> ", string_text(s.text)};
  });
}

std::string bytes_log_html(std::span<const BytesLogSample> samples) {
  return render(samples, [](const BytesLogSample& s, const std::string& tp) {
    const std::string prefix =
        tp + pad(bytes_channel(s.id), 6) + " len=" + pad(std::to_string(s.bytes.size()), 4) + "> ";
    // The prefix length is passed on so that continuation lines of the payload line up under the
    // text.
    return std::pair{prefix, bytes_text(s.bytes, prefix.size())};
  });
}

void write_string_log_view(const std::string& raw_path, std::span<const TextLogSample> samples) {
  // The view is written atomically, and write errors propagate to the caller.
  mv::write_file_atomic(logfile_string_view_path(raw_path), string_log_html(samples));
}

void write_bytes_log_view(const std::string& raw_path, std::span<const BytesLogSample> samples) {
  mv::write_file_atomic(logfile_bytes_view_path(raw_path), bytes_log_html(samples));
}

}  // namespace mv::convert
