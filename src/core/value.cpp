/*
 * Reads the raw bytes of typed numeric arrays as doubles and implements an insertion-ordered Dict
 * that is searched linearly. Value gets kind-checked accessors that widen bool to int and int to
 * double. Its keyed getters return a fallback instead of throwing. repr writes values as
 * Python-style literals, recursing through lists and dicts and sending floats and array elements
 * through one shortest round-trip layout.
 */
#include "core/value.hpp"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <optional>

#include "core/num_cast.hpp"

namespace mv {

// NumArray::at multiplies the index by this width to find an element. The trailing return 1 covers
// an enum value that no case names.
std::size_t elem_size(ElemType t) {
  switch (t) {
    case ElemType::F64:
    case ElemType::I64:
    case ElemType::U64: return 8;
    case ElemType::F32:
    case ElemType::I32:
    case ElemType::U32: return 4;
    case ElemType::I16:
    case ElemType::U16: return 2;
    case ElemType::I8:
    case ElemType::U8:
    case ElemType::Bool: return 1;
  }
  return 1;
}

const char* elem_name(ElemType t) {
  switch (t) {
    case ElemType::F64: return "float64";
    case ElemType::F32: return "float32";
    case ElemType::I64: return "int64";
    case ElemType::I32: return "int32";
    case ElemType::I16: return "int16";
    case ElemType::I8: return "int8";
    case ElemType::U64: return "uint64";
    case ElemType::U32: return "uint32";
    case ElemType::U16: return "uint16";
    case ElemType::U8: return "uint8";
    case ElemType::Bool: return "bool";
  }
  return "?";
}

namespace {
// memcpy reads T from a byte offset that need not be aligned for T. 64-bit integers above 2^53
// lose precision here, e.g. 2^53+1 comes back as 2^53.
template <typename T> double load_as_double(const std::uint8_t* p) {
  T v;
  std::memcpy(&v, p, sizeof(T));
  return static_cast<double>(v);
}
}  // namespace

double NumArray::at(std::size_t i) const {
  // i must be below size(). For I16, i = 3 reads bytes 6 and 7.
  const std::uint8_t* p = bytes.data() + i * elem_size(type);
  switch (type) {
    case ElemType::F64: return load_as_double<double>(p);
    case ElemType::F32: return load_as_double<float>(p);
    case ElemType::I64: return load_as_double<std::int64_t>(p);
    case ElemType::I32: return load_as_double<std::int32_t>(p);
    case ElemType::I16: return load_as_double<std::int16_t>(p);
    case ElemType::I8: return load_as_double<std::int8_t>(p);
    case ElemType::U64: return load_as_double<std::uint64_t>(p);
    case ElemType::U32: return load_as_double<std::uint32_t>(p);
    case ElemType::U16: return load_as_double<std::uint16_t>(p);
    case ElemType::U8: return load_as_double<std::uint8_t>(p);
    case ElemType::Bool: return *p ? 1.0 : 0.0;
  }
  return 0.0;
}

std::vector<double> NumArray::to_doubles() const {
  std::vector<double> out(size());
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = at(i);
  return out;
}

// ---- Dict ----

Dict::Dict(std::initializer_list<Entry> init) {
  // Going through set means a key repeated in init keeps its first position and takes its last
  // value.
  items_.reserve(init.size());
  for (const auto& e : init) set(e.first, e.second);
}

Value* Dict::find(std::string_view key) {
  // The scan runs in insertion order, so lookup cost grows with size and the first matching entry
  // wins.
  for (auto& e : items_)
    if (e.first == key) return &e.second;
  return nullptr;
}

const Value* Dict::find(std::string_view key) const {
  for (const auto& e : items_)
    if (e.first == key) return &e.second;
  return nullptr;
}

Value& Dict::operator[](std::string_view key) {
  if (Value* v = find(key)) return *v;
  // A missing key is appended at the end as Null, so even reading through operator[] grows the
  // dict.
  items_.push_back(DictEntry{std::string(key), Value()});
  return items_.back().second;
}

const Value& Dict::at(std::string_view key) const {
  if (const Value* v = find(key)) return *v;
  throw std::out_of_range("key not found: " + std::string(key));
}

Value& Dict::set(std::string_view key, Value v) {
  // An existing key is overwritten in place, so it keeps its position.
  Value& slot = (*this)[key];
  slot = std::move(v);
  return slot;
}

Value& Dict::append(std::string key, Value v) {
  // There is no lookup here, so this can add a second entry with an existing key; find then
  // returns the first of the two.
  items_.push_back(DictEntry{std::move(key), std::move(v)});
  return items_.back().second;
}

bool Dict::erase(std::string_view key) {
  // Only the first match is removed, and the remaining entries keep their order.
  for (auto it = items_.begin(); it != items_.end(); ++it) {
    if (it->first == key) {
      items_.erase(it);
      return true;
    }
  }
  return false;
}

std::vector<std::string> Dict::keys() const {
  std::vector<std::string> out;
  out.reserve(items_.size());
  for (const auto& e : items_) out.push_back(e.first);
  return out;
}

// Two dicts are equal when they hold the same keys with equal values, in any order.
bool Dict::operator==(const Dict& o) const {
  if (size() != o.size()) return false;
  for (const auto& e : items_) {
    const Value* v = o.find(e.first);
    if (!v || !(*v == e.second)) return false;
  }
  return true;
}

// ---- Value ----

const char* kind_name(Value::Kind k) {
  switch (k) {
    case Value::Kind::Null: return "null";
    case Value::Kind::Bool: return "bool";
    case Value::Kind::Int: return "int";
    case Value::Kind::Double: return "float";
    case Value::Kind::String: return "str";
    case Value::Kind::Bytes: return "bytes";
    case Value::Kind::List: return "list";
    case Value::Kind::Dict: return "dict";
    case Value::Kind::Array: return "ndarray";
  }
  return "?";
}

namespace {
[[noreturn]] void kind_error(Value::Kind want, Value::Kind have) {
  // E.g. asking a String for an int throws "Value: expected int, got str".
  throw std::runtime_error(std::string("Value: expected ") + kind_name(want) + ", got " + kind_name(have));
}
}  // namespace

bool Value::as_bool() const {
  if (!is_bool()) kind_error(Kind::Bool, kind());
  return std::get<bool>(v_);
}

std::int64_t Value::as_int() const {
  if (is_int()) return std::get<std::int64_t>(v_);
  // Bool widens to 0 or 1. A Double is not narrowed and throws.
  if (is_bool()) return std::get<bool>(v_) ? 1 : 0;
  kind_error(Kind::Int, kind());
}

double Value::as_double() const {
  if (is_double()) return std::get<double>(v_);
  if (is_int()) return static_cast<double>(std::get<std::int64_t>(v_));
  if (is_bool()) return std::get<bool>(v_) ? 1.0 : 0.0;
  kind_error(Kind::Double, kind());
}

// Generates the const accessors that return references into the variant; each one throws on a kind
// mismatch.
#define MV_VALUE_ACCESSOR(RET, NAME, TYPE, KIND)              \
  RET Value::NAME() const {                                   \
    if (kind() != Kind::KIND) kind_error(Kind::KIND, kind()); \
    return std::get<TYPE>(v_);                                \
  }
MV_VALUE_ACCESSOR(const std::string&, as_string, std::string, String)
MV_VALUE_ACCESSOR(const mv::Bytes&, as_bytes, mv::Bytes, Bytes)
MV_VALUE_ACCESSOR(const mv::List&, as_list, mv::List, List)
MV_VALUE_ACCESSOR(const mv::Dict&, as_dict, mv::Dict, Dict)
MV_VALUE_ACCESSOR(const NumArray&, as_array, NumArray, Array)
#undef MV_VALUE_ACCESSOR

mv::List& Value::as_list() {
  // The non-const overloads allow editing a nested container in place and check the kind the same
  // way.
  if (!is_list()) kind_error(Kind::List, kind());
  return std::get<mv::List>(v_);
}
mv::Dict& Value::as_dict() {
  if (!is_dict()) kind_error(Kind::Dict, kind());
  return std::get<mv::Dict>(v_);
}
NumArray& Value::as_array() {
  if (!is_array()) kind_error(Kind::Array, kind());
  return std::get<NumArray>(v_);
}

bool Value::truthy() const {
  // Null, zero and empty containers are false. NaN is true because NaN != 0.0 holds.
  switch (kind()) {
    case Kind::Null: return false;
    case Kind::Bool: return std::get<bool>(v_);
    case Kind::Int: return std::get<std::int64_t>(v_) != 0;
    case Kind::Double: return std::get<double>(v_) != 0.0;
    case Kind::String: return !std::get<std::string>(v_).empty();
    case Kind::Bytes: return !std::get<mv::Bytes>(v_).empty();
    case Kind::List: return !std::get<mv::List>(v_).empty();
    case Kind::Dict: return !std::get<mv::Dict>(v_).empty();
    case Kind::Array: return std::get<NumArray>(v_).size() != 0;
  }
  return false;
}

// A non-dict value yields nullptr rather than throwing, so the keyed getters below work on any
// kind.
const Value* Value::get(std::string_view key) const { return is_dict() ? std::get<mv::Dict>(v_).find(key) : nullptr; }

Value* Value::get(std::string_view key) { return is_dict() ? std::get<mv::Dict>(v_).find(key) : nullptr; }

Value& Value::operator[](std::string_view key) {
  // A Null value becomes an empty dict first, so v["a"]["b"] = x builds nested dicts; any other
  // non-dict kind throws from as_dict.
  if (is_null()) v_ = mv::Dict{};
  return as_dict()[key];
}

// Throws for a non-dict value and for a missing key; it never inserts.
const Value& Value::operator[](std::string_view key) const { return as_dict().at(key); }

std::string Value::get_string(std::string_view key, std::string_view fallback) const {
  const Value* v = get(key);
  // A value that is present but not a string also yields the fallback.
  return v && v->is_string() ? v->as_string() : std::string(fallback);
}

std::int64_t Value::get_int(std::string_view key, std::int64_t fallback) const {
  const Value* v = get(key);
  if (!v) return fallback;
  // Bool counts as 0 or 1. A Double goes through checked_int and yields the fallback when that
  // gives no value, as do all other kinds.
  if (v->is_int() || v->is_bool()) return v->as_int();
  if (v->is_double()) return checked_int<std::int64_t>(v->as_double()).value_or(fallback);
  return fallback;
}

double Value::get_double(std::string_view key, double fallback) const {
  const Value* v = get(key);
  return v && (v->is_number() || v->is_bool()) ? v->as_double() : fallback;
}

bool Value::get_bool(std::string_view key, bool fallback) const {
  const Value* v = get(key);
  // Presence, not type, decides: a non-empty string "false" reads as true and Null reads as false.
  return v ? v->truthy() : fallback;
}

bool Value::operator==(const Value& o) const {
  // Whole numbers compare equal across int and float, as in JSON.
  if (is_number() && o.is_number() && kind() != o.kind()) return as_double() == o.as_double();
  // Otherwise the variant comparison decides: values of different kinds are unequal, and a NaN
  // double is unequal even to itself.
  return v_ == o.v_;
}

// ---- formatting ----

void append_double(std::string& out, double d) {
  // Non-finite values and both zeros are written directly; the digit layout below handles only
  // finite nonzero values.
  if (std::isnan(d)) {
    out += "nan";
    return;
  }
  if (std::isinf(d)) {
    out += d > 0 ? "inf" : "-inf";
    return;
  }
  if (d == 0.0) {
    out += std::signbit(d) ? "-0.0" : "0.0";
    return;
  }
  // Shortest round-trip digits in scientific form, then laid out like a repr of a float; all in
  // stack buffers.
  char sci[32];
  auto res = std::to_chars(sci, sci + sizeof sci, d, std::chars_format::scientific);
  const char* p = sci;
  const char* end = res.ptr;
  if (*p == '-') {
    out += '-';
    ++p;
  }
  const char* e = std::find(p, end, 'e');
  char digits[24];
  std::size_t nd = 0;
  // Collects the digits without the point: 1234.5 comes out of to_chars as "1.2345e+03", which
  // gives "12345" and nd = 5.
  for (const char* q = p; q != e; ++q)
    if (*q != '.') digits[nd++] = *q;
  int exp = 0;
  // from_chars rejects a leading '+', so it is skipped; this gives exp = 3 for the example.
  std::from_chars(e + 1 + (e[1] == '+'), end, exp);
  // Small and large magnitudes use scientific form, e.g. 1e16 gives "1e+16" and 0.00001 gives
  // "1e-05".
  if (exp < -4 || exp >= 16) {
    out += digits[0];
    if (nd > 1) {
      out += '.';
      out.append(digits + 1, nd - 1);
    }
    const int a = exp < 0 ? -exp : exp;
    out += 'e';
    out += exp < 0 ? '-' : '+';
    if (a < 10) out += '0';
    char eb[4];
    out.append(eb, std::to_chars(eb, eb + sizeof eb, a).ptr);
  } else if (exp < 0) {
    // E.g. 0.00123 has digits "123" and exp = -3, giving "0." plus two zeros plus "123".
    out += "0.";
    out.append(static_cast<std::size_t>(-exp - 1), '0');
    out.append(digits, nd);
  } else {
    auto int_len = static_cast<std::size_t>(exp) + 1;
    // E.g. 1200.0 has digits "12" and int_len = 4, so two zeros are padded before ".0".
    if (nd <= int_len) {
      out.append(digits, nd);
      out.append(int_len - nd, '0');
      out += ".0";
    } else {
      // E.g. 1234.5 has int_len = 4, which splits "12345" into "1234.5".
      out.append(digits, int_len);
      out += '.';
      out.append(digits + int_len, nd - int_len);
    }
  }
}

std::string format_double(double d) {
  std::string out;
  append_double(out, d);
  return out;
}

namespace {
void repr_string(std::string& out, const std::string& s) {
  // Double quotes are chosen only when the text has a single quote and no double quote, so the
  // chosen quote seldom needs escaping.
  char quote = (s.find('\'') != std::string::npos && s.find('"') == std::string::npos) ? '"' : '\'';
  out += quote;
  for (char c : s) {
    // Only the chosen quote, backslash, newline, carriage return and tab are escaped; other bytes
    // pass through unchanged.
    if (c == quote || c == '\\') {
      out += '\\';
      out += c;
    } else if (c == '\n') {
      out += "\\n";
    } else if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else {
      out += c;
    }
  }
  out += quote;
}

void repr_into(std::string& out, const Value& v) {
  switch (v.kind()) {
    case Value::Kind::Null: out += "None"; break;
    case Value::Kind::Bool: out += v.as_bool() ? "True" : "False"; break;
    case Value::Kind::Int: out += std::to_string(v.as_int()); break;
    case Value::Kind::Double: append_double(out, v.as_double()); break;
    case Value::Kind::String: repr_string(out, v.as_string()); break;
    case Value::Kind::Bytes: {
      out += "b'";
      static const char* hex = "0123456789abcdef";
      for (auto b : v.as_bytes()) {
        // Printable ASCII other than quote and backslash stays literal. Every other byte becomes
        // \x with two lowercase hex digits, e.g. 0x0a as "\x0a".
        if (b >= 0x20 && b < 0x7f && b != '\'' && b != '\\') {
          out += static_cast<char>(b);
        } else {
          out += "\\x";
          out += hex[b >> 4];
          out += hex[b & 15];
        }
      }
      out += "'";
      break;
    }
    case Value::Kind::List: {
      out += '[';
      bool first = true;
      for (const auto& e : v.as_list()) {
        if (!first) out += ", ";
        first = false;
        repr_into(out, e);
      }
      out += ']';
      break;
    }
    case Value::Kind::Dict: {
      out += '{';
      bool first = true;
      // Entries print in insertion order, with keys quoted like strings.
      for (const auto& [k, e] : v.as_dict()) {
        if (!first) out += ", ";
        first = false;
        repr_string(out, k);
        out += ": ";
        repr_into(out, e);
      }
      out += '}';
      break;
    }
    case Value::Kind::Array: {
      const auto& a = v.as_array();
      out += "array([";
      for (std::size_t i = 0; i < a.size(); ++i) {
        if (i) out += ", ";
        // Every element prints as a double through at, so an I32 array of 1 and 2 shows
        // "array([1.0, 2.0])".
        append_double(out, a.at(i));
      }
      out += "])";
      break;
    }
  }
}
}  // namespace

std::string repr(const Value& v) {
  std::string out;
  repr_into(out, v);
  return out;
}

}  // namespace mv
