/*
 * Holds one trace's samples as doubles, integers, floats, logical bytes, strings or a mixed list
 * of Values, and reads them as doubles or Values. Appending widens the form as needed, and
 * make_array narrows a mixed list back to a typed array. While in_group_ is set by the owning
 * group, every public operation that could change the length throws DataError. The group itself
 * uses the unguarded append and erase_at so all its traces change together.
 */
#include "data/type_trace.hpp"

#include <cmath>
#include <limits>
#include <utility>

#include <fmt/format.h>

namespace mv::data {

namespace {
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Ints and bools become numbers, with true as 1.0; strings, null and any other Value become NaN.
double value_to_double(const Value& v) {
  if (v.is_double()) return v.as_double();
  if (v.is_int()) return static_cast<double>(v.as_int());
  if (v.is_bool()) return v.as_bool() ? 1.0 : 0.0;
  return kNaN;
}

template <typename To, typename From> std::vector<To> convert(const std::vector<From>& in) {
  return std::vector<To>(in.begin(), in.end());
}
}  // namespace

Type_Trace Type_Trace::logical(std::vector<std::uint8_t> v) {
  Type_Trace t;
  t.s_ = std::move(v);
  return t;
}

Type_Trace Type_Trace::growable() {
  // It starts as an empty mixed list, so any Value can be appended until make_array picks a typed
  // form.
  Type_Trace t{mv::List{}};
  t.growable_ = true;
  return t;
}

std::size_t Type_Trace::size() const {
  return std::visit([](const auto& v) { return v.size(); }, s_);
}

Type_Trace& Type_Trace::operator=(const Type_Trace& o) {
  if (this == &o) return *this;
  // Only a held trace checks lengths. in_group_ itself is not copied and stays with the target.
  if (in_group_ && o.size() != size())
    throw DataError(fmt::format("a trace of {} samples cannot replace one of {} held by a group", o.size(), size()));
  s_ = o.s_;
  growable_ = o.growable_;
  return *this;
}

// Not noexcept: a trace held by a group refuses another length (DataError).
// NOLINTNEXTLINE(performance-noexcept-move-constructor,bugprone-exception-escape)
Type_Trace& Type_Trace::operator=(Type_Trace&& o) {
  if (this == &o) return *this;
  // A source still held by its group is copied rather than moved, so that group keeps its samples.
  if (o.in_group_) return *this = static_cast<const Type_Trace&>(o);
  if (in_group_ && o.size() != size())
    throw DataError(fmt::format("a trace of {} samples cannot replace one of {} held by a group", o.size(), size()));
  s_ = std::move(o.s_);
  growable_ = o.growable_;
  return *this;
}

void Type_Trace::require_free(const char* op) const {
  if (in_group_) throw DataError(fmt::format("{} would change the length of a trace held by a group", op));
}

Type_Trace::Storage& Type_Trace::mutable_storage() {
  // A caller holding the storage could resize it, so only free traces hand it out. f64_inplace
  // needs no such check, because a span can change values but not the length.
  require_free("mutable_storage()");
  return s_;
}

std::span<double> Type_Trace::f64_inplace() {
  if (auto* v = std::get_if<std::vector<double>>(&s_)) return *v;
  throw DataError("trace is not a double array");
}

const std::vector<double>& Type_Trace::f64() const {
  if (auto* v = std::get_if<std::vector<double>>(&s_)) return *v;
  throw DataError("trace is not a double array");
}

std::vector<double> Type_Trace::release_f64() {
  require_free("release_f64()");
  auto* v = std::get_if<std::vector<double>>(&s_);
  if (!v) throw DataError("trace is not a double array");
  return std::exchange(*v, {});
}

std::span<const double> Type_Trace::doubles(std::vector<double>& scratch) const {
  // There is no copy for the double form. Otherwise the span points into scratch and stays valid
  // only while scratch is unchanged.
  if (auto* v = std::get_if<std::vector<double>>(&s_)) return *v;
  scratch = to_doubles();
  return scratch;
}

std::vector<double> Type_Trace::to_doubles() const {
  switch (form()) {
    case TraceForm::F64: return std::get<std::vector<double>>(s_);
    case TraceForm::I64: return convert<double>(std::get<std::vector<std::int64_t>>(s_));
    case TraceForm::F32: return convert<double>(std::get<std::vector<float>>(s_));
    case TraceForm::Logical: return convert<double>(std::get<std::vector<std::uint8_t>>(s_));
    // Every text sample reads as NaN, so the length is kept.
    case TraceForm::Text: return std::vector<double>(size(), kNaN);
    case TraceForm::Mixed: {
      const auto& l = std::get<mv::List>(s_);
      std::vector<double> out(l.size());
      for (std::size_t i = 0; i < l.size(); ++i) out[i] = value_to_double(l[i]);
      return out;
    }
  }
  return {};
}

Value Type_Trace::value(std::size_t i) const {
  switch (form()) {
    // at() checks bounds and throws std::out_of_range; number() below does not check bounds.
    case TraceForm::F64: return std::get<std::vector<double>>(s_).at(i);
    case TraceForm::I64: return std::get<std::vector<std::int64_t>>(s_).at(i);
    case TraceForm::F32: return static_cast<double>(std::get<std::vector<float>>(s_).at(i));
    case TraceForm::Logical: return std::get<std::vector<std::uint8_t>>(s_).at(i) != 0;
    case TraceForm::Text: return std::get<std::vector<std::string>>(s_).at(i);
    case TraceForm::Mixed: return std::get<mv::List>(s_).at(i);
  }
  return {};
}

double Type_Trace::number(std::size_t i) const {
  switch (form()) {
    case TraceForm::F64: return std::get<std::vector<double>>(s_)[i];
    case TraceForm::I64: return static_cast<double>(std::get<std::vector<std::int64_t>>(s_)[i]);
    case TraceForm::F32: return std::get<std::vector<float>>(s_)[i];
    case TraceForm::Logical: return std::get<std::vector<std::uint8_t>>(s_)[i];
    case TraceForm::Text: return kNaN;
    case TraceForm::Mixed: return value_to_double(std::get<mv::List>(s_)[i]);
  }
  return kNaN;
}

// Changes the storage so that v can be appended: numbers widen to double, anything that is
// not a number (or a string into text) turns the trace into the mixed form.
void Type_Trace::widen_for(const Value& v) {
  const TraceForm f = form();
  const bool num = v.is_number() || v.is_bool() || v.is_null();
  if (f == TraceForm::Mixed) return;
  if (f == TraceForm::Text && v.is_string()) return;
  if (f == TraceForm::F64 && num) return;
  if (f == TraceForm::I64 && (v.is_int() || v.is_bool())) return;
  if (f == TraceForm::Logical && v.is_bool()) return;
  if (f == TraceForm::F32 && num) return;
  // Example: an I64 trace [1, 2] receiving 2.5 matches no early return and, as a numeric form,
  // becomes doubles [1.0, 2.0] before 2.5 is appended. A string into a non-text form, or a number
  // into text, falls through to the mixed list. F32 keeps its form for any number.
  if (is_numeric() && num) {
    s_ = to_doubles();
    return;
  }
  mv::List l;
  l.reserve(size() + 1);
  for (std::size_t i = 0; i < size(); ++i) l.push_back(value(i));
  s_ = std::move(l);
}

void Type_Trace::push_back(const Value& v) {
  // This public entry refuses held traces. append is left unguarded for Type_Group::append_sample,
  // which grows all traces at once.
  require_free("push_back");
  append(v);
}

void Type_Trace::append(const Value& v) {
  widen_for(v);
  switch (form()) {
    case TraceForm::F64: std::get<std::vector<double>>(s_).push_back(value_to_double(v)); break;
    case TraceForm::I64: std::get<std::vector<std::int64_t>>(s_).push_back(v.as_int()); break;
    case TraceForm::F32: std::get<std::vector<float>>(s_).push_back(static_cast<float>(value_to_double(v))); break;
    case TraceForm::Logical: std::get<std::vector<std::uint8_t>>(s_).push_back(v.as_bool() ? 1 : 0); break;
    case TraceForm::Text: std::get<std::vector<std::string>>(s_).push_back(v.as_string()); break;
    case TraceForm::Mixed: std::get<mv::List>(s_).push_back(v); break;
  }
}

void Type_Trace::reserve(std::size_t n) {
  // Only capacity changes here, not the length, so there is no guard.
  std::visit([n](auto& v) { v.reserve(n); }, s_);
}

void Type_Trace::erase_sorted(std::span<const std::size_t> idx) {
  require_free("erase_sorted");
  erase_at(idx);
}

void Type_Trace::erase_at(std::span<const std::size_t> idx) {
  std::visit(
      [&](auto& v) {
        // A single-pass compaction in which k walks idx in step with i, so idx must be ascending.
        // A repeated index stops k, and no later index is then removed. Example: 5 samples with
        // idx [1, 3] keep samples 0, 2 and 4.
        std::size_t out = 0, k = 0;
        for (std::size_t i = 0; i < v.size(); ++i) {
          if (k < idx.size() && idx[k] == i) {
            ++k;
            continue;
          }
          if (out != i) v[out] = std::move(v[i]);
          ++out;
        }
        v.resize(out);
      },
      s_);
}

Type_Trace Type_Trace::slice(std::size_t begin, std::size_t end) const {
  Type_Trace t;
  t.growable_ = growable_;
  std::visit(
      [&](const auto& v) {
        // Both bounds are clamped: slice(3, 10) of 5 samples gives samples 3 and 4, and slice(4,
        // 2) gives none. The result is a free trace.
        const std::size_t e = std::min(end, v.size());
        const std::size_t b = std::min(begin, e);
        using Vec = std::decay_t<decltype(v)>;
        t.s_ = Vec(v.begin() + static_cast<std::ptrdiff_t>(b), v.begin() + static_cast<std::ptrdiff_t>(e));
      },
      s_);
  return t;
}

Type_Trace Type_Trace::gather(std::span<const std::int64_t> idx) const {
  Type_Trace t;
  std::visit(
      [&](const auto& v) {
        using Vec = std::decay_t<decltype(v)>;
        using Elem = typename Vec::value_type;
        Vec out;
        out.reserve(idx.size());
        // A negative or out-of-range index gives NaN for float forms and a value-initialised
        // element otherwise (0, an empty string, a default Value).
        Elem invalid{};
        if constexpr (std::is_floating_point_v<Elem>) invalid = std::numeric_limits<Elem>::quiet_NaN();
        const std::int64_t n = static_cast<std::int64_t>(v.size());
        for (std::int64_t i : idx) out.push_back(i >= 0 && i < n ? v[static_cast<std::size_t>(i)] : invalid);
        t.s_ = std::move(out);
      },
      s_);
  return t;
}

void Type_Trace::make_array() {
  growable_ = false;
  auto* l = std::get_if<mv::List>(&s_);
  if (!l) return;
  // all_text starts false for an empty list, so an empty list reaches the all_num branch and
  // becomes an empty double array.
  bool all_int = true, all_num = true, all_text = !l->empty();
  for (const Value& v : *l) {
    all_int = all_int && v.is_int();
    all_num = all_num && (v.is_number() || v.is_null() || v.is_bool());
    all_text = all_text && v.is_string();
  }
  // Example: [1, 2] becomes integers, [1, 2.5, null] becomes doubles [1, 2.5, NaN], ["a", "b"]
  // becomes strings, and ["a", 1] stays mixed.
  if (all_int && !l->empty()) {
    std::vector<std::int64_t> out;
    out.reserve(l->size());
    for (const Value& v : *l) out.push_back(v.as_int());
    s_ = std::move(out);
  } else if (all_num) {
    s_ = to_doubles();
  } else if (all_text) {
    std::vector<std::string> out;
    out.reserve(l->size());
    for (const Value& v : *l) out.push_back(v.as_string());
    s_ = std::move(out);
  }
}

}  // namespace mv::data
