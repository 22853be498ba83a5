/*
 * Implements the nested-dictionary helpers as templates shared by the copying and the moving entry
 * points. take() copies from a const source and moves from a mutable one, so one body serves both
 * overloads. Filtering sorts each filter Value into four kinds and recurses through filter_dict,
 * merging recurses through deep_update, and flattening passes one reused prefix string down
 * through to_flat. Zip and unzip convert between a list of records and a dict of columns, reading
 * array columns through numarray_element.
 */
#include "core/dict_helpers.hpp"

#include <algorithm>
#include <cstring>
#include <limits>
#include <type_traits>

namespace mv {

namespace {

enum class FilterKind { All, None, Keys, Map };

FilterKind filter_kind(const Value& f) {
  switch (f.kind()) {
    case Value::Kind::Null: return FilterKind::All;
    case Value::Kind::Bool: return f.as_bool() ? FilterKind::All : FilterKind::None;
    case Value::Kind::List: return FilterKind::Keys;
    case Value::Kind::Dict: return FilterKind::Map;
    default: return FilterKind::None;
  }
}

bool list_names_key(const List& keys, std::string_view key) {
  return std::any_of(keys.begin(), keys.end(), [key](const Value& k) { return k.is_string() && k.as_string() == key; });
}

// Copies from a const source, moves from a mutable one.
template <typename V> Value take(V& v) {
  // With V const, as in the const overload of deep_filter, this copies; otherwise the element is
  // moved out and left moved-from.
  if constexpr (std::is_const_v<V>) return v;
  else return std::move(v);
}

// `filter` is a list or dict filter.
template <typename D> Dict filter_dict(D& data, const Value& filter) {
  Dict out;
  if (filter.is_list()) {
    const List& keys = filter.as_list();
    // Iterates the data rather than the filter, so the output keeps the data's key order and names
    // missing from the data are ignored.
    for (auto& e : data)
      if (list_names_key(keys, e.first)) out.set(e.first, take(e.second));
    return out;
  }
  const Dict& fmap = filter.as_dict();
  for (auto& e : data) {
    const Value* sub = fmap.find(e.first);
    if (!sub) continue;
    switch (filter_kind(*sub)) {
      case FilterKind::All: out.set(e.first, take(e.second)); break;
      case FilterKind::None: break;
      case FilterKind::Keys:
      case FilterKind::Map:
        if (e.second.is_dict()) {
          // auto& keeps the constness of D, so the recursion copies or moves as the outer call
          // does: filter {gps: [vel]} on {gps: {vel: 5, alt: 2}} gives {gps: {vel: 5}}.
          auto& inner = e.second.as_dict();
          out.set(e.first, Value(filter_dict(inner, *sub)));
        }
        break;
    }
  }
  return out;
}

template <typename V> std::optional<Value> deep_filter(V& data, const Value& filter) {
  switch (filter_kind(filter)) {
    case FilterKind::All: return take(data);
    case FilterKind::None: return std::nullopt;
    case FilterKind::Keys:
    case FilterKind::Map: break;
  }
  // A list or dict filter applied to a scalar rejects it: filter [a] on 5 gives nullopt.
  if (!data.is_dict()) return std::nullopt;
  auto& d = data.as_dict();
  return Value(filter_dict(d, filter));
}

template <typename U> void deep_update(Value& data, U& update) {
  if (!update.is_dict()) return;
  if (!data.is_dict()) data = Dict{};
  Dict& d = data.as_dict();
  for (auto& e : update.as_dict()) {
    // d[e.first] supplies the entry that the recursive call turns into a dict: {a: {x: 1}} merged
    // with {a: {y: 2}} gives {a: {x: 1, y: 2}}.
    if (e.second.is_dict()) deep_update(d[e.first], e.second);
    else d.set(e.first, take(e.second));
  }
}

void to_flat(const Dict& d, std::string& prefix, Dict& out) {
  const std::size_t base = prefix.size();
  for (const auto& e : d) {
    // The shared prefix is cut back to this level's length before each key, so siblings do not
    // pile up: after "gps.vel", the next key yields "gps.alt".
    prefix.resize(base);
    prefix += e.first;
    if (e.second.is_dict() && !e.second.as_dict().empty()) {
      prefix += '.';
      to_flat(e.second.as_dict(), prefix, out);
    } else {
      out.set(prefix, e.second);
    }
  }
  prefix.resize(base);
}

}  // namespace

Value numarray_element(const NumArray& a, std::size_t i) {
  auto load = [&](auto tag) {
    decltype(tag) x;
    // Uses memcpy rather than a pointer cast because the bytes need not be aligned; element i=3 of
    // an F32 array reads bytes 12 to 15.
    std::memcpy(&x, a.bytes.data() + i * sizeof(x), sizeof(x));
    return x;
  };
  switch (a.type) {
    case ElemType::F64: return load(double{});
    case ElemType::F32: return load(float{});
    case ElemType::I64: return load(std::int64_t{});
    case ElemType::I32: return load(std::int32_t{});
    case ElemType::I16: return load(std::int16_t{});
    case ElemType::I8: return load(std::int8_t{});
    case ElemType::U64: return static_cast<std::int64_t>(load(std::uint64_t{}));
    case ElemType::U32: return load(std::uint32_t{});
    case ElemType::U16: return load(std::uint16_t{});
    case ElemType::U8: return load(std::uint8_t{});
    case ElemType::Bool: return load(std::uint8_t{}) != 0;
  }
  return nullptr;
}

std::optional<Value> dict_deep_filter(const Value& data, const Value& filter) { return deep_filter(data, filter); }

std::optional<Value> dict_deep_filter(Value&& data, const Value& filter) { return deep_filter(data, filter); }

void dict_deep_update(Value& data, const Value& update) {
  if (&data == &update) return;  // merging a dict into itself changes nothing
  deep_update(data, update);
}

void dict_deep_update(Value& data, Value&& update) {
  // The same self-check as the copying overload, because moving from an alias of data would empty
  // it in the middle of the merge.
  if (&data == &update) return;
  deep_update(data, update);
}

const Value* dict_deep_get(const Value& data, const Value& keys) {
  const Value* cur = &data;
  if (keys.is_string()) {
    std::string_view path = keys.as_string();
    while (true) {
      const std::size_t dot = path.find('.');
      // On the last segment substr(0, npos) takes the whole remainder, so "a.b" looks up a and
      // then b.
      cur = cur->get(path.substr(0, dot));
      if (!cur || dot == std::string_view::npos) return cur;
      path.remove_prefix(dot + 1);
    }
  }
  if (!keys.is_list()) return nullptr;
  for (const Value& k : keys.as_list()) {
    // A non-text key ends the lookup with nullptr; an empty list returns data itself.
    if (!k.is_string()) return nullptr;
    cur = cur->get(k.as_string());
    if (!cur) return nullptr;
  }
  return cur;
}

Value dict_deep_to_flat(const Value& data) {
  Dict out;
  if (data.is_dict()) {
    std::string prefix;
    to_flat(data.as_dict(), prefix, out);
  }
  return out;
}

Value dict_deep_from_flat(const Value& flat) {
  Value out = Dict{};
  if (!flat.is_dict()) return out;
  for (const auto& e : flat.as_dict()) {
    Value* cur = &out;
    std::string_view path = e.first;
    // Every dotted segment but the last walks into a dict, or creates one in place of any leaf in
    // the way: {a: 1, a.b: 2} gives {a: {b: 2}}.
    for (std::size_t dot = path.find('.'); dot != std::string_view::npos; dot = path.find('.')) {
      Value& next = cur->as_dict()[path.substr(0, dot)];
      if (!next.is_dict()) next = Dict{};
      cur = &next;
      path.remove_prefix(dot + 1);
    }
    cur->as_dict().set(path, e.second);
  }
  return out;
}

Value dict_zip(const Value& records) {
  Dict out;
  if (!records.is_list() || records.as_list().empty() || !records.as_list().front().is_dict()) return out;
  const List& recs = records.as_list();
  for (const auto& e : recs.front().as_dict()) {
    List column;
    column.reserve(recs.size());
    for (const Value& r : recs) {
      const Value* v = r.get(e.first);
      column.push_back(v ? *v : Value());
    }
    out.set(e.first, std::move(column));
  }
  return out;
}

Value dict_unzip(const Value& columns) {
  List out;
  if (!columns.is_dict()) return out;
  const Dict& cols = columns.as_dict();
  // n shrinks from the maximum to the shortest usable column, so lengths 3 and 2 give 2 records;
  // any makes sure the maximum never sizes the loop.
  std::size_t n = std::numeric_limits<std::size_t>::max();
  bool any = false;
  for (const auto& e : cols) {
    if (e.second.is_list()) n = std::min(n, e.second.as_list().size());
    else if (e.second.is_array() && e.second.as_array().ndim() == 1) n = std::min(n, e.second.as_array().size());
    else continue;
    any = true;
  }
  if (!any) return out;
  out.reserve(n);
  for (std::size_t i = 0; i < n; ++i) {
    Dict rec;
    rec.reserve(cols.size());
    for (const auto& e : cols) {
      if (e.second.is_list()) rec.set(e.first, e.second.as_list()[i]);
      else if (e.second.is_array() && e.second.as_array().ndim() == 1)
        rec.set(e.first, numarray_element(e.second.as_array(), i));
    }
    out.push_back(std::move(rec));
  }
  return out;
}

}  // namespace mv
