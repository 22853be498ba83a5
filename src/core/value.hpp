// Value: the dynamic value carried in topic dictionaries, settings and JSON files.
//
// A variant of null, bool, int64, double, text, bytes, list, insertion-ordered dict and
// typed numeric array. Copying a Value copies it deeply; moving is cheap.
#pragma once

#include <cstdint>
#include <cstring>
#include <initializer_list>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>
#include <vector>

namespace mv {

class Value;

using List = std::vector<Value>;
using Bytes = std::vector<std::uint8_t>;

// Element kinds of a numeric array.
enum class ElemType : std::uint8_t { F64, F32, I64, I32, I16, I8, U64, U32, U16, U8, Bool };

std::size_t elem_size(ElemType t);
const char* elem_name(ElemType t);

template <typename T> constexpr ElemType elem_type_of();
template <> constexpr ElemType elem_type_of<double>() { return ElemType::F64; }
template <> constexpr ElemType elem_type_of<float>() { return ElemType::F32; }
template <> constexpr ElemType elem_type_of<std::int64_t>() { return ElemType::I64; }
template <> constexpr ElemType elem_type_of<std::int32_t>() { return ElemType::I32; }
template <> constexpr ElemType elem_type_of<std::int16_t>() { return ElemType::I16; }
template <> constexpr ElemType elem_type_of<std::int8_t>() { return ElemType::I8; }
template <> constexpr ElemType elem_type_of<std::uint64_t>() { return ElemType::U64; }
template <> constexpr ElemType elem_type_of<std::uint32_t>() { return ElemType::U32; }
template <> constexpr ElemType elem_type_of<std::uint16_t>() { return ElemType::U16; }
template <> constexpr ElemType elem_type_of<std::uint8_t>() { return ElemType::U8; }
template <> constexpr ElemType elem_type_of<bool>() { return ElemType::Bool; }

// A one- or two-dimensional array of plain numbers stored contiguously (row-major).
struct NumArray {
  ElemType type = ElemType::F64;
  std::vector<std::size_t> shape;  // {n} or {rows, cols}
  std::vector<std::uint8_t> bytes;

  std::size_t size() const { return bytes.size() / elem_size(type); }
  std::size_t ndim() const { return shape.size(); }

  template <typename T> static NumArray from(std::span<const T> values) {
    NumArray a;
    a.type = elem_type_of<T>();
    a.shape = {values.size()};
    a.bytes.resize(values.size() * sizeof(T));
    if (!values.empty()) std::memcpy(a.bytes.data(), values.data(), a.bytes.size());
    return a;
  }
  template <typename T> static NumArray from(const std::vector<T>& v) {
    return from(std::span<const T>(v.data(), v.size()));
  }
  // Element i converted to double, whatever the stored kind.
  double at(std::size_t i) const;
  // All elements converted to double.
  std::vector<double> to_doubles() const;
  // Typed view; throws when T is not the stored kind.
  template <typename T> std::span<const T> view() const {
    if (elem_type_of<T>() != type) throw std::runtime_error("NumArray: element type mismatch");
    return {reinterpret_cast<const T*>(bytes.data()), size()};
  }
  bool operator==(const NumArray& o) const = default;
};

struct DictEntry;

// Mapping that keeps insertion order. Lookup is linear, which is fastest for the small
// dictionaries that dominate messaging. Entries hold `first` (key) and `second` (value).
class Dict {
 public:
  using Entry = DictEntry;
  using iterator = std::vector<DictEntry>::iterator;
  using const_iterator = std::vector<DictEntry>::const_iterator;

  Dict() = default;
  Dict(std::initializer_list<DictEntry> init);

  std::size_t size() const;
  bool empty() const;
  iterator begin();
  iterator end();
  const_iterator begin() const;
  const_iterator end() const;
  void reserve(std::size_t n);
  void clear();

  bool contains(std::string_view key) const { return find(key) != nullptr; }
  Value* find(std::string_view key);
  const Value* find(std::string_view key) const;
  // Value at key; inserts null at the end when missing.
  Value& operator[](std::string_view key);
  // Value at key; throws std::out_of_range when missing.
  const Value& at(std::string_view key) const;
  // Sets key to v (replacing in place, or appending).
  Value& set(std::string_view key, Value v);
  // Appends without looking for an existing key (the caller knows it is new).
  Value& append(std::string key, Value v);
  bool erase(std::string_view key);
  std::vector<std::string> keys() const;

  bool operator==(const Dict& o) const;

 private:
  std::vector<DictEntry> items_;
};

class Value {
 public:
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wshadow"  // scoped enumerators do not shadow (GCC 12 says they do)
  enum class Kind : std::uint8_t { Null, Bool, Int, Double, String, Bytes, List, Dict, Array };
#pragma GCC diagnostic pop
  using Storage =
      std::variant<std::monostate, bool, std::int64_t, double, std::string, mv::Bytes, mv::List, mv::Dict, NumArray>;

