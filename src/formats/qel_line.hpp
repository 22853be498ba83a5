// Event-log (.qel) line syntax: reading a line into named entries and writing entries as lines.
// A line is a time stamp ("[ms] " or "ms: ") and a data part: a JSON object, or a dotted tag,
// ": " and a value (single value, list, named parts "a=1, b=2", or JSON object).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/value.hpp"

namespace mv::formats {

// Flat entries of one line: dotted names to values, in order of appearance.
using QelEntries = std::vector<std::pair<std::string, Value>>;

// ---- writing ----

// A text to be written as it stands. Texts are written unquoted anyway, so this is an ordinary
// text Value; it names the intent at the call site.
Value qel_serialized(std::string text);
// "x" + upper-case hexadecimal of value, zero-padded to width digits ("x0A", "x333").
Value qel_serialized_int_hex(std::int64_t value, int width = 2);
// Text as it stands, lists "[a, b]", true/false as 1/0, integers in decimal, floats in
// shortest round-trip form with ".0" for whole values, null as "None".
std::string qel_serialize_value(const Value& v);
// The lines (without line ends) for a mapping; t in milliseconds, or absent for no time stamp.
// Nested mappings give "prefix.key: v" (one entry) or "prefix: a=1, b=2" (several entries).
std::vector<std::string> qel_build_line(const Value& data, std::optional<std::int64_t> t = std::nullopt,
                                        std::string_view prefix = "");

// ---- reading ----

struct QelTimestamp {
  std::optional<double> t;  // seconds (milliseconds x 0.001); absent without a valid stamp
  std::string_view data;    // the data part (the whole line without a stamp)
};
QelTimestamp qel_dataline_extract_timestamp(std::string_view line);

// Parts of text cut at sep outside quotes, braces and square brackets; no parts when sep is
// not exactly one character. Parts are views into text, not trimmed.
std::vector<std::string_view> split_at_seperator(std::string_view text, std::string_view sep);

// One single value: "x1A" -> 26, "-12" -> int, "3.5"/"-nan(ind)" -> double, quoted -> the text
// inside, anything else -> the text as it stands.
Value qel_extract_value(std::string_view text);

// The entries of a data part; prefix is empty at the top level (separator ":") and the tag of
// the enclosing entry inside named parts (separator "="). Lines that do not parse give none.
QelEntries qel_extract_tag_value(std::string_view data, std::string_view prefix = "");
// Same, appending to out (lets a caller reuse one buffer across lines).
void qel_extract_tag_value_into(std::string_view data, std::string_view prefix, QelEntries& out);

struct QelLine {
  std::optional<double> t;  // seconds; without has_timestamp the line index
  Value data;               // nested mapping along the dots of the entry names
};
QelLine qel_dataline_process(std::string_view line, bool has_timestamp = true, std::int64_t line_index = 0);

// Flattens a nested mapping back into dotted names (the inverse of the nesting above).
QelEntries qel_flatten(const Value& nested, std::string_view prefix = "");

}  // namespace mv::formats
