// Reading event-log lines into entries and writing entries as lines.
#include "formats/qel_line.hpp"

#include <charconv>

#include <fmt/format.h>

#include "core/json.hpp"
#include "core/syslog.hpp"

namespace mv::formats {

namespace {

// Strips only spaces and tabs, not line breaks.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// An empty prefix leaves the key alone; otherwise prefix "gps" and key "lat" give "gps.lat".
std::string join_tag(std::string_view prefix, std::string_view key) {
  if (prefix.empty()) return std::string(key);
  std::string s;
  s.reserve(prefix.size() + 1 + key.size());
  s.append(prefix).push_back('.');
  s.append(key);
  return s;
}

// Members of a JSON value under tag; nested objects give dotted names.
void add_json_members(const Value& v, const std::string& tag, QelEntries& out) {
  // Recursion stops at the first value that is not a mapping; an empty mapping adds nothing, and a
  // leaf with an empty tag is dropped.
  if (v.is_dict()) {
    for (const auto& [k, child] : v.as_dict()) add_json_members(child, join_tag(tag, k), out);
    return;
  }
  if (!tag.empty()) out.emplace_back(tag, v);
}

// Only a JSON object is accepted. A parse error is written to the console and gives false, as a
// non-object does, with nothing added.
bool add_json(std::string_view text, const std::string& tag, QelEntries& out) {
  try {
    const Value v = json_parse(text);
    if (!v.is_dict()) return false;
    add_json_members(v, tag, out);
    return true;
  } catch (const std::exception& e) {
    console_line(e.what());
    return false;
  }
}

bool bracketed(std::string_view s, char open, char close) {
  return s.size() >= 2 && s.front() == open && s.back() == close;
}

Value read_list(std::string_view inner) {
  List list;
  if (trim(inner).empty()) return Value(std::move(list));
  // Any '|' makes '|' the only separator; otherwise items split on a comma followed by a space, so
  // "1, 2, 3" gives three values but "1,2" gives one.
  const bool pipes = inner.find('|') != std::string_view::npos;
  const std::string_view sep = pipes ? "|" : ", ";
  std::size_t begin = 0;
  while (true) {
    const std::size_t pos = inner.find(sep, begin);
    list.push_back(qel_extract_value(inner.substr(begin, pos == std::string_view::npos ? pos : pos - begin)));
    if (pos == std::string_view::npos) break;
    begin = pos + sep.size();
  }
  return Value(std::move(list));
}

bool quoted(std::string_view s) {
  return s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front();
}

}  // namespace

QelTimestamp qel_dataline_extract_timestamp(std::string_view line) {
  std::string_view stamp, data;
  std::size_t pos;
  // The bracketed form "[1500] x" is tried first, then "1500: x"; both give 1.5 s with data "x". A
  // stamp with anything but digits, or a line with neither separator, gives no time and the whole
  // line as data.
  if (!line.empty() && line.front() == '[' && (pos = line.find("] ", 1)) != std::string_view::npos) {
    stamp = line.substr(1, pos - 1);
    data = line.substr(pos + 2);
  } else if ((pos = line.find(": ")) != std::string_view::npos) {
    stamp = line.substr(0, pos);
    data = line.substr(pos + 2);
  } else {
    return {std::nullopt, line};
  }
  if (stamp.empty()) return {std::nullopt, line};
  for (char c : stamp)
    if (c < '0' || c > '9') return {std::nullopt, line};
  double ms = 0;
  std::from_chars(stamp.data(), stamp.data() + stamp.size(), ms);
  return {ms * 0.001, data};
}

void qel_extract_tag_value_into(std::string_view data, std::string_view prefix, QelEntries& out) {
  const std::string_view text = trim(data);
  if (bracketed(text, '{', '}')) {
    add_json(text, std::string(prefix), out);
    return;
  }
  // Top-level lines use "tag: value", while parts under a prefix use "name=value"; the first
  // separator ends the tag.
  const char sep = prefix.empty() ? ':' : '=';
  const std::size_t pos = text.find(sep);
  if (pos == std::string_view::npos) return;
  const std::string_view raw_tag = trim(text.substr(0, pos));
  const std::string_view value = trim(text.substr(pos + 1));
  // A tag holding '=', ',' or '!' is not taken as a tag, and the line adds nothing.
  if (raw_tag.find_first_of("=,!") != std::string_view::npos) return;
  if (raw_tag.empty() || value.empty()) return;
  std::string tag = join_tag(prefix, raw_tag);

  // An unquoted top-level value with any comma or exactly one '=' is split into named parts before
  // the list and object forms are checked. Each part is parsed again under the tag: "gps: lat=1.5,
  // lon=2" gives gps.lat and gps.lon, and a part without '=' adds nothing.
  if (prefix.empty() && !quoted(value)) {
    const bool comma = value.find(',') != std::string_view::npos;
    std::size_t eq = 0;
    for (char c : value) eq += c == '=';
    if (comma || eq == 1) {  // named parts: each "name=value" becomes tag.name
      for (std::string_view part : split_at_seperator(value, ",")) qel_extract_tag_value_into(part, tag, out);
      return;
    }
  }
  if (bracketed(value, '[', ']')) {
    out.emplace_back(std::move(tag), read_list(value.substr(1, value.size() - 2)));
  } else if (bracketed(value, '{', '}')) {
    add_json(value, tag, out);
  } else {
    out.emplace_back(std::move(tag), qel_extract_value(value));
  }
}

QelEntries qel_extract_tag_value(std::string_view data, std::string_view prefix) {
  QelEntries out;
  qel_extract_tag_value_into(data, prefix, out);
  return out;
}

QelLine qel_dataline_process(std::string_view line, bool has_timestamp, std::int64_t line_index) {
  QelLine res;
  res.data = Value(Dict{});
  std::string_view data = line;
  // With has_timestamp, a line without a valid stamp returns with t unset and an empty mapping;
  // otherwise t is the line index.
  if (has_timestamp) {
    const QelTimestamp ts = qel_dataline_extract_timestamp(line);
    if (!ts.t) return res;
    res.t = ts.t;
    data = ts.data;
  } else {
    res.t = static_cast<double>(line_index);
  }
  // Entries are applied in order, so a later entry with the same path overwrites the earlier
  // value.
  for (auto& [name, value] : qel_extract_tag_value(data)) {
    // Nest along the dots; a leaf in the way of a deeper name is replaced by a mapping.
    Value* node = &res.data;
    std::string_view rest = name;
    while (true) {
      const std::size_t dot = rest.find('.');
      if (dot == std::string_view::npos) {
        node->as_dict().set(rest, std::move(value));
        break;
      }
      Value& child = node->as_dict()[rest.substr(0, dot)];
      if (!child.is_dict()) child = Value(Dict{});
      node = &child;
      rest.remove_prefix(dot + 1);
    }
  }
  return res;
}

// Reverses the nesting: {"gps": {"lat": 1.5}} gives the entry gps.lat; an empty nested mapping
// adds no entry.
QelEntries qel_flatten(const Value& nested, std::string_view prefix) {
  QelEntries out;
  if (!nested.is_dict()) return out;
  for (const auto& [k, v] : nested.as_dict()) {
    std::string name = join_tag(prefix, k);
    if (v.is_dict()) {
      for (auto& e : qel_flatten(v, name)) out.push_back(std::move(e));
    } else {
      out.emplace_back(std::move(name), v);
    }
  }
  return out;
}

namespace {

// Child mappings are written first by recursion, so their lines come before this level's collected
// leaves. At the top each leaf gets its own line; deeper down, one leaf gives "prefix.key: value"
// and several give one "prefix: k=v, k=v" line, the form the named-parts parser reads back.
void build_lines(const Dict& d, std::string_view prefix, bool top, std::string_view stamp,
                 std::vector<std::string>& lines) {
  std::vector<std::pair<std::string_view, std::string>> collected;
  for (const auto& [k, v] : d) {
    const std::string tag = join_tag(prefix, k);
    if (v.is_dict()) {
      build_lines(v.as_dict(), tag, false, stamp, lines);
    } else if (top) {
      lines.push_back(fmt::format("{}{}: {}", stamp, tag, qel_serialize_value(v)));
    } else {
      collected.emplace_back(k, qel_serialize_value(v));
    }
  }
  if (collected.size() == 1) {
    lines.push_back(fmt::format("{}{}: {}", stamp, join_tag(prefix, collected[0].first), collected[0].second));
  } else if (collected.size() > 1) {
    std::string line = fmt::format("{}{}: ", stamp, prefix);
    for (std::size_t i = 0; i < collected.size(); ++i) {
      if (i) line += ", ";
      line.append(collected[i].first).append("=").append(collected[i].second);
    }
    lines.push_back(std::move(line));
  }
}

}  // namespace

std::vector<std::string> qel_build_line(const Value& data, std::optional<std::int64_t> t, std::string_view prefix) {
  std::vector<std::string> lines;
  if (!data.is_dict()) return lines;
  // t is in milliseconds and printed as an integer, so 1500 gives "[1500] ". A non-empty prefix
  // makes even the root's leaves collect into combined lines.
  const std::string stamp = t ? fmt::format("[{}] ", *t) : std::string();
  build_lines(data.as_dict(), prefix, prefix.empty(), stamp, lines);
  return lines;
}

}  // namespace mv::formats
