// Values of a trace at new times with the interpolation orders 0, 0.5, 1, 2 and 3.
// Order 0 takes source samples as they are, so it works for every trace form; the other
// orders need numbers and give a double array.
#pragma once

#include <optional>
#include <span>

#include "data/type_trace.hpp"

namespace mv::data {

// src holds the samples at the ascending times `time`; empty result (console line) for an
// unsupported order or a non-numeric trace with an order other than 0.
std::optional<Type_Trace> trace_interpolate(const Type_Trace& src, std::span<const double> time,
                                            std::span<const double> time_new, double order = 1);

}  // namespace mv::data
