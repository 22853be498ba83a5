// Element-wise arithmetic and simple transforms of traces in a group. Results are double
// arrays over Group_Length samples written to the result name (default: the first input).
// Missing inputs of the arithmetic operations are precondition failures (DataError); the
// operations with a check log or print their line and change nothing.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "core/value.hpp"
#include "data/name_list.hpp"
#include "data/type_data.hpp"

namespace mv::data {

// value * ScaleFactor + Offset; lists pair with an equally long result list, otherwise each
// trace is scaled in place. A missing trace logs a warning and nothing changes (false).
bool Trace_Scale(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, double ScaleFactor = 1.0,
                 double Offset = 0.0, const NameList& TRACE_RES = {}, bool none_tolerant = false);

// TRACE1 + TRACE2, or TRACE1 plus every trace of the list (likewise Sub, Mul).
void Trace_Add(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, const NameList& TRACE2,
               std::string_view TRACE_RES = {});
void Trace_Sub(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, const NameList& TRACE2,
               std::string_view TRACE_RES = {});
void Trace_Mul(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, const NameList& TRACE2,
               std::string_view TRACE_RES = {});
void Trace_AVG(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, std::string_view TRACE2,
               std::string_view TRACE_RES = {});
// TRACE1 / TRACE2; with a threshold above 0 every sample whose TRACE2 value is below it
// (signed) gets devidezero_value.
void Trace_Devide(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, std::string_view TRACE2,
                  std::string_view TRACE_RES = {}, double devidezero_theshold = 0, double devidezero_value = 0);
// Clamps to the given limits; with neither a console line and no change (false).
bool Trace_Limit(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::optional<double> LOWER_LIMIT,
                 std::optional<double> UPPER_LIMIT, std::string_view TRACE_NEW = {});
// Differences of consecutive samples (0 first, NaN around invalid values); returns the
// trace's first value before the change (null for an empty trace).
Value Trace_Delta(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, std::string_view TRACE_RES = {});
// Running sum from StartValue.
void Trace_Sum(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, double StartValue = 0,
               std::string_view TRACE_RES = {});
// Trapezoidal integral over time into TRACE_INTEGRATE (default: in place), starting at 0.
void Trace_Integrate(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                     std::string_view TRACE_INTEGRATE = {}, std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
// Backward difference quotient over time (non-finite quotients are 0).
void Trace_Derivative(Type_Data& Data, std::string_view GROUP, const NameList& TRACE, const NameList& TRACE_RES = {},
                      std::string_view TIME_TRACE = DEFAULT_TIME_TRACE);
// TRACE2 * alpha + TRACE1 * (1 - alpha).
void Trace_Fuse(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, std::string_view TRACE2, double alpha,
                std::string_view TRACE_RES = {});
// Integral of TRACE pulled toward TRACE_FUSE (geo::integrate_fuse) into TRACE_INTEGRATE.
void Trace_Integrate_Fuse(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                          std::string_view TRACE_INTEGRATE, std::string_view TRACE_FUSE, double alpha,
                          std::string_view TIME_TRACE = DEFAULT_TIME_TRACE, double start_value = 0);
// Re-integrates the derivative of TRACE1 while pulling it toward TRACE2 (a trace name or a
// constant); alpha is per second of mean sample interval. The start defaults to the first
// value of the TRACE2 trace; a constant guide needs start_value (DataError otherwise).
using TraceOrConst = std::variant<std::string, double>;
void Trace_Fuse_Diff(Type_Data& Data, std::string_view GROUP, std::string_view TRACE1, const TraceOrConst& TRACE2,
                     double alpha, std::string_view TRACE_RES = {}, std::optional<double> start_value = std::nullopt);

// Subtracts the first value from each listed trace (in place); missing group/trace warn.
bool Trace_RemoveStartOffset(Type_Data& Data, std::string_view GROUP, const NameList& TRACE);
// offset = mean of the first N values (N clamped to the length; a negative N leaves that
// many values out at the end); subtracts offset_mapping(offset) (default: offset itself).
// Returns the offset; a missing group or trace logs and returns nothing.
std::optional<double> Trace_OffsetCorrection(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                             long First_i_Values = 1,
                                             const std::function<double(double)>& offset_mapping = {},
                                             std::string_view TRACE_RES = {});
// Subtracts the line through (first time, first value - v_start_ref) and (last time, last
// value - v_end_ref); the line stays in the group as TRACE + "_CORR".
void Trace_FitStartEnd(Type_Data& Data, std::string_view GROUP, std::string_view TRACE, double v_start_ref,
                       double v_end_ref, std::string_view TRACE_RES = {});
void Trace_FitStartEnd_byRefTrace(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                                  std::string_view TRACE_REF, std::string_view TRACE_RES = {});
// Linear drift removed so that the trace ends where it started.
void Trace_Drift_Remove(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                        std::string_view TRACE_RES = {});
// Samples before the one closest to t_begin take its value; samples from the one closest to
// (last time - t_end) on take that one's value.
void Trace_FlatOut_StartEnding(Type_Data& Data, std::string_view GROUP, std::string_view TRACE,
                               std::string_view TRACE_NEW = {}, double t_begin = 0, double t_end = -1);

}  // namespace mv::data
