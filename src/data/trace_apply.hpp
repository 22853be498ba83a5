// Applying callables sample by sample to traces of a group. The callables are template
// parameters, so each loop is a plain loop the compiler can inline; results are double
// arrays over Group_Length samples, written to the result names (default: in place).
#pragma once

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "data/data_queries.hpp"
#include "data/name_list.hpp"
#include "data/trace_access.hpp"
#include "data/type_data.hpp"

namespace mv::data {

namespace apply_detail {
// Runs body(input values, result array) for each (input, result) pair of names.
template <typename Body>
void each_pair(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, const NameList& TRACE_RES,
               std::string_view op, Body body) {
  Type_Group& g = group_or_throw(Data, GROUP, op);
  const std::size_t n = Group_Length(g);
  for (const auto& [in, res] : pair_names(g, TRACE, TRACE_RES, op)) {
    std::vector<double> v = trace_vector(trace_or_throw(g, GROUP, in, op), n);
    body(v);  // in place over the copy
    store_trace(g, res, std::move(v));
  }
}
}  // namespace apply_detail

// result[i] = func(value[i]); TRACE absent: every trace but "Time".
template <typename F>
void Trace_ApplyFunc(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, F&& func,
                     const NameList& TRACE_RES = {}) {
  apply_detail::each_pair(Data, GROUP, TRACE, TRACE_RES, "Trace_ApplyFunc", [&](std::vector<double>& v) {
    for (double& x : v) x = func(x);
  });
}

// result[i] = func(i, value[i]).
template <typename F>
void Trace_ApplyFunc_ValueIndex(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, F&& func,
                                const NameList& TRACE_RES = {}) {
  apply_detail::each_pair(Data, GROUP, TRACE, TRACE_RES, "Trace_ApplyFunc_ValueIndex", [&](std::vector<double>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = func(i, v[i]);
  });
}

// result[i] = func(time[i], value[i]).
template <typename F>
void Trace_ApplyFunc_ValueTime(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, F&& func,
                               const NameList& TRACE_RES = {}, std::string_view TIME_TRACE = DEFAULT_TIME_TRACE) {
  const Type_Group& g = group_or_throw(Data, GROUP, "Trace_ApplyFunc_ValueTime");
  const std::vector<double> t =
      trace_vector(trace_or_throw(g, GROUP, TIME_TRACE, "Trace_ApplyFunc_ValueTime"), Group_Length(g));
  apply_detail::each_pair(Data, GROUP, TRACE, TRACE_RES, "Trace_ApplyFunc_ValueTime", [&](std::vector<double>& v) {
    for (std::size_t i = 0; i < v.size(); ++i) v[i] = func(t[i], v[i]);
  });
}

// result[0] = func(NaN, v[0]); result[i] = func(v[i-1], v[i]), or func(result[i-1], v[i])
// with update_while_running.
template <typename F>
void Trace_ApplyFuncPrev(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, F&& func,
                         std::string_view TRACE_NEW = {}, bool update_while_running = false) {
  apply_detail::each_pair(Data, GROUP, NameList(TRACE), TRACE_NEW.empty() ? NameList() : NameList(TRACE_NEW),
                          "Trace_ApplyFuncPrev", [&](std::vector<double>& v) {
                            double prev = std::numeric_limits<double>::quiet_NaN();
                            for (double& x : v) {
                              const double in = x;
                              x = func(prev, in);
                              prev = update_while_running ? x : in;
                            }
                          });
}

// Runs a state through the samples: (result, state) = func(value, state); the state after
// each sample goes to TRACE_STATE_OUT (pairwise for lists) when given.
template <typename F>
void Trace_ApplyFunc_State(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, F&& func,
                           const NameList& TRACE_RES = {}, const std::vector<double>& state_start_value = {0.0},
                           const NameList& TRACE_STATE_OUT = {}) {
  Type_Group& g = group_or_throw(Data, GROUP, "Trace_ApplyFunc_State");
  const std::size_t n = Group_Length(g);
  const auto pairs = pair_names(g, TRACE, TRACE_RES, "Trace_ApplyFunc_State");
  for (std::size_t k = 0; k < pairs.size(); ++k) {
    std::vector<double> v = trace_vector(trace_or_throw(g, GROUP, pairs[k].first, "Trace_ApplyFunc_State"), n);
    std::vector<double> states(TRACE_STATE_OUT.empty() ? 0 : n);
    double state = state_start_value.empty() ? 0.0 : state_start_value[std::min(k, state_start_value.size() - 1)];
    for (std::size_t i = 0; i < n; ++i) {
      const auto [r, s] = func(v[i], state);
      v[i] = r;
      state = s;
      if (!states.empty()) states[i] = s;
    }
    store_trace(g, pairs[k].second, std::move(v));
    if (!states.empty()) store_trace(g, TRACE_STATE_OUT[std::min(k, TRACE_STATE_OUT.size() - 1)], std::move(states));
  }
}

namespace apply_detail {
// result[i] = func(t1[i], ..., tN[i]); a missing input counts as all NaN; the result is as
// long as the shortest present input.
template <std::size_t N, typename F>
void apply_n(Type_Data& Data, std::string_view GROUP, const std::array<std::string_view, N>& traces, F&& func,
             std::string_view TRACE_RES, std::string_view op) {
  Type_Group& g = group_or_throw(Data, GROUP, op);
  std::size_t n = Group_Length(g);
  std::array<std::vector<double>, N> in;
  std::array<bool, N> present{};
  std::size_t shortest = std::numeric_limits<std::size_t>::max();
  for (std::size_t k = 0; k < N; ++k) {
    if (const Type_Trace* t = g.find(traces[k])) {
      present[k] = true;
      in[k] = t->to_doubles();
      shortest = std::min(shortest, in[k].size());
    }
  }
  if (shortest != std::numeric_limits<std::size_t>::max()) n = shortest;
  for (std::size_t k = 0; k < N; ++k)
    if (!present[k]) in[k].assign(n, std::numeric_limits<double>::quiet_NaN());
  std::vector<double> out(n);
  for (std::size_t i = 0; i < n; ++i) out[i] = [&]<std::size_t... K>(std::index_sequence<K...>) {
      return func(in[K][i]...);
    }
  (std::make_index_sequence<N>{});
  store_trace(g, TRACE_RES.empty() ? traces[0] : TRACE_RES, std::move(out));
}
}  // namespace apply_detail

template <typename F>
void Trace_ApplyFunc2Trace(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, std::string_view TRACE2,
                           F&& func, std::string_view TRACE_RES = {}) {
  apply_detail::apply_n<2>(Data, GROUP, {TRACE1, TRACE2}, func, TRACE_RES, "Trace_ApplyFunc2Trace");
}
template <typename F>
void Trace_ApplyFunc3Trace(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, std::string_view TRACE2,
                           std::string_view TRACE3, F&& func, std::string_view TRACE_RES = {}) {
  apply_detail::apply_n<3>(Data, GROUP, {TRACE1, TRACE2, TRACE3}, func, TRACE_RES, "Trace_ApplyFunc3Trace");
}
template <typename F>
void Trace_ApplyFunc4Trace(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, std::string_view TRACE2,
                           std::string_view TRACE3, std::string_view TRACE4, F&& func,
                           std::string_view TRACE_RES = {}) {
  apply_detail::apply_n<4>(Data, GROUP, {TRACE1, TRACE2, TRACE3, TRACE4}, func, TRACE_RES, "Trace_ApplyFunc4Trace");
}

// For every sample the input values form a column; func(column, outputs) fills one value
// per output trace (both as spans, so a column is passed as one array). With replace_group
// the group afterwards holds only the outputs.
template <typename F>
void Trace_ApplyFuncMultiTrace(Type_Data& Data, std::string_view GROUP, const NameList& TRACES_IN,
                               const NameList& TRACES_OUT, F&& func, bool replace_group = false) {
  constexpr std::string_view op = "Trace_ApplyFuncMultiTrace";
  Type_Group& g = group_or_throw(Data, GROUP, op);
  const std::size_t n = Group_Length(g);
  std::vector<std::vector<double>> in;
  for (const auto& name : TRACES_IN) in.push_back(trace_vector(trace_or_throw(g, GROUP, name, op), n));
  std::vector<std::vector<double>> out(TRACES_OUT.size(), std::vector<double>(n));
  std::vector<double> col(in.size()), res(out.size());
  for (std::size_t i = 0; i < n; ++i) {
    for (std::size_t k = 0; k < in.size(); ++k) col[k] = in[k][i];
    std::fill(res.begin(), res.end(), std::numeric_limits<double>::quiet_NaN());
    func(std::span<const double>(col), std::span<double>(res));
    for (std::size_t k = 0; k < out.size(); ++k) out[k][i] = res[k];
  }
  if (replace_group) g = Type_Group{};
  for (std::size_t k = 0; k < out.size(); ++k) store_trace(g, TRACES_OUT[k], std::move(out[k]));
}

// The generator form: func is called once per column in order (it may keep state between
// calls) and fills the output tuple of that column.
template <typename F>
void Trace_ApplyFuncMultiTraceDataGen(Type_Data& Data, std::string_view GROUP, const NameList& TRACES_IN,
                                      const NameList& TRACES_OUT, F&& func, bool replace_group = false) {
  Trace_ApplyFuncMultiTrace(Data, GROUP, TRACES_IN, TRACES_OUT, std::forward<F>(func), replace_group);
}

}  // namespace mv::data