  // Constructors are defined below, once every alternative of the variant is complete.
  Value();
  Value(std::nullptr_t);
  Value(bool b);
  template <typename I>
  requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>) Value(I i);
  Value(double d);
  Value(float f);
  Value(const char* s);
  Value(std::string s);
  Value(std::string_view s);
  Value(mv::Bytes b);
  Value(mv::List l);
  Value(mv::Dict d);
  Value(NumArray a);

  Kind kind() const { return static_cast<Kind>(v_.index()); }
  bool is_null() const { return kind() == Kind::Null; }
  bool is_bool() const { return kind() == Kind::Bool; }
  bool is_int() const { return kind() == Kind::Int; }
  bool is_double() const { return kind() == Kind::Double; }
  bool is_number() const { return is_int() || is_double(); }
  bool is_string() const { return kind() == Kind::String; }
  bool is_bytes() const { return kind() == Kind::Bytes; }
  bool is_list() const { return kind() == Kind::List; }
  bool is_dict() const { return kind() == Kind::Dict; }
  bool is_array() const { return kind() == Kind::Array; }

  // Checked accessors: throw std::runtime_error on a kind mismatch.
  bool as_bool() const;
  std::int64_t as_int() const;  // also accepts bool
  double as_double() const;     // also accepts int and bool
  const std::string& as_string() const;
  const mv::Bytes& as_bytes() const;
  const mv::List& as_list() const;
  mv::List& as_list();
  const mv::Dict& as_dict() const;
  mv::Dict& as_dict();
  const NumArray& as_array() const;
  NumArray& as_array();

  // Python-like truth value: null, false, 0, 0.0 and empty containers are false.
  bool truthy() const;

  // Dict helpers. `get` returns nullptr when this is not a dict or the key is missing.
  const Value* get(std::string_view key) const;
  Value* get(std::string_view key);
  bool has(std::string_view key) const { return get(key) != nullptr; }
  // Turns a null into an empty dict, then indexes it; throws for other kinds.
  Value& operator[](std::string_view key);
  const Value& operator[](std::string_view key) const;  // throws when missing

  // Value at key or the fallback (for settings and command parameters).
  std::string get_string(std::string_view key, std::string_view fallback = "") const;
  std::int64_t get_int(std::string_view key, std::int64_t fallback = 0) const;
  double get_double(std::string_view key, double fallback = 0.0) const;
  bool get_bool(std::string_view key, bool fallback = false) const;

  bool operator==(const Value& o) const;

  const Storage& storage() const { return v_; }

 private:
  Storage v_;
};

struct DictEntry {
  std::string first;
  Value second;
};

inline Value::Value() = default;
inline Value::Value(std::nullptr_t) {}
inline Value::Value(bool b) : v_(b) {}
template <typename I>
requires(std::is_integral_v<I> && !std::is_same_v<I, bool> && !std::is_same_v<I, char>) inline Value::Value(I i)
    : v_(static_cast<std::int64_t>(i)) {}
inline Value::Value(double d) : v_(d) {}
inline Value::Value(float f) : v_(static_cast<double>(f)) {}
inline Value::Value(const char* s) : v_(std::string(s)) {}
inline Value::Value(std::string s) : v_(std::move(s)) {}
inline Value::Value(std::string_view s) : v_(std::string(s)) {}
inline Value::Value(mv::Bytes b) : v_(std::move(b)) {}
inline Value::Value(mv::List l) : v_(std::move(l)) {}
inline Value::Value(mv::Dict d) : v_(std::move(d)) {}
inline Value::Value(NumArray a) : v_(std::move(a)) {}

inline std::size_t Dict::size() const { return items_.size(); }
inline bool Dict::empty() const { return items_.empty(); }
inline Dict::iterator Dict::begin() { return items_.begin(); }
inline Dict::iterator Dict::end() { return items_.end(); }
inline Dict::const_iterator Dict::begin() const { return items_.begin(); }
inline Dict::const_iterator Dict::end() const { return items_.end(); }
inline void Dict::reserve(std::size_t n) { items_.reserve(n); }
inline void Dict::clear() { items_.clear(); }

const char* kind_name(Value::Kind k);

// Repr in the style of the log lines: {'a': 1, 'b': [True, None, 'x']}, floats as 1.0.
std::string repr(const Value& v);
// Float in shortest round-trip form, with ".0" for whole values and an exponent only for
// very small or large magnitudes (1e-05, 1e+16); "nan", "inf", "-inf" for the rest.
std::string format_double(double d);
// Same text, appended to `out`.
void append_double(std::string& out, double d);

}  // namespace mv
