/*
 * Applies element-wise arithmetic and simple signal transforms to the traces of one group. Most
 * operations build an Inputs, which resolves the group (throwing if it is absent) and reads each
 * named trace as doubles over the group length. They then compute a new double vector and hand it
 * to store_trace under the result name, which falls back to the first input's name when no result
 * is given. The binary operations share fold_traces, which starts from the first trace and applies
 * the operation with each further trace in list order. Trace_Scale, Trace_RemoveStartOffset and
 * Trace_OffsetCorrection look the group up themselves and log instead of throwing when a group or
 * trace is missing.
 */
#include "data/trace_arith.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include <fmt/format.h>

#include "core/syslog.hpp"
#include "data/data_queries.hpp"
#include "data/data_time.hpp"
#include "data/trace_access.hpp"
#include "geo/large_array.hpp"
#include "geo/signal.hpp"

namespace mv::data {

namespace {
// Returned as the offset when no leading samples are averaged, so every value minus it becomes NaN
// unless offset_mapping maps it to a number.
constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();

// Picks the result name: an empty res means the result is written back over the input trace.
std::string_view res_or(std::string_view res, std::string_view in) { return res.empty() ? in : res; }

// Inputs of one operation read as doubles over the group length.
struct Inputs {
  // Group resolved once in the constructor; every get and the final store_trace of the caller go
  // to it.
  Type_Group& g;
  // Group length, the sample count every input is read over, so all spans of one operation index
  // the same range.
  std::size_t n;
  // One buffer per get call; when the outer vector grows, moved inner vectors keep their storage,
  // so spans into earlier buffers stay readable for the Inputs' lifetime.
  std::vector<std::vector<double>> scratch;
  Inputs(Type_Data& Data, std::string_view GROUP, std::string_view op)
      : g(group_or_throw(Data, GROUP, op)), n(Group_Length(g)) {}
  // Each call adds a fresh scratch buffer before reading, so a later get never reuses the storage
  // behind an earlier span; a missing trace throws through trace_or_throw.
  std::span<const double> get(std::string_view GROUP, std::string_view TRACE, std::string_view op) {
    scratch.emplace_back();
    return trace_numbers(trace_or_throw(g, GROUP, TRACE, op), scratch.back(), n);
  }
};

// out = a (op) b for each b of the list, left to right.
template <typename Op>
void fold_traces(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, const NameList& TRACE2,
                 std::string_view TRACE_RES, std::string_view opname, Op op) {
  Inputs in(Data, GROUP, opname);
  const auto a = in.get(GROUP, TRACE1, opname);
  // out starts as a copy of the first trace and becomes the running result; with an empty list
  // that copy is stored unchanged under the result name.
  std::vector<double> out(a.begin(), a.end());
  for (const auto& name : TRACE2) {
    const auto b = in.get(GROUP, name, opname);
    // Left fold: for Trace_Sub with a = 10 and list values 3 and 2, out becomes (10 - 3) - 2 = 5.
    for (std::size_t i = 0; i < out.size(); ++i) out[i] = op(out[i], b[i]);
  }
  // Stored only after all inputs are read, so a result name equal to an input cannot change the
  // values used.
  store_trace(in.g, res_or(TRACE_RES, TRACE1), std::move(out));
}

}  // namespace

// Each trace is handled on its own: a missing one is skipped with a warning and makes the result
// false, while the other traces are still written.
bool Trace_Scale(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, double ScaleFactor, double Offset,
                 const NameList& TRACE_RES, bool /*none_tolerant*/) {
  // NaN and null (read as NaN) pass through value * factor + offset unchanged, so the
  // tolerant form gives the same array.
  Type_Group* g = Data.find(GROUP);
  // Result names are used only when their count matches exactly; any other count, including a
  // shorter nonempty list, writes each trace over itself.
  const bool pairwise = TRACE_RES.size() == TRACE.size();
  bool ok = true;
  for (std::size_t k = 0; k < TRACE.size(); ++k) {
    const Type_Trace* t = g ? g->find(TRACE[k]) : nullptr;
    if (!t) {
      LogW(fmt::format("Warning - Trace_Scale: {}::{} not found", GROUP, TRACE[k]));
      ok = false;
      continue;
    }
    std::vector<double> v = trace_vector(*t, Group_Length(*g));
    // Example: factor 2 and offset 1 turn 3 into 7.
    for (double& x : v) x = x * ScaleFactor + Offset;
    store_trace(*g, pairwise ? TRACE_RES[k] : TRACE[k], std::move(v));
  }
  return ok;
}

void Trace_Add(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, const NameList& TRACE2,
               std::string_view TRACE_RES) {
  fold_traces(Data, GROUP, TRACE1, TRACE2, TRACE_RES, "Trace_Add", [](double a, double b) { return a + b; });
}
void Trace_Sub(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, const NameList& TRACE2,
               std::string_view TRACE_RES) {
  fold_traces(Data, GROUP, TRACE1, TRACE2, TRACE_RES, "Trace_Sub", [](double a, double b) { return a - b; });
}
void Trace_Mul(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, const NameList& TRACE2,
               std::string_view TRACE_RES) {
  fold_traces(Data, GROUP, TRACE1, TRACE2, TRACE_RES, "Trace_Mul", [](double a, double b) { return a * b; });
}
void Trace_AVG(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, std::string_view TRACE2,
               std::string_view TRACE_RES) {
  // Example: a = 4 and b = 7 give 5.5.
  fold_traces(Data, GROUP, TRACE1, NameList(TRACE2), TRACE_RES, "Trace_AVG",
              [](double a, double b) { return (a + b) / 2.0; });
}

void Trace_Devide(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, std::string_view TRACE2,
                  std::string_view TRACE_RES, double devidezero_theshold, double devidezero_value) {
  fold_traces(Data, GROUP, TRACE1, NameList(TRACE2), TRACE_RES, "Trace_Devide", [&](double a, double b) {
    // The check is signed, so with threshold 0.01 a divisor of -5 also yields devidezero_value;
    // with a threshold of 0 or below the plain IEEE quotient is taken, so a zero divisor gives
    // infinity or NaN.
    if (devidezero_theshold > 0 && b < devidezero_theshold) return devidezero_value;
    return a / b;
  });
}

bool Trace_Limit(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::optional<double> LOWER_LIMIT,
                 std::optional<double> UPPER_LIMIT, std::string_view TRACE_NEW) {
  // At least one limit is needed; nothing is read or stored otherwise.
  if (!LOWER_LIMIT && !UPPER_LIMIT) {
    mv::console_line("Trace_Limit: Error - No Limit given");
    return false;
  }
  Inputs in(Data, GROUP, "Trace_Limit");
  const auto v = in.get(GROUP, TRACE, "Trace_Limit");
  std::vector<double> out(v.begin(), v.end());
  for (double& x : out) {  // NaN stays NaN
    // Lower is applied before upper, so with crossed limits (lower 5, upper 3) every value ends at
    // 3, except NaN, which fails both comparisons.
    if (LOWER_LIMIT && x < *LOWER_LIMIT) x = *LOWER_LIMIT;
    if (UPPER_LIMIT && x > *UPPER_LIMIT) x = *UPPER_LIMIT;
  }
  store_trace(in.g, res_or(TRACE_NEW, TRACE), std::move(out));
  return true;
}

Value Trace_Delta(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_RES) {
  Inputs in(Data, GROUP, "Trace_Delta");
  const Type_Trace& t = trace_or_throw(in.g, GROUP, TRACE, "Trace_Delta");
  // The first value is taken before store_trace runs, since an in-place result would replace it;
  // an empty trace yields a default Value.
  Value first = t.empty() ? Value() : t.value(0);
  const auto v = in.get(GROUP, TRACE, "Trace_Delta");
  store_trace(in.g, res_or(TRACE_RES, TRACE), geo::diff(v));
  return first;
}

void Trace_Sum(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, double StartValue,
               std::string_view TRACE_RES) {
  Inputs in(Data, GROUP, "Trace_Sum");
  // StartValue seeds geo::sum_integrate; the result goes over TRACE when TRACE_RES is empty.
  store_trace(in.g, res_or(TRACE_RES, TRACE), geo::sum_integrate(in.get(GROUP, TRACE, "Trace_Sum"), StartValue));
}

void Trace_Integrate(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_INTEGRATE,
                     std::string_view TIME_TRACE) {
  Inputs in(Data, GROUP, "Trace_Integrate");
  const auto t = in.get(GROUP, TIME_TRACE, "Trace_Integrate");
  const auto v = in.get(GROUP, TRACE, "Trace_Integrate");
  // Integration always starts at 0.0 here; Trace_Integrate_Fuse takes a start value instead.
  store_trace(in.g, res_or(TRACE_INTEGRATE, TRACE), geo::integrate(t, v, 0.0));
}

void Trace_Derivative(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, const NameList& TRACE_RES,
                      std::string_view TIME_TRACE) {
  Inputs in(Data, GROUP, "Trace_Derivative");
  // The time trace is read once and shared by every pair that pair_names returns.
  const auto t = in.get(GROUP, TIME_TRACE, "Trace_Derivative");
  for (const auto& [name, res] : pair_names(in.g, TRACE, TRACE_RES, "Trace_Derivative", TIME_TRACE)) {
    const auto v = in.get(GROUP, name, "Trace_Derivative");
    store_trace(in.g, res, geo::derivative(t, v));
  }
}

void Trace_Fuse(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, std::string_view TRACE2, double alpha,
                std::string_view TRACE_RES) {
  // Weighted blend: alpha 0 keeps TRACE1 and alpha 1 gives TRACE2; alpha 0.25 with a = 4 and b = 8
  // gives 8 * 0.25 + 4 * 0.75 = 5.
  fold_traces(Data, GROUP, TRACE1, NameList(TRACE2), TRACE_RES, "Trace_Fuse",
              [alpha](double a, double b) { return b * alpha + a * (1.0 - alpha); });
}

void Trace_Integrate_Fuse(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                          std::string_view TRACE_INTEGRATE, std::string_view TRACE_FUSE, double alpha,
                          std::string_view TIME_TRACE, double start_value) {
  Inputs in(Data, GROUP, "Trace_Integrate_Fuse");
  const auto t = in.get(GROUP, TIME_TRACE, "Trace_Integrate_Fuse");
  const auto v = in.get(GROUP, TRACE, "Trace_Integrate_Fuse");
  const auto f = in.get(GROUP, TRACE_FUSE, "Trace_Integrate_Fuse");
  // Time, trace and guide are all read before the result is stored, so the result may replace
  // TRACE.
  store_trace(in.g, res_or(TRACE_INTEGRATE, TRACE), geo::integrate_fuse(t, v, f, alpha, start_value));
}

void Trace_Fuse_Diff(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, const TraceOrConst& TRACE2,
                     double alpha, std::string_view TRACE_RES, std::optional<double> start_value) {
  Inputs in(Data, GROUP, "Trace_Fuse_Diff");
  // Mean sample interval of the group; alpha is divided by it below, so a missing or zero interval
  // throws first.
  const auto dt = getAVG_TimeDelta(in.g);
  if (!dt || *dt == 0) throw DataError(fmt::format("Trace_Fuse_Diff: no sample interval in {}", GROUP));
  const auto t = in.get(GROUP, DEFAULT_TIME_TRACE, "Trace_Fuse_Diff");
  // Derivative of TRACE1 over the group's default time trace; it is integrated again below while
  // being pulled toward the guide.
  const std::vector<double> d = geo::derivative(t, in.get(GROUP, TRACE1, "Trace_Fuse_Diff"));
  geo::Fuse fuse = 0.0;
  if (const auto* name = std::get_if<std::string>(&TRACE2)) {
    const auto f = in.get(GROUP, *name, "Trace_Fuse_Diff");
    if (!start_value) {
      if (f.empty()) throw DataError(fmt::format("Trace_Fuse_Diff: {}/{} is empty", GROUP, *name));
      // Without an explicit start the integral begins at the guide trace's first sample.
      start_value = f[0];
    }
    fuse = f;
  } else {
    if (!start_value) throw DataError("Trace_Fuse_Diff: a constant guide needs a start value");
    fuse = std::get<double>(TRACE2);
  }
  // alpha is divided by the mean interval: alpha 0.5 with dt 0.01 passes 50 to
  // geo::integrate_fuse.
  store_trace(in.g, res_or(TRACE_RES, TRACE1), geo::integrate_fuse(t, d, fuse, alpha / *dt, *start_value));
}

bool Trace_RemoveStartOffset(Type_Data& Data, std::string_view GROUP, const NameList& TRACE) {
  Type_Group* g = Data.find(GROUP);
  if (!g) {
    LogW(fmt::format("Warning - Trace_RemoveStartOffset: Group {} does not exist", GROUP));
    return false;
  }
  bool ok = true;
  for (const auto& name : TRACE) {
    const Type_Trace* t = g->find(name);
    if (!t) {
      LogW(fmt::format("Warning - Trace_RemoveStartOffset: {}/{} not found", GROUP, name));
      ok = false;
      continue;
    }
    std::vector<double> v = trace_vector(*t, Group_Length(*g));
    // An empty trace throws after the traces earlier in the list have already been stored.
    if (v.empty()) throw DataError(fmt::format("Trace_RemoveStartOffset: {}/{} is empty", GROUP, name));
    const double first = v[0];
    // Example: [3, 5, 4] becomes [0, 2, 1].
    for (double& x : v) x -= first;
    store_trace(*g, name, std::move(v));
  }
  return ok;
}

std::optional<double> Trace_OffsetCorrection(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                             long First_i_Values, const std::function<double(double)>& offset_mapping,
                                             std::string_view TRACE_RES) {
  Type_Group* g = Data.find(GROUP);
  if (!g || !g->contains(TRACE)) {
    Log(fmt::format("Trace_OffsetCorrection: Group or Trace not found 'Data[{}][{}]'", GROUP, TRACE));
    return std::nullopt;
  }
  std::vector<double> v = trace_vector(*g->find(TRACE), Group_Length(*g));
  const long n = static_cast<long>(v.size());
  // Negative counts leave samples out at the end: with 10 samples, -3 averages the first 7, 20 is
  // clamped to 10, and 0 averages nothing.
  const long count = std::clamp(First_i_Values < 0 ? n + First_i_Values : First_i_Values, 0L, n);
  double sum = 0.0;
  for (long i = 0; i < count; ++i) sum += v[static_cast<std::size_t>(i)];
  const double offset = count > 0 ? sum / static_cast<double>(count) : kNaN;
  // The mapping changes only what is subtracted; the returned offset is the raw mean.
  const double sub = offset_mapping ? offset_mapping(offset) : offset;
  for (double& x : v) x -= sub;
  store_trace(*g, res_or(TRACE_RES, TRACE), std::move(v));
  return offset;
}

void Trace_FitStartEnd(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, double v_start_ref,
                       double v_end_ref, std::string_view TRACE_RES) {
  Inputs in(Data, GROUP, "Trace_FitStartEnd");
  const auto t = in.get(GROUP, DEFAULT_TIME_TRACE, "Trace_FitStartEnd");
  const auto v = in.get(GROUP, TRACE, "Trace_FitStartEnd");
  const std::size_t n = v.size();
  if (n == 0) throw DataError(fmt::format("Trace_FitStartEnd: {}/{} is empty", GROUP, TRACE));
  // t is read over the same group length as v, so t[n - 1] is the time of the last sample.
  const double t0 = t[0], t1 = t[n - 1];
  const double y0 = v[0] - v_start_ref, y1 = v[n - 1] - v_end_ref;
  // Equal first and last times give a flat line at y0.
  const double slope = t1 != t0 ? (y1 - y0) / (t1 - t0) : 0.0;
  std::vector<double> line(n), out(n);
  for (std::size_t i = 0; i < n; ++i) {
    line[i] = y0 + slope * (t[i] - t0);
    // The line makes out[0] = v_start_ref and out[n - 1] = v_end_ref; v running from 2 to 7 with
    // both refs 0 gives a line from 2 to 7 and a result that starts and ends at 0.
    out[i] = v[i] - line[i];
  }
  // The line is named after TRACE, not the result, and is stored first, so a result named TRACE +
  // "_CORR" would replace it.
  store_trace(in.g, std::string(TRACE) + "_CORR", std::move(line));
  store_trace(in.g, res_or(TRACE_RES, TRACE), std::move(out));
}

void Trace_FitStartEnd_byRefTrace(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                  std::string_view TRACE_REF, std::string_view TRACE_RES) {
  Inputs in(Data, GROUP, "Trace_FitStartEnd_byRefTrace");
  const auto r = in.get(GROUP, TRACE_REF, "Trace_FitStartEnd_byRefTrace");
  if (r.empty()) throw DataError(fmt::format("Trace_FitStartEnd_byRefTrace: {}/{} is empty", GROUP, TRACE_REF));
  // The result then starts at the reference trace's first value and ends at its last.
  Trace_FitStartEnd(Data, GROUP, TRACE, r.front(), r.back(), TRACE_RES);
}

void Trace_Drift_Remove(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_RES) {
  Inputs in(Data, GROUP, "Trace_Drift_Remove");
  const auto v = in.get(GROUP, TRACE, "Trace_Drift_Remove");
  if (v.empty()) throw DataError(fmt::format("Trace_Drift_Remove: {}/{} is empty", GROUP, TRACE));
  const double first = v[0];
  // Both refs are the first value, so the result starts and ends at it: v running from 2 to 7
  // keeps 2 at the start and becomes 2 at the end.
  Trace_FitStartEnd(Data, GROUP, TRACE, first, first, TRACE_RES);
}

void Trace_FlatOut_StartEnding(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                               std::string_view TRACE_NEW, double t_begin, double t_end) {
  Inputs in(Data, GROUP, "Trace_FlatOut_StartEnding");
  const auto v = in.get(GROUP, TRACE, "Trace_FlatOut_StartEnding");
  std::vector<double> out(v.begin(), v.end());
  // Only the end time is used; without one the samples are stored unchanged.
  const auto [ts, te] = group_getTimeStartEnd(in.g);
  if (!out.empty() && te) {
    // A begin time with no index leaves the start untouched (i0 = 0), and an end time with no
    // index gives i1 = last sample, which leaves the end untouched.
    const std::size_t i0 = group_time2index(in.g, t_begin).value_or(0);
    const std::size_t i1 = group_time2index(in.g, *te - t_end).value_or(out.size() - 1);
    // Example: i0 = 3 copies v[3] into out[0] to out[2]; the next loop copies v[i1] into every
    // sample from i1 on.
    for (std::size_t i = 0; i < i0 && i < out.size(); ++i) out[i] = v[i0];
    for (std::size_t i = i1; i < out.size(); ++i) out[i] = v[i1];
  }
  store_trace(in.g, res_or(TRACE_NEW, TRACE), std::move(out));
}

}  // namespace mv::data
