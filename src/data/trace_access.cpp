/*
 * Helpers the trace operations share: lookups that throw DataError naming the calling operation,
 * sample reads as doubles cut to a length, storing double arrays, and pairing input trace names
 * with result names.
 */
#include "data/trace_access.hpp"

#include <algorithm>

#include <fmt/format.h>

#include "data/data_queries.hpp"

namespace mv::data {

Type_Group& group_or_throw(Type_Data& Data, std::string_view GROUP, std::string_view op) {
  Type_Group* g = Data.find(GROUP);
  if (!g) throw DataError(fmt::format("{}: Group {} not found", op, GROUP));
  return *g;
}

const Type_Group& group_or_throw(const Type_Data& Data, std::string_view GROUP, std::string_view op) {
  // The const overload reuses the mutable lookup, which only reads, and hands back a const
  // reference.
  return group_or_throw(const_cast<Type_Data&>(Data), GROUP, op);
}

const Type_Trace& trace_or_throw(const Type_Group& g, std::string_view GROUP, std::string_view TRACE,
                                 std::string_view op) {
  const Type_Trace* t = g.find(TRACE);
  if (!t) throw DataError(fmt::format("{}: Trace {}/{} not found", op, GROUP, TRACE));
  return *t;
}

std::span<const double> trace_numbers(const Type_Trace& t, std::vector<double>& scratch, std::size_t n) {
  const std::span<const double> all = t.doubles(scratch);
  // A trace shorter than n yields all its samples: 5 samples with n = 8 give a span of 5.
  return all.first(std::min(n, all.size()));
}

std::vector<double> trace_vector(const Type_Trace& t, std::size_t n) {
  std::vector<double> scratch;
  const auto s = trace_numbers(t, scratch, n);
  // When the converted copy is exactly the requested samples it is returned as is; a view of the
  // trace's own doubles (scratch empty) or a cut prefix is copied instead.
  if (scratch.size() == s.size() && !scratch.empty()) return scratch;
  return std::vector<double>(s.begin(), s.end());
}

void store_trace(Type_Group& g, std::string_view name, std::vector<double> values) {
  g.set(name, Type_Trace(std::move(values)));
}

std::vector<std::pair<std::string, std::string>> pair_names(const Type_Group& g, const NameList& TRACE,
                                                            const NameList& TRACE_RES, std::string_view op,
                                                            std::string_view TIME_TRACE) {
  const Names in = TRACE.empty() ? Group_getAllTraceNames(g, TIME_TRACE) : TRACE.names;
  // A result list must match the inputs one to one; 3 inputs with 2 result names throw.
  if (!TRACE_RES.empty() && TRACE_RES.size() != in.size())
    throw DataError(fmt::format("{}: {} traces but {} result names", op, in.size(), TRACE_RES.size()));
  std::vector<std::pair<std::string, std::string>> out;
  out.reserve(in.size());
  // Without result names each trace is paired with itself, so results overwrite their inputs.
  for (std::size_t i = 0; i < in.size(); ++i) out.emplace_back(in[i], TRACE_RES.empty() ? in[i] : TRACE_RES[i]);
  return out;
}

}  // namespace mv::data
