// Data sets and traces as they travel to and from the browser: a data set sent as
// {group: {trace: samples}}, a whole trace as a typed numeric array (or a list for texts), and
// lists of numbers as 64-bit float arrays.
#pragma once

#include <optional>
#include <span>
#include <string>

#include "core/value.hpp"
#include "data/type_data.hpp"

namespace mv::svc {

// A data set from {group: {trace: samples}}, samples a numeric array or a list of numbers
// (null for a missing sample) or of texts. Nothing, with the reason in *error, for any other
// shape or for traces of unequal length in one group.
std::optional<data::Type_Data> data_from_value(const Value& v, std::string* error);

// The samples of a trace: numeric traces as arrays of their own element type, texts and mixed
// traces as lists.
Value trace_to_value(const data::Type_Trace& t);

Value f64_array(std::span<const double> v);

}  // namespace mv::svc
