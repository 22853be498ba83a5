// Parameters the logger embedded in the data log (group "Meta").
#include <cmath>
#include <cstdlib>
#include <optional>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "processing/process_basic.hpp"
#include "store/process_param.hpp"

namespace mv::processing {

namespace {

// Ids are compared as doubles, so a non-integer id such as 3.5 matches nothing. Unknown ids give
// nullptr, and the caller skips them.
const MetaIdTag* meta_entry(double id) {
  for (const auto& e : LOOKUP_META_ID_TO_META_TAG)
    if (static_cast<double>(e.id) == id) return &e;
  return nullptr;
}

// A number, or a text holding one number (the logger writes "Meta" values as text).
std::optional<double> meta_number(const Value& v) {
  // Text must hold one number followed only by spaces: "1.5 " gives 1.5, while "1.5x" and "" give
  // nothing.
  if (v.is_number()) return v.as_double();
  if (!v.is_string()) return std::nullopt;
  const std::string& s = v.as_string();
  const char* begin = s.c_str();
  char* end = nullptr;
  const double x = std::strtod(begin, &end);
  if (end == begin) return std::nullopt;
  while (*end == ' ') ++end;
  if (*end != '\0') return std::nullopt;
  return x;
}

// The value converted for the parameter; null when it does not convert.
Value convert_meta(const Value& v, MetaConv conv) {
  // Text parameters keep text and format numbers as text; any other kind gives null.
  if (conv == MetaConv::Text) {
    if (v.is_string()) return v;
    if (v.is_int()) return Value(fmt::format("{}", v.as_int()));
    if (v.is_double()) return Value(fmt::format("{}", v.as_double()));
    return {};
  }
  const auto x = meta_number(v);
  if (!x || !std::isfinite(*x)) return {};
  switch (conv) {
    case MetaConv::Integer:
    case MetaConv::NavFlags:
      // Magnitudes above 9e15 are rejected before the cast to int64.
      if (std::abs(*x) > 9e15) return {};
      return Value(static_cast<std::int64_t>(*x));
    case MetaConv::Float: return Value(*x);
    // Degrees parameters arrive in radians, for example 0.5 becomes about 28.65.
    case MetaConv::Degrees: return Value(*x * RAD2DEG);
    case MetaConv::Text: break;
  }
  return {};
}

void store_found(Type_Meta& meta, std::string_view tag, Value v, bool first_create) {
  const Value* cur = meta.find(tag);
  // An existing non-null value wins, except on the first create, when the value from "Meta"
  // overwrites it.
  if (cur && !cur->is_null() && !first_create) return;
  console_line(fmt::format("Found in Logdata meta: {}={}", tag, repr(v)));
  meta.set(tag, std::move(v));
}

}  // namespace

void Process_Basic_DataMeta(Type_Data& Data, Type_Meta& meta) {
  const Type_Group* g = Data.find("Meta");
  if (!g) return;
  const Type_Trace* ids = g->find("ID");
  const Type_Trace* values = g->find("Value");
  if (!ids || !values) return;
  const bool first_create = store::META_ENABLED(meta, "is_first_create");
  // ID and Value are paired row by row, up to the shorter trace.
  const std::size_t n = std::min(ids->size(), values->size());
  for (std::size_t i = 0; i < n; ++i) {
    const MetaIdTag* e = meta_entry(ids->number(i));
    if (!e) continue;
    const Value v = convert_meta(values->value(i), e->conv);
    if (v.is_null()) continue;
    // Each bit sets one flag, bit 0 first. For example, the value 10 (bits 1 and 3) gives
    // vehicle_type_is_car and nav_enable_sideslip true and the other four false.
    if (e->conv == MetaConv::NavFlags) {
      const std::int64_t bits = v.as_int();
      for (std::size_t b = 0; b < META_NAV_FLAG_BITS.size(); ++b)
        store_found(meta, META_NAV_FLAG_BITS[b], Value(((bits >> b) & 1) != 0), first_create);
    } else {
      store_found(meta, e->tag, v, first_create);
    }
  }
  const Value* lat = meta.find("nav_frame_origin_lat");
  const Value* lon = meta.find("nav_frame_origin_lon");
  const Value* alt = meta.find("nav_frame_origin_alt");
  // The origin list is built whenever all three values are in meta, whether they came from this
  // log or were already there.
  if (lat && lon && alt) {
    Value origin(List{*lat, *lon, *alt});
    console_line(fmt::format("Found in Logdata meta: {}={}", "nav_frame_origin", repr(origin)));
    meta.set("nav_frame_origin", std::move(origin));
  }
}

}  // namespace mv::processing
