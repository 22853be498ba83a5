// Loading event logs: bytes -> lines -> entries -> one group per entry name.
#include "formats/qel_load.hpp"

#include <cstring>
#include <fstream>
#include <unordered_map>

#include <fmt/format.h>

#include "core/syslog.hpp"

namespace mv::formats {

namespace {

// Transparent hashing lets index_of.find take a std::string_view, so no std::string is built for
// each entry lookup; this works only together with std::equal_to<> as the map's key-equal, as
// declared at 177.
struct NameHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
};

// Python-style bytes text of a damaged line, for the report.
std::string bytes_repr(std::string_view s) {
  // Backslash and single quote get a leading backslash, printable ASCII 0x20..0x7E is copied, and
  // any other byte becomes lower-case \xNN; for example the bytes a, 0xC3, ' give b'a\xc3\''.
  std::string out = "b'";
  for (unsigned char c : s) {
    if (c == '\\' || c == '\'') out += fmt::format("\\{}", static_cast<char>(c));
    else if (c >= 0x20 && c < 0x7f) out += static_cast<char>(c);
    else out += fmt::format("\\x{:02x}", c);
  }
  return out + "'";
}

// One group under construction.
struct GroupBuild {
  // Full entry name; it becomes the group name in qel_build_data.
  std::string name;
  // time and values grow by one element each per occurrence, so they always have equal length and
  // pair up by index.
  std::vector<double> time;
  List values;
};

}  // namespace

// The returned view points into group_name, so the caller must keep that text alive; for example,
// the 30-character "cfg.vehicle_type_is_motorcycle" keeps its name, while a 31-character name gets
// "Value".
std::string_view qel_value_trace_name(std::string_view group_name) {
  // A group called "Time" would collide with its own time trace.
  if (group_name.size() > 30 || group_name == data::DEFAULT_TIME_TRACE) return "Value";
  return group_name;
}

// With fewer than two names the group comes back empty; names past the second are ignored.
data::Type_Group qel_create_group(const std::vector<std::pair<double, Value>>& samples,
                                  const std::vector<std::string>& trace_names) {
  data::Type_Group g;
  if (trace_names.size() < 2) return g;
  std::vector<double> time;
  List values;
  time.reserve(samples.size());
  values.reserve(samples.size());
  for (const auto& [t, v] : samples) {
    time.push_back(t);
    values.push_back(v);
  }
  data::Type_Trace tr{std::move(values)};
  tr.make_array();
  g.set(trace_names[0], data::Type_Trace{std::move(time)});
  g.set(trace_names[1], std::move(tr));
  return g;
}

void qel_for_each_line(std::span<const std::uint8_t> bytes,
                       const std::function<void(std::size_t, std::string_view)>& fn) {
  const char* p = reinterpret_cast<const char*>(bytes.data());
  const char* end = p + bytes.size();
  std::size_t index = 0;
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    // A chunk of bytes without any newline therefore yields no call at all.
    if (!nl) break;  // a last line without a newline is not read
    std::string_view line(p, static_cast<std::size_t>(nl - p));
    p = nl + 1;
    // Strips the carriage return of CRLF line ends, so "12: a\r\n" gives "12: a".
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    // The byte-order mark is checked on every line, not only the first.
    if (line.starts_with("\xEF\xBB\xBF")) line.remove_prefix(3);
    bool ascii = true;
    for (unsigned char c : line)
      if (c >= 0x80) {
        ascii = false;
        break;
      }
    if (!ascii) {
      console_line(fmt::format("load_file_lines_robust: error in line {}", index));
      console_line(fmt::format("line bytes: {}", bytes_repr(line)));
      // The line is still passed on, as empty, so indices keep counting up past damaged lines.
      line = {};
    }
    fn(index++, line);
  }
}

// Uses the same newline rule as qel_for_each_line, so the count equals the number of callback
// calls. When there are no full lines, nothing is visited and the progress division at 181 never
// runs.
std::size_t qel_count_lines(std::span<const std::uint8_t> bytes) {
  std::size_t n = 0;
  const char* p = reinterpret_cast<const char*>(bytes.data());
  const char* end = p + bytes.size();
  while (p < end) {
    const char* nl = static_cast<const char*>(std::memchr(p, '\n', static_cast<std::size_t>(end - p)));
    if (!nl) break;
    ++n;
    p = nl + 1;
  }
  return n;
}

data::Type_Data qel_build_data(std::span<const std::uint8_t> bytes, const QelProgressFn& callback_progress) {
  const std::size_t count = qel_count_lines(bytes);
  std::vector<GroupBuild> groups;
  std::unordered_map<std::string, std::size_t, NameHash, std::equal_to<>> index_of;
  QelEntries entries;  // reused across lines

  qel_for_each_line(bytes, [&](std::size_t i, std::string_view line) {
    // Progress is reported at indices 0, 1000, 2000 and so on; with 2500 lines this gives 0, 0.4
    // and 0.8, so the value 1.0 is never reported here.
    if (callback_progress && i % 1000 == 0) callback_progress(static_cast<double>(i) / static_cast<double>(count));
    const QelTimestamp ts = qel_dataline_extract_timestamp(line);
    // Lines without a valid stamp, including the emptied non-ASCII lines, add nothing.
    if (!ts.t) return;
    // clear keeps the buffer's capacity, so entries do not reallocate on every line.
    entries.clear();
    qel_extract_tag_value_into(ts.data, "", entries);
    for (auto& [name, value] : entries) {
      auto it = index_of.find(std::string_view(name));
      if (it == index_of.end()) {
        // The map stores the index into groups, so the groups keep the order in which names first
        // appeared.
        it = index_of.emplace(name, groups.size()).first;
        groups.push_back(GroupBuild{name, {}, {}});
      }
      GroupBuild& g = groups[it->second];
      // Every entry of one line gets that line's time.
      g.time.push_back(*ts.t);
      // Moving out is fine, because entries is cleared before the next line is parsed.
      g.values.push_back(std::move(value));
    }
  });

  data::Type_Data out;
  for (GroupBuild& g : groups) {
    data::Type_Group grp;
    data::Type_Trace values{std::move(g.values)};
    values.make_array();
    grp.set(data::DEFAULT_TIME_TRACE, data::Type_Trace{std::move(g.time)});
    grp.set(qel_value_trace_name(g.name), std::move(values));
    out.set(g.name, std::move(grp));
  }
  return out;
}

data::Type_Data load_qel(const std::filesystem::path& path, const QelProgressFn& callback_progress) {
  std::ifstream f(path, std::ios::binary);
  // A file that cannot be opened is logged as a warning and gives an empty data set.
  if (!f) {
    LogW(fmt::format("load_qel: could not open {}", path.string()));
    return {};
  }
  std::vector<std::uint8_t> bytes;
  std::error_code ec;
  const auto size = std::filesystem::file_size(path, ec);
  // The size only reserves memory; if file_size fails, reading goes on without the reservation.
  if (!ec) bytes.reserve(static_cast<std::size_t>(size));
  constexpr std::size_t kChunk = 1 << 20;
  std::vector<char> buf(kChunk);
  while (f) {
    f.read(buf.data(), kChunk);
    // The last read usually fills only part of the chunk and sets the fail state; gcount still
    // appends those bytes before the loop ends.
    bytes.insert(bytes.end(), buf.data(), buf.data() + f.gcount());
  }
  return qel_build_data(bytes, callback_progress);
}

}  // namespace mv::formats
