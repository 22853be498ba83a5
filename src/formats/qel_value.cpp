// Single values, separator splitting and value serialisation of event-log lines.
#include <charconv>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "formats/qel_line.hpp"

namespace mv::formats {

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool is_hex(char c) { return is_digit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

// Only spaces and tabs are stripped, so other whitespace such as newlines stays part of the value.
std::string_view trim(std::string_view s) {
  while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
  while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
  return s;
}

// "-"? digits: an integer; a value beyond int64 becomes a double.
std::optional<Value> read_int(std::string_view s) {
  // The caller passes a non-empty view, so front() is valid; a lone "-" leaves d empty and is
  // rejected.
  std::string_view d = s.front() == '-' ? s.substr(1) : s;
  if (d.empty()) return std::nullopt;
  for (char c : d)
    if (!is_digit(c)) return std::nullopt;
  std::int64_t v = 0;
  // from_chars fails for digit strings outside the int64 range, for example "9223372036854775808",
  // which then falls through to the double parse below.
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  if (r.ec == std::errc() && r.ptr == s.data() + s.size()) return Value(v);
  double dv = 0;
  std::from_chars(s.data(), s.data() + s.size(), dv);
  return Value(dv);
}

// "-"? digits with exactly one "." and at least one digit: a double.
std::optional<Value> read_float(std::string_view s) {
  // "-nan(ind)" is matched literally and read as a quiet NaN, since the digit-and-dot check below
  // would reject it.
  if (s == "-nan(ind)") return Value(std::numeric_limits<double>::quiet_NaN());
  std::string_view d = s.front() == '-' ? s.substr(1) : s;
  int dots = 0, digits = 0;
  for (char c : d) {
    if (c == '.') ++dots;
    else if (is_digit(c)) ++digits;
    else return std::nullopt;
  }
  // This rejects "1.2.3" (two dots) and "." or "-." (no digits), which then stay text.
  if (dots != 1 || digits == 0) return std::nullopt;
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v);
  // A range error still yields a Value rather than letting the text fall through to a string.
  if (r.ec != std::errc() && r.ec != std::errc::result_out_of_range) return std::nullopt;
  return Value(v);
}

// "x" + hex digits: an integer (up to 64 bits; beyond that the text stays text).
std::optional<Value> read_hex(std::string_view s) {
  // A bare "x" is rejected by the size check and stays text.
  if (s.size() < 2 || s.front() != 'x') return std::nullopt;
  std::string_view d = s.substr(1);
  for (char c : d)
    if (!is_hex(c)) return std::nullopt;
  std::uint64_t v = 0;
  auto r = std::from_chars(d.data(), d.data() + d.size(), v, 16);
  // More than 16 significant hex digits overflow uint64 and return nullopt, and the leading "x"
  // then keeps read_int and read_float from matching.
  if (r.ec != std::errc()) return std::nullopt;
  // Values above int64 max become doubles, for example "xFFFFFFFFFFFFFFFF" gives
  // 18446744073709551615.0.
  if (v <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
    return Value(static_cast<std::int64_t>(v));
  return Value(static_cast<double>(v));
}

}  // namespace

Value qel_extract_value(std::string_view text) {
  const std::string_view s = trim(text);
  if (s.empty()) return Value(std::string());
  // Quotes are removed only when both ends carry the same quote character, so "'abc\"" is kept
  // with its quotes.
  if (s.size() >= 2 && (s.front() == '\'' || s.front() == '"') && s.back() == s.front())
    return Value(std::string(s.substr(1, s.size() - 2)));
  // Hex is tried before int and float because its leading "x" cannot match either of them.
  if (auto v = read_hex(s)) return std::move(*v);
  if (auto v = read_int(s)) return std::move(*v);
  if (auto v = read_float(s)) return std::move(*v);
  return Value(std::string(s));
}

std::vector<std::string_view> split_at_seperator(std::string_view text, std::string_view sep) {
  std::vector<std::string_view> parts;
  // Any separator other than a single character gives an empty vector instead of one part.
  if (sep.size() != 1) return parts;
  const char sc = sep.front();
  char quote = 0;
  int brace = 0, bracket = 0;
  std::size_t begin = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const char c = text[i];
    // Inside quotes, separators and braces are ignored until the same quote character closes them.
    if (quote) {
      if (c == quote) quote = 0;
      continue;
    }
    if (c == '\'' || c == '"') quote = c;
    else if (c == '{') ++brace;
    else if (c == '}') brace = brace > 0 ? brace - 1 : 0;
    else if (brace == 0 && c == '[') ++bracket;
    else if (brace == 0 && c == ']') bracket = bracket > 0 ? bracket - 1 : 0;
    else if (c == sc && brace == 0 && bracket == 0) {
      parts.push_back(text.substr(begin, i - begin));
      begin = i + 1;
    }
  }
  // The tail is always pushed, so empty text gives one empty part and a trailing separator gives a
  // final empty part.
  parts.push_back(text.substr(begin));
  return parts;
}

Value qel_serialized(std::string text) { return Value(std::move(text)); }

Value qel_serialized_int_hex(std::int64_t value, int width) {
  // Negative values print as their two's-complement bits, so -1 gives "xFFFFFFFFFFFFFFFF"; (255,
  // 4) gives "x00FF", and a negative width means no padding.
  return Value(fmt::format("x{:0{}X}", static_cast<std::uint64_t>(value), width < 0 ? 0 : width));
}

std::string qel_serialize_value(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return "None";
    case Value::Kind::Bool: return v.as_bool() ? "1" : "0";
    case Value::Kind::Int: return fmt::format("{}", v.as_int());
    case Value::Kind::Double: return format_double(v.as_double());
    // Strings are written without quotes.
    case Value::Kind::String: return v.as_string();
    case Value::Kind::List: {
      std::string out = "[";
      bool first = true;
      for (const Value& e : v.as_list()) {
        if (!first) out += ", ";
        first = false;
        // Elements are serialised recursively and joined with ", ", so {1, "a"} gives "[1, a]".
        out += qel_serialize_value(e);
      }
      return out + "]";
    }
    case Value::Kind::Bytes:
    case Value::Kind::Dict:
    case Value::Kind::Array: return repr(v);
  }
  // This is reached only for a kind value outside the enumerators listed above.
  return repr(v);
}

}  // namespace mv::formats
