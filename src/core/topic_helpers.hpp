// Helpers for command and result handlers: reading and checking command parameters, checking
// results and shortening messages for log lines. All are pure functions on dictionaries.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <optional>
#include <string_view>

#include "core/value.hpp"

namespace mv {

// Kinds of decoded JSON values a parameter may be required to have. A bool counts as an
// Integer; an integer does not count as a Float.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // scoped enumerators do not shadow (GCC 12 says they do)
enum class ParamType : std::uint8_t { Text, Integer, Float, List, Mapping };
#pragma GCC diagnostic pop

// A set of allowed parameter types.
class ParamTypes {
 public:
  ParamTypes(ParamType t) : mask_(bit(t)) {}  // NOLINT: implicit on purpose
  ParamTypes(std::initializer_list<ParamType> ts) {
    for (ParamType t : ts) mask_ |= bit(t);
  }
  bool contains(ParamType t) const { return (mask_ & bit(t)) != 0; }
  // True when v is of one of the allowed types.
  bool matches(const Value& v) const;

 private:
  static std::uint8_t bit(ParamType t) { return static_cast<std::uint8_t>(1u << static_cast<unsigned>(t)); }
  std::uint8_t mask_ = 0;
};

// One required parameter with its allowed types.
struct ParamRule {
  std::string_view key;
  ParamTypes types;
};

// data[key] when present (and, when `type` is given, of an allowed type); else the fallback.
Value topic_data_get_param(const Value& data, std::string_view key, Value fallback = Value(),
                           std::optional<ParamTypes> type = std::nullopt);

// True when data is a dict holding the key / all the keys / all the keys with values of an
// allowed type.
bool topic_data_check_param(const Value& data, std::string_view key);
bool topic_data_check_param(const Value& data, std::initializer_list<std::string_view> keys);
bool topic_data_check_param(const Value& data, std::initializer_list<ParamRule> required);

// True when result["result"] is "ok" and, when content is required, "content" is present and
// not empty (an empty text, list, dict, byte string or array, or null, counts as empty).
bool topic_check_result(const Value& result, bool require_content = false);

// A copy for log lines: every list (and one-dimensional numeric array) longer than 10
// elements, at any depth, becomes its first 10 elements followed by the text "... len=N".
Value topic_data_filter_for_print(const Value& data);

}  // namespace mv
