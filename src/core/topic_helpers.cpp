/*
 * Reads and checks parameters in received topic data, and shortens data for log output. A lookup
 * falls back, or a check fails, when a key is missing or its value is of none of the allowed
 * types. topic_check_result accepts only a result whose KEY_RESULT equals RESULT_OK, optionally
 * also requiring non-empty content. topic_data_filter_for_print copies data recursively, cutting
 * lists and numeric arrays to their first ten elements plus a length note.
 */
#include "core/topic_helpers.hpp"

#include <fmt/format.h>

#include "core/dict_helpers.hpp"
#include "core/topic_vocabulary.hpp"

namespace mv {

namespace {

constexpr std::size_t kPrintListLimit = 10;

bool is_type(const Value& v, ParamType t) {
  switch (t) {
    case ParamType::Text: return v.is_string();
    // A bool passes as Integer; an int does not pass as Float, so a Float-only parameter rejects 3
    // but accepts 3.0.
    case ParamType::Integer: return v.is_int() || v.is_bool();
    case ParamType::Float: return v.is_double();
    case ParamType::List: return v.is_list();
    case ParamType::Mapping: return v.is_dict();
  }
  return false;
}

bool is_empty_content(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: return true;
    case Value::Kind::String: return v.as_string().empty();
    case Value::Kind::Bytes: return v.as_bytes().empty();
    case Value::Kind::List: return v.as_list().empty();
    case Value::Kind::Dict: return v.as_dict().empty();
    case Value::Kind::Array: return v.as_array().size() == 0;
    case Value::Kind::Bool:
    case Value::Kind::Int:
    // Numbers and bools are never empty content, even 0 or false.
    case Value::Kind::Double: return false;
  }
  return true;
}

Value shorten(const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Dict: {
      Dict out;
      out.reserve(v.as_dict().size());
      for (const auto& e : v.as_dict()) out.set(e.first, shorten(e.second));
      return out;
    }
    case Value::Kind::List: {
      const List& l = v.as_list();
      const std::size_t n = std::min(l.size(), kPrintListLimit);
      List out;
      out.reserve(n + 1);
      for (std::size_t i = 0; i < n; ++i) out.push_back(shorten(l[i]));
      // A list of 25 becomes 10 shortened elements plus "... len=25"; a list of exactly 10 is kept
      // whole with no note.
      if (l.size() > kPrintListLimit) out.emplace_back(fmt::format("... len={}", l.size()));
      return out;
    }
    case Value::Kind::Array: {
      const NumArray& a = v.as_array();
      // A longer array becomes a List, so the shortened value is of a different kind than the
      // original.
      if (a.size() <= kPrintListLimit) return v;
      List out;
      out.reserve(kPrintListLimit + 1);
      for (std::size_t i = 0; i < kPrintListLimit; ++i) out.push_back(numarray_element(a, i));
      out.emplace_back(fmt::format("... len={}", a.size()));
      return out;
    }
    // Strings and bytes are kept whole, however long.
    default: return v;
  }
}

}  // namespace

bool ParamTypes::matches(const Value& v) const {
  for (ParamType t : {ParamType::Text, ParamType::Integer, ParamType::Float, ParamType::List, ParamType::Mapping})
    if (contains(t) && is_type(v, t)) return true;
  return false;
}

Value topic_data_get_param(const Value& data, std::string_view key, Value fallback, std::optional<ParamTypes> type) {
  const Value* v = data.get(key);
  // A present value of the wrong type gives the fallback, just like a missing key; with no type
  // given any value is accepted.
  if (!v || (type && !type->matches(*v))) return fallback;
  return *v;
}

// Does not first require data to be a mapping; the answer is whatever has() gives.
bool topic_data_check_param(const Value& data, std::string_view key) { return data.has(key); }

bool topic_data_check_param(const Value& data, std::initializer_list<std::string_view> keys) {
  if (!data.is_dict()) return false;
  // An empty key list accepts any mapping.
  for (std::string_view k : keys)
    if (!data.has(k)) return false;
  return true;
}

bool topic_data_check_param(const Value& data, std::initializer_list<ParamRule> required) {
  if (!data.is_dict()) return false;
  for (const ParamRule& r : required) {
    const Value* v = data.get(r.key);
    if (!v || !r.types.matches(*v)) return false;
  }
  return true;
}

bool topic_check_result(const Value& result, bool require_content) {
  const Value* r = result.get(KEY_RESULT);
  // A missing or non-string result counts as failure, as does any string other than RESULT_OK.
  if (!r || !r->is_string() || r->as_string() != RESULT_OK) return false;
  if (!require_content) return true;
  const Value* c = result.get(KEY_CONTENT);
  return c && !is_empty_content(*c);
}

Value topic_data_filter_for_print(const Value& data) { return shorten(data); }

}  // namespace mv
