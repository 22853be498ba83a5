/*
 * Converts values from the browser into the data model and back. data_from_value walks {group:
 * {trace: samples}} and builds each trace with trace_from_value, which keeps the element type of
 * one-dimensional numeric arrays and turns lists into numbers or texts. trace_to_value goes the
 * other way by visiting the trace's storage.
 */
#include "services/logdata_values.hpp"

#include <cmath>
#include <type_traits>

#include <fmt/format.h>

#include "data/data_queries.hpp"

namespace mv::svc {

namespace {

// Numbers (and truth values) with null as a missing sample, or texts; nothing for a mix.
std::optional<data::Type_Trace> trace_from_list(const List& l) {
  // The first element decides the kind: a leading text requires every element to be text, and
  // otherwise each element must be a number, a truth value or null. An empty list gives an empty
  // numeric trace.
  if (!l.empty() && l.front().is_string()) {
    std::vector<std::string> texts;
    texts.reserve(l.size());
    for (const Value& e : l) {
      if (!e.is_string()) return std::nullopt;
      texts.push_back(e.as_string());
    }
    return data::Type_Trace(std::move(texts));
  }
  std::vector<double> out;
  out.reserve(l.size());
  for (const Value& e : l) {
    // A null sample becomes NaN; a truth value becomes 0 or 1 via as_double.
    if (e.is_null()) out.push_back(NAN);
    else if (e.is_number() || e.is_bool()) out.push_back(e.as_double());
    else return std::nullopt;
  }
  return data::Type_Trace(std::move(out));
}

std::optional<data::Type_Trace> trace_from_value(const Value& v) {
  if (v.is_list()) return trace_from_list(v.as_list());
  // Only one-dimensional arrays are accepted. F64, F32 and I64 keep their element type, and every
  // other element type is widened to doubles.
  if (!v.is_array() || v.as_array().ndim() != 1) return std::nullopt;
  const NumArray& a = v.as_array();
  switch (a.type) {
    case ElemType::F64: {
      auto s = a.view<double>();
      return data::Type_Trace(std::vector<double>(s.begin(), s.end()));
    }
    case ElemType::F32: {
      auto s = a.view<float>();
      return data::Type_Trace(std::vector<float>(s.begin(), s.end()));
    }
    case ElemType::I64: {
      auto s = a.view<std::int64_t>();
      return data::Type_Trace(std::vector<std::int64_t>(s.begin(), s.end()));
    }
    default: return data::Type_Trace(a.to_doubles());
  }
}

}  // namespace

std::optional<data::Type_Data> data_from_value(const Value& v, std::string* error) {
  auto fail = [&](std::string why) -> std::optional<data::Type_Data> {
    if (error) *error = std::move(why);
    return std::nullopt;
  };
  if (!v.is_dict()) return fail("data is not a map of groups");
  data::Type_Data out;
  // A failure in any group or trace discards the whole data set.
  for (const auto& [gname, gv] : v.as_dict()) {
    if (!gv.is_dict()) return fail(fmt::format("group '{}' is not a map of traces", gname));
    data::Type_Group g;
    for (const auto& [tname, tv] : gv.as_dict()) {
      auto t = trace_from_value(tv);
      if (!t) return fail(fmt::format("trace '{}::{}' is neither numbers nor texts", gname, tname));
      // Each trace is compared with a trace already in the group, so [1,2,3] and [4,5] in one
      // group fail. A group without traces is kept as an empty group.
      if (!g.empty() && t->size() != g.begin()->second.size())
        return fail(fmt::format("traces of group '{}' differ in length", gname));
      g.set(tname, std::move(*t));
    }
    out.set(gname, std::move(g));
  }
  return out;
}

Value trace_to_value(const data::Type_Trace& t) {
  return std::visit(
      [&](const auto& vec) -> Value {
        using E = typename std::decay_t<decltype(vec)>::value_type;
        if constexpr (std::is_same_v<E, std::string>) {
          List l;
          l.reserve(vec.size());
          for (const auto& s : vec) l.emplace_back(s);
          return Value(std::move(l));
        } else if constexpr (std::is_same_v<E, Value>) {
          // Traces stored as Values go out unchanged.
          return Value(vec);
        } else {  // logical values travel as bytes 0/1
          // The remaining numeric vectors become an array of their own element type.
          return Value(NumArray::from(vec));
        }
      },
      t.storage());
}

Value f64_array(std::span<const double> v) { return Value(NumArray::from(v)); }

}  // namespace mv::svc
