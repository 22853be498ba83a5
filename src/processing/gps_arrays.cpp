/*
 * Helpers the GPS steps share for reading a group's traces as doubles and for dropping rows across
 * a whole group.
 */
#include "processing/gps_arrays.hpp"

#include <fmt/format.h>

namespace mv::processing {

using data::DataError;
using data::TraceForm;
using data::Type_Group;
using data::Type_Trace;

std::span<double> gps_f64(Type_Group& g, std::string_view name) {
  Type_Trace* t = g.find(name);
  if (!t) throw DataError(fmt::format("GPS processing: trace {} missing", name));
  // The conversion replaces the stored trace, so later calls find it in F64 form already.
  if (t->form() != TraceForm::F64) *t = Type_Trace(t->to_doubles());
  return t->f64_inplace();
}

std::vector<double> gps_copy(Type_Group& g, std::string_view name) {
  const std::span<const double> v = gps_f64(g, name);
  return {v.begin(), v.end()};
}

bool gps_has_traces(const Type_Group* g, std::initializer_list<std::string_view> traces) {
  if (!g) return false;
  for (auto t : traces)
    if (!g->contains(t)) return false;
  return true;
}

void gps_keep_rows(Type_Group& g, std::span<const std::uint8_t> keep) {
  std::vector<std::size_t> drop;
  // Indices are collected in ascending order and erased in one call; rows at or beyond KEEP's
  // length are kept.
  for (std::size_t i = 0; i < keep.size(); ++i)
    if (!keep[i]) drop.push_back(i);
  if (drop.empty()) return;
  g.erase_samples(drop);
}

}  // namespace mv::processing
